// Pure pieces of the Work view's frame: the project meter, the adder "New task" opens and the
// "Who" filter's values.
import { dayAdderId } from "../board/calendar";
import type { WorkItem } from "../todos/client";
import { isPendingSuggestion } from "../todos/rules";
import type { Column } from "./stages";
import type { Scope, ViewKind } from "./state";

/** "{done} of {total} done" counts top-level tasks, suggestions left out. */
export function projectProgress(items: readonly WorkItem[]): { done: number; total: number } {
  let done = 0;
  let total = 0;
  for (const { task } of items) {
    if (typeof task.parentId === "string" && task.parentId) continue;
    if (isPendingSuggestion(task)) continue;
    total++;
    if (task.status === "done") done++;
  }
  return { done, total };
}

/** Where "New task" opens the adder in the scope and view shown. */
export function newTaskAdderId(
  scope: Scope,
  view: ViewKind,
  columns: readonly Column[],
  today: Date,
): string | null {
  if (scope === "you") return "sec:undated";
  if (view === "calendar") return dayAdderId(today);
  const column = columns.find((c) => c.kind === "todo") ?? columns[0];
  if (!column) return null;
  return view === "board" ? `col:${column.key}` : `sec:column:${column.key}`;
}

export interface Who {
  personId: string | null;
  agentId: string | null;
}

export const NOBODY: Who = { personId: null, agentId: null };

export const whoValue = (who: Who): string =>
  who.personId ? `person:${who.personId}` : who.agentId ? `agent:${who.agentId}` : "";

export function whoOf(value: string): Who {
  if (value.startsWith("person:")) return { personId: value.slice(7), agentId: null };
  if (value.startsWith("agent:")) return { personId: null, agentId: value.slice(6) };
  return NOBODY;
}
