// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  dayButtons,
  defaultTitle,
  lengthChoices,
  nextQuarterHour,
  notifyLabel,
  notifyShown,
  notifyTicked,
  reminderChoices,
  repeatChoices,
  repeatDays,
  repeatEndChoices,
  repeatKindOf,
  repeatOf,
  repeatUntilFor,
  savedMessage,
  titleToSend,
  whenLine,
} from "./schedule";
import { meeting } from "./testing";

const labels = <T>(choices: { label: string; value: T }[]) => choices.map((c) => c.label);

describe("the choice lists", () => {
  it.each([
    ["no own length", undefined, ["15 min", "30 min", "45 min", "1 hour", "1 h 30 min"]],
    ["an own length among them", 45, ["15 min", "30 min", "45 min", "1 hour", "1 h 30 min"]],
    [
      "an own length of 2 hours",
      120,
      ["15 min", "30 min", "45 min", "1 hour", "1 h 30 min", "2 hours"],
    ],
    [
      "an own length of 20 minutes",
      20,
      ["15 min", "20 min", "30 min", "45 min", "1 hour", "1 h 30 min"],
    ],
  ])("lengths with %s", (_, own, expected) => {
    expect(labels(lengthChoices(own))).toEqual(expected);
  });

  it("offers the reminders from off to an hour", () => {
    expect(reminderChoices()).toEqual([
      { value: null, label: "Off" },
      { value: 5, label: "5 min" },
      { value: 10, label: "10 min" },
      { value: 15, label: "15 min" },
      { value: 30, label: "30 min" },
      { value: 60, label: "1 hour" },
    ]);
  });

  it("names the weekly choice after the start's weekday", () => {
    expect(labels(repeatChoices(3))).toEqual(["Once", "Every Wed", "Weekdays", "Pick days"]);
    expect(labels(repeatChoices(0))[1]).toBe("Every Sun");
  });

  it("ends a repetition after weeks, and keeps an edited meeting's own end as a choice", () => {
    const plain = [
      "Until you stop it",
      "For 4 weeks",
      "For 8 weeks",
      "For 12 weeks",
      "For 26 weeks",
      "For 52 weeks",
    ];
    expect(labels(repeatEndChoices())).toEqual(plain);
    expect(repeatEndChoices(null).map((c) => c.value)).toEqual([0, 4, 8, 12, 26, 52]);
    expect(repeatEndChoices("2027-03-01").at(-1)).toEqual({
      value: null,
      label: "Until 2027-03-01",
    });
  });

  it("lays the day buttons out Monday first with the start's day locked", () => {
    const buttons = dayButtons(3);
    expect(buttons.map((b) => b.label)).toEqual(["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]);
    expect(buttons.filter((b) => b.disabled)).toEqual([
      { day: 3, label: "We", disabled: true, title: "The first one is on this day" },
    ]);
  });
});

describe("repetition", () => {
  it.each([
    ["once", "once", 3, [], []],
    ["weekly on the start's day", "weekly", 3, [1, 5], [3]],
    ["weekdays whatever the start", "weekdays", 6, [], [1, 2, 3, 4, 5]],
    ["custom keeps the start's day the user never picked", "custom", 3, [5, 1], [1, 3, 5]],
    ["custom on the start's day alone", "custom", 0, [], [0]],
    ["custom drops repeats and days that don't exist", "custom", 2, [2, 9, -1, 4, 4], [2, 4]],
  ] as const)("%s", (_, kind, start, picked, days) => {
    expect(repeatDays(kind, start, picked)).toEqual(days);
  });

  it("sends no repetition for once and a weekly one otherwise", () => {
    expect(repeatOf("once", 3)).toBeNull();
    expect(repeatOf("custom", 3, [6])).toEqual({ kind: "weekly", days: [3, 6] });
  });

  it.each([
    ["nothing", null, 3, "once"],
    ["the start's day alone", { kind: "weekly", days: [3] }, 3, "weekly"],
    ["Monday to Friday", { kind: "weekly", days: [5, 4, 3, 2, 1] }, 3, "weekdays"],
    ["another single day", { kind: "weekly", days: [1] }, 3, "custom"],
    ["several days", { kind: "weekly", days: [1, 3] }, 3, "custom"],
  ] as const)("reads %s back as its kind", (_, repeat, start, kind) => {
    expect(repeatKindOf(repeat ? { ...repeat, days: [...repeat.days] } : null, start)).toBe(kind);
  });

  it.each([
    ["no end", "2026-12-16T10:00:00Z", 0, "UTC", null],
    ["four weeks", "2026-12-16T10:00:00Z", 4, "UTC", "2027-01-13"],
    ["across a leap day", "2028-02-10T10:00:00Z", 4, "UTC", "2028-03-09"],
    // 23:30 UTC is already the next day in Tokyo: the end counts from Tokyo's day.
    ["from the zone's own day", "2026-12-16T23:30:00Z", 8, "Asia/Tokyo", "2027-02-11"],
    [
      "across a daylight-saving change",
      "2027-03-01T05:30:00Z",
      4,
      "America/New_York",
      "2027-03-29",
    ],
    ["a rejected zone", "2026-12-16T10:00:00Z", 4, "Mars/Olympus", null],
  ])("ends %s", (_, start, weeks, zone, until) => {
    expect(repeatUntilFor(new Date(start), weeks, zone)).toBe(until);
  });
});

describe("the title sent", () => {
  it.each([
    ["a typed title, trimmed", "  Weekly sync ", ["Ana"], "Weekly sync"],
    ["blank with nobody", "   ", [], "Huddle"],
    ["blank with one person", "", ["Ana"], "Huddle with Ana"],
    ["blank with two", "", ["Ana", "Bo"], "Huddle with Ana and Bo"],
    ["blank with three", "", ["Ana", "Bo", "Cy"], "Huddle with Ana and 2 others"],
  ])("%s", (_, title, names, sent) => {
    expect(titleToSend(title, names)).toBe(sent);
  });

  it("starts a room's meeting with the room's name and others empty", () => {
    expect(defaultTitle("design")).toBe("Huddle in #design");
    expect(defaultTitle(null)).toBe("");
  });
});

describe("telling the invitees", () => {
  const original = meeting({
    startsAt: "2026-12-23T10:00:00Z",
    firstStartsAt: "2026-12-16T10:00:00Z",
    repeat: { kind: "weekly", days: [3] },
    invitees: [{ memberId: "m-bo", response: "none" }],
  });
  const same = {
    startsAt: "2026-12-16T10:00:00.000Z",
    durationMinutes: 30,
    timeZone: "UTC",
    repeat: { kind: "weekly" as const, days: [3] },
  };

  it.each([
    ["a new meeting", null, same, true],
    ["an edit of the title alone", original, same, false],
    ["a moved start", original, { ...same, startsAt: "2026-12-16T11:00:00Z" }, true],
    ["another length", original, { ...same, durationMinutes: 45 }, true],
    ["another zone", original, { ...same, timeZone: "Europe/Paris" }, true],
    [
      "another repetition",
      original,
      { ...same, repeat: { kind: "weekly" as const, days: [3, 5] } },
      true,
    ],
    ["no more repetition", original, { ...same, repeat: null }, true],
  ])("pre-ticks for %s: %s", (_, before, draft, ticked) => {
    expect(notifyTicked(before, draft)).toBe(ticked);
  });

  it("shows the box when someone is chosen or the edited meeting has others invited", () => {
    expect(notifyShown(0, null, "m-me")).toBe(false);
    expect(notifyShown(1, null, "m-me")).toBe(true);
    expect(notifyShown(0, original, "m-me")).toBe(true);
    const onlyMe = meeting({ invitees: [{ memberId: "m-me", response: "yes" }] });
    expect(notifyShown(0, onlyMe, "m-me")).toBe(false);
    const byEmail = meeting({ invitees: [{ email: "x@example.com", response: "none" }] });
    expect(notifyShown(0, byEmail, "m-me")).toBe(true);
    expect([notifyLabel(false), notifyLabel(true)]).toEqual([
      "Notify everyone invited",
      "Let everyone invited know about the change",
    ]);
  });
});

describe("the first start offered", () => {
  it.each([
    [
      "a quarter hour exactly 30 minutes on",
      "2026-12-16T10:00:00Z",
      30,
      "2026-12-16T10:30:00.000Z",
    ],
    ["rounding up past 30 minutes", "2026-12-16T10:01:00Z", 30, "2026-12-16T10:45:00.000Z"],
    ["a second past counts", "2026-12-16T10:15:01Z", 15, "2026-12-16T10:45:00.000Z"],
    ["across midnight", "2026-12-16T23:50:00Z", 30, "2026-12-17T00:30:00.000Z"],
  ])("%s", (_, now, minutes, at) => {
    expect(nextQuarterHour(new Date(now), minutes).toISOString()).toBe(at);
  });
});

describe("the footer and the toast", () => {
  const start = new Date("2026-12-16T10:00:00Z");
  it.each([
    ["a one-off", 30, null, null, "10:00 AM–10:30 AM · 30 min"],
    [
      "a repeating one",
      90,
      { kind: "weekly" as const, days: [1, 5] },
      null,
      "10:00 AM–11:30 AM · 1 h 30 min · weekly on mondays and fridays",
    ],
    ["an overlap", 60, null, { title: "Review" }, "10:00 AM–11:00 AM · 1 hour · overlaps Review"],
  ])("reads %s", (_, minutes, repeat, overlap, line) => {
    expect(whenLine(start, minutes, repeat, overlap, "UTC", "en-US")).toBe(line);
  });

  it.each([
    ["en-US", "3:30 PM–4:00 PM · 30 min"],
    ["en-GB", "15:30–16:00 · 30 min"],
  ])("reads in the chosen zone, in the clock of %s", (locale, line) => {
    expect(whenLine(start, 30, null, null, "Asia/Kolkata", locale)).toBe(line);
  });

  const now = new Date("2026-12-16T08:00:00Z");
  const invited = meeting({ invitees: [{ memberId: "m-bo", response: "none" }] });
  it.each([
    ["a new meeting today", meeting(), false, false, "Design review is on for today, 10:00–10:30."],
    [
      "a new meeting tomorrow, told",
      meeting({ ...invited, startsAt: "2026-12-17T10:00:00Z", endsAt: "2026-12-17T10:30:00Z" }),
      false,
      true,
      "Design review is on for tomorrow, 10:00–10:30. Everyone invited has been told.",
    ],
    [
      "a later day",
      meeting({ startsAt: "2026-12-21T10:00:00Z", endsAt: "2026-12-21T10:30:00Z" }),
      false,
      false,
      "Design review is on for Mon 21 Dec, 10:00–10:30.",
    ],
    ["an edit, told", invited, true, true, "Saved Design review. Everyone invited has been told."],
    ["told with nobody invited", meeting(), true, true, "Saved Design review."],
  ])("says %s", (_, saved, editing, told, text) => {
    expect(savedMessage(saved, editing, told, now, "UTC")).toBe(text);
  });
});
