// Permissions granted in words: the end a picked day gives, and the line under each.
import { endOfDay, shortDayLabel, startOfDay, toDate } from "../../lib/dates";
import type { Grant } from "../clients/tools";

export const GRANT_MAX = 500;

/** A grant as listed; older servers leave `expired` out. */
export type ListedGrant = Grant & { expired?: boolean };

/** The picked day's last second, local time, as sent; no day is no end. */
export function grantEnd(day: Date | null): string | null {
  return day ? endOfDay(day).toISOString() : null;
}

/** The day a grant's end falls on, for the form. */
export function grantDay(expiresAt: string | null | undefined): Date | null {
  const end = toDate(expiresAt);
  return end ? startOfDay(end) : null;
}

/** "today", "tomorrow", "yesterday", else the picker's day label. */
function dayWord(d: Date, now: Date): string {
  const label = shortDayLabel(d, now);
  return /^(Today|Tomorrow|Yesterday)$/.test(label) ? label.toLowerCase() : label;
}

export function isExpired(grant: ListedGrant, now: Date = new Date()): boolean {
  if (grant.expired !== undefined) return grant.expired;
  const end = toDate(grant.expiresAt);
  return !!end && end.getTime() <= now.getTime();
}

/** "Until tomorrow · Mira", "Ended yesterday", "No end date". */
export function grantDetail(grant: ListedGrant, creator: string, now: Date = new Date()): string {
  const end = toDate(grant.expiresAt);
  const when = !end
    ? "No end date"
    : isExpired(grant, now)
      ? `Ended ${dayWord(end, now)}`
      : `Until ${dayWord(end, now)}`;
  return creator ? `${when} · ${creator}` : when;
}
