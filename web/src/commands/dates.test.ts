// @vitest-environment node
// The commands' date reader, in a zone with daylight saving on the last Sundays of March and
// October. The page's zone is set before any date is made.
const PAGE_ZONE = process.env.TZ;
process.env.TZ = "Europe/Berlin";
afterAll(() => {
  process.env.TZ = PAGE_ZONE;
});

import {
  dateAtEnd,
  dateAtStart,
  momentPhrase,
  parseMoment,
  timeOfDay,
  withDefaultHour,
} from "./dates";
import { tokenize } from "./tokens";

const at = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi);
// Wednesday 14 October 2026, 10:00.
const NOW = at(2026, 10, 14, 10);

/** "2026-10-15 09:00 timed", or null. */
function show(time: { at: Date; hasTime: boolean } | null): string | null {
  if (!time) return null;
  const d = time.at;
  const p = (n: number) => String(n).padStart(2, "0");
  const stamp = `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}`;
  return `${stamp} ${time.hasTime ? "timed" : "day"}`;
}

it("runs in Berlin", () => {
  expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe("Europe/Berlin");
  expect(NOW.getTimezoneOffset()).toBe(-120);
});

describe("dates and times, Wednesday 14 October 2026 10:00", () => {
  it.each([
    ["tomorrow 9am", "2026-10-15 09:00 timed"],
    ["tomorrow 9", "2026-10-15 09:00 timed"],
    ["tomorrow at 9", "2026-10-15 09:00 timed"],
    ["tomorrow 9 pm", "2026-10-15 21:00 timed"],
    ["tomorrow 9 p.m.", "2026-10-15 21:00 timed"],
    ["9", null],
    ["9am", "2026-10-15 09:00 timed"],
    ["5pm", "2026-10-14 17:00 timed"],
    ["noon", "2026-10-14 12:00 timed"],
    ["midnight", "2026-10-15 00:00 timed"],
    ["12am", "2026-10-15 00:00 timed"],
    ["2h", "2026-10-14 12:00 timed"],
    ["in 2d", "2026-10-16 00:00 day"],
    ["2d", "2026-10-16 00:00 day"],
    ["1h30m", "2026-10-14 11:30 timed"],
    ["in an hour", "2026-10-14 11:00 timed"],
    ["in 5 minutes", "2026-10-14 10:05 timed"],
    ["in a week", "2026-10-21 00:00 day"],
    ["2w", "2026-10-28 00:00 day"],
    ["2 hours", null],
    ["0m", null],
    ["in 0 days", null],
    ["mon", "2026-10-19 00:00 day"],
    ["wed", "2026-10-21 00:00 day"],
    ["on wed", "2026-10-21 00:00 day"],
    ["this fri", "2026-10-16 00:00 day"],
    ["this wed", "2026-10-14 00:00 day"],
    ["this mon", null],
    ["next mon", "2026-10-19 00:00 day"],
    ["next fri", "2026-10-23 00:00 day"],
    ["last fri", "2026-10-09 00:00 day"],
    ["fri 5pm", "2026-10-16 17:00 timed"],
    ["next week", "2026-10-19 00:00 day"],
    ["last week", "2026-10-05 00:00 day"],
    ["next week 9", "2026-10-19 09:00 timed"],
    ["today", "2026-10-14 00:00 day"],
    ["yesterday", "2026-10-13 00:00 day"],
    ["eod", "2026-10-14 17:00 timed"],
    ["eow", "2026-10-16 17:00 timed"],
    ["tonight", "2026-10-14 20:00 timed"],
    ["tonight 22:30", "2026-10-14 22:30 timed"],
    ["21 oct", "2026-10-21 00:00 day"],
    ["21 October, 9am", "2026-10-21 09:00 timed"],
    ["13 oct", "2027-10-13 00:00 day"],
    ["14 oct", "2026-10-14 00:00 day"],
    ["sept 3", "2027-09-03 00:00 day"],
    ["octo 21", "2026-10-21 00:00 day"],
    ["oct 21 2028", "2028-10-21 00:00 day"],
    ["oc 21", null],
    ["feb 30", null],
    ["feb 29 2028", "2028-02-29 00:00 day"],
    ["3/4", "2027-03-04 00:00 day"],
    ["3.4.27", "2027-03-04 00:00 day"],
    ["3/4/2026", "2026-03-04 00:00 day"],
    ["13/4", null],
    ["2026-10-21", "2026-10-21 00:00 day"],
    ["2026-02-30", null],
    ["nov 1st", "2026-11-01 00:00 day"],
    ["the 1st of nov", null],
    ["tomorrow at 25", null],
    ["13pm", null],
    ["9:75", null],
    ["0am", null],
    ["banana", null],
    ["", null],
  ])("%j → %s", (text, expected) => {
    expect(show(parseMoment(text, { now: NOW, dayFirst: false }))).toBe(expected);
  });

  it.each([
    ["3/4", "2027-04-03 00:00 day"],
    ["3.4.27", "2027-04-03 00:00 day"],
    ["13/4", "2027-04-13 00:00 day"],
    ["21 oct", "2026-10-21 00:00 day"],
  ])("day first: %j → %s", (text, expected) => {
    expect(show(parseMoment(text, { now: NOW, dayFirst: true }))).toBe(expected);
  });

  it.each([
    ["2 hours", "2026-10-14 08:00 timed"],
    ["2h ago", "2026-10-14 08:00 timed"],
    ["3d", "2026-10-11 00:00 day"],
    ["21 oct", "2025-10-21 00:00 day"],
    ["13 oct", "2026-10-13 00:00 day"],
    ["fri", "2026-10-09 00:00 day"],
    ["mon", "2026-10-12 00:00 day"],
    ["wed", "2026-10-07 00:00 day"],
    ["9am", "2026-10-14 09:00 timed"],
    ["11am", "2026-10-13 11:00 timed"],
  ])("past: %j → %s", (text, expected) => {
    expect(show(parseMoment(text, { now: NOW, direction: "past", dayFirst: false }))).toBe(
      expected,
    );
  });

  it("moves a passed hour to tomorrow, and one to come to yesterday looking back", () => {
    const six = at(2026, 10, 14, 18);
    expect(show(parseMoment("5pm", { now: six, dayFirst: false }))).toBe("2026-10-15 17:00 timed");
    const four = at(2026, 10, 14, 16);
    expect(show(parseMoment("5pm", { now: four, direction: "past", dayFirst: false }))).toBe(
      "2026-10-13 17:00 timed",
    );
  });

  it("reads weekdays on Mondays and Sundays with weeks running Monday to Sunday", () => {
    const monday = at(2026, 10, 19, 10);
    expect(show(parseMoment("mon", { now: monday, dayFirst: false }))).toBe("2026-10-26 00:00 day");
    const sunday = at(2026, 10, 18, 10);
    const opts = { now: sunday, dayFirst: false };
    expect(show(parseMoment("next mon", opts))).toBe("2026-10-19 00:00 day");
    expect(show(parseMoment("this mon", opts))).toBeNull();
    expect(show(parseMoment("this sun", opts))).toBe("2026-10-18 00:00 day");
    expect(show(parseMoment("eow", { now: at(2026, 10, 16, 9), dayFirst: false }))).toBe(
      "2026-10-16 17:00 timed",
    );
  });
});

