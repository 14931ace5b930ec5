// @vitest-environment node
import type { StandInPeriod } from "./client";
import { periodOf, standInOf } from "./client";
import {
  checkPlan,
  checkTime,
  defaultEnd,
  NEW_PLAN,
  planOf,
  planSummary,
  togglePlace,
  waitChoices,
  type Plan,
} from "./plan";
import { dayAndTime } from "../../lib/dates";
import { splitTimes, timeRange, timeRow } from "./phrases";

// The tests run in America/New_York. Wednesday 14 October 2026, 15:20.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (mo: number, d: number, h: number, mi = 0) => new Date(2026, mo - 1, d, h, mi);
const plan = (fields: Partial<Plan>): Plan => ({ ...NEW_PLAN, ...fields });

describe("the plan summary", () => {
  it.each([
    ["all four places", plan({}), "While you're away, everywhere you're mentioned or messaged"],
    [
      "direct messages and threads",
      plan({ places: ["threads", "dms"] }),
      "While you're away, direct messages to you, threads you're in",
    ],
    [
      "the whole time in group DMs",
      plan({ mode: "always", places: ["group_dms"] }),
      "The whole time, group dms",
    ],
    [
      "unanswered after 45 minutes",
      plan({ mode: "unanswered", waitMinutes: 45, places: ["room_mentions", "dms"] }),
      "If you haven't answered in 45 min, mentions in rooms, direct messages to you",
    ],
  ])("%s", (_, p, text) => {
    expect(planSummary(p)).toBe(text);
  });
});

describe("the waits", () => {
  it("offers the five waits", () => {
    expect(waitChoices(30).map((w) => w.label)).toEqual([
      "10 minutes",
      "30 minutes",
      "1 hour",
      "2 hours",
      "4 hours",
    ]);
  });

  it("adds a saved wait outside the list in its place", () => {
    expect(waitChoices(45).map((w) => w.label)).toEqual([
      "10 minutes",
      "30 minutes",
      "45 minutes",
      "1 hour",
      "2 hours",
      "4 hours",
    ]);
  });
});

describe("places", () => {
  it("puts a newly ticked place at the end and drops an unticked one", () => {
    expect(togglePlace(["threads", "dms"], "room_mentions", true)).toEqual([
      "threads",
      "dms",
      "room_mentions",
    ]);
    expect(togglePlace(["threads", "dms"], "threads", false)).toEqual(["dms"]);
    expect(togglePlace(["threads", "dms"], "dms", true)).toEqual(["threads", "dms"]);
  });

  it("reads a server plan, keeping known places once and filling the gaps", () => {
    expect(planOf({ mode: "nope", places: ["dms", "fax", "dms"], waitMinutes: -3 })).toEqual({
      ...NEW_PLAN,
      places: ["dms"],
    });
    expect(planOf(undefined)).toEqual(NEW_PLAN);
    expect(planOf({ places: [] }).places).toEqual([]);
  });
});

describe("checks", () => {
  it("refuses a plan without a place", () => {
    expect(checkPlan(plan({ places: [] }))).toBe("Pick at least one place it replies for you.");
    expect(checkPlan(plan({ places: ["dms"] }))).toBeNull();
  });

  it.each([
    [
      "an end before the start",
      at(10, 14, 17),
      at(10, 14, 9),
      true,
      "It has to end after it starts.",
    ],
    [
      "an end at the start",
      at(10, 14, 17),
      at(10, 14, 17),
      false,
      "It has to end after it starts.",
    ],
    ["no end", at(10, 14, 17), null, false, "It has to end after it starts."],
    [
      "a new time whose end passed",
      at(10, 13, 9),
      at(10, 14, 9),
      true,
      "Pick an end that hasn't passed yet.",
    ],
    ["a change to a time whose end passed", at(10, 13, 9), at(10, 14, 9), false, null],
    ["a new time ending ahead", at(10, 13, 9), at(10, 15, 9), true, null],
  ])("%s", (_, start, end, isNew, text) => {
    expect(checkTime(start, end, NOW, isNew)).toBe(text);
  });
});

describe("the default end", () => {
  it.each([
    ["an ordinary day", at(10, 14, 15, 20), at(10, 15, 9)],
    [
      "just after midnight on the day summer time ends",
      new Date(2026, 10, 1, 0, 30),
      new Date(2026, 10, 2, 9),
    ],
    [
      "the evening before summer time ends",
      new Date(2026, 9, 31, 23, 30),
      new Date(2026, 10, 1, 9),
    ],
    ["the evening before summer time starts", new Date(2026, 2, 7, 22), new Date(2026, 2, 8, 9)],
    ["the last day of a month", new Date(2026, 0, 31, 12), new Date(2026, 1, 1, 9)],
  ])("is tomorrow 09:00 on %s", (_, now, end) => {
    const d = defaultEnd(now);
    expect(d.getTime()).toBe(end.getTime());
    expect(d.getHours()).toBe(9);
    expect(d.getMinutes()).toBe(0);
  });
});

