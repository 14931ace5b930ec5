// @vitest-environment node
import type { Block } from "../../types";
import {
  comparisonChange,
  deltaJudgement,
  funnelStages,
  gaugeShape,
  heatShade,
  heatmap,
  heatmapSummary,
  parseDay,
  pieSlices,
  progressMeters,
  readChart,
  sparkPoints,
  standings,
  thinLabels,
  timeline,
} from "./layout";

const block = (type: string, fields: Record<string, unknown>): Block => ({ type, ...fields });

describe("label thinning", () => {
  it.each<[string, number, number, number, number, number[]]>([
    ["all fit", 5, 600, 60, Infinity, [0, 1, 2, 3, 4]],
    ["one every ~60 px", 30, 300, 60, Infinity, [0, 6, 12, 18, 24]],
    ["at most 12 column labels", 48, 2000, 32, 12, [0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44]],
    ["a view too narrow for two keeps the first", 4, 50, 60, Infinity, [0]],
    ["no labels", 0, 500, 60, 12, []],
  ])("%s", (_, count, width, spacing, most, expected) => {
    expect(thinLabels(count, width, spacing, most)).toEqual(expected);
  });
});

describe("reading a chart block", () => {
  it("pads short series, keeps unusable values as gaps and colours by tone or position", () => {
    const data = readChart(
      block("chart", {
        kind: "line",
        labels: ["a", "b", "c"],
        series: [
          { name: "One", values: [1, "NaN", 3] },
          { values: [4], tone: "danger" },
          { values: [], tone: "x y" },
        ],
      }),
    );
    expect(data.series.map((s) => s.values)).toEqual([
      [1, null, 3],
      [4, null, null],
      [null, null, null],
    ]);
    expect(data.series.map((s) => s.name)).toEqual(["One", "Series 2", "Series 3"]);
    expect(data.series.map((s) => s.color)).toEqual([
      "var(--bk-c1)",
      "var(--bk-danger)",
      "var(--bk-neutral)",
    ]);
  });

  it("makes pie slices of the first series, none when nothing is above zero", () => {
    const slices = pieSlices(
      readChart(block("chart", { labels: ["a", "b", "c"], series: [{ values: [1, -4, 3] }] })),
    );
    expect(slices.map((s) => [s.from, s.to])).toEqual([
      [0, 0.25],
      [0.25, 0.25],
      [0.25, 1],
    ]);
    expect(
      pieSlices(readChart(block("chart", { labels: ["a"], series: [{ values: [0] }] }))),
    ).toEqual([]);
  });
});

describe("heatmap", () => {
  it.each<[number | null, number, number]>([
    [0, 8, 0],
    [null, 8, 0],
    [1, 8, 1],
    [2, 8, 1],
    [2.1, 8, 2],
    [6, 8, 3],
    [6.1, 8, 4],
    [8, 8, 4],
    [3, 0, 0],
  ])("value %s of max %s has shade %s", (value, max, shade) => {
    expect(heatShade(value, max)).toBe(shade);
  });

  it("lays days out in weeks from Monday, sorted, with the range's gaps as empty days", () => {
    // 2025-01-08 is a Wednesday; 2025-01-13 the next Monday.
    const map = heatmap(
      block("heatmap", {
        label: "Deploys",
        days: [
          { date: "2025-01-13", value: 4 },
          { date: "2025-01-08", value: 1 },
          { date: "2025-01-10", value: "x" },
          { date: "not a date", value: 9 },
        ],
      }),
    );
    expect(map.weeks).toHaveLength(2);
    const first = map.weeks[0]!;
    expect(first.slice(0, 2)).toEqual([null, null]);
    expect(first[2]).toMatchObject({ value: 1, shade: 1 });
    expect(first[3]).toMatchObject({ value: null, shade: 0 });
    expect(first[4]).toMatchObject({ value: 0, shade: 0 });
    expect(first[2]!.date.getDay()).toBe(3);
    expect(map.weeks[1]![0]).toMatchObject({ value: 4, shade: 4 });
    expect(map.weeks[1]!.slice(1)).toEqual([null, null, null, null, null, null]);
    expect(heatmapSummary("Deploys", map)).toBe("Deploys: 3 days, up to 4 a day");
  });

  it("says an empty or all-zero heatmap without NaN", () => {
    expect(heatmapSummary("Deploys", heatmap(block("heatmap", { days: [] })))).toBe(
      "Deploys: 0 days, up to 0 a day",
    );
    const zeros = heatmap(block("heatmap", { days: [{ date: "2025-03-03", value: 0 }] }));
    expect(zeros.weeks[0]![0]).toMatchObject({ shade: 0 });
  });

  it("keeps the latest ten years of a span of centuries", () => {
    const map = heatmap(
      block("heatmap", {
        days: [
          { date: "1900-01-01", value: 1 },
          { date: "2025-01-01", value: 1 },
        ],
      }),
    );
    expect(map.weeks.length).toBeLessThanOrEqual(530);
  });

  it("reads date-only values as local days", () => {
    expect(parseDay("2025-01-06")).toEqual(new Date(2025, 0, 6));
    expect(parseDay("2025-02-30")).toBeNull();
    expect(parseDay({})).toBeNull();
  });
});

