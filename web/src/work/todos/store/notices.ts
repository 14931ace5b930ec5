// What a to-do notice from someone else does: which group it belongs to, what it says, how it sounds.
import type { NotificationItem, NotificationKind } from "../../../lib/live";
import type { TodoNotifyPrefs } from "./types";

export interface TodoNotice {
  kind: string;
  actorId?: string | null;
  text?: string;
}

const NOTICES: Record<string, [keyof TodoNotifyPrefs, string, NotificationKind]> = {
  reminder: ["reminders", "Reminder", "needsYou"],
  due: ["reminders", "To-do due", "needsYou"],
  review: ["agents", "Ready for review", "needsYou"],
  blocked: ["agents", "An agent is blocked", "needsYou"],
  plan: ["agents", "A plan to approve", "needsYou"],
  failed: ["agents", "A to-do didn't get done", "error"],
  done: ["agents", "To-do done", "agent"],
  suggested: ["agents", "Suggested to-do", "message"],
  assigned: ["assignments", "Assigned to you", "mention"],
  changed: ["assignments", "To-do changed", "message"],
  comment: ["comments", "New comment", "message"],
};

/** Reminders and due notices make the row flash. */
export const flashes = (notice: TodoNotice): boolean =>
  notice.kind === "reminder" || notice.kind === "due";

/** The notification for a notice, or null when its group is off or the kind unknown. */
export function noticeNotification(
  notice: TodoNotice,
  prefs: TodoNotifyPrefs,
): NotificationItem | null {
  const entry = NOTICES[notice.kind];
  if (!entry || !prefs[entry[0]]) return null;
  const [, title, kind] = entry;
  return { kind, title, body: notice.text ?? "", target: { kind: "todos" } };
}

export function noticeOf(value: unknown): TodoNotice | null {
  if (!value || typeof value !== "object") return null;
  const kind = (value as { kind?: unknown }).kind;
  return typeof kind === "string" ? (value as TodoNotice) : null;
}