describe("daylight saving", () => {
  it.each([
    // Clocks go back at 03:00 on 25 October: a day of 25 hours.
    ["in 1d", at(2026, 10, 25, 0, 30), "2026-10-26 00:00 day"],
    ["1d", at(2026, 10, 24, 12), "2026-10-25 00:00 day"],
    // Clocks go forward at 02:00 on 29 March: a day of 23 hours.
    ["1d", at(2026, 3, 28, 23, 30), "2026-03-29 00:00 day"],
    ["in a week", at(2026, 3, 28, 23, 30), "2026-04-04 00:00 day"],
    // Hours stay real time across the change.
    ["2h", at(2026, 3, 29, 1, 30), "2026-03-29 04:30 timed"],
    ["2h", at(2026, 10, 25, 1, 30), "2026-10-25 02:30 timed"],
  ])("%j at %s → %s", (text, now, expected) => {
    expect(show(parseMoment(text, { now, dayFirst: false }))).toBe(expected);
  });

  it("steps days back in calendar days too", () => {
    const now = at(2026, 3, 30, 0, 30);
    expect(show(parseMoment("1d ago", { now, direction: "past", dayFirst: false }))).toBe(
      "2026-03-29 00:00 day",
    );
  });
});

describe("time of day", () => {
  it.each([
    ["noon", false, "12:00"],
    ["midday", false, "12:00"],
    ["midnight", false, "00:00"],
    ["9", false, null],
    ["9", true, "09:00"],
    ["23", true, "23:00"],
    ["24", true, null],
    ["9:30", false, "09:30"],
    ["9:60", false, null],
    ["12am", false, "00:00"],
    ["12pm", false, "12:00"],
    ["12a", false, "00:00"],
    ["7p", false, "19:00"],
    ["0pm", false, null],
    ["13am", false, null],
    ["9PM", false, "21:00"],
    ["930", true, null],
  ])("%j (bare %s) → %s", (word, bare, expected) => {
    const t = timeOfDay(word, bare);
    expect(t && `${String(t.hour).padStart(2, "0")}:${String(t.minute).padStart(2, "0")}`).toBe(
      expected,
    );
  });
});

