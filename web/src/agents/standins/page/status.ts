// What the stand-in page says about it: its status line and the one notice over its times.
import type { StandIn } from "../client";
import { sentenceDate } from "../../../lib/dates";

export const STAND_IN_TAIL = ["Stand-in", "Only you can see it"];

/** "Standing in until today at 5:00 PM · Stand-in · Only you can see it". */
export function standInStatusLine(record: StandIn | null, now: Date, replying = false): string {
  // Only a loaded record can say it's off or standing in.
  const active = record?.enabled ? record.periods.find((p) => p.active && !p.endedAt) : undefined;
  const head = replying
    ? "Replying now"
    : record && !record.enabled
      ? "Switched off"
      : active
        ? `Standing in until ${sentenceDate(active.endsAt, now, { time: true })}`
        : "Not standing in right now";
  return [head, ...STAND_IN_TAIL].join(" · ");
}

/** The first notice that applies, or null. */
export function timesNotice(record: StandIn, computer: { name: string } | null): string | null {
  if (computer && !record.gatewayReady) {
    return `${computer.name}'s gateway is too old to run stand-ins. Update it: until then it only posts your away note.`;
  }
  if (record.waiting > 0) {
    const head = record.waiting === 1 ? "A reply is" : `${record.waiting} replies are`;
    return `${head} waiting for one of your computers. Your away note went up; turn a computer on and it replies.`;
  }
  if (record.computersOnline === 0) {
    return "None of your computers is on right now. It posts your away note at once, and replies when one is back.";
  }
  return null;
}

/** The "Stand-in times" mark. */
export const isStandingIn = (record: StandIn | null) =>
  !!record?.periods.some((p) => p.active && !p.endedAt);
