// @vitest-environment node
import type { Recurrence } from "../../../work/todos/client";
import { firstRun, readSchedule, recurrencePhrase } from "./schedule";

// Wednesday 14 October 2026, 10:00 (tests run in America/New_York).
const WED = new Date(2026, 9, 14, 10, 0);

describe("reading a schedule", () => {
  it.each([
    ["mon, wed, fri at 8:30", { freq: "weekly", weekdays: [1, 3, 5] }, [8, 30]],
    ["monday 9am", { freq: "weekly", weekdays: [1] }, [9, 0]],
    ["every Monday and Thursday", { freq: "weekly", weekdays: [1, 4] }, [9, 0]],
    ["on mondays, fridays at 5 pm", { freq: "weekly", weekdays: [1, 5] }, [17, 0]],
    ["tues thurs at 7", { freq: "weekly", weekdays: [2, 4] }, [7, 0]],
    ["weekdays at 8:30", { freq: "weekly", weekdays: [1, 2, 3, 4, 5] }, [8, 30]],
    ["each workday 6a.m.", { freq: "weekly", weekdays: [1, 2, 3, 4, 5] }, [6, 0]],
    ["day", { freq: "daily" }, [9, 0]],
    ["daily at noon", { freq: "daily" }, [12, 0]],
    ["every days 23:15", { freq: "daily" }, [23, 15]],
    ["week", { freq: "weekly", weekdays: [3] }, [9, 0]],
    ["weekly at 14:00", { freq: "weekly", weekdays: [3] }, [14, 0]],
    ["month", { freq: "monthly" }, [9, 0]],
    ["monthly 4pm", { freq: "monthly" }, [16, 0]],
  ])("“%s”", (text, recurrence, [hour, minute]) => {
    expect(readSchedule(text, WED)).toEqual({ recurrence, time: { hour, minute } });
  });

  it.each([
    ["", "nothing at all"],
    ["9am", "a time without days"],
    ["day weekdays", "two kinds at once"],
    ["monday month", "a weekday with a month"],
    ["monday 9", "a bare number is no time without “at”"],
    ["monday at noonish", "“at” that names no time"],
    ["monday at", "“at” at the end"],
    ["fortnightly", "an unknown word"],
    ["monday at 25:00", "an hour past 23"],
  ])("refuses %j: %s", (text) => {
    expect(readSchedule(text, WED)).toBeNull();
  });
});

describe("the first run", () => {
  const run = (text: string, now: Date) => firstRun(readSchedule(text, now)!, now);

  it.each([
    ["later today when the day fits", "weekdays at 17:00", WED, new Date(2026, 9, 14, 17)],
    [
      "the next fitting day once today's time passed",
      "mon, wed, fri at 8:30",
      WED,
      new Date(2026, 9, 16, 8, 30),
    ],
    ["a week on when only today fits and it passed", "wed at 9", WED, new Date(2026, 9, 21, 9)],
    ["tomorrow for a passed daily time", "day at 9", WED, new Date(2026, 9, 15, 9)],
    [
      "Monday after a Friday evening, for weekdays",
      "weekdays",
      new Date(2026, 9, 16, 18),
      new Date(2026, 9, 19, 9),
    ],
    ["today for a monthly time still ahead", "month at 11", WED, new Date(2026, 9, 14, 11)],
    ["the same day next month once passed", "month at 9", WED, new Date(2026, 10, 14, 9)],
  ])("%s", (_, text, now, expected) => {
    expect(run(text, now)).toEqual(expected);
  });

  it("a month on from the 31st is the last day of a shorter month", () => {
    expect(run("month at 9", new Date(2026, 0, 31, 10))).toEqual(new Date(2026, 1, 28, 9));
    expect(run("month at 9", new Date(2028, 0, 31, 10))).toEqual(new Date(2028, 1, 29, 9));
    expect(run("month at 9", new Date(2026, 2, 31, 12))).toEqual(new Date(2026, 3, 30, 9));
  });

  it("steps calendar days across the end of daylight saving time", () => {
    // Clocks go back on Sunday 1 November 2026: the next runs keep their wall-clock time.
    const saturday = new Date(2026, 9, 31, 10);
    expect(run("sunday at 8:30", saturday)).toEqual(new Date(2026, 10, 1, 8, 30));
    expect(run("week at 9", saturday)).toEqual(new Date(2026, 10, 7, 9));
    expect(run("week at 9", saturday).getHours()).toBe(9);
  });
});

describe("the repetition phrase", () => {
  it.each<[Recurrence, string]>([
    [{ freq: "daily" }, "every day"],
    [{ freq: "monthly" }, "every month"],
    [{ freq: "weekly", weekdays: [5, 4, 3, 2, 1] }, "every weekday"],
    [{ freq: "weekly", weekdays: [1, 3, 5] }, "every Monday, Wednesday, Friday"],
    [
      { freq: "weekly", weekdays: [0, 1, 2, 3, 4, 5] },
      "every Sunday, Monday, Tuesday, Wednesday, Thursday, Friday",
    ],
  ])("%j reads “%s”", (recurrence, phrase) => {
    expect(recurrencePhrase(recurrence)).toBe(phrase);
  });
});
