// The three numbers over the tabs and the lines of the denials list.
import { countOf, toDate } from "../../../lib/dates";
import { episodeKindInfo, episodeName, memoryDateTime, sourceClass } from "../rules";
import type { Denial, MemoryNumbers, MemoryRecord } from "../types";
import type { Namer } from "./phrases";

const WEEK_MS = 7 * 86_400_000;

export interface Figure {
  value: string;
  detail: string;
  /** Drawn as a warning. */
  marked?: boolean;
}

/** Memories created in the last 7 days, by where they came from. */
export function learnedThisWeek(
  memories: readonly MemoryRecord[],
  agentName: string,
  now: Date,
): Figure {
  const since = now.getTime() - WEEK_MS;
  const recent = memories.filter((m) => (toDate(m.createdAt)?.getTime() ?? 0) > since);
  if (!recent.length) return { value: "0", detail: "Nothing new in the last 7 days" };
  const count = (cls: string) => recent.filter((m) => sourceClass(m) === cls).length;
  return {
    value: String(recent.length),
    detail: `${count("learned")} from conversations · ${count("saved")} saved by ${agentName} · ${count("added")} added by people`,
  };
}

export function recalledPerRun(
  numbers: MemoryNumbers | null,
  runsThisWeek: number | null | undefined,
): Figure {
  const per = numbers?.recalledPerRun;
  const runs = Number(runsThisWeek) || 0;
  return {
    value: typeof per === "number" && Number.isFinite(per) ? per.toFixed(1) : "–",
    detail: runs > 0 ? `Last 7 days, ${countOf(runs, "run")}` : "No runs in the last 7 days",
  };
}

export function denialsFigure(numbers: MemoryNumbers | null): Figure {
  const n = numbers ? Number(numbers.denials) || 0 : null;
  return {
    value: n === null ? "–" : String(n),
    marked: !!n && n > 0,
    detail: n
      ? "A run said it wasn't somewhere it was, in the last 30 days."
      : "None in the last 30 days.",
  };
}

/** "See it", "See them", or "Hide" while the list is open. */
export function denialsToggle(count: number, open: boolean): string {
  if (open) return "Hide";
  return count === 1 ? "See it" : "See them";
}

export interface DenialLine {
  /** Up to the episode: when, where, who asked and what it said. */
  text: string;
  /** " It had been in thread “Plan” in #general.", which opens the episode. */
  episode: { id: string; text: string } | null;
}

export function denialLine(d: Denial, n: Namer, now: Date): DenialLine {
  let text = `${memoryDateTime(d.at, now)} in ${n.place(d.roomId, d.where).label}`;
  if (d.askedBy) text += `, asked by ${n.who(d.askedBy)}`;
  const said = d.said?.trim();
  if (said) text += `. It said “${said}”`;
  const e = d.episode;
  if (!e?.id) return { text: said ? text : `${text}.`, episode: null };
  const kind = episodeKindInfo(e.kind).label.toLowerCase();
  const place = n.place(e.roomId, e.where).label;
  return {
    text: said ? text : `${text}.`,
    episode: { id: e.id, text: `It had been in ${kind} “${episodeName(e.name)}” in ${place}.` },
  };
}

/** Denials in conversations the viewer isn't in; null when there are none. */
export function hiddenDenials(numbers: MemoryNumbers | null): string | null {
  if (!numbers) return null;
  const shown = numbers.denialList?.length ?? 0;
  const n = numbers.denialsHidden ?? Math.max(0, (Number(numbers.denials) || 0) - shown);
  if (n <= 0) return null;
  return `${n} more ${n === 1 ? "was" : "were"} in conversations you're not in.`;
}

export const DENIAL_NOTE =
  "A denial is counted when a run says it wasn't somewhere, or doesn't know, while a conversation it was in matches the question.";
