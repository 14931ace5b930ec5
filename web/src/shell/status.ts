// The status line of the user menu.
import type { UserStatus } from "../lib/api/types";
import { activeStatus } from "../people/status";

/**
 * The status text; "Your status" with its emoji when only an emoji is set; else "Set a status".
 * An expired status counts as none.
 */
export function statusLabel(
  status: UserStatus | null | undefined,
  now: number = Date.now(),
): {
  emoji: string | null;
  text: string;
} {
  const active = activeStatus(status, now);
  const text = typeof active?.text === "string" ? active.text.trim() : "";
  const emoji = typeof active?.emoji === "string" && active.emoji ? active.emoji : null;
  if (text) return { emoji, text };
  return emoji ? { emoji, text: "Your status" } : { emoji: null, text: "Set a status" };
}
