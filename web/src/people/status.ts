// Personal statuses: when one counts, how its end reads, and when "Clear after" ends it.
// Every end is worked out on the local calendar, so a daylight-saving change in between
// never moves "Today" or "This week" off 23:59:59.
import { useEffect, useState } from "react";
import type { Member, User, UserStatus } from "../lib/api/types";
import { dayDiff, roundUpToStep, usTime } from "../lib/dates";

export type ClearAfter = "never" | "30m" | "1h" | "4h" | "today" | "week" | "custom";

export const CLEAR_AFTER: readonly { value: ClearAfter; label: string }[] = [
  { value: "never", label: "Don't clear" },
  { value: "30m", label: "30 minutes" },
  { value: "1h", label: "1 hour" },
  { value: "4h", label: "4 hours" },
  { value: "today", label: "Today" },
  { value: "week", label: "This week" },
  { value: "custom", label: "Choose date and time" },
];

export const STATUS_PRESETS: readonly { emoji: string; text: string; clearAfter: ClearAfter }[] = [
  { emoji: "🗓️", text: "In a meeting", clearAfter: "1h" },
  { emoji: "🚌", text: "Commuting", clearAfter: "30m" },
  { emoji: "🤒", text: "Out sick", clearAfter: "today" },
  { emoji: "🌴", text: "On vacation", clearAfter: "never" },
  { emoji: "🏡", text: "Working remotely", clearAfter: "today" },
];

const MINUTES: Partial<Record<ClearAfter, number>> = { "30m": 30, "1h": 60, "4h": 240 };

/** The status when it counts: an emoji or a text, and not expired. */
export function activeStatus(
  status: UserStatus | null | undefined,
  now: number = Date.now(),
): UserStatus | null {
  if (!status || !(status.emoji || status.text)) return null;
  if (status.expiresAt && Date.parse(status.expiresAt) <= now) return null;
  return status;
}

/**
 * The user's own status: the member record's, which the live store keeps current (null there
 * means cleared); the account's record only when the member record doesn't carry one.
 */
export function ownStatus(
  user: User | null | undefined,
  me: Member | null | undefined,
): UserStatus | null {
  return (me && me.status !== undefined ? me.status : user?.status) ?? null;
}

const LATER_DAY = new Intl.DateTimeFormat("en-US", {
  weekday: "short",
  month: "short",
  day: "numeric",
});
const WEEKDAY = new Intl.DateTimeFormat("en-US", { weekday: "long" });

/** "until 5:30 PM", "until tomorrow, 9:00 AM", "until Friday", "until Fri, Mar 14". */
export function untilPhrase(expiresAt: string, now: Date = new Date()): string {
  const end = new Date(expiresAt);
  if (Number.isNaN(end.getTime())) return "";
  const days = dayDiff(now, end);
  if (days <= 0) return `until ${usTime(end)}`;
  if (days === 1) return `until tomorrow, ${usTime(end)}`;
  if (days < 6) return `until ${WEEKDAY.format(end)}`;
  return `until ${LATER_DAY.format(end)}`;
}

/** The phrase as a line of its own: "Until tomorrow, 9:00 AM". */
export function untilLine(expiresAt: string, now: Date = new Date()): string {
  const phrase = untilPhrase(expiresAt, now);
  return phrase && phrase[0]!.toUpperCase() + phrase.slice(1);
}

const endOfDay = (d: Date, plusDays = 0) =>
  new Date(d.getFullYear(), d.getMonth(), d.getDate() + plusDays, 23, 59, 59);

/** The ISO expiry a "Clear after" choice gives; null for never (and for custom with no time). */
export function clearAfterTime(
  choice: ClearAfter,
  now: Date = new Date(),
  custom: Date | null = null,
): string | null {
  const minutes = MINUTES[choice];
  if (minutes) return new Date(now.getTime() + minutes * 60_000).toISOString();
  switch (choice) {
    case "today":
      return endOfDay(now).toISOString();
    case "week":
      // Sunday closes the week; on a Sunday that is today.
      return endOfDay(now, (7 - now.getDay()) % 7).toISOString();
    case "custom":
      return custom && !Number.isNaN(custom.getTime()) ? custom.toISOString() : null;
    default:
      return null;
  }
}

/** What "Choose date and time" proposes: an hour from now, up to the next quarter hour. */
export function proposedCustomTime(now: Date = new Date()): Date {
  return roundUpToStep(new Date(now.getTime() + 3_600_000), 15);
}

// Timers are capped: a far expiry is looked at again every hour until it is close.
const LOOK_AGAIN_MAX_MS = 3_600_000;
const EXPIRY_SLACK_MS = 100;

/** The active status, looked at again just after it expires. */
export function useActiveStatus(status: UserStatus | null | undefined): UserStatus | null {
  const [tick, setTick] = useState(0);
  const active = activeStatus(status);
  const ends = active?.expiresAt ? Date.parse(active.expiresAt) : NaN;
  useEffect(() => {
    if (Number.isNaN(ends)) return;
    const wait = Math.min(LOOK_AGAIN_MAX_MS, Math.max(0, ends - Date.now()) + EXPIRY_SLACK_MS);
    const timer = setTimeout(() => setTick((n) => n + 1), wait);
    return () => clearTimeout(timer);
  }, [ends, tick]);
  return active;
}
