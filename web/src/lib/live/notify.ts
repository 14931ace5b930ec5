// Which events become desktop notifications, and their texts. Delivery (grouping, sounds,
// quiet hours) belongs to the desktop notification pipeline behind `Notifier`.
import { mentionsHandle } from "./mentions";
import { cut, isOpenPublishRequest, messageSnippet, plainText } from "./text";
import type {
  Approval,
  Conversation,
  Member,
  Message,
  PermissionRequest,
  Run,
  UsageNotice,
} from "./types";
import type { FollowState } from "../api/activity";

export type NotificationKind = "message" | "mention" | "agent" | "needsYou" | "error";

export type NavigationTarget =
  | { kind: "conversation"; id: string }
  | { kind: "message"; roomId: string; messageId: string; parentId: string | null }
  | { kind: "agent"; agentId: string }
  | { kind: "settings"; tab: string }
  | { kind: "approvals" }
  | { kind: "todos" }
  | { kind: "workspace"; workspaceId: string };

export interface NotificationItem {
  kind: NotificationKind;
  title: string;
  body: string;
  target: NavigationTarget | null;
  /** Items with the same key are grouped into one notification per burst. */
  key?: string;
  burstTitle?: (count: number) => string;
  /** The item belongs to what the user is looking at. */
  viewing?: boolean;
  muted?: boolean;
}

/** The desktop notification pipeline. */
export interface Notifier {
  deliver(item: NotificationItem): void;
  /** Holds notifications back until the time (ISO), or stops holding them with null. */
  setQuietUntil(time: string | null): void;
}

export const silentNotifier: Notifier = { deliver: () => {}, setQuietUntil: () => {} };

export interface KindFlags {
  mentioned: boolean;
  direct: boolean;
  agentAnswer: boolean;
  needsYou: boolean;
}

export function notificationKind(flags: KindFlags): NotificationKind {
  if (flags.needsYou) return "needsYou";
  if (flags.agentAnswer) return "agent";
  return flags.mentioned || flags.direct ? "mention" : "message";
}

const MESSAGE_CUT = 180;
const REQUEST_CUT = 160;

/** How a conversation is named in notifications. */
export function wherePhrase(c: Conversation): string {
  if (c.kind === "room") return `#${c.name ?? ""}`;
  return c.kind === "agent" ? "your private chat" : "a direct message";
}

/** The thread's follow state for the viewer. */
export type { FollowState } from "../api/activity";

export interface MessageContext {
  message: Message;
  conversation: Conversation | undefined;
  viewerId: string;
  viewerHandle: string;
  author: Member | undefined;
  /** The thread root, when the message is a reply and the root is loaded. */
  root: Message | undefined;
  /** For replies; null when not looked up (no activity feature). */
  follow: FollowState | null;
  activeConversationId: string | null;
}

/** Whether a message should be looked at any further (step 1 of the decision). */
export function mayNotify(
  message: Message,
  conversation: Conversation | undefined,
  viewerId: string,
): conversation is Conversation {
  return (
    !!conversation &&
    message.kind === "message" &&
    message.authorMemberId !== viewerId &&
    conversation.notify !== "off"
  );
}

/**
 * Whether a relay's message notifies in a room: always with "all"; until the viewer chooses, for
 * every relay but custom ones.
 */
export function relayMessageNotifies(
  message: Pick<Message, "bot">,
  conversation: Pick<Conversation, "notify" | "notifyChosen">,
): boolean {
  const bot = message.bot;
  if (!bot || conversation.notify === "off") return false;
  return (
    conversation.notify === "all" || (conversation.notifyChosen !== true && bot.kind !== "custom")
  );
}

/** What a room notifies about while the viewer hasn't chosen, and after. */
export function defaultNotificationLabel(notifyChosen: boolean | undefined): string {
  return notifyChosen === true
    ? "Only @mentions and agent replies"
    : "@mentions, agent replies and service updates";
}

/** The notification for a new message, or null when it does not notify. */
export function messageNotification(ctx: MessageContext): NotificationItem | null {
  const { message: m, conversation: c, viewerId, author, root } = ctx;
  if (!mayNotify(m, c, viewerId)) return null;
  const mentioned = mentionsHandle(m.body, ctx.viewerHandle);
  const notifying = mentioned || m.roomMention === true;
  const direct = c.kind === "dm";
  const rootIsMine = !!m.parentId && root?.authorMemberId === viewerId;
  const byAgent = author?.kind === "agent";
  const agentAnswer = byAgent && (c.kind === "agent" || rootIsMine);
  const ownedAgent = byAgent && author?.agent?.ownerMemberId === viewerId;
  const needsYou = isOpenPublishRequest(m) && (c.kind === "agent" || rootIsMine || ownedAgent);
  const followed = !!m.parentId && ctx.follow?.following === true;
  if (m.parentId && ctx.follow?.muted && !mentioned) return null;
  const botRule = c.kind === "room" && relayMessageNotifies(m, c);
  const notifies =
    c.notify === "all" ||
    c.kind !== "room" ||
    notifying ||
    agentAnswer ||
    needsYou ||
    followed ||
    botRule;
  if (!notifies) return null;

  const where = wherePhrase(c);
  const who = author?.displayName || m.bot?.name || "Someone";
  const item: NotificationItem = {
    kind: notificationKind({ mentioned: notifying, direct, agentAnswer, needsYou }),
    title: `${who} in ${where}`,
    body: cut(messageSnippet(m), MESSAGE_CUT),
    target: { kind: "message", roomId: m.roomId, messageId: m.id, parentId: m.parentId ?? null },
    burstTitle: (n) => `${n} new messages in ${where}`,
    viewing: ctx.activeConversationId === m.roomId,
  };
  if (!needsYou) item.key = `room:${m.roomId}`;
  return item;
}

