// The list's sections: "For you" by what needs doing and when, Team and projects by column.
import type { Todo } from "../../lib/api/types";
import { atTime, dayDiff, startOfDay } from "../../lib/dates";
import { agentOfTodo, type NewTodo, type Priority, type WorkItem } from "../todos/client";
import {
  agentState,
  assigneesOf,
  dueOf,
  isOverdue,
  isPendingSuggestion,
  ownerOf,
} from "../todos/rules";
import { taskRunId } from "./approvals";
import { needsViewer } from "./needs";
import { byCompletion, byDue, byPosition, foldSubtasks, type SubtaskCount } from "./order";
import { columnOf, moveBody, stageOf, type Column, type Stage } from "./stages";

export interface Adder {
  label: string;
  /** What the new task gets besides its title. */
  fields: Partial<NewTodo>;
}

export interface Section {
  key: string;
  title: string;
  tone?: "warning" | "danger";
  items: WorkItem[];
  adder?: Adder;
  foldable?: boolean;
}

export interface WorkList {
  sections: Section[];
  /** Per listed parent, its sub-tasks that were folded into it. */
  children: Map<string, SubtaskCount>;
}

export interface ForYouFilters {
  assignedToMe?: boolean;
  assignedByMe?: boolean;
  withAgents?: boolean;
  priority?: Priority | null;
}

const PLANNING_UNDER_WAY = new Set(["planning", "proposed", "escalated"]);

export const planningUnderWay = (task: Todo): boolean => {
  const planning = task.planning;
  const state =
    planning && typeof planning === "object" ? (planning as { state?: unknown }).state : null;
  return typeof state === "string" && PLANNING_UNDER_WAY.has(state);
};

/** Work goes on without the viewer: an agent at it, planners at it, or others the owner chose. */
export function movingWithoutYou(task: Todo, meId: string): boolean {
  if (task.status !== "open") return false;
  const state = agentState(task);
  if (state === "working" || state === "subtasks" || planningUnderWay(task)) return true;
  const doers = assigneesOf(task);
  return ownerOf(task) === meId && doers.length > 0 && !doers.includes(meId);
}

function keeps(task: Todo, meId: string, filters: ForYouFilters): boolean {
  const doers = assigneesOf(task);
  if (filters.assignedToMe && !doers.includes(meId)) return false;
  if (filters.assignedByMe && !(ownerOf(task) === meId && doers.some((id) => id !== meId))) {
    return false;
  }
  if (filters.withAgents && !agentOfTodo(task) && !task.planning) return false;
  if (
    filters.priority &&
    ((task.priority as string | undefined) ?? "normal") !== filters.priority
  ) {
    return false;
  }
  return true;
}

type ForYouKey =
  | "needs"
  | "suggested"
  | "blocked"
  | "overdue"
  | "today"
  | "upcoming"
  | "undated"
  | "moving"
  | "done";

function forYouKey(item: WorkItem, meId: string, now: Date): ForYouKey {
  const task = item.task;
  if (needsViewer(item)) return "needs";
  if (isPendingSuggestion(task)) return "suggested";
  if (task.status !== "open") return "done";
  if (stageOf(task) === "blocked") return "blocked";
  // Decided before the dates: such a task is never under Overdue, Today, Upcoming or No date.
  if (movingWithoutYou(task, meId)) return "moving";
  const due = dueOf(task);
  if (!due) return "undated";
  if (isOverdue(task, now)) return "overdue";
  return dayDiff(now, due) === 0 ? "today" : "upcoming";
}

export interface ForYouOptions {
  meId: string;
  now: Date;
  filters?: ForYouFilters;
  /** Empty sections hide while searching, even those that always show. */
  searching?: boolean;
}

