// @vitest-environment node
import {
  CHART,
  barPath,
  chartLayout,
  dayLabels,
  dayTip,
  moveFocus,
  scaleTop,
  shownMetric,
  type DayMetric,
  type UsageDay,
} from "./chart";

const day = (date: string, fields: Partial<UsageDay> = {}): UsageDay => ({
  day: date,
  runs: 0,
  seconds: 0,
  costUsd: 0,
  unpriced: 0,
  ...fields,
});

describe("scale top", () => {
  it.each<[DayMetric, number, number]>([
    // Nothing yet: a fixed top per metric.
    ["cost", 0, 1],
    ["runs", 0, 4],
    ["time", 0, 600],
    // 1, 2, 5 or 10 times a power of ten.
    ["cost", 0.003, 0.005],
    ["cost", 0.2, 0.2],
    ["cost", 0.21, 0.5],
    ["cost", 7.5, 10],
    ["cost", 12, 20],
    ["cost", 1234, 2000],
    // Runs: at least 2, whole.
    ["runs", 1, 2],
    ["runs", 3, 5],
    ["runs", 11, 20],
    // Time under a minute in seconds, then even minutes, then even hours.
    ["time", 45, 50],
    ["time", 60, 120],
    ["time", 61, 120],
    ["time", 150, 240],
    ["time", 3599, 3600],
    ["time", 3600, 7200],
    ["time", 9000, 4 * 3600],
  ])("%s with a maximum of %d tops at %d", (metric, max, top) => {
    expect(scaleTop(metric, max)).toBe(top);
  });
});

describe("layout", () => {
  it("puts grid lines at 0, half and the top with their labels", () => {
    const days = [day("2025-03-03", { costUsd: 3 }), day("2025-03-04", { costUsd: 7.5 })];
    const layout = chartLayout(days, "cost", 400);
    const bottom = CHART.plotTop + CHART.plotHeight;
    expect(layout.grid).toEqual([
      { y: bottom, value: 0, label: "$0.00" },
      { y: bottom - 75, value: 5, label: "$5.00" },
      { y: CHART.plotTop, value: 10, label: "$10.00" },
    ]);
    expect(layout.peak).toEqual({ index: 1, label: "$7.50" });
    expect(layout.bars[1]!.height).toBeCloseTo(112.5);
  });

  it("labels time in durations and an empty range on its fixed top", () => {
    const layout = chartLayout([day("2025-03-03")], "time", 400);
    expect(layout.grid.map((g) => g.label)).toEqual(["0s", "5m", "10m"]);
    expect(layout.peak).toBeNull();
  });

  it("caps bars at 24 px with 2 px between, and keeps at least 120 px of plot", () => {
    const week = Array.from({ length: 7 }, (_, i) => day(`2025-03-0${i + 1}`, { runs: 1 }));
    expect(chartLayout(week, "runs", 1000).bars[0]!.width).toBe(24);
    const month = Array.from({ length: 30 }, (_, i) =>
      day(`2025-04-${String(i + 1).padStart(2, "0")}`, { runs: 1 }),
    );
    const narrow = chartLayout(month, "runs", 50);
    expect(narrow.width).toBe(CHART.axis + CHART.minPlot);
    expect(narrow.bars[0]!.width).toBe(120 / 30 - 2);
    // Before it is measured the chart is 640 wide.
    expect(chartLayout(month, "runs", null).width).toBe(640);
  });

  it("rounds the top by at most 4 px, and less for a short bar", () => {
    const layout = chartLayout(
      [day("2025-03-03", { runs: 40 }), day("2025-03-04", { runs: 1 })],
      "runs",
      400,
    );
    expect(layout.bars[0]!.radius).toBe(4);
    expect(layout.bars[1]!.radius).toBeCloseTo(150 / 50);
    expect(barPath({ x: 0, y: 10, width: 0, height: 0, radius: 0 })).toBe("");
    expect(barPath({ x: 0, y: 10, width: 10, height: 20, radius: 4 })).toBe(
      "M0,30 V14 Q0,10 4,10 H6 Q10,10 10,14 V30 Z",
    );
  });
});

describe("day labels", () => {
  it("names each weekday up to 8 days", () => {
    const days = ["2025-03-03", "2025-03-04", "2025-03-05"];
    expect(dayLabels(days).map((l) => l.text)).toEqual(["Mon", "Tue", "Wed"]);
  });

  it("shows the first, middle and last day past 8 days", () => {
    const days = Array.from({ length: 30 }, (_, i) => `2025-04-${String(i + 1).padStart(2, "0")}`);
    expect(dayLabels(days)).toEqual([
      { index: 0, text: "1 Apr" },
      { index: 14, text: "15 Apr" },
      { index: 29, text: "30 Apr" },
    ]);
  });

  it("keeps the end labels of a long range inside the plot, and centres the rest", () => {
    const month = Array.from({ length: 30 }, (_, i) =>
      day(`2025-04-${String(i + 1).padStart(2, "0")}`),
    );
    const width = 640;
    const long = chartLayout(month, "runs", width).labels;
    expect(long.map((l) => l.anchor)).toEqual(["start", "middle", "end"]);
    expect(long[0]!.x).toBe(CHART.axis);
    expect(long[2]!.x).toBeCloseTo(width);
    const week = chartLayout(month.slice(0, 7), "runs", width).labels;
    expect(new Set(week.map((l) => l.anchor))).toEqual(new Set(["middle"]));
  });
});

it("shows runs on the cost tab when the range has runs but cost nothing", () => {
  const totals = {
    costUsd: 0,
    runs: 3,
    failed: 0,
    seconds: 0,
    toolCalls: 0,
    inputTokens: 0,
    outputTokens: 0,
    unpriced: 3,
  };
  expect(shownMetric("cost", totals)).toBe("runs");
  expect(shownMetric("cost", { ...totals, costUsd: null })).toBe("runs");
  expect(shownMetric("cost", { ...totals, runs: 0 })).toBe("cost");
  expect(shownMetric("cost", { ...totals, costUsd: 0.5 })).toBe("cost");
  expect(shownMetric("time", totals)).toBe("time");
});

it("tells a day's value, long date and facts", () => {
  const d = day("2025-03-04", { runs: 3, seconds: 750, costUsd: 1.5, unpriced: 1 });
  expect(dayTip(d, "cost", "en-GB")).toEqual({
    value: "$1.50",
    date: "Tuesday, 4 March 2025",
    facts: "3 runs · 13m · $1.50 · 1 without a cost",
  });
  expect(dayTip(day("2025-03-04", { runs: 1, seconds: 30 }), "runs", "en-GB")).toMatchObject({
    value: "1 run",
    facts: "1 run · 30s · $0.00",
  });
});

describe("keyboard focus", () => {
  it.each<[string, number | null, number | null | undefined]>([
    // With no focus yet, arrows start at the last day.
    ["ArrowLeft", null, 6],
    ["ArrowRight", null, 6],
    ["ArrowLeft", 3, 2],
    ["ArrowLeft", 0, 0],
    ["ArrowRight", 6, 6],
    ["Home", 4, 0],
    ["End", 1, 6],
    ["Escape", 3, null],
    ["Enter", 3, undefined],
  ])("%s from %s goes to %s", (key, from, to) => {
    expect(moveFocus(key, from, 7)).toBe(to);
  });

  it("ignores keys without days", () => {
    expect(moveFocus("Home", null, 0)).toBeUndefined();
  });
});
