// The each-day chart worked out before drawing: the scale, grid, bars and labels.
import { countOf, longDate, shortMonth, shortWeekday } from "../../lib/dates";
import { formatDuration, formatMoney } from "../../lib/format";
import type { UsageReport } from "./client";
import { parseIsoDay } from "./range";

export type DayMetric = "cost" | "runs" | "time";
export type UsageDay = UsageReport["days"][number];

export const CHART = {
  height: 190,
  axis: 44,
  plotTop: 18,
  plotHeight: 150,
  minPlot: 120,
  /** The width drawn before the container is measured. */
  unmeasured: 640,
  maxBar: 24,
  gap: 2,
  radius: 4,
} as const;

export const METRIC_TABS: readonly { id: DayMetric; label: string }[] = [
  { id: "cost", label: "Cost" },
  { id: "runs", label: "Runs" },
  { id: "time", label: "Time" },
];

const TITLES: Record<DayMetric, string> = {
  cost: "Cost each day",
  runs: "Runs each day",
  time: "Time running each day",
};

export const dayMetricTitle = (metric: DayMetric) => TITLES[metric];

/** The metric drawn: a range with runs that cost nothing shows runs on the cost tab. */
export function shownMetric(metric: DayMetric, totals: UsageReport["totals"]): DayMetric {
  return metric === "cost" && !totals.costUsd && totals.runs > 0 ? "runs" : metric;
}

export function dayValue(day: UsageDay, metric: DayMetric): number {
  if (metric === "cost") return day.costUsd ?? 0;
  return metric === "runs" ? day.runs : day.seconds;
}

/** The first of 1, 2 or 5 times a power of ten (10 being the next power's 1) that reaches `max`. */
function niceStep(max: number): number {
  let power = 10 ** Math.floor(Math.log10(max));
  for (;;) {
    for (const m of [1, 2, 5]) {
      const top = Number((m * power).toPrecision(12));
      if (top >= max) return top;
    }
    power *= 10;
  }
}

const nextEven = (n: number) => Math.max(2, Math.ceil(n / 2) * 2);

/** The top of the scale for the largest value of a metric. */
export function scaleTop(metric: DayMetric, max: number): number {
  if (!(max > 0)) return metric === "cost" ? 1 : metric === "runs" ? 4 : 600;
  if (metric === "time" && max >= 3600) return nextEven(max / 3600) * 3600;
  if (metric === "time" && max >= 60) return nextEven(max / 60) * 60;
  if (metric === "runs") return Math.max(2, Math.ceil(niceStep(max)));
  return niceStep(max);
}

/** A value as the metric writes it on the axis and the bar label. */
export function metricValue(metric: DayMetric, value: number): string {
  if (metric === "cost") return formatMoney(value);
  if (metric === "time") return formatDuration(value);
  return Number.isInteger(value) ? String(value) : value.toFixed(1);
}

/** The labels under the bars: every weekday for up to 8 days, else the first, middle and last. */
export function dayLabels(days: readonly string[]): { index: number; text: string }[] {
  const dates = days.map((d) => parseIsoDay(d));
  if (days.length <= 8) {
    return dates.map((d, index) => ({ index, text: d ? shortWeekday(d) : "" }));
  }
  const picks = [...new Set([0, Math.floor((days.length - 1) / 2), days.length - 1])];
  return picks.map((index) => {
    const d = dates[index];
    return { index, text: d ? `${d.getDate()} ${shortMonth(d)}` : "" };
  });
}

export interface Bar {
  index: number;
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
  /** Where the day's column starts and how wide it is (for hovering). */
  slotX: number;
  slotWidth: number;
  value: number;
}

export type LabelAnchor = "start" | "middle" | "end";

export interface ChartLayout {
  width: number;
  top: number;
  grid: { y: number; value: number; label: string }[];
  bars: Bar[];
  /** The highest bar, which carries its value; null when all are zero. */
  peak: { index: number; label: string } | null;
  labels: { index: number; text: string; x: number; anchor: LabelAnchor }[];
}

