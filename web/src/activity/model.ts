// Activity's wording and ordering: the verbs, places, groups and texts of the lists, the
// stored tab, and the reminder times and phrases.
import { addDays, dayDiff, shortMonth, shortWeekday, startOfDay, usTime } from "../lib/dates";
import type { ActivityItem, InboxFilter } from "../lib/api/activity";
import { INBOX_TAB_KEY, readStored, writeStored } from "../lib/storageKeys";
import { clipSnippet, firstName, plainText } from "../lib/live";
import type { Conversation, Member, Message } from "../lib/live";
import { rowAuthor, type MessageRecord } from "../messages";
import type { IconName } from "../ui";

export const TABS = ["all", "me", "unread", "threads", "saved", "agents"] as const;
export type InboxTab = (typeof TABS)[number];

export const TAB_LABELS: Record<InboxTab, string> = {
  all: "All",
  me: "@me",
  unread: "Unread",
  threads: "Threads",
  saved: "Saved",
  agents: "Agents",
};

export function readTab(): InboxTab {
  try {
    const tab = (JSON.parse(readStored(INBOX_TAB_KEY) ?? "null") as { tab?: unknown } | null)?.tab;
    return TABS.includes(tab as InboxTab) ? (tab as InboxTab) : "all";
  } catch {
    return "all";
  }
}

export function writeTab(tab: InboxTab): void {
  writeStored(INBOX_TAB_KEY, JSON.stringify({ tab }));
}

/** "99+" above 99. */
export function countLabel(n: number): string {
  return n > 99 ? "99+" : String(n);
}

const REASONS = ["mention", "dm", "agent", "thread"] as const;
export type Reason = (typeof REASONS)[number];

/** The first reason the wording knows; "thread" when none. */
export function reasonOf(item: Pick<ActivityItem, "reasons">): Reason {
  return (
    (item.reasons ?? []).find((r): r is Reason => (REASONS as readonly string[]).includes(r)) ??
    "thread"
  );
}

export function reasonIcon(item: Pick<ActivityItem, "reasons" | "relayUpdate">): IconName {
  if (item.relayUpdate) return "zap";
  switch (reasonOf(item)) {
    case "mention":
      return "at-sign";
    case "dm":
      return "mail";
    case "agent":
      return "sparkle";
    default:
      return "message-square-reply";
  }
}

export function verbOf(
  item: Pick<ActivityItem, "reasons" | "relayUpdate" | "message">,
  authorIsAgent: boolean,
): string {
  const reply = !!item.message.parentId;
  if (item.relayUpdate) return reply ? "posted an update in a thread" : "posted an update";
  switch (reasonOf(item)) {
    case "mention": {
      const who = item.message.roomMention ? "mentioned the room" : "mentioned you";
      return reply ? `${who} in a thread` : who;
    }
    case "dm":
      if (reply) return "replied in a thread";
      return authorIsAgent ? "wrote to you" : "sent you a message";
    case "agent":
      return "answered you";
    default:
      return "replied in a thread";
  }
}

export interface Author {
  name: string;
  /** Drawn as an agent: agents and stand-ins. */
  agent: boolean;
  member: Member | null;
  bot: boolean;
}

export function authorOf(
  message: Message,
  memberOf: (id: string | null | undefined) => Member | undefined,
): Author {
  const a = rowAuthor(message as MessageRecord, memberOf);
  switch (a.kind) {
    case "standIn":
      return {
        name: `${firstName(a.member.displayName || a.member.handle)}'s stand-in`,
        agent: true,
        member: a.member,
        bot: false,
      };
    case "member":
      return {
        name: a.member.displayName || a.member.handle || "Someone",
        agent: a.member.kind === "agent",
        member: a.member,
        bot: false,
      };
    case "relay":
      return { name: a.name, agent: false, member: null, bot: true };
    case "former":
      return { name: a.name, agent: a.memberKind === "agent", member: null, bot: false };
    default:
      return { name: a.name, agent: false, member: null, bot: false };
  }
}

export type Place =
  | { kind: "room"; label: string; room: Conversation; locked: boolean }
  | { kind: "text"; label: string }
  | { kind: "none" };