describe("default hour and phrases", () => {
  it("puts a day alone at 09:00 and keeps a time", () => {
    expect(withDefaultHour({ at: at(2026, 10, 16), hasTime: false })).toEqual(at(2026, 10, 16, 9));
    expect(withDefaultHour({ at: at(2026, 10, 16, 17), hasTime: true })).toEqual(
      at(2026, 10, 16, 17),
    );
  });

  it.each([
    [-8, "Oct 6 14:05"],
    [-2, "Oct 12 14:05"],
    [-1, "yesterday 14:05"],
    [0, "today 14:05"],
    [1, "tomorrow 14:05"],
    [2, "Fri 14:05"],
    [6, "Tue 14:05"],
    [7, "Oct 21 14:05"],
    [8, "Oct 22 14:05"],
    [80, "Jan 2 14:05"],
  ])("%i days → %j", (days, expected) => {
    expect(momentPhrase(at(2026, 10, 14 + days, 14, 5), NOW)).toBe(expected);
  });

  it("counts calendar days, not 24-hour spans, and leaves the time out when asked", () => {
    const late = at(2026, 10, 14, 23, 50);
    expect(momentPhrase(at(2026, 10, 15, 0, 5), late)).toBe("tomorrow 00:05");
    expect(momentPhrase(at(2026, 10, 26, 0, 0), at(2026, 10, 25, 0, 30), true)).toBe("tomorrow");
    expect(momentPhrase(at(2026, 10, 16, 9), NOW, true)).toBe("Fri");
  });
});

describe("dates inside arguments", () => {
  const opts = { now: NOW, dayFirst: false };
  const texts = (tokens: { text: string }[]) => tokens.map((t) => t.text);

  it.each([
    ["Review the PR by tomorrow 5pm", ["Review", "the", "PR"], "2026-10-15 17:00 timed", 3],
    ["Send the invoice Fri", ["Send", "the", "invoice"], "2026-10-16 00:00 day", 1],
    ["call the bank on oct 21", ["call", "the", "bank"], "2026-10-21 00:00 day", 3],
    ["stretch in 2h", ["stretch"], "2026-10-14 12:00 timed", 2],
    ["by Friday", [], "2026-10-16 00:00 day", 2],
    ["Stand up by", null, null, 0],
  ])("at the end of %j", (text, rest, when, used) => {
    const found = dateAtEnd(tokenize(text), opts, ["by", "due", "on", "at", "before", "for"]);
    if (rest === null) return expect(found).toBeNull();
    expect(found && texts(found.rest)).toEqual(rest);
    expect(show(found?.time ?? null)).toBe(when);
    expect(found?.used).toBe(used);
  });

  it("never reads a quoted run as part of a date, and keeps a quoted connector", () => {
    expect(dateAtEnd(tokenize('Lunch "tomorrow"'), opts, ["by"])).toBeNull();
    const found = dateAtEnd(tokenize('Lunch "by" fri'), opts, ["by"]);
    expect(found && found.rest).toEqual([
      { text: "Lunch", quoted: false },
      { text: "by", quoted: true },
    ]);
  });

  it.each([
    ["tomorrow 9am Standup in 5 minutes", ["Standup", "in", "5", "minutes"], 2],
    ["Fri 5pm The weekly notes", ["The", "weekly", "notes"], 2],
    ["next mon at 9:30 planning", ["planning"], 4],
    ["2h coffee", ["coffee"], 1],
  ])("at the start of %j", (text, rest, used) => {
    const found = dateAtStart(tokenize(text), opts);
    expect(found && texts(found.rest)).toEqual(rest);
    expect(found?.used).toBe(used);
  });

  it("finds nothing at the start of plain words or after a quoted one", () => {
    expect(dateAtStart(tokenize("Standup notes"), opts)).toBeNull();
    expect(dateAtStart(tokenize('"tomorrow" fri'), opts)).toBeNull();
  });
});
