// The agent switcher's rules: its groups, what each row says, search and type-ahead.
import { STATE_LABELS, type AgentFacts } from "./agentState";

/** With more agents than this, the switcher offers a search box instead of type-ahead. */
export const SEARCH_ABOVE = 6;
/** Letters typed within this many milliseconds of each other make one prefix. */
export const TYPE_AHEAD_MS = 700;

export interface SwitcherRow extends AgentFacts {
  /** A status reporter that its owner switched off. */
  switchedOff: boolean;
}

export interface SwitcherGroup {
  title: string;
  rows: SwitcherRow[];
}

/** "Your agents", "Premade" (the viewer's with a job) and "Shared with you"; none left empty. */
export function switcherGroups(rows: readonly SwitcherRow[]): SwitcherGroup[] {
  return [
    { title: "Your agents", rows: rows.filter((r) => r.mine && !r.job) },
    { title: "Premade", rows: rows.filter((r) => r.mine && !!r.job) },
    { title: "Shared with you", rows: rows.filter((r) => !r.mine) },
  ].filter((g) => g.rows.length > 0);
}

const CHIPS: Record<string, string> = { status_reporter: "Reporter", stand_in: "Stand-in" };

/** The chip of a premade agent's row. */
export function jobChip(job: string | null): string | null {
  return (job && CHIPS[job]) ?? null;
}

/** The row's second line. */
export function rowLine(row: SwitcherRow): string {
  const state =
    row.job === "status_reporter" && row.switchedOff ? "Switched off" : STATE_LABELS[row.state];
  // A row without a computer says so in its state; it doesn't repeat it.
  const where = row.computer ?? "";
  const parts = !row.mine
    ? [`${row.owner ?? "Someone"}'s`, row.runtime, state]
    : row.job === "status_reporter"
      ? ["Answers teammates", where, state]
      : row.job === "stand_in"
        ? ["Only you see it", where, state]
        : [row.runtime, where, state];
  return parts.filter((p) => p !== "").join(" · ");
}

/** The rows whose name, handle or purpose contain the query (any case). */
export function matchRows<T extends Pick<AgentFacts, "name" | "handle" | "purpose">>(
  rows: readonly T[],
  query: string,
): T[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...rows];
  return rows.filter((r) =>
    [r.name, r.handle, r.purpose].some((text) => text.toLowerCase().includes(q)),
  );
}

export interface TypedPrefix {
  text: string;
  /** When the last letter came, in ms. */
  at: number;
}

/** The prefix after one more letter: added to the last one within 700 ms, else a new one. */
export function typeAhead(last: TypedPrefix | null, key: string, now: number): TypedPrefix {
  const text = last && now - last.at <= TYPE_AHEAD_MS ? last.text + key : key;
  return { text, at: now };
}

/** The first name that starts with the prefix (any case), or -1. */
export function prefixMatch(names: readonly string[], prefix: string): number {
  const p = prefix.toLowerCase();
  return names.findIndex((n) => n.toLowerCase().startsWith(p));
}
