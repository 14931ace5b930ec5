// What waits for the viewer's decision, from the live store, and the ordered kinds of rows
// the Agents tab lists it with. Other areas register their own row for a kind (and, for kinds
// the store doesn't hold, where its items come from); until then a kind shows plain rows.
import type { ComponentType } from "react";
import type { WorkspaceState } from "../lib/live";

export interface Needs {
  /** Waiting approvals, interrupted runs and held knowledge. */
  approvals: number;
  /** Permission requests still pending. */
  permissions: number;
  /** To-dos that need the viewer. */
  todos: number;
}

export const NO_NEEDS: Needs = { approvals: 0, permissions: 0, todos: 0 };

/** The kinds in the order the Agents tab lists them. */
export const NEED_KINDS = [
  "ownerAsk",
  "approval",
  "interrupted",
  "held",
  "permission",
  "todo",
] as const;
export type NeedKind = (typeof NEED_KINDS)[number];

export interface NeedRowProps<T = unknown> {
  item: T;
}

export interface NeedSource<T = unknown> {
  /** The open items of this kind. */
  items: (state: WorkspaceState, viewerId: string) => readonly T[];
  /** A stable key for an item. */
  key: (item: T, index: number) => string;
  /** The one-line text of the plain row. */
  line: (item: T) => string;
  Row?: ComponentType<NeedRowProps<T>>;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const idOf = (v: unknown, i: number) => {
  const r = (v ?? {}) as Record<string, unknown>;
  const id = r.id ?? (r.run as { id?: unknown } | undefined)?.id;
  return typeof id === "string" || typeof id === "number" ? String(id) : String(i);
};

function defaults(): Record<NeedKind, NeedSource> {
  const none = () => [];
  const line = (item: unknown) => {
    const r = (item ?? {}) as Record<string, unknown>;
    return text(r.title) || text(r.summary) || text(r.text) || text(r.where) || "Waiting for you";
  };
  return {
    ownerAsk: { items: none, key: idOf, line },
    approval: { items: (s) => s.approvals, key: idOf, line },
    interrupted: {
      items: (s) => s.interrupted,
      key: idOf,
      line: (item) => {
        const r = (item ?? {}) as { task?: { title?: unknown } | null; text?: unknown };
        return text(r.task?.title) || text(r.text) || "A run was interrupted";
      },
    },
    held: { items: (s) => s.held, key: idOf, line },
    permission: {
      items: (s) => s.permissions.filter((p) => p.status === "pending"),
      key: idOf,
      line,
    },
    todo: { items: none, key: idOf, line },
  };
}

let sources = defaults();
const listeners = new Set<() => void>();

/** Fills a kind: its own row, and where its items come from when the store doesn't hold them. */
export function registerNeedRows<T>(kind: NeedKind, source: Partial<NeedSource<T>>): () => void {
  const before = sources[kind];
  sources = { ...sources, [kind]: { ...before, ...source } as NeedSource };
  for (const fn of [...listeners]) fn();
  return () => {
    sources = { ...sources, [kind]: before };
    for (const fn of [...listeners]) fn();
  };
}

export function needSources(): Readonly<Record<NeedKind, NeedSource>> {
  return sources;
}

export function subscribeNeedSources(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}

export function resetNeedRowsForTests(): void {
  sources = defaults();
}

export interface NeedEntry {
  kind: NeedKind;
  key: string;
  item: unknown;
}

/** Every open item in the Agents tab's order. */
export function needEntries(
  state: WorkspaceState,
  viewerId: string,
  from: Readonly<Record<NeedKind, NeedSource>> = sources,
): NeedEntry[] {
  const out: NeedEntry[] = [];
  for (const kind of NEED_KINDS) {
    const source = from[kind];
    source.items(state, viewerId).forEach((item, i) => {
      out.push({ kind, key: `${kind}:${source.key(item, i)}`, item });
    });
  }
  return out;
}

export function computeNeeds(
  state: WorkspaceState,
  viewerId: string,
  from: Readonly<Record<NeedKind, NeedSource>> = sources,
): Needs {
  const count = (kind: NeedKind) => from[kind].items(state, viewerId).length;
  return {
    approvals: count("approval") + count("interrupted") + count("held"),
    permissions: count("permission"),
    todos: count("todo"),
  };
}

export function sameNeeds(a: Needs, b: Needs): boolean {
  return a.approvals === b.approvals && a.permissions === b.permissions && a.todos === b.todos;
}

/**
 * The window's badge without Activity: mentions in rooms, unread elsewhere, plus what waits
 * for a decision.
 */
export function fallbackBadge(state: WorkspaceState): number {
  let sum = 0;
  for (const c of state.conversations.values()) {
    sum += (c.kind === "room" ? c.mentions : c.unread) ?? 0;
  }
  return (
    sum + state.approvals.length + state.permissions.filter((p) => p.status === "pending").length
  );
}
