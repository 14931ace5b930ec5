// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { dayKey } from "../../../lib/dates";
import { ME } from "../../provider/testing";
import { meeting } from "../testing";
import type { Meeting } from "../types";
import {
  changeZone,
  dayByKey,
  fieldsOf,
  guestNote,
  pickDay,
  quickPicks,
  saveMeeting,
  startDraft,
  startOf,
  zoneOptions,
  type Draft,
} from "./draft";

// The tests run in New York.
const NY = "America/New_York";
const ctx = (now: string) => ({ now: new Date(now), userZone: NY, viewerId: ME });
const day = (y: number, m: number, d: number) => new Date(y, m - 1, d);

describe("startDraft", () => {
  it("offers a new meeting the next quarter hour at least 30 minutes ahead, in the room", () => {
    const d = startDraft(null, { ...ctx("2026-12-16T14:07:00Z"), roomName: "design" });
    expect(d).toMatchObject({
      title: "Huddle in #design",
      zone: NY,
      time: "09:45",
      length: 30,
      repeat: "once",
      remind: 10,
      access: "invited",
      chosen: [],
    });
    expect(dayKey(d.day)).toBe("2026-12-16");
  });

  it("reads an edit's first occurrence as wall time in its own zone", () => {
    const m = meeting({
      timeZone: "Asia/Tokyo",
      startsAt: "2026-12-21T01:00:00Z",
      firstStartsAt: "2026-12-14T01:00:00Z",
      repeat: { kind: "weekly", days: [1, 3] },
      repeatUntil: "2027-03-01",
      remindMinutes: null,
      invitees: [
        { memberId: "m-bo", response: "yes" },
        { memberId: ME, response: "none" },
        { email: "x@example.com", response: "none" },
      ],
      description: "Agenda",
    });
    const d = startDraft(m, ctx("2026-12-16T14:00:00Z"));
    expect(d).toMatchObject({
      title: "Design review",
      zone: "Asia/Tokyo",
      time: "10:00",
      repeat: "custom",
      picked: [1, 3],
      ends: null,
      remind: null,
      chosen: ["m-bo"],
      note: "Agenda",
    });
    expect(dayKey(d.day)).toBe("2026-12-14");
    expect(startOf(d)?.toISOString()).toBe("2026-12-14T01:00:00.000Z");
  });
});

describe("the calendar's days", () => {
  const min = day(2026, 12, 16);
  const max = day(2027, 12, 31);

  it.each([
    ["right moves a day", day(2026, 12, 16), "ArrowRight", "2026-12-17"],
    ["down moves a week into the next month", day(2026, 12, 28), "ArrowDown", "2027-1-4"],
    ["up never goes before today", day(2026, 12, 18), "ArrowUp", "2026-12-16"],
    ["left stops at today", day(2026, 12, 16), "ArrowLeft", "2026-12-16"],
    ["down stops at the last day", day(2027, 12, 30), "ArrowDown", "2027-12-31"],
  ])("%s", (_, from, key, expected) => {
    expect(dayKey(dayByKey(from, key, min, max))).toBe(expected);
  });

  it("takes no other key", () => {
    expect(dayByKey(min, "PageDown", min, max)).toBeNull();
  });

  it.each([
    ["a Wednesday offers next Monday", day(2026, 12, 16), ["Today", "Tomorrow", "Next Monday"]],
    ["a Sunday leaves it out: it is tomorrow", day(2026, 12, 20), ["Today", "Tomorrow"]],
  ])("%s", (_, today, labels) => {
    expect(quickPicks(today).map((p) => p.label)).toEqual(labels);
  });

  it("moves a passed time on when today is picked, and keeps it on another day", () => {
    const now = new Date("2026-12-16T19:05:00Z"); // 14:05 in New York
    const d = startDraft(null, ctx("2026-12-15T12:00:00Z"));
    const early = { ...d, time: "09:00" };
    expect(pickDay(early, day(2026, 12, 16), now)).toEqual({
      day: day(2026, 12, 16),
      time: "14:30",
    });
    expect(pickDay(early, day(2026, 12, 17), now)).toEqual({
      day: day(2026, 12, 17),
      time: "09:00",
    });
  });
});

