import { vi } from "vitest";
import {
  clockDuration,
  countOf,
  defaultLocale,
  dayHeading,
  dayKey,
  editedStamp,
  elapsed,
  fileList,
  firstDayOfWeek,
  firstName,
  formatSize,
  formatTimeValue,
  isDayFirst,
  lastSeen,
  longStamp,
  nameList,
  parseDate,
  parseTime,
  quickPicks,
  relativeTime,
  schedulePhrase,
  sentenceDate,
  shortDayLabel,
  shortStamp,
  stampWithTime,
  todayAwareStamp,
} from "./index";

// Wednesday 14 October 2026, 15:20 local (New York, daylight time).
const NOW = new Date(2026, 9, 14, 15, 20, 30);
const at = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi);
const ymd = (d: Date | null) =>
  d ? `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}` : null;

it("runs in the pinned zone", () => {
  expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe("America/New_York");
});

describe("typed times", () => {
  it.each([
    ["12am", "00:00"],
    ["12pm", "12:00"],
    ["13pm", null],
    ["7.45", "07:45"],
    ["930", "09:30"],
    ["24:00", null],
    ["9am", "09:00"],
    ["9 AM", "09:00"],
    ["9p", "21:00"],
    ["14:30", "14:30"],
    ["14h30", "14:30"],
    ["9h", "09:00"],
    ["1230", "12:30"],
    ["noon", "12:00"],
    ["Midday", "12:00"],
    ["midnight", "00:00"],
    ["0am", null],
    ["9:60", null],
    ["9:5", null],
    ["12345", null],
    ["", null],
    ["soon", null],
  ])("%s reads as %s", (text, expected) => {
    expect(parseTime(text)).toBe(expected);
  });
});

describe("typed dates on a Wednesday", () => {
  it.each([
    ["today", "2026-10-14"],
    ["tod", "2026-10-14"],
    ["now", "2026-10-14"],
    ["tomorrow", "2026-10-15"],
    ["tmrw", "2026-10-15"],
    ["tom", "2026-10-15"],
    ["yesterday", "2026-10-13"],
    ["in 3 days", "2026-10-17"],
    ["in 1 week", "2026-10-21"],
    ["in 2 months", "2026-12-14"],
    ["in 1000 days", null],
    ["wed", "2026-10-14"],
    ["Wednesday", "2026-10-14"],
    ["next wed", "2026-10-21"],
    ["this fri", "2026-10-16"],
    ["next fri", "2026-10-16"],
    ["mon", "2026-10-19"],
    ["we", null],
    ["2026-11-05", "2026-11-5"],
    ["2026-02-30", null],
    ["21 oct", "2026-10-21"],
    ["21st October", "2026-10-21"],
    ["oct 21", "2026-10-21"],
    ["Oct 21, 2027", "2027-10-21"],
    ["14 oct", "2026-10-14"],
    ["13 oct", "2027-10-13"],
    ["31 feb", null],
    ["3 xyz", null],
    ["12/25/26", "2026-12-25"],
    ["", null],
    ["someday", null],
  ])("%s reads as %s", (text, expected) => {
    expect(ymd(parseDate(text, NOW, "en-US"))).toBe(expected === null ? null : ymdOf(expected));
  });

  it("moves a yearless date typed after it has passed to next year", () => {
    const lateOctober = at(2026, 10, 22, 8);
    expect(ymd(parseDate("21 oct", lateOctober, "en-US"))).toBe("2027-10-21");
  });

  it("keeps the day of the month within a shorter month", () => {
    expect(ymd(parseDate("in 1 month", at(2027, 1, 31), "en-US"))).toBe("2027-2-28");
  });
});

function ymdOf(s: string) {
  const [y, m, d] = s.split("-").map(Number);
  return `${y}-${m}-${d}`;
}

