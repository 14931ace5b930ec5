import { describe, expect, it } from "vitest";
import { meeting } from "../meetings/testing";
import { huddle, ME } from "../provider/testing";
import type { Huddle } from "../types";
import {
  answerGroups,
  answersSummary,
  byDay,
  historyItems,
  huddleLength,
  pageSubtitle,
  shownOf,
  type HistoryFilter,
} from "./logic";

const now = new Date("2026-12-16T15:00:00Z");
const ended = (over: Partial<Huddle>): Huddle =>
  huddle({ status: "ended", people: [ME, "m-ana"], ...over });

describe("subtitle", () => {
  const week = [
    ended({ id: "a", startedAt: "2026-12-15T10:00:00Z", endedAt: "2026-12-15T10:40:00Z" }),
    ended({ id: "b", startedAt: "2026-12-14T10:00:00Z", endedAt: "2026-12-14T10:30:30Z" }),
    // Not this week, and one the viewer wasn't in.
    ended({ id: "c", startedAt: "2026-12-08T10:00:00Z", endedAt: "2026-12-08T11:00:00Z" }),
    ended({ id: "d", people: ["m-ana"], startedAt: "2026-12-15T10:00:00Z", endedAt: null }),
  ];
  it.each([
    [2, 1, week, "2 live now · 1 coming up · 2 this week, 1 h 10 min together"],
    [0, 0, [], "0 coming up · 0 this week"],
    [
      0,
      3,
      [ended({ startedAt: "2026-12-16T10:00:00Z", endedAt: "2026-12-16T10:00:40Z" })],
      "3 coming up · 1 this week",
    ],
  ])("%i live, %i coming up", (live, comingUp, history, text) => {
    expect(pageSubtitle({ live, comingUp, history, viewerId: ME, now })).toBe(text);
  });

  it.each([
    [45, "45 s"],
    [60, "1 min"],
    [3600, "1 h"],
    [3900, "1 h 5 min"],
  ])("length of %i s: %s", (seconds, text) => {
    expect(huddleLength(seconds)).toBe(text);
  });
});

describe("history", () => {
  const adhoc = ended({ id: "adhoc", startedAt: "2026-12-16T12:00:00Z" });
  const scheduled = ended({ id: "sched", meetingId: "mt-9", startedAt: "2026-12-16T11:00:00Z" });
  const missed = ended({
    id: "missed",
    people: ["m-ana"],
    missed: [ME],
    startedAt: "2026-12-15T09:00:00Z",
  });
  // Passed: one that did happen after all, one that didn't, one older than the loaded page.
  const happened = meeting({
    id: "mt-9",
    startsAt: "2026-12-16T11:00:00Z",
    endsAt: "2026-12-16T11:30:00Z",
    opensAt: "2026-12-16T10:55:00Z",
  });
  const lonely = meeting({ id: "mt-1", startsAt: "2026-12-16T10:00:00Z" });
  const old = meeting({ id: "mt-2", startsAt: "2026-12-01T10:00:00Z" });
  const passed = [happened, lonely, old].map((m) => ({ key: `${m.id}:${m.startsAt}`, meeting: m }));
  const ids = (filter: HistoryFilter, more = false, live = "") =>
    historyItems({
      huddles: [adhoc, scheduled, missed],
      passed,
      filter,
      viewerId: ME,
      more,
      liveMeeting: (id) => id === live,
    }).map((i) => (i.kind === "huddle" ? i.huddle.id : i.entry.meeting.id));

  it.each<[string, HistoryFilter, boolean, string, string[]]>([
    ["all, newest first", "all", false, "", ["adhoc", "sched", "mt-1", "missed", "mt-2"]],
    ["all, older pages left out", "all", true, "", ["adhoc", "sched", "mt-1", "missed"]],
    ["all, without a meeting live now", "all", false, "mt-1", ["adhoc", "sched", "missed", "mt-2"]],
    ["scheduled", "scheduled", false, "", ["sched", "mt-1", "mt-2"]],
    ["missed: never passed meetings", "missed", false, "", ["missed"]],
  ])("%s", (_, filter, more, live, expected) => {
    expect(ids(filter, more, live)).toEqual(expected);
  });

  it("groups by the local day with its heading", () => {
    const days = byDay(
      [
        new Date("2026-12-17T15:00:00Z"),
        new Date("2026-12-16T15:00:00Z"),
        // 23:00 in New York: still the 15th there.
        new Date("2026-12-16T04:00:00Z"),
        new Date("2026-12-15T15:00:00Z"),
        new Date("2025-12-10T15:00:00Z"),
      ],
      (d) => d,
      now,
    );
    expect(days.map((d) => [d.label, d.items.length])).toEqual([
      ["Tomorrow", 1],
      ["Today", 1],
      ["Yesterday", 2],
      ["Wednesday, December 10th, 2025", 1],
    ]);
  });
});

describe("answers", () => {
  it("puts the host first as going, groups the rest and counts them", () => {
    const groups = answerGroups(
      meeting({
        hostId: "m-ana",
        invitees: [
          { memberId: "m-ana", response: "none" },
          { memberId: ME, response: "maybe" },
          { email: "guest@example.com", response: "none" },
          { memberId: "m-bo", response: "yes" },
        ],
      }),
    );
    expect(groups.map((g) => [g.name, g.people.map((p) => p.memberId ?? p.email)])).toEqual([
      ["Going", ["m-ana", "m-bo"]],
      ["Maybe", [ME]],
      ["No answer yet", ["guest@example.com"]],
    ]);
    expect(groups[0]?.people[0]?.host).toBe(true);
    expect(answersSummary(groups)).toBe("2 going · 1 maybe · 1 no answer");
  });

  it.each([
    [12, false, 12, 0],
    [13, false, 11, 2],
    [13, true, 13, 0],
  ])("%i people, all %s: %i shown, %i more", (count, all, shown, more) => {
    const r = shownOf(
      Array.from({ length: count }, (_, i) => i),
      all,
    );
    expect([r.shown.length, r.more]).toEqual([shown, more]);
  });
});