export function forYouList(items: readonly WorkItem[], options: ForYouOptions): WorkList {
  const { meId, now, filters = {}, searching = false } = options;
  const folded = foldSubtasks(items);
  const groups = new Map<ForYouKey, WorkItem[]>();
  const filtering = !!(
    filters.assignedToMe ||
    filters.assignedByMe ||
    filters.withAgents ||
    filters.priority
  );
  for (const item of folded.items) {
    if (filtering && !keeps(item.task, meId, filters)) continue;
    const key = forYouKey(item, meId, now);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  const at = (key: ForYouKey) => groups.get(key) ?? [];
  const todayAt5 = atTime(startOfDay(now), "17:00").toISOString();
  const sections: Section[] = [
    { key: "needs", title: "Needs you", tone: "warning", items: at("needs") },
    { key: "suggested", title: "Suggested by agents", items: at("suggested") },
    { key: "blocked", title: "Blocked", items: at("blocked") },
    { key: "overdue", title: "Overdue", tone: "danger", items: byDue(at("overdue")) },
    {
      key: "today",
      title: "Today",
      items: byDue(at("today")),
      adder: { label: "Add a task for today", fields: { dueAt: todayAt5, allDay: false } },
    },
    { key: "upcoming", title: "Upcoming", items: byDue(at("upcoming")) },
    {
      key: "undated",
      title: "No date",
      items: byPosition(at("undated")),
      adder: { label: "Add a task", fields: {} },
    },
    { key: "moving", title: "Moving without you", items: byDue(at("moving")) },
    { key: "done", title: "Done", items: byCompletion(at("done")), foldable: true },
  ];
  const alwaysShown = (key: string) => !searching && (key === "today" || key === "undated");
  return {
    sections: sections.filter((s) => s.items.length > 0 || alwaysShown(s.key)),
    children: folded.children,
  };
}

const COLUMN_ORDER: readonly Stage[] = ["blocked", "review", "doing", "todo"];

/** Team and project lists: Needs you, the open columns by kind, then Done. */
export function columnList(
  items: readonly WorkItem[],
  columns: readonly Column[],
  options: { searching?: boolean } = {},
): WorkList {
  const folded = foldSubtasks(items);
  const needs: WorkItem[] = [];
  const done: WorkItem[] = [];
  const byColumn = new Map<string, WorkItem[]>();
  for (const item of folded.items) {
    if (isPendingSuggestion(item.task)) continue;
    if (needsViewer(item)) {
      needs.push(item);
      continue;
    }
    const column = columnOf(item.task, columns);
    if (item.task.status !== "open" || !column || column.kind === "done") {
      done.push(item);
      continue;
    }
    const list = byColumn.get(column.key);
    if (list) list.push(item);
    else byColumn.set(column.key, [item]);
  }
  const firstTodo = columns.find((c) => c.kind === "todo");
  const sections: Section[] = [{ key: "needs", title: "Needs you", tone: "warning", items: needs }];
  for (const kind of COLUMN_ORDER) {
    for (const column of columns) {
      if (column.kind !== kind) continue;
      const open = byDue(byColumn.get(column.key) ?? []);
      let adder: Adder | undefined;
      if (column === firstTodo) adder = { label: "Add a task", fields: moveBody(column) };
      else if (kind === "doing" && open.length > 0) {
        adder = { label: `Add to ${column.name}`, fields: moveBody(column) };
      }
      sections.push({ key: `column:${column.key}`, title: column.name, items: open, adder });
    }
  }
  sections.push({ key: "done", title: "Done", items: byCompletion(done), foldable: true });
  const shows = (s: Section) => s.items.length > 0 || (!options.searching && !!s.adder);
  return { sections: sections.filter(shows), children: folded.children };
}

export interface HeaderCounts {
  needs: number;
  inProgress: number;
}

/**
 * The header's counts from the "For you" items (null until they arrive: the store's count
 * stands in) and the approvals waiting on the viewer that aren't a listed task's run.
 */
export function headerCounts(
  items: readonly WorkItem[] | null,
  storeNeeds: number,
  approvalRunIds: readonly string[],
): HeaderCounts {
  const listedRuns = new Set<string>();
  let needs = 0;
  let inProgress = 0;
  for (const item of items ?? []) {
    const task = item.task;
    const run = taskRunId(task);
    if (run) listedRuns.add(run);
    if (needsViewer(item)) needs++;
    const topLevel = typeof task.parentId !== "string" || !task.parentId;
    if (
      task.status === "open" &&
      topLevel &&
      !isPendingSuggestion(task) &&
      stageOf(task) === "doing"
    ) {
      inProgress++;
    }
  }
  const loose = approvalRunIds.filter((id) => !listedRuns.has(id)).length;
  return { needs: (items ? needs : storeNeeds) + loose, inProgress };
}

/** "1 needs you · 3 in progress" */
export const countsLine = ({ needs, inProgress }: HeaderCounts): string =>
  `${needs} ${needs === 1 ? "needs" : "need"} you · ${inProgress} in progress`;

const roomOf = (task: Todo): string | null => {
  if (typeof task.roomId === "string" && task.roomId) return task.roomId;
  const source = task.source;
  const id = source && typeof source === "object" ? (source as { roomId?: unknown }).roomId : null;
  return typeof id === "string" && id ? id : null;
};

/** A room's Tasks tab: the tasks made in the room (its own room, else its source's), open first. */
export function roomTasks(
  items: readonly WorkItem[],
  roomId: string,
): { open: WorkItem[]; done: WorkItem[] } {
  const open: WorkItem[] = [];
  const done: WorkItem[] = [];
  for (const item of items) {
    if (roomOf(item.task) !== roomId) continue;
    (item.task.status === "done" ? done : open).push(item);
  }
  return { open, done };
}