describe("fieldsOf", () => {
  const base: Draft = {
    ...startDraft(null, ctx("2026-12-16T14:00:00Z")),
    day: day(2026, 12, 17),
    time: "09:00",
  };
  const start = startOf(base)!;

  it.each([
    ["once sends no repetition and no end", { repeat: "once", ends: 8 }, null, null],
    ["weekly on the start's day, until stopped", { repeat: "weekly", ends: 0 }, [4], null],
    ["weekdays for 4 weeks", { repeat: "weekdays", ends: 4 }, [1, 2, 3, 4, 5], "2027-01-14"],
    [
      "custom always holds the first day",
      { repeat: "custom", picked: [1], ends: 52 },
      [1, 4],
      "2027-12-16",
    ],
    ["keeps the meeting's own end", { repeat: "weekly", ends: null }, [4], "2027-02-01"],
  ] as const)("%s", (_, patch, days, until) => {
    const fields = fieldsOf(
      { ...base, ...patch, picked: "picked" in patch ? [...patch.picked] : [] },
      { start, names: [], links: false, notify: true, keepUntil: "2027-02-01" },
    );
    expect(fields.repeat).toEqual(days ? { kind: "weekly", days } : null);
    expect(fields.repeatUntil).toBe(until);
    expect(fields.startsAt).toBe("2026-12-17T14:00:00.000Z");
  });

  it("names the invited when no title is typed, and sends access only with links", () => {
    const untitled = { ...base, title: "  ", note: " bring notes " };
    const plain = fieldsOf(untitled, { start, names: ["Ana", "Bo"], links: false, notify: false });
    expect(plain).toMatchObject({ title: "Huddle with Ana and Bo", description: "bring notes" });
    expect("access" in plain).toBe(false);
    const linked = fieldsOf(
      { ...untitled, access: "link" },
      {
        start,
        names: [],
        links: true,
        notify: false,
      },
    );
    expect(linked).toMatchObject({ title: "Huddle", access: "link" });
  });
});

describe("saveMeeting", () => {
  const fields = fieldsOf(startDraft(null, ctx("2026-12-16T14:00:00Z")), {
    start: new Date("2026-12-16T15:00:00Z"),
    names: [],
    links: false,
    notify: true,
  });
  const answer = (tag: string) => meeting({ title: tag });
  const api = () => ({
    create: vi.fn(async () => answer("created")),
    update: vi.fn(async () => answer("updated")),
    invite: vi.fn(async () => answer("invited")),
    uninvite: vi.fn(async (_id: string, who: string) => answer(`without ${who}`)),
  });

  it("creates a new one in its conversation with the people chosen", async () => {
    const a = api();
    const r = await saveMeeting(a, {
      original: null,
      fields,
      roomId: "r-design",
      chosen: ["m-bo"],
      before: [],
    });
    expect(a.create).toHaveBeenCalledWith({
      ...fields,
      roomId: "r-design",
      invite: { memberIds: ["m-bo"] },
    });
    expect(r).toEqual({ meeting: answer("created"), error: null });
  });

  it("updates an edit, invites the new and lets the removed go; the last answer wins", async () => {
    const a = api();
    const r = await saveMeeting(a, {
      original: meeting(),
      fields,
      chosen: ["m-bo", "m-cy"],
      before: ["m-ana", "m-bo", "m-dee"],
    });
    expect(a.invite).toHaveBeenCalledWith("mt-1", ["m-cy"]);
    expect(a.uninvite.mock.calls).toEqual([
      ["mt-1", "m-ana"],
      ["mt-1", "m-dee"],
    ]);
    expect(r.meeting?.title).toBe("without m-dee");
  });

  it("keeps what was saved before a failure, with the failure", async () => {
    const a = api();
    const failure = new Error("Bo can't be invited.");
    a.invite.mockRejectedValueOnce(failure);
    const r = await saveMeeting(a, {
      original: meeting(),
      fields,
      chosen: ["m-bo"],
      before: [],
    });
    expect(r).toEqual({ meeting: answer("updated") as Meeting, error: failure });
  });
});

describe("texts", () => {
  it.each([
    [[], null],
    [["Ana"], "Ana isn't in #design, so joins as a guest: in the call, without the conversation."],
    [
      ["Ana", "Bo", "Cy"],
      "Ana, Bo and Cy aren't in #design, so join as guests: in the call, without the conversation.",
    ],
  ])("guest note for %j", (names, text) => {
    expect(guestNote(names, "#design")).toBe(text);
  });

  it("lists the user's zone first when the web view doesn't know it", () => {
    expect(zoneOptions("Etc/Mine", "Europe/Berlin", ["Europe/Berlin", "UTC"])).toEqual([
      "Etc/Mine",
      "Europe/Berlin",
      "UTC",
    ]);
  });
});

describe("changeZone", () => {
  // 21:30 on the 16th in New York is already the 17th in Tokyo.
  const now = new Date("2026-12-17T02:30:00Z");
  const d = { ...startDraft(null, ctx("2026-12-17T02:30:00Z")) };

  it.each([
    ["keeps a wall time still ahead there", "America/Chicago", "2026-12-16", "22:00"],
    ["moves a day gone there to its today", "Asia/Tokyo", "2026-12-17", "22:00"],
  ])("%s", (_, zone, dayText, time) => {
    const next = changeZone(d, zone, now);
    expect([dayKey(next.day), next.time]).toEqual([dayText.replace(/-0?/g, "-"), time]);
  });
});
