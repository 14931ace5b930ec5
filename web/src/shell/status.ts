// The status line of the user menu.
import type { UserStatus } from "../lib/api/types";

/** The status text; "Your status" with its emoji when only an emoji is set; else "Set a status". */
export function statusLabel(status: UserStatus | null | undefined): {
  emoji: string | null;
  text: string;
} {
  const text = typeof status?.text === "string" ? status.text.trim() : "";
  const emoji = typeof status?.emoji === "string" && status.emoji ? status.emoji : null;
  if (text) return { emoji, text };
  return emoji ? { emoji, text: "Your status" } : { emoji: null, text: "Set a status" };
}
