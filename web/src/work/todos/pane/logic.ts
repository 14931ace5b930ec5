// The pane's rules apart from its markup: when to reload, whose it is, and repetition edits.
import type { TodoRecord } from "../parts/model";
import { assigneeOf } from "../parts/model";

/** What, when it changes in the store's copy, makes the pane load the detail again. */
export function reloadKey(t: TodoRecord | undefined): string {
  if (!t) return "";
  const p = t.agent?.run?.permissions;
  const permissions = Array.isArray(p) ? p.length : (p ?? 0);
  return [
    t.updatedAt ?? "",
    t.agent?.state ?? "",
    t.agent?.run?.status ?? "",
    permissions,
    t.subtasks?.done ?? 0,
  ].join("|");
}

/** "Yours", "Yours · assigned to Bo" or "Assigned to you by Ana". */
export function ownership(t: TodoRecord, me: string, name: (id: string) => string): string {
  const assignee = assigneeOf(t);
  if (t.ownerId === me || !t.ownerId)
    return assignee && assignee !== me ? `Yours · assigned to ${name(assignee)}` : "Yours";
  return `Assigned to you by ${name(t.ownerId)}`;
}

export { escapeTakenAbove } from "../../../shell/sidePanel/escape";

export { chooseRepeat, toggleWeekday, REPEAT_NEEDS_DUE, type RepeatChoice } from "../parts/repeat";