describe("time phrases and ranges", () => {
  it.each([
    ["today", at(10, 14, 9), "Today, 9:00 AM"],
    ["tomorrow after noon", at(10, 15, 12, 5), "Tomorrow, 12:05 PM"],
    ["yesterday at midnight", at(10, 13, 0), "Yesterday, 12:00 AM"],
    ["another day", at(10, 27, 9), "Tue, Oct 27, 9:00 AM"],
    ["across the year end", new Date(2027, 0, 4, 17, 30), "Mon, Jan 4, 5:30 PM"],
  ])("%s", (_, d, text) => {
    expect(dayAndTime(d, NOW)).toBe(text);
  });

  it.each([
    ["within today", at(10, 14, 9), at(10, 14, 17), "Today, 9:00 AM – 5:00 PM"],
    ["tomorrow's working day", at(10, 15, 9), at(10, 15, 17), "Tomorrow, 9:00 AM – 5:00 PM"],
    ["across days", at(10, 14, 9), at(10, 16, 9), "Today, 9:00 AM – Fri, Oct 16, 9:00 AM"],
  ])("%s", (_, start, end, text) => {
    const range = timeRange(start, end, NOW);
    expect(range).toBe(text);
    // Plain spaces only: some engines write narrow no-break spaces before AM/PM.
    expect(range).not.toMatch(/[\u00a0\u202f]/);
  });
});

describe("time rows", () => {
  const period = (fields: Partial<StandInPeriod>): StandInPeriod => ({
    ...periodOf({
      id: "p1",
      startsAt: at(10, 14, 9).toISOString(),
      endsAt: at(10, 14, 17).toISOString(),
    }),
    ...fields,
  });

  it("reads an active time with its replies and instructions", () => {
    expect(
      timeRow(
        period({
          active: true,
          replies: 1,
          places: ["dms"],
          instructions: " Point people to Joren. ",
        }),
        NOW,
      ),
    ).toEqual({
      range: "Today, 9:00 AM – 5:00 PM",
      now: true,
      endedEarly: false,
      detail: "While you're away, direct messages to you · replied 1 time",
      instructions: "\u201cPoint people to Joren.\u201d",
    });
  });

  it("ranges an early-ended time to when it ended", () => {
    const row = timeRow(
      period({
        endsAt: at(10, 14, 18).toISOString(),
        endedAt: at(10, 14, 12).toISOString(),
        replies: 3,
      }),
      NOW,
    );
    expect(row.range).toBe("Today, 9:00 AM – 12:00 PM");
    expect(row.endedEarly).toBe(true);
    expect(row.now).toBe(false);
    expect(row.detail).toBe(
      "While you're away, everywhere you're mentioned or messaged · replied 3 times",
    );
    expect(row.instructions).toBe("");
  });

  it("isn't early when it ended at its end", () => {
    const end = at(10, 14, 17).toISOString();
    expect(timeRow(period({ endedAt: end }), NOW).endedEarly).toBe(false);
  });

  it("splits the times into coming up and past", () => {
    const times = [
      period({ id: "ended", endedAt: at(10, 14, 12).toISOString() }),
      period({
        id: "later",
        startsAt: at(10, 16, 9).toISOString(),
        endsAt: at(10, 16, 17).toISOString(),
      }),
      period({ id: "now", active: true }),
      period({
        id: "over",
        startsAt: at(10, 12, 9).toISOString(),
        endsAt: at(10, 12, 17).toISOString(),
      }),
    ];
    const { current, past } = splitTimes(times, NOW);
    expect(current.map((p) => p.id)).toEqual(["now", "later"]);
    expect(past.map((p) => p.id)).toEqual(["ended", "over"]);
  });
});

describe("the record", () => {
  it("fills what the server left out", () => {
    const s = standInOf({ agentId: "a1", periods: [{ id: "p" }] });
    expect(s).toMatchObject({
      agentId: "a1",
      enabled: true,
      defaults: NEW_PLAN,
      gatewayReady: true,
      waiting: 0,
      computersOnline: 1,
      alwaysOn: null,
    });
    expect(s.periods[0]).toMatchObject({ id: "p", endedAt: null, active: false, replies: 0 });
    expect(standInOf({ computersOnline: 0, enabled: false }).computersOnline).toBe(0);
  });
});