describe("numeric dates follow the locale's order", () => {
  it.each([
    ["03/04", "en-GB", "2027-4-3"],
    ["03/04", "en-US", "2027-3-4"],
    ["31/02", "en-GB", null],
    ["31.12.2026", "de-DE", "2026-12-31"],
    ["1-2-28", "en-US", "2028-1-2"],
  ])("%s in %s reads as %s", (text, locale, expected) => {
    expect(ymd(parseDate(text, NOW, locale))).toBe(expected);
  });

  it.each([
    ["en-US", false],
    ["en-GB", true],
    ["de-DE", true],
    ["ja-JP", false],
  ])("%s writes the day first: %s", (locale, dayFirst) => {
    expect(isDayFirst(locale)).toBe(dayFirst);
  });
});

describe("the user's locale", () => {
  it.each([
    ["en-GB", "en-GB"],
    ["C", "en-US"],
    ["", "en-US"],
  ])("the browser's %j is used as %s", (given, used) => {
    const language = vi.spyOn(navigator, "language", "get").mockReturnValue(given);
    try {
      expect(defaultLocale()).toBe(used);
      expect(() => (1234.5).toLocaleString(defaultLocale())).not.toThrow();
    } finally {
      language.mockRestore();
    }
  });
});

describe("first day of the week", () => {
  it.each([
    ["en-US", 0],
    ["de-DE", 1],
    ["en-GB", 1],
    ["ja-JP", 0],
  ])("%s starts on %s", (locale, day) => {
    expect(firstDayOfWeek(locale)).toBe(day);
  });

  it("falls back to the region list without week information", () => {
    const proto = Intl.Locale.prototype as unknown as Record<string, unknown>;
    const getter = Object.getOwnPropertyDescriptor(proto, "weekInfo");
    const method = Object.getOwnPropertyDescriptor(proto, "getWeekInfo");
    delete proto.weekInfo;
    delete proto.getWeekInfo;
    try {
      expect(firstDayOfWeek("en-AU")).toBe(0);
      expect(firstDayOfWeek("fr-FR")).toBe(1);
    } finally {
      if (getter) Object.defineProperty(proto, "weekInfo", getter);
      if (method) Object.defineProperty(proto, "getWeekInfo", method);
    }
  });
});

describe("stamps", () => {
  it.each([
    ["today", at(2026, 10, 14, 9, 5), "9:05 AM", "9:05 AM", "Today, 9:05 AM", "Today at 9:05 AM"],
    [
      "yesterday",
      at(2026, 10, 13, 21, 0),
      "Yesterday, 9:00 PM",
      "Yesterday at 9:00 PM",
      "Yesterday, 9:00 PM",
      "Yesterday at 9:00 PM",
    ],
    [
      "this year",
      at(2026, 3, 2, 0, 30),
      "Mar 2",
      "Mar 2 at 12:30 AM",
      "Mar 2",
      "Monday, March 2nd at 12:30 AM",
    ],
    [
      "last year",
      at(2025, 12, 31, 12, 0),
      "Dec 31, 2025",
      "Dec 31, 2025 at 12:00 PM",
      "Dec 31, 2025",
      "Wednesday, December 31st, 2025 at 12:00 PM",
    ],
  ])("%s", (_case, when, short, withTime, todayAware, long) => {
    expect(shortStamp(when, NOW)).toBe(short);
    expect(stampWithTime(when, NOW)).toBe(withTime);
    expect(todayAwareStamp(when, NOW)).toBe(todayAware);
    expect(longStamp(when, NOW)).toBe(long);
  });

  it("is empty for no value", () => {
    expect(shortStamp(null, NOW)).toBe("");
    expect(shortStamp("not a date", NOW)).toBe("");
    expect(dayKey(undefined)).toBe("");
  });

  it.each([
    [at(2026, 10, 11), "Sunday, October 11th"],
    [at(2026, 10, 12), "Monday, October 12th"],
    [at(2026, 10, 13), "Yesterday"],
    [at(2026, 10, 1), "Thursday, October 1st"],
    [at(2026, 10, 2), "Friday, October 2nd"],
    [at(2026, 10, 3), "Saturday, October 3rd"],
    [at(2026, 9, 22), "Tuesday, September 22nd"],
    [at(2026, 9, 23), "Wednesday, September 23rd"],
    [at(2025, 10, 14), "Tuesday, October 14th, 2025"],
  ])("day heading of %s is %s", (when, text) => {
    expect(dayHeading(when, NOW)).toBe(text);
  });

  it("keys days without padding in local time", () => {
    expect(dayKey(at(2026, 1, 5, 23, 59))).toBe("2026-1-5");
    // 03:30 UTC on 6 January is still the 5th in New York.
    expect(dayKey("2026-01-06T03:30:00Z")).toBe("2026-1-5");
  });

  it("writes edits and last seen", () => {
    expect(editedStamp(at(2026, 10, 14, 8, 0), NOW)).toBe("Edited Oct 14 at 8:00 AM");
    expect(editedStamp(at(2024, 2, 29, 13, 7), NOW)).toBe("Edited Feb 29, 2024 at 1:07 PM");
    expect(lastSeen(null, NOW)).toBe("never");
    expect(lastSeen(at(2026, 10, 14, 8, 0), NOW)).toBe("today at 8:00 AM");
    expect(lastSeen(at(2026, 10, 13, 8, 0), NOW)).toBe("yesterday at 8:00 AM");
    expect(lastSeen(at(2025, 1, 2, 8, 0), NOW)).toBe("Jan 2 at 8:00 AM");
  });
});

