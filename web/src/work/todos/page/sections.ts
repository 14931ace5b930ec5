// Which section each to-do of the page goes in, the filters before that, and the manual order.
import type { Priority, TodoRecord } from "../parts/model";
import { assigneeOf, isPending } from "../parts/model";
import { isDueByToday, isDueTodayNotOverdue, isOverdue, needsYou } from "../rules";

export interface Filters {
  mine: boolean;
  byMe: boolean;
  agents: boolean;
  priority: "all" | Priority;
  labels: string[];
}

export const NO_FILTERS: Filters = {
  mine: false,
  byMe: false,
  agents: false,
  priority: "all",
  labels: [],
};

export const filtersOn = (f: Filters) =>
  f.mine || f.byMe || f.agents || f.priority !== "all" || f.labels.length > 0;

export type SectionKey =
  "needsYou" | "suggested" | "overdue" | "today" | "upcoming" | "noDate" | "agents" | "done";

export interface Section {
  key: SectionKey;
  title: string;
  warning: boolean;
  todos: TodoRecord[];
}

const TITLES: Record<SectionKey, string> = {
  needsYou: "Needs you",
  suggested: "Suggested by agents",
  overdue: "Overdue",
  today: "Today",
  upcoming: "Upcoming",
  noDate: "No date",
  agents: "With agents",
  done: "Done",
};

export const SHOWN_ORDER: SectionKey[] = [
  "needsYou",
  "suggested",
  "overdue",
  "today",
  "upcoming",
  "noDate",
  "agents",
  "done",
];

export function applyFilters(list: readonly TodoRecord[], f: Filters, me: string): TodoRecord[] {
  const wanted = f.labels.map((l) => l.toLowerCase());
  return list.filter((t) => {
    if (f.mine && t.assigneeId !== me && assigneeOf(t) !== me) return false;
    if (f.byMe && !(t.ownerId === me && assigneeOf(t))) return false;
    if (f.agents && !t.agent) return false;
    if (f.priority !== "all" && (t.priority ?? "normal") !== f.priority) return false;
    if (wanted.length) {
      const has = new Set((t.labels ?? []).map((l) => l.toLowerCase()));
      if (!wanted.every((l) => has.has(l))) return false;
    }
    return true;
  });
}

/** The section an open, kept to-do goes in: the first in the taking order that takes it. */
export function placeOf(t: TodoRecord, me: string, now: Date): SectionKey {
  if (t.status === "done") return "done";
  if (isPending(t)) return "suggested";
  if (needsYou(t, me)) return "needsYou";
  if (isOverdue(t, now)) return "overdue";
  if (isDueTodayNotOverdue(t, now)) return "today";
  const state = t.agent?.state;
  if (state === "working" || state === "subtasks") return "agents";
  // Anything due before today was overdue above, so a due time left here is after today.
  return t.dueAt ? "upcoming" : "noDate";
}

const RANK: Record<Priority, number> = { high: 0, normal: 1, low: 2 };
const ms = (iso: string | null | undefined) => (iso ? new Date(iso).getTime() || 0 : 0);

// Sort keys are worked out once a to-do, not twice a comparison: dates parse slowly.
const byDue = (t: TodoRecord) => [ms(t.dueAt), RANK[t.priority ?? "normal"]];
const byPosition = (t: TodoRecord) => [t.position ?? Infinity, -ms(t.createdAt)];
const byCompleted = (t: TodoRecord) => [-ms(t.completedAt)];

function sortBy(todos: TodoRecord[], keyOf: (t: TodoRecord) => number[]): void {
  const keyed = todos.map((t) => ({ t, k: keyOf(t) }));
  keyed.sort((a, b) => {
    for (let i = 0; i < a.k.length; i++) if (a.k[i] !== b.k[i]) return a.k[i]! < b.k[i]! ? -1 : 1;
    return 0;
  });
  keyed.forEach(({ t }, i) => (todos[i] = t));
}

export function buildSections(list: readonly TodoRecord[], me: string, now: Date): Section[] {
  const groups = new Map<SectionKey, TodoRecord[]>();
  for (const t of list) {
    const key = placeOf(t, me, now);
    const group = groups.get(key);
    if (group) group.push(t);
    else groups.set(key, [t]);
  }
  const sections: Section[] = [];
  for (const key of SHOWN_ORDER) {
    const todos = groups.get(key);
    if (!todos?.length) continue;
    if (key === "overdue" || key === "today" || key === "upcoming") sortBy(todos, byDue);
    else if (key === "noDate") sortBy(todos, byPosition);
    else if (key === "done") sortBy(todos, byCompleted);
    sections.push({
      key,
      title: TITLES[key],
      warning: key === "needsYou" || key === "overdue",
      todos,
    });
  }
  return sections;
}

/** Every label in the list once, ignoring case (the first form seen), sorted. */
export function labelChoices(list: readonly TodoRecord[]): string[] {
  const seen = new Map<string, string>();
  for (const t of list)
    for (const l of t.labels ?? []) if (!seen.has(l.toLowerCase())) seen.set(l.toLowerCase(), l);
  return [...seen.values()].sort((a, b) => a.localeCompare(b));
}

/** The header's counts: open (not pending), due today or overdue, and needing the user. */
export function headerCounts(list: readonly TodoRecord[], me: string, now: Date) {
  let open = 0;
  let due = 0;
  let needs = 0;
  for (const t of list) {
    if (t.status !== "open" || isPending(t)) continue;
    open++;
    if (isDueByToday(t, now) || isOverdue(t, now)) due++;
    if (needsYou(t, me)) needs++;
  }
  return { open, due, needs };
}

export function headerText(c: { open: number; due: number; needs: number }): string {
  let text = `${c.open} open`;
  if (c.due) text += ` · ${c.due} due today or overdue`;
  if (c.needs) text += ` · ${c.needs} ${c.needs === 1 ? "needs" : "need"} you`;
  return text;
}

/** Only the user's own undated rows move by hand. */
export const canDrag = (t: TodoRecord, section: SectionKey, me: string) =>
  section === "noDate" && t.ownerId === me;

/** The section's ids with `moved` put just before `target`; null when nothing changes. */
export function reorderIds(ids: readonly string[], moved: string, target: string): string[] | null {
  if (moved === target || !ids.includes(moved) || !ids.includes(target)) return null;
  const rest = ids.filter((id) => id !== moved);
  rest.splice(rest.indexOf(target), 0, moved);
  return rest.every((id, i) => id === ids[i]) ? null : rest;
}

/** Whether the empty page's welcome shows instead of sections. */
export function showWelcome(sections: readonly Section[], filtered: boolean): boolean {
  return !filtered && sections.every((s) => s.key === "done");
}
