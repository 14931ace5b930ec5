// Sub-task folding and the orders every list shares. Sort keys are read once per item, since
// a comparator that parses dates would parse them n log n times.
import type { Todo } from "../../lib/api/types";
import type { WorkItem } from "../todos/client";
import { subtasksOf } from "../todos/rules";

const time = (value: unknown): number => {
  const at = typeof value === "string" ? Date.parse(value) : NaN;
  return Number.isNaN(at) ? NaN : at;
};

const PRIORITY: Record<string, number> = { high: 0, normal: 1, low: 2 };
const priorityRank = (task: Todo): number => PRIORITY[task.priority as string] ?? 1;

function sortBy<K>(
  items: readonly WorkItem[],
  key: (t: Todo) => K,
  compare: (a: K, b: K) => number,
) {
  return items
    .map((item) => ({ item, key: key(item.task) }))
    .sort((a, b) => compare(a.key, b.key))
    .map((x) => x.item);
}

/** Ascending, with a missing value last. */
const ascending = (a: number, b: number): number =>
  Number.isNaN(a) ? (Number.isNaN(b) ? 0 : 1) : Number.isNaN(b) ? -1 : a - b;
/** Descending, with a missing value last. */
const descending = (a: number, b: number): number =>
  Number.isNaN(a) || Number.isNaN(b) ? ascending(a, b) : b - a;

/** Due time ascending (undated last), then high before normal before low, then newest made. */
export const byDue = (items: readonly WorkItem[]): WorkItem[] =>
  sortBy(
    items,
    (t) => [time(t.dueAt), priorityRank(t), time(t.createdAt)] as const,
    (a, b) => ascending(a[0], b[0]) || a[1] - b[1] || descending(a[2], b[2]),
  );

/** Latest completed first. */
export const byCompletion = (items: readonly WorkItem[]): WorkItem[] =>
  sortBy(items, (t) => time(t.completedAt), descending);

/** The user's own order (unplaced last), then newest made. */
export const byPosition = (items: readonly WorkItem[]): WorkItem[] =>
  sortBy(
    items,
    (t) => [typeof t.position === "number" ? t.position : NaN, time(t.createdAt)] as const,
    (a, b) => ascending(a[0], b[0]) || descending(a[1], b[1]),
  );

export interface SubtaskCount {
  done: number;
  total: number;
}

export interface Folded {
  /** The items without the sub-tasks whose parent is listed too. */
  items: WorkItem[];
  /** Per listed parent, its listed sub-tasks. */
  children: Map<string, SubtaskCount>;
}

export function foldSubtasks(items: readonly WorkItem[]): Folded {
  const listed = new Set<string>();
  for (const item of items) listed.add(item.task.id);
  const kept: WorkItem[] = [];
  const children = new Map<string, SubtaskCount>();
  for (const item of items) {
    const parent = item.task.parentId;
    if (typeof parent === "string" && parent !== item.task.id && listed.has(parent)) {
      const count = children.get(parent) ?? { done: 0, total: 0 };
      count.total++;
      if (item.task.status === "done") count.done++;
      children.set(parent, count);
    } else {
      kept.push(item);
    }
  }
  return { items: kept, children };
}

/** "2 of 5 sub-tasks": the server's count when it gives one, else the listed sub-tasks. */
export function subtaskText(
  task: Todo,
  children?: ReadonlyMap<string, SubtaskCount>,
): string | null {
  const own = subtasksOf(task);
  const count = own && own.total > 0 ? own : children?.get(task.id);
  return count && count.total > 0 ? `${count.done} of ${count.total} sub-tasks` : null;
}