describe("a day inside a sentence", () => {
  it.each([
    ["today", at(2026, 10, 14, 9, 5), "Oct 14", "today at 9:05 AM"],
    ["yesterday", at(2026, 10, 13, 21, 0), "Oct 13", "yesterday at 9:00 PM"],
    ["tomorrow", at(2026, 10, 15, 9, 0), "Oct 15", "tomorrow at 9:00 AM"],
    ["earlier this year", at(2026, 3, 2, 0, 30), "Mar 2", "Mar 2 at 12:30 AM"],
    ["last year", at(2025, 12, 31, 12, 0), "Dec 31, 2025", "Dec 31, 2025 at 12:00 PM"],
  ])("%s", (_case, when, date, moment) => {
    expect(sentenceDate(when, NOW)).toBe(date);
    expect(sentenceDate(when, NOW, { time: true })).toBe(moment);
  });

  it("takes the day in the local zone and is empty for no value", () => {
    // 02:30 UTC on 15 October is still the 14th in New York: today, not tomorrow.
    expect(sentenceDate("2026-10-15T02:30:00Z", NOW, { time: true })).toBe("today at 10:30 PM");
    expect(sentenceDate("2026-10-15T02:30:00Z", NOW)).toBe("Oct 14");
    expect(sentenceDate(null, NOW)).toBe("");
    expect(sentenceDate("not a date", NOW, { time: true })).toBe("");
  });
});

describe("durations", () => {
  const ago = (ms: number) => new Date(NOW.getTime() - ms);
  it.each([
    [59_000, "just now"],
    [90_000, "2 min"],
    [89 * 60_000, "1 h"],
    [36 * 3_600_000, "2 days"],
    [30 * 3_600_000, "1 day"],
    [23 * 3_600_000, "23 h"],
    [-5_000, "just now"],
  ])("elapsed %s ms reads %s", (ms, text) => {
    expect(elapsed(ago(ms), NOW)).toBe(text);
  });

  it("is empty without a start", () => {
    expect(elapsed(null, NOW)).toBe("");
  });

  it.each([
    [null, "—"],
    [Number.NaN, "—"],
    [Infinity, "—"],
    [-4, "0:00"],
    [0.4, "0:00"],
    [65.6, "1:06"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3723, "1:02:03"],
  ])("clock duration of %s is %s", (seconds, text) => {
    expect(clockDuration(seconds)).toBe(text);
  });

  it.each([
    [30_000, "now"],
    [-59_000, "now"],
    [60_000, "in 1 minute"],
    [-5 * 60_000, "5 minutes ago"],
    [59 * 60_000 + 59_000, "in 59 minutes"],
    [90 * 60_000, "in 2 hours"],
    [-60 * 60_000, "1 hour ago"],
    [2879 * 60_000, "in 48 hours"],
    [2880 * 60_000, "in 2 days"],
    [-36 * 24 * 3_600_000, "36 days ago"],
  ])("relative time %s ms is %s", (ms, text) => {
    expect(relativeTime(new Date(NOW.getTime() + ms), NOW)).toBe(text);
  });
});

