import type { UserStatus } from "../lib/api/types";

export type ClearAfter = "never" | "30m" | "1h" | "4h" | "today" | "week" | "custom";

export const CLEAR_AFTER: readonly { value: ClearAfter; label: string }[] = [];
export const STATUS_PRESETS: readonly { emoji: string; text: string; clearAfter: ClearAfter }[] =
  [];

/** The status when it counts: an emoji or a text, and not expired. */
export function activeStatus(
  status: UserStatus | null | undefined,
  now: number = Date.now(),
): UserStatus | null {
  if (!status || !(status.emoji || status.text)) return null;
  if (status.expiresAt && Date.parse(status.expiresAt) <= now) return null;
  return status;
}

export function untilPhrase(_expiresAt: string, _now: Date = new Date()): string {
  return "";
}

export function clearAfterTime(
  _choice: ClearAfter,
  _now: Date = new Date(),
  _custom: Date | null = null,
): string | null {
  return null;
}
