import { describe, expect, it } from "vitest";
import { huddle } from "../provider/testing";
import {
  answersPhrase,
  cardLine,
  dayPhrase,
  hasHappened,
  isJoinable,
  isUpcoming,
  laterTodayCount,
  lengthPhrase,
  nextPassed,
  otherZonePhrase,
  repetitionPhrase,
  staleMeetings,
  untilPhrase,
  upsertMeeting,
} from "./rules";
import { meeting } from "./testing";
import type { Invitee } from "./types";

const at = (iso: string) => new Date(iso);

describe("joinable, happened and upcoming", () => {
  const ended = huddle({
    id: "h-9",
    meetingId: "mt-1",
    status: "ended",
    startedAt: "2026-12-16T10:02:00Z",
  });
  it.each([
    ["before it opens", "2026-12-16T09:54:59Z", false, false],
    ["once it opens", "2026-12-16T09:55:00Z", false, true],
    ["50 minutes after its end", "2026-12-16T11:20:00Z", false, true],
    ["past the hour after its end", "2026-12-16T11:30:01Z", false, false],
    ["days before, with its huddle live", "2026-12-10T10:00:00Z", true, true],
  ])("%s", (_, now, live, joinable) => {
    expect(isJoinable(meeting(), at(now), live)).toBe(joinable);
  });

  it("is never joinable once cancelled, even live", () => {
    expect(isJoinable(meeting({ status: "cancelled" }), at("2026-12-16T10:00:00Z"), true)).toBe(
      false,
    );
  });

  it.each([
    ["a huddle of it in its window", [ended], true],
    ["a huddle of another meeting", [{ ...ended, meetingId: "mt-2" }], false],
    [
      "a huddle of it from an earlier occurrence",
      [{ ...ended, startedAt: "2026-12-09T10:00:00Z" }],
      false,
    ],
  ])("happened with %s", (_, history, happened) => {
    expect(hasHappened(meeting(), history)).toBe(happened);
  });

  it.each([
    ["ahead", meeting(), [], true],
    ["cancelled", meeting({ status: "cancelled" }), [], false],
    ["with a huddle", meeting({ huddleId: "h-1" }), [], false],
    ["happened", meeting(), [ended], false],
    ["ended", meeting({ endsAt: "2026-12-16T08:59:00Z" }), [], false],
  ])("upcoming when %s", (_, m, history, upcoming) => {
    expect(isUpcoming(m, at("2026-12-16T09:00:00Z"), history)).toBe(upcoming);
  });

  it("counts the upcoming meetings that start later the same day", () => {
    // 08:00 in New York, the tests' zone; the day ends at 05:00 UTC.
    const now = at("2026-12-16T13:00:00Z");
    const list = [
      meeting({ startsAt: "2026-12-16T15:00:00Z" }),
      meeting({ startsAt: "2026-12-17T04:59:00Z" }),
      meeting({ startsAt: "2026-12-17T05:00:00Z" }),
    ];
    expect(laterTodayCount(list, now)).toBe(2);
  });
});

describe("upsert", () => {
  it("keeps the viewer's answer and rights when the new record lacks them", () => {
    const old = new Map([["mt-1", meeting({ myResponse: "yes", canManage: true })]]);
    const next = upsertMeeting(old, meeting({ title: "Renamed" }));
    expect(next.get("mt-1")).toMatchObject({
      title: "Renamed",
      myResponse: "yes",
      canManage: true,
    });
    expect(upsertMeeting(old, meeting({ myResponse: "no" })).get("mt-1")?.myResponse).toBe("no");
  });

  it.each([
    ["cancelled", { status: "cancelled" }],
    ["over", { state: "over" }],
  ])("drops a meeting that is %s", (_, over) => {
    const old = new Map([["mt-1", meeting()]]);
    expect(upsertMeeting(old, meeting(over)).has("mt-1")).toBe(false);
  });
});

