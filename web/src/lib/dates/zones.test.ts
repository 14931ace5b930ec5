// @vitest-environment node
import {
  offsetLabel,
  timeLine,
  wallToInstant,
  zoneDateKey,
  zoneLabel,
  zoneList,
  zoneOffset,
  zoneWallTime,
} from "./zones";

// 14:00 UTC on a winter day: New York (the tests' zone) is UTC−5, London UTC+0.
const winter = new Date("2025-01-15T14:00:00Z");

describe("the card's time line", () => {
  it.each([
    [
      "five and a half hours ahead",
      "Asia/Kolkata",
      "UTC",
      "7:30 PM local · 5.5 hours ahead of you",
    ],
    ["one hour ahead", "Europe/Paris", "UTC", "3:00 PM local · 1 hour ahead of you"],
    ["several hours behind", "America/Los_Angeles", "UTC", "6:00 AM local · 8 hours behind you"],
    ["one hour behind", "America/Chicago", "America/New_York", "8:00 AM local · 1 hour behind you"],
    [
      "the same offset in another zone",
      "America/Toronto",
      "America/New_York",
      "9:00 AM local · same time as you",
    ],
    ["a quarter-hour zone", "Asia/Kathmandu", "UTC", "7:45 PM local · 5.8 hours ahead of you"],
  ])("%s", (_case, zone, here, line) => {
    expect(timeLine(zone, winter, "en-US", here)).toBe(line);
  });

  it("compares with this computer's zone by default", () => {
    expect(timeLine("Asia/Kolkata", winter, "en-US")).toBe(
      "7:30 PM local · 10.5 hours ahead of you",
    );
  });

  it.each([["Mars/Olympus_Mons"], [""], ["not a zone at all"]])(
    "gives no line for the zone %j, without throwing",
    (zone) => {
      expect(timeLine(zone, winter, "en-US")).toBeNull();
      expect(zoneOffset(zone, winter)).toBeNull();
    },
  );

  it("follows daylight saving on both sides", () => {
    // 30 March 2025: Europe moved on, New York already had (since 9 March).
    const spring = new Date("2025-03-20T12:00:00Z");
    expect(timeLine("Europe/London", spring, "en-US", "America/New_York")).toBe(
      "12:00 PM local · 4 hours ahead of you",
    );
  });

  it.each([
    // Midnight must not read as hour 24, which would put the zone a day ahead.
    ["Europe/London", "2025-01-15T00:00:00Z", 0],
    ["Europe/London", "2025-01-15T00:30:00Z", 0],
    ["Asia/Kolkata", "2025-01-14T18:30:00Z", 330],
    ["America/New_York", "2025-01-15T05:00:00Z", -300],
    ["Pacific/Chatham", "2025-01-15T11:15:00Z", 825],
  ])("finds %s's offset at %s to the minute", (zone, at, minutes) => {
    expect(zoneOffset(zone, new Date(at))).toBe(minutes);
  });
});

describe("zone labels", () => {
  it.each([
    ["America/New_York", "New York · EST"],
    ["Asia/Kolkata", "Kolkata · GMT+5:30"],
    ["UTC", "UTC"],
    ["America/Argentina/Buenos_Aires", "Buenos Aires · GMT-3"],
    ["Nowhere/Bad_Zone", "Bad Zone"],
  ])("%s reads %j", (zone, label) => {
    expect(zoneLabel(zone, winter, "en-US")).toBe(label);
  });

  it.each([
    ["Asia/Kolkata", "UTC+5:30"],
    ["America/New_York", "UTC−5"],
    ["Europe/London", "UTC±0"],
    ["UTC", "UTC±0"],
    ["Nowhere/Bad_Zone", null],
  ])("%s's offset reads %j", (zone, label) => {
    expect(offsetLabel(zone, winter)).toBe(label);
  });
});