/** Everything drawn for `days` at a container `width` (null until measured). */
export function chartLayout(
  days: readonly UsageDay[],
  metric: DayMetric,
  width: number | null,
): ChartLayout {
  const total = Math.max(width ?? CHART.unmeasured, CHART.axis + CHART.minPlot);
  const plot = total - CHART.axis;
  const values = days.map((d) => dayValue(d, metric));
  const max = Math.max(0, ...values);
  const top = scaleTop(metric, max);
  const bottom = CHART.plotTop + CHART.plotHeight;
  const yOf = (v: number) => bottom - (Math.min(v, top) / top) * CHART.plotHeight;
  const slot = days.length ? plot / days.length : plot;
  const barWidth = Math.max(1, Math.min(CHART.maxBar, slot - CHART.gap));
  const bars = values.map((value, index) => {
    const slotX = CHART.axis + index * slot;
    const y = yOf(value);
    const height = bottom - y;
    return {
      index,
      x: slotX + (slot - barWidth) / 2,
      y,
      width: barWidth,
      height,
      radius: Math.min(CHART.radius, barWidth / 2, height),
      slotX,
      slotWidth: slot,
      value,
    };
  });
  const grid = [0, top / 2, top].map((value) => ({
    y: yOf(value),
    value,
    label: metricValue(metric, value),
  }));
  const peakIndex = max > 0 ? values.indexOf(max) : -1;
  return {
    width: total,
    top,
    grid,
    bars,
    peak: peakIndex >= 0 ? { index: peakIndex, label: metricValue(metric, max) } : null,
    labels: dayLabels(days.map((d) => d.day)).map((l, i, all) => {
      // With first, middle and last day only, the ends align with the plot's edges so a
      // label never hangs past the chart.
      const anchor: LabelAnchor =
        days.length <= 8 || all.length < 2
          ? "middle"
          : i === 0
            ? "start"
            : i === all.length - 1
              ? "end"
              : "middle";
      const at = anchor === "start" ? l.index : anchor === "end" ? l.index + 1 : l.index + 0.5;
      return { ...l, x: CHART.axis + at * slot, anchor };
    }),
  };
}

/** A bar with only its top corners rounded, as an SVG path. */
export function barPath(bar: Pick<Bar, "x" | "y" | "width" | "height" | "radius">): string {
  const { x, y, width: w, height: h, radius: r } = bar;
  if (h <= 0) return "";
  const f = (n: number) => Number(n.toFixed(2));
  return [
    `M${f(x)},${f(y + h)}`,
    `V${f(y + r)}`,
    `Q${f(x)},${f(y)} ${f(x + r)},${f(y)}`,
    `H${f(x + w - r)}`,
    `Q${f(x + w)},${f(y)} ${f(x + w)},${f(y + r)}`,
    `V${f(y + h)}`,
    "Z",
  ].join(" ");
}

/** The tip of a focused or hovered day: its value, the long date and the day's facts. */
export function dayTip(day: UsageDay, metric: DayMetric, locale?: string) {
  const value = dayValue(day, metric);
  const date = parseIsoDay(day.day);
  let facts = `${countOf(day.runs, "run")} · ${formatDuration(day.seconds)} · ${formatMoney(day.costUsd)}`;
  if (day.unpriced > 0) facts += ` · ${day.unpriced} without a cost`;
  return {
    value: metric === "runs" ? countOf(value, "run") : metricValue(metric, value),
    date: date ? longDate(date, locale) : day.day,
    facts,
  };
}

/** The next focused day for a key, or undefined when the key isn't the chart's. */
export function moveFocus(
  key: string,
  focus: number | null,
  count: number,
): number | null | undefined {
  if (count === 0) return undefined;
  const at = focus ?? count - 1;
  switch (key) {
    case "ArrowLeft":
      return focus === null ? at : Math.max(0, at - 1);
    case "ArrowRight":
      return focus === null ? at : Math.min(count - 1, at + 1);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    case "Escape":
      return null;
    default:
      return undefined;
  }
}