describe("passed meetings", () => {
  const now = at("2026-12-16T12:00:00Z");
  it("records occurrences that ended without a huddle, newest first, once", () => {
    const done = meeting({ id: "a" });
    const later = meeting({
      id: "b",
      startsAt: "2026-12-16T11:00:00Z",
      endsAt: "2026-12-16T11:30:00Z",
    });
    const skipped = [
      meeting({ id: "c", huddleId: "h-1" }),
      meeting({ id: "d", status: "cancelled" }),
      meeting({ id: "e", endsAt: "2026-12-16T12:30:00Z" }),
    ];
    const once = nextPassed([], [done, later, ...skipped], now);
    expect(once.map((p) => p.key)).toEqual(["b:2026-12-16T11:00:00Z", "a:2026-12-16T10:00:00Z"]);
    expect(nextPassed(once, [done, later], now)).toEqual(once);
  });

  it("forgets entries past 30 days and keeps at most 100", () => {
    const old = { key: "x:old", meeting: meeting({ id: "x", startsAt: "2026-11-16T11:59:00Z" }) };
    expect(nextPassed([old], [], now)).toEqual([]);
    const many = Array.from({ length: 120 }, (_, i) => {
      const startsAt = new Date(now.getTime() - (i + 1) * 3_600_000).toISOString();
      return meeting({ id: `m${i}`, startsAt, endsAt: startsAt });
    });
    const kept = nextPassed([], many, now);
    expect(kept).toHaveLength(100);
    expect(kept[0]?.meeting.id).toBe("m0");
  });

  it("lets go of meetings an hour after they ended without a huddle", () => {
    const list = [
      meeting({ id: "gone", endsAt: "2026-12-16T11:00:00Z" }),
      meeting({ id: "recent", endsAt: "2026-12-16T11:10:00Z" }),
      meeting({ id: "held", endsAt: "2026-12-16T10:00:00Z", huddleId: "h-1" }),
    ];
    expect(staleMeetings(list, now).map((m) => m.id)).toEqual(["gone"]);
  });
});

describe("time phrases", () => {
  const now = at("2026-12-16T09:00:00Z");
  it.each([
    ["2026-12-16T23:59:00Z", "UTC", "Today"],
    ["2026-12-17T00:00:00Z", "UTC", "Tomorrow"],
    ["2026-12-18T10:00:00Z", "UTC", "Fri 18 Dec"],
    // Already the next day in Tokyo, and the day after that by this time.
    ["2026-12-17T16:00:00Z", "Asia/Tokyo", "Fri 18 Dec"],
    ["2026-12-16T20:00:00Z", "Asia/Tokyo", "Tomorrow"],
  ])("day of %s in %s: %s", (when, zone, phrase) => {
    expect(dayPhrase(at(when), now, zone)).toBe(phrase);
  });

  it.each([
    ["UTC", "UTC", null],
    ["America/New_York", "UTC", "5:00 in New York"],
    ["America/Argentina/Buenos_Aires", "UTC", "7:00 in Buenos Aires"],
    ["Europe/London", "UTC", null],
  ])("other zone %s seen from %s: %s", (zone, user, phrase) => {
    expect(otherZonePhrase(meeting({ timeZone: zone }), user)).toBe(phrase);
  });

  it.each([
    [[0, 1, 2, 3, 4, 5, 6], "Every day"],
    [[5, 1, 3, 2, 4], "Every weekday"],
    [[1], "Weekly on Mondays"],
    [[0, 2], "Weekly on Tuesdays and Sundays"],
    [[1, 2, 5], "Weekly on Mondays, Tuesdays and Fridays"],
  ])("repetition %j: %s", (days, phrase) => {
    expect(repetitionPhrase({ kind: "weekly", days })).toBe(phrase);
  });

  it.each([
    ["2026-12-16T09:00:30Z", "now"],
    ["2026-12-16T09:01:00Z", "in 1 minute"],
    ["2026-12-16T09:59:00Z", "in 59 minutes"],
    ["2026-12-16T10:00:00Z", "in 1 hour"],
    ["2026-12-16T11:31:00Z", "in 3 hours"],
    ["2026-12-18T08:59:00Z", "in 48 hours"],
    ["2026-12-18T09:00:00Z", "in 2 days"],
    ["2026-12-20T22:00:00Z", "in 5 days"],
    ["2026-12-16T08:59:00Z", "started 1 minute ago"],
    ["2026-12-16T08:30:00Z", "started 30 minutes ago"],
  ])("until %s: %s", (startsAt, phrase) => {
    expect(untilPhrase(startsAt, now)).toBe(phrase);
  });

  it.each([
    [15, "15 min"],
    [60, "1 hour"],
    [120, "2 hours"],
    [90, "1 h 30 min"],
  ])("length %i: %s", (minutes, phrase) => {
    expect(lengthPhrase(minutes)).toBe(phrase);
  });

  const answered = (...responses: Invitee["response"][]) =>
    responses.map((response, i) => ({ memberId: `m${i}`, response }));
  it.each([
    ["Nobody invited by name", []],
    ["2 going · 1 can't", answered("yes", "yes", "no")],
    ["1 maybe · 1 hasn't answered", answered("maybe", "none")],
    ["1 going · 2 haven't answered", answered("none", "none", "yes")],
  ])("answers: %s", (phrase, invitees) => {
    expect(answersPhrase(invitees)).toBe(phrase);
  });

  it("joins the time, the other zone's time and the repetition into the card line", () => {
    const m = meeting({ timeZone: "Europe/Paris", repeat: { kind: "weekly", days: [3] } });
    expect(cardLine(m, now, "UTC")).toBe(
      "Today, 10:00–10:30 · 11:00 in Paris · Weekly on Wednesdays",
    );
  });
});
