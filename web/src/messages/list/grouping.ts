// Which rows join the one above.
import { dayKey, toDate } from "../../lib/dates";
import type { Run } from "../../lib/live";
import type { MessageRecord } from "../types";

/** A row joins the previous one only when written less than this after it. */
export const GROUP_WINDOW_MS = 300_000;

export interface GroupingContext {
  /** The appearance setting "Group messages in a row". */
  enabled: boolean;
  /** A room's main stream (true) or a thread. */
  inRoom: boolean;
  /** Runs whose thread root is the message. */
  runsOn(messageId: string): readonly Run[];
  /** The message carrying the "New" divider: it always starts a group. */
  dividerId: string | null;
}

const formerKey = (m: MessageRecord) =>
  m.formerAuthor ? `${m.formerAuthor.handle ?? ""}\n${m.formerAuthor.displayName ?? ""}` : null;

/** Whether `current` is shown grouped under `previous` (the row just above it). */
export function isGrouped(
  previous: MessageRecord | undefined,
  current: MessageRecord,
  ctx: GroupingContext,
): boolean {
  if (!ctx.enabled || !previous || current.id === ctx.dividerId) return false;
  if (previous.kind !== "message" || current.kind !== "message") return false;
  if (previous.authorMemberId !== current.authorMemberId) return false;
  if ((previous.bot?.id ?? null) !== (current.bot?.id ?? null)) return false;
  if (formerKey(previous) !== formerKey(current)) return false;
  if ((previous.via ?? null) !== (current.via ?? null)) return false;
  if (previous.observerNote || current.observerNote || current.postedFor) return false;
  if (ctx.inRoom) {
    if ((previous.replyCount ?? 0) > 0) return false;
    if (ctx.runsOn(previous.id).some((run) => run.status !== "succeeded")) return false;
  }
  const before = toDate(previous.createdAt);
  const after = toDate(current.createdAt);
  if (!before || !after || dayKey(before) !== dayKey(after)) return false;
  const gap = after.getTime() - before.getTime();
  return gap >= 0 && gap < GROUP_WINDOW_MS;
}
