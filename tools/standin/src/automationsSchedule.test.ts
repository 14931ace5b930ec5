// Schedules: their wording, when they next run in their zone, and what can't be read.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { HttpError } from "./http.ts";
import {
  nextRuns,
  periodStart,
  readSchedule,
  scheduleLabel,
  type Schedule,
} from "./automationsSchedule.ts";

const iso = (times: number[]) => times.map((t) => new Date(t).toISOString());

describe("automation schedules", () => {
  it("words each kind of schedule", () => {
    const cases: [Schedule, string][] = [
      [{ kind: "interval", minutes: 1440 }, "Every day"],
      [{ kind: "interval", minutes: 2880 }, "Every 2 days"],
      [{ kind: "interval", minutes: 60 }, "Every hour"],
      [{ kind: "interval", minutes: 120 }, "Every 2 hours"],
      [{ kind: "interval", minutes: 90 }, "Every 90 minutes"],
      [
        { kind: "monthly", day: 31, time: "09:00" },
        "On the 31st of each month (or its last day) at 09:00",
      ],
      [{ kind: "monthly", day: 12, time: "09:00" }, "On the 12th of each month at 09:00"],
      [{ kind: "monthly", day: 22, time: "18:30" }, "On the 22nd of each month at 18:30"],
      [{ kind: "monthly", day: 3, time: "07:15" }, "On the 3rd of each month at 07:15"],
      [{ kind: "once", at: "2026-03-01T09:00" }, "Once, on 2026-03-01 at 09:00"],
      [{ kind: "weekly", days: [0, 1, 2, 3, 4, 5, 6], time: "09:00" }, "Every day at 09:00"],
      [{ kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" }, "Every weekday at 09:00"],
      [{ kind: "weekly", days: [0, 6], time: "10:00" }, "Every weekend day at 10:00"],
      [{ kind: "weekly", days: [0, 3], time: "09:00" }, "Every Wednesday and Sunday at 09:00"],
      [
        { kind: "weekly", days: [1, 3, 5], time: "16:00" },
        "Every Monday, Wednesday and Friday at 16:00",
      ],
    ];
    for (const [schedule, label] of cases) assert.equal(scheduleLabel(schedule), label);
  });

  it("runs on wall-clock times in its zone, across a clock change", () => {
    // Berlin moves to summer time on Sunday 2026-03-29.
    const from = Date.parse("2026-03-26T12:00:00Z");
    const weekly = nextRuns(
      { kind: "weekly", days: [0, 1, 5], time: "09:00" },
      "Europe/Berlin",
      from,
      3,
    );
    assert.deepEqual(iso(weekly), [
      "2026-03-27T08:00:00.000Z",
      "2026-03-29T07:00:00.000Z",
      "2026-03-30T07:00:00.000Z",
    ]);
    // A time the clock skips runs as far past the change.
    const skipped = nextRuns({ kind: "once", at: "2026-03-29T02:30" }, "Europe/Berlin", from, 5);
    assert.deepEqual(iso(skipped), ["2026-03-29T01:30:00.000Z"]);
    // Every 90 minutes from local midnight.
    const every = nextRuns({ kind: "interval", minutes: 90 }, "Asia/Kolkata", from, 3);
    assert.deepEqual(iso(every), [
      "2026-03-26T12:30:00.000Z",
      "2026-03-26T14:00:00.000Z",
      "2026-03-26T15:30:00.000Z",
    ]);
  });

  it("runs a day past a month's end on its last day, and a past time never", () => {
    const from = Date.parse("2026-01-31T10:00:00Z");
    const monthly = nextRuns({ kind: "monthly", day: 31, time: "09:00" }, "UTC", from, 3);
    assert.deepEqual(iso(monthly), [
      "2026-02-28T09:00:00.000Z",
      "2026-03-31T09:00:00.000Z",
      "2026-04-30T09:00:00.000Z",
    ]);
    assert.deepEqual(nextRuns({ kind: "once", at: "2026-01-31T09:00" }, "UTC", from, 5), []);
  });

  it("starts a week's budget on Monday where the automation is", () => {
    // Sunday 23:30 in UTC is already Monday in Kolkata.
    const now = Date.parse("2026-03-29T23:30:00Z");
    assert.equal(
      new Date(periodStart("week", "UTC", now)).toISOString(),
      "2026-03-23T00:00:00.000Z",
    );
    assert.equal(
      new Date(periodStart("week", "Asia/Kolkata", now)).toISOString(),
      "2026-03-29T18:30:00.000Z",
    );
    assert.equal(
      new Date(periodStart("month", "UTC", now)).toISOString(),
      "2026-03-01T00:00:00.000Z",
    );
  });

  it("refuses schedules it can't read", () => {
    const bad: unknown[] = [
      { kind: "weekly", days: [], time: "09:00" },
      { kind: "weekly", days: [7], time: "09:00" },
      { kind: "weekly", days: [1], time: "9:00" },
      { kind: "interval", minutes: 7 },
      { kind: "monthly", day: 32, time: "09:00" },
      { kind: "once", at: "2026-02-30T09:00" },
      { kind: "once", at: "2026-03-01 09:00" },
      { kind: "hourly" },
      "weekly",
    ];
    for (const value of bad) {
      assert.throws(() => readSchedule(value), HttpError, JSON.stringify(value));
    }
    assert.deepEqual(readSchedule({ kind: "weekly", days: [5, 1, 5], time: "09:00" }), {
      kind: "weekly",
      days: [1, 5],
      time: "09:00",
    });
    assert.equal(readSchedule(null), null);
  });
});