describe("timeline", () => {
  it("runs from the earliest start to the day after the latest end", () => {
    const t = timeline(
      block("timeline", {
        items: [
          { label: "Design", start: "2025-03-01", end: "2025-03-04", state: "done" },
          { label: "Build", start: "2025-03-05", end: "2025-03-10", tone: "warning" },
          { label: "Nowhere", start: "soon" },
        ],
      }),
    )!;
    expect(t.start).toEqual(new Date(2025, 2, 1));
    expect(t.end).toEqual(new Date(2025, 2, 11));
    expect(t.middle).toEqual(new Date(2025, 2, 6));
    expect(t.bars.map((b) => [b.label, b.left, b.width, b.done, b.color])).toEqual([
      ["Design", 0, 0.4, true, "var(--bk-c1)"],
      ["Build", 0.4, 0.6, false, "var(--bk-warning)"],
    ]);
  });

  it("gives a one-day item a full axis and an end before the start its start", () => {
    const t = timeline(block("timeline", { items: [{ start: "2025-03-05", end: "2025-03-01" }] }))!;
    expect(t.end).toEqual(new Date(2025, 2, 6));
    expect(t.bars[0]).toMatchObject({ left: 0, width: 1 });
  });

  it("has no axis without dates", () => {
    expect(timeline(block("timeline", { items: [{ label: "x" }] }))).toBeNull();
  });
});

describe("funnel", () => {
  it("sizes stages against the first, at least 2 %, with the step from the stage before", () => {
    const stages = funnelStages(
      block("funnel", {
        stages: [
          { label: "Visit", value: 1000 },
          { label: "Sign up", value: 250 },
          { label: "Pay", value: 5 },
          { label: "Renew", value: 0 },
          { label: "Refer", value: 3 },
        ],
      }),
    );
    expect(stages.map((s) => [s.width, s.step])).toEqual([
      [1, ""],
      [0.25, " · 25%"],
      [0.02, " · 2%"],
      [0.02, " · 0%"],
      [0.02, " · —"],
    ]);
  });

  it("gives a zero first stage 2 % bars and no NaN", () => {
    const stages = funnelStages(
      block("funnel", {
        stages: [
          { label: "Visit", value: 0 },
          { label: "Sign up", value: 10 },
        ],
      }),
    );
    expect(stages.map((s) => [s.width, s.step])).toEqual([
      [0.02, ""],
      [0.02, " · —"],
    ]);
  });
});

describe("comparison", () => {
  it.each<[Record<string, unknown>, string, string]>([
    [{ before: 100, after: 112 }, "+12%", "good"],
    [{ before: 100, after: 95 }, "−5%", "bad"],
    [{ before: 100, after: 95, good: "down" }, "−5%", "good"],
    [{ before: -50, after: -25 }, "+50%", "good"],
    [{ before: 40, after: 40 }, "0%", "same"],
    [{ before: 0, after: 10 }, "—", "good"],
    [{ before: 0, after: 0 }, "—", "same"],
    [{ before: "NaN", after: 3 }, "—", "same"],
  ])("%o reads %s (%s)", (item, text, judgement) => {
    expect(comparisonChange(item)).toEqual({ text, judgement });
  });
});

describe("stat deltas", () => {
  it.each<[unknown, string]>([
    [{ direction: "up", value: 3 }, "good"],
    [{ direction: "down", value: 3 }, "bad"],
    [{ direction: "down", good: "down" }, "good"],
    [{ direction: "up", good: "down" }, "bad"],
    [{ direction: "sideways" }, "same"],
    [null, "same"],
  ])("%o is %s", (delta, expected) => {
    expect(deltaJudgement(delta)).toBe(expected);
  });

  it("draws a sparkline only from two usable values, flat when they are equal", () => {
    expect(sparkPoints([1])).toBeNull();
    expect(sparkPoints(["NaN", 4])).toBeNull();
    expect(sparkPoints([5, 5])).toBe("2,13 108,13");
    expect(sparkPoints([0, 10])).toBe("2,24 108,2");
  });
});

describe("progress and gauge", () => {
  it("turns items into whole percents, 100 by default, — for a zero max", () => {
    const meters = progressMeters(
      block("progress", {
        items: [
          { label: "a", value: 25 },
          { label: "b", value: 3, max: 8 },
          { label: "c", value: 3, max: 0 },
          { label: "d", value: 150 },
          { label: "e", value: "NaN" },
        ],
      }),
    );
    expect(meters.map((m) => [m.percent, m.fraction])).toEqual([
      ["25%", 0.25],
      ["38%", 0.375],
      ["—", 0],
      ["150%", 1],
      ["—", 0],
    ]);
  });

  it.each<[number, string]>([
    [10, "var(--bk-success)"],
    [50, "var(--bk-success)"],
    [51, "var(--bk-warning)"],
    [95, "var(--bk-danger)"],
    [120, "var(--bk-c1)"],
  ])("a value of %s takes the first band whose end is not below it: %s", (value, color) => {
    const g = gaugeShape(
      block("gauge", {
        value,
        bands: [
          { to: 50, tone: "success" },
          { to: "x", tone: "info" },
          { to: 80, tone: "warning" },
          { to: 100, tone: "danger" },
        ],
      }),
    );
    expect(g.color).toBe(color);
  });

  it("puts a gauge whose min equals its max at the start", () => {
    expect(gaugeShape(block("gauge", { value: 5, min: 5, max: 5 })).fraction).toBe(0);
    expect(gaugeShape(block("gauge", { value: 25, min: 0, max: 50 })).fraction).toBe(0.5);
  });
});

describe("leaderboard", () => {
  it("sorts by value, largest first, with unusable values last", () => {
    const rows = standings(
      block("leaderboard", {
        rows: [
          { label: "a", value: 3 },
          { label: "b", value: "NaN" },
          { person: "m-1", value: 9 },
          { label: "d", value: -1 },
        ],
      }),
    );
    expect(rows.map((r) => [r.rank, r.label || r.person])).toEqual([
      [1, "m-1"],
      [2, "a"],
      [3, "d"],
      [4, "b"],
    ]);
  });
});
