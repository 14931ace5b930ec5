// Words the workspace's record pages share.
import { shortDayLabel, toDate } from "../../lib/dates";

export const OWNERS_ONLY = "Only workspace owners can change this.";

/** "today", "yesterday", else the day ("Tue 15 Dec"), for "Made …" and "Added by … · …". */
export function dayPhrase(at: unknown, now: Date = new Date()): string {
  const d = toDate(typeof at === "string" || typeof at === "number" ? at : null);
  if (!d) return "";
  const label = shortDayLabel(d, now);
  return label === "Today" || label === "Yesterday" ? label.toLowerCase() : label;
}