/** The trigger message of a run: the thread root is null when the trigger is the root. */
export function runTarget(run: Run): NavigationTarget {
  const messageId = run.triggerMessageId ?? "";
  const root = run.threadRootId ?? null;
  return {
    kind: "message",
    roomId: run.roomId ?? "",
    messageId,
    parentId: root && root !== messageId ? root : null,
  };
}

type NameOf = (id: string | null | undefined) => string | undefined;

/** A new approval waiting for the viewer. */
export function approvalNotification(approval: Approval, nameOf: NameOf): NotificationItem {
  const run = approval.run;
  const requester = nameOf(run.requestedBy) ?? "Someone";
  const agent = nameOf(run.agentMemberId) ?? "your agent";
  return {
    kind: "needsYou",
    title: `${requester} asks ${agent} in ${approval.where ?? ""}`,
    body: `${cut(plainText(approval.text), REQUEST_CUT)} · Approve or decline in Pellmora.`,
    target: runTarget(run),
  };
}

/** A new permission request from an agent. */
export function permissionNotification(p: PermissionRequest, nameOf: NameOf): NotificationItem {
  return {
    kind: "needsYou",
    title: `${nameOf(p.agentMemberId) ?? "Your agent"} needs your OK`,
    body: `${cut(p.summary ?? "", REQUEST_CUT)} · in ${p.where ?? ""}. Allow or deny it in Pellmora.`,
    target: { kind: "conversation", id: p.roomId ?? "" },
  };
}

const PERIODS: Record<string, string> = { day: "daily", week: "weekly", month: "monthly" };

/** A budget notice ("usage.notice"). */
export function usageNotification(notice: UsageNotice, nameOf: NameOf): NotificationItem {
  const reached = notice.level === "reached";
  const state = reached ? "used up" : "80% used";
  const period = PERIODS[notice.period] ?? notice.period;
  const title = notice.agentId
    ? `${nameOf(notice.agentId) ?? "An agent"}'s ${period} budget is ${state}`
    : `The workspace's cap is ${state}`;
  return {
    kind: "needsYou",
    title,
    body:
      reached && notice.onExceed === "pause"
        ? "New requests wait until it starts again, or until it's raised."
        : "See its usage in Settings.",
    target: { kind: "settings", tab: notice.agentId ? "agents" : "workspace" },
  };
}

export interface RunChange {
  before: Run | undefined;
  after: Run;
  viewerId: string;
  /** Run ids the viewer asked to hear about when they start; a started one is taken out. */
  notifyWhenStarts: Set<string>;
  activeConversationId: string | null;
}

/** The start or failure notification of a run change, if any. */
export function runNotification(change: RunChange, nameOf: NameOf): NotificationItem | null {
  const { before, after } = change;
  const agent = nameOf(after.agentMemberId) ?? "An agent";
  if (
    after.status === "running" &&
    before?.status !== "running" &&
    change.notifyWhenStarts.has(after.id)
  ) {
    change.notifyWhenStarts.delete(after.id);
    return {
      kind: "agent",
      title: `${agent} started`,
      body: "It's working on your request now.",
      target: runTarget(after),
    };
  }
  if (
    after.status === "failed" &&
    before &&
    before.status !== "failed" &&
    after.requestedBy === change.viewerId
  ) {
    return {
      kind: "error",
      title: `${agent} couldn't finish`,
      body: cut(after.error || "Its run failed.", MESSAGE_CUT),
      target: runTarget(after),
      viewing: !!after.roomId && after.roomId === change.activeConversationId,
    };
  }
  return null;
}

export const QUIET_FOREVER = "9999-12-31T00:00:00Z";
export const QUIET_EMOJI = "🔕";

/** Quiet hours from the viewer's status: until it expires while its emoji is 🔕. */
export function quietUntil(
  status: { emoji?: string | null; expiresAt?: string | null } | null | undefined,
): string | null {
  if (status?.emoji !== QUIET_EMOJI) return null;
  return status.expiresAt || QUIET_FOREVER;
}