describe("sizes, counts and names", () => {
  it.each([
    [-1, ""],
    [Number.NaN, ""],
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "1.5 KB"],
    [10_240, "10 KB"],
    [10_189, "10 KB"],
    [1_048_576, "1 MB"],
    [5.25 * 1024 ** 3, "5.3 GB"],
    [2048 * 1024 ** 3, "2048 GB"],
  ])("%s bytes read %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it("counts and lists", () => {
    expect(countOf(1, "file")).toBe("1 file");
    expect(countOf(0, "file")).toBe("0 files");
    expect(countOf(2, "reply", "replies")).toBe("2 replies");
    expect(nameList([])).toBe("");
    expect(nameList(["Ana"])).toBe("Ana");
    expect(nameList(["Ana", "Bo"])).toBe("Ana and Bo");
    expect(nameList(["Ana", "Bo", "Cy"])).toBe("Ana, Bo and Cy");
    expect(fileList(["a.txt"])).toBe("a.txt");
    expect(fileList(["a.txt", "b.txt"])).toBe("a.txt and 1 more file");
    expect(fileList(["a", "b", "c"])).toBe("a and 2 more files");
    expect(firstName("  Rina Solberg ")).toBe("Rina");
    expect(firstName("")).toBe("Someone");
    expect(firstName(null)).toBe("Someone");
  });
});

describe("picker labels", () => {
  it.each([
    [at(2026, 10, 14), "en-US", "Today"],
    [at(2026, 10, 15), "en-US", "Tomorrow"],
    [at(2026, 10, 13), "en-US", "Yesterday"],
    [at(2026, 10, 21), "en-US", "Wed Oct 21"],
    [at(2026, 10, 21), "en-GB", "Wed 21 Oct"],
    [at(2027, 1, 5), "en-GB", "5 Jan 2027"],
  ])("short day label of %s in %s", (day, locale, text) => {
    expect(shortDayLabel(day, NOW, locale)).toBe(text);
  });

  it.each([
    [at(2026, 10, 14, 17, 0), "en-US", "today at 5:00 PM"],
    [at(2026, 10, 15, 9, 0), "en-GB", "tomorrow at 09:00"],
    [at(2026, 10, 20, 9, 30), "en-US", "Tue, Oct 20 at 9:30 AM"],
    [at(2027, 1, 4, 9, 30), "en-US", "Mon, Jan 4, 2027 at 9:30 AM"],
  ])("schedule phrase for %s in %s", (when, locale, text) => {
    expect(schedulePhrase(when, NOW, locale)).toBe(text);
  });

  it("shows times in the locale's clock", () => {
    expect(formatTimeValue("09:00", "en-US")).toBe("9:00 AM");
    expect(formatTimeValue("21:05", "de-DE")).toBe("21:05");
  });

  it("offers quick picks with seconds dropped", () => {
    const picks = quickPicks(NOW, "en-US");
    expect(picks.map((p) => p.label)).toEqual([
      "In 30 minutes",
      "Tomorrow at 9:00 AM",
      "Next Monday at 9:00 AM",
    ]);
    expect(picks[0]!.at).toEqual(at(2026, 10, 14, 15, 50));
    expect(picks[0]!.hint).toBe("3:50 PM");
    expect(picks[1]!.hint).toBe("Thu Oct 15");
    expect(picks[2]!.at).toEqual(at(2026, 10, 19, 9, 0));
  });

  it("calls Monday tomorrow on a Sunday", () => {
    const sunday = at(2026, 10, 18, 20, 0);
    const picks = quickPicks(sunday, "en-GB");
    expect(picks[2]!.label).toBe("Monday at 09:00 (tomorrow)");
    expect(picks[2]!.at).toEqual(at(2026, 10, 19, 9, 0));
  });
});