describe("the zone list", () => {
  const known = ["Europe/London", "Asia/Kolkata", "America/New_York"];

  it("starts with Not set, then every zone sorted with its offset, marking this computer's", () => {
    expect(zoneList("", winter, "America/New_York", known)).toEqual([
      { zone: "", label: "Not set" },
      { zone: "America/New_York", label: "America/New York (UTC−5) · this computer" },
      { zone: "Asia/Kolkata", label: "Asia/Kolkata (UTC+5:30)" },
      { zone: "Europe/London", label: "Europe/London (UTC±0)" },
      { zone: "UTC", label: "UTC (UTC±0)" },
    ]);
  });

  it("adds the current value and this computer's zone when the platform doesn't list them", () => {
    const zones = zoneList("Pacific/Chatham", winter, "Asia/Tokyo", []).map((e) => e.zone);
    expect(zones).toEqual(["", "Asia/Tokyo", "Pacific/Chatham", "UTC"]);
  });

  it("leaves out a zone the platform rejects instead of throwing", () => {
    const zones = zoneList("Mars/Base", winter, "UTC", ["Mars/Colony", ...known]).map(
      (e) => e.zone,
    );
    expect(zones).not.toContain("Mars/Base");
    expect(zones).not.toContain("Mars/Colony");
    expect(zones).toContain("Asia/Kolkata");
  });

  it("lists what the platform supports by default", () => {
    const list = zoneList("", winter, "America/New_York");
    expect(list.length).toBeGreaterThan(100);
    expect(list.filter((e) => e.label.endsWith(" · this computer"))).toHaveLength(1);
  });
});

describe("wall time in a zone to an instant", () => {
  // Calendar days are local dates; the tests run in New York.
  it.each([
    ["an ordinary summer time", [2026, 6, 1], "09:30", "Europe/London", "2026-07-01T08:30:00.000Z"],
    [
      "a half-hour zone late at night",
      [2026, 0, 15],
      "23:30",
      "Asia/Kolkata",
      "2026-01-15T18:00:00.000Z",
    ],
    ["midnight east of UTC", [2026, 0, 1], "00:00", "Asia/Tokyo", "2025-12-31T15:00:00.000Z"],
    [
      "a zone west of the user's",
      [2026, 0, 15],
      "08:00",
      "America/Los_Angeles",
      "2026-01-15T16:00:00.000Z",
    ],
    // Clocks jump 23:00 → 00:00: the three moves swing across the gap and stop at 00:30 the next day.
    [
      "23:30 skipped by a daylight-saving gap",
      [2024, 2, 30],
      "23:30",
      "America/Nuuk",
      "2024-03-31T01:30:00.000Z",
    ],
    [
      "02:30 skipped in spring",
      [2026, 2, 8],
      "02:30",
      "America/New_York",
      "2026-03-08T07:30:00.000Z",
    ],
    // 01:30 comes twice in autumn; the first one is taken.
    [
      "a wall time that happens twice",
      [2026, 10, 1],
      "01:30",
      "America/New_York",
      "2026-11-01T05:30:00.000Z",
    ],
  ])("%s", (_, [y, m, d], time, zone, iso) => {
    expect(wallToInstant(new Date(y!, m!, d!), time, zone)?.toISOString()).toBe(iso);
  });

  it.each([
    ["a zone the platform rejects", "09:00", "Mars/Olympus"],
    ["an hour past the day", "24:00", "UTC"],
    ["no time", "", "UTC"],
  ])("gives nothing for %s", (_, time, zone) => {
    expect(wallToInstant(new Date(2026, 0, 15), time, zone)).toBeNull();
  });

  it("reads the day and clock of an instant in a zone", () => {
    const at = new Date("2026-01-15T23:30:00Z");
    expect(zoneDateKey(at, "Asia/Tokyo")).toBe("2026-01-16");
    expect(zoneDateKey(at, "America/New_York")).toBe("2026-01-15");
    expect(zoneWallTime(at, "Asia/Tokyo")).toEqual({
      year: 2026,
      month: 0,
      day: 16,
      weekday: 5,
      hour: 8,
      minute: 30,
    });
    expect(zoneWallTime(at, "Mars/Olympus")).toBeNull();
  });
});
