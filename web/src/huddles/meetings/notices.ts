// What a meeting's change says in a notification.
import { meetingTime, repetitionPhrase } from "./rules";
import type { Meeting, MeetingUpdatedEvent } from "./types";

/** "Today, 9:30–10:00", with " · every weekday" when it repeats. */
export function whenPhrase(m: Meeting, now: Date, timeZone?: string): string {
  const repeats = repetitionPhrase(m.repeat);
  const time = meetingTime(m, now, timeZone);
  return repeats ? `${time} · ${repeats.toLowerCase()}` : time;
}

/** The body of the notification for an update that carries a change; null without one. */
export function changeBody(
  event: Pick<MeetingUpdatedEvent, "meeting" | "change" | "edited">,
  hostName: string | null | undefined,
  now: Date,
  timeZone?: string,
): string | null {
  if (!event.change) return null;
  const host = hostName || "Someone";
  const when = whenPhrase(event.meeting, now, timeZone);
  if (event.change === "invited") {
    return event.edited ? `${host} updated it · ${when}` : `${host} invited you · ${when}`;
  }
  if (event.change === "moved") return `Moved to ${when}`;
  return "Cancelled";
}
