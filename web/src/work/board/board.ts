// The board's rules: which column gets each card, what a drop does, auto-scroll while dragging,
// and managing a project's columns.
import type { WorkItem } from "../todos/client";
import { isPendingSuggestion } from "../todos/rules";
import { foldSubtasks } from "../view/order";
import { columnOf, moveBody, stageOf, stageLabel, type Column, type Stage } from "../view/stages";
import type { MoveTo } from "../todos/client";

export const DRAG_TYPE = "text/x-task";
export const COLUMN_WIDTH = 284;
export const COLUMN_GAP = 12;
/** One column and its gap: what the scroll buttons move by. */
export const SCROLL_STEP = COLUMN_WIDTH + COLUMN_GAP;
export const ADD_TILE_WIDTH = 172;
export const COLUMN_NAME_MAX = 30;

/** The cards of each column, by column key; suggestions and listed parents' sub-tasks stay out. */
export function boardColumns(
  items: readonly WorkItem[],
  columns: readonly Column[],
): Map<string, WorkItem[]> {
  const cards = new Map<string, WorkItem[]>(columns.map((c) => [c.key, []]));
  for (const item of foldSubtasks(items).items) {
    if (isPendingSuggestion(item.task)) continue;
    const column = columnOf(item.task, columns);
    if (column) cards.get(column.key)!.push(item);
  }
  return cards;
}

export type DropAction = { kind: "none" } | { kind: "block" } | { kind: "move"; to: MoveTo };

/** Onto its own column: nothing. Onto a blocked column unblocked: ask what it needs first. */
export function dropAction(item: WorkItem, target: Column, columns: readonly Column[]): DropAction {
  if (columnOf(item.task, columns)?.key === target.key) return { kind: "none" };
  if (target.kind === "blocked" && stageOf(item.task) !== "blocked") return { kind: "block" };
  return { kind: "move", to: moveBody(target) };
}

export const EDGE_ZONE = 96;
const MAX_STEP = 20;

/** Pixels a frame at a distance from the edge: 0 at 96 and beyond, rising to 20 at the edge. */
export const autoScrollStep = (distance: number): number =>
  Math.ceil((Math.min(EDGE_ZONE, Math.max(0, EDGE_ZONE - distance)) / EDGE_ZONE) * MAX_STEP);

/** The signed step along one axis: back near the start edge, forward near the end edge. */
export function edgeScroll(pointer: number, start: number, end: number): number {
  const back = autoScrollStep(pointer - start);
  const forward = autoScrollStep(end - pointer);
  if (back === 0 && forward === 0) return 0;
  return back >= forward ? -back : forward;
}

export { scrollShadows, type ScrollShadows } from "../../boards/SideScroller";

export const COLUMN_KINDS: readonly { kind: Stage; label: string; hint: string }[] = [
  { kind: "todo", label: "Not started", hint: "Work that hasn't begun" },
  { kind: "doing", label: "In progress", hint: "Work has begun" },
  { kind: "blocked", label: "Blocked", hint: "Always asks what the task needs" },
  { kind: "review", label: "In review", hint: "Waiting for someone to check it" },
  { kind: "done", label: "Done", hint: "Finished" },
];

const kindName = (kind: Stage) => COLUMN_KINDS.find((k) => k.kind === kind)!.label;

/** The status ids in order with the column and its neighbour swapped; null at either end. */
export function swappedOrder(
  columns: readonly Column[],
  index: number,
  direction: -1 | 1,
): string[] | null {
  const other = index + direction;
  if (index < 0 || other < 0 || other >= columns.length) return null;
  const ids = columns.map((c) => c.statusId ?? c.key);
  [ids[index], ids[other]] = [ids[other]!, ids[index]!];
  return ids;
}

export interface ColumnOption {
  id: "rename" | "left" | "right" | "delete";
  label: string;
  disabled: boolean;
  hint?: string;
}

/** Where a deleted column's tasks go: the built-in column of its kind. */
export const heirOf = (column: Column, columns: readonly Column[]): string =>
  columns.find((c) => c.builtIn && c.kind === column.kind && c.key !== column.key)?.name ??
  stageLabel(column.kind);

export function columnOptions(column: Column, columns: readonly Column[]): ColumnOption[] {
  const index = columns.findIndex((c) => c.key === column.key);
  return [
    { id: "rename", label: "Rename", disabled: false },
    { id: "left", label: "Move left", disabled: index <= 0 },
    { id: "right", label: "Move right", disabled: index < 0 || index >= columns.length - 1 },
    {
      id: "delete",
      label: "Delete column",
      disabled: column.builtIn,
      hint: column.builtIn ? "Built-in columns stay" : `Its tasks go to ${heirOf(column, columns)}`,
    },
  ];
}

/** Why a new column's name can't be taken, or null when it can. */
export function columnNameError(name: string, columns: readonly Column[]): string | null {
  const wanted = name.trim();
  if (!wanted) return "Give the column a name.";
  const lower = wanted.toLocaleLowerCase();
  const taken = columns.find((c) => c.name.trim().toLocaleLowerCase() === lower);
  return taken ? `There's already a column called ${taken.name}.` : null;
}

/** The name a rename sends, or null when there is nothing to send. */
export function renamedTo(draft: string, current: string): string | null {
  const name = draft.trim().slice(0, COLUMN_NAME_MAX);
  return name && name !== current ? name : null;
}

export const addedToast = (name: string, kind: Stage): string =>
  `Added “${name}”. It counts as ${kindName(kind).toLocaleLowerCase()}.`;

export const deletedToast = (column: Column, columns: readonly Column[]): string =>
  `Deleted “${column.name}”. Its tasks moved to ${heirOf(column, columns)}.`;