/** Where an item was written, as the row names it. */
export function placeOf(
  conversation: Conversation | undefined,
  where: string | null | undefined,
  title: (c: Conversation) => string,
): Place {
  if (!conversation) return where ? { kind: "text", label: where } : { kind: "none" };
  if (conversation.kind === "room") {
    return {
      kind: "room",
      label: `#${conversation.name ?? ""}`,
      room: conversation,
      locked: conversation.private === true,
    };
  }
  if (conversation.kind === "agent") {
    return { kind: "text", label: `your chat with ${title(conversation)}` };
  }
  if (
    conversation.kind === "dm" &&
    !conversation.purpose &&
    (conversation.memberIds?.length ?? 0) <= 2
  ) {
    return { kind: "none" };
  }
  return { kind: "text", label: title(conversation) };
}

/** The body as one line; else the clip's label, the files' names or "…". */
export function itemText(message: Message): string {
  const text = plainText(message.body);
  if (text) return text;
  const files = message.attachments ?? [];
  const clip = files.find((f) => f.clip)?.clip;
  if (clip) return clipSnippet(clip);
  const names = files.map((f) => f.name ?? "").filter(Boolean);
  return names.length ? names.join(", ") : "…";
}

export type GroupLabel = "Unread" | "Today" | "Yesterday" | "Earlier this week" | "Earlier";

export function dayGroup(createdAt: string, now: Date): GroupLabel {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return "Earlier";
  const days = dayDiff(at, now);
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days < 7) return "Earlier this week";
  return "Earlier";
}

export interface Group<T> {
  label: GroupLabel;
  items: T[];
}

/**
 * Unread items first under "Unread" (not on the Unread tab), then the rest by day; a group
 * starts whenever the label changes.
 */
export function groupItems(items: readonly ActivityItem[], tab: InboxTab, now: Date) {
  const unreadFirst = tab !== "unread";
  const ordered = unreadFirst
    ? [...items.filter((i) => i.unread), ...items.filter((i) => !i.unread)]
    : [...items];
  const groups: Group<ActivityItem>[] = [];
  for (const item of ordered) {
    const label: GroupLabel =
      unreadFirst && item.unread ? "Unread" : dayGroup(item.message.createdAt, now);
    const last = groups[groups.length - 1];
    if (last && last.label === label) last.items.push(item);
    else groups.push({ label, items: [item] });
  }
  return groups;
}

/** The server's filter for a tab's list and its "Mark all read". */
export function filterOf(tab: InboxTab): InboxFilter {
  return tab === "saved" ? "all" : tab;
}

/** "today at 9:00 AM", "tomorrow at …", "Wed at …" within the week, else "Jan 5 at …". */
export function reminderWhen(at: Date, now: Date): string {
  const time = usTime(at);
  const days = dayDiff(now, at);
  if (days === 0) return `today at ${time}`;
  if (days === 1) return `tomorrow at ${time}`;
  if (days >= 2 && days <= 6) return `${shortWeekday(at)} at ${time}`;
  return `${shortMonth(at)} ${at.getDate()} at ${time}`;
}

/** A weekday and time, as the reminder menu hints each choice. */
export function reminderHint(at: Date): string {
  return `${shortWeekday(at)} ${usTime(at)}`;
}

export interface ReminderChoice {
  label: string;
  at: Date;
}

/** Nine in the morning on the given local day; a calendar day, whatever the clocks did. */
function nineOn(day: Date): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 9, 0, 0, 0);
}

export function reminderChoices(now: Date): ReminderChoice[] {
  const later = (minutes: number) => new Date(now.getTime() + minutes * 60_000);
  const today = startOfDay(now);
  // Sunday to Monday is one day; any other day runs to the next week's Monday.
  const toMonday = (8 - today.getDay()) % 7 || 7;
  return [
    { label: "In 20 minutes", at: later(20) },
    { label: "In 1 hour", at: later(60) },
    { label: "In 3 hours", at: later(180) },
    { label: "Tomorrow at 9:00", at: nineOn(addDays(today, 1)) },
    { label: "Next Monday at 9:00", at: nineOn(addDays(today, toMonday)) },
  ];
}

/** Less than 24 hours away: the reminder chip stands out. */
export function remindsSoon(at: Date, now: Date): boolean {
  return at.getTime() - now.getTime() < 24 * 3_600_000;
}
