// The shapes of each chart kind, worked out from block data before anything is drawn.
import { addDays, dayDiff, makeDay, startOfDay, toDate } from "../../../lib/dates";
import type { Block } from "../../types";
import { NO_VALUE, abbreviate, share, toNumber, wholePercent, withUnit } from "./numbers";
import { chartColor } from "./tones";

export function text(value: unknown, fallback = ""): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return fallback;
}

export function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function record(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

export function unitOf(block: Block): string {
  return typeof block.unit === "string" ? block.unit : "";
}

// Charts with many labels

export interface Series {
  name: string;
  values: (number | null)[];
  color: string;
}

export interface ChartData {
  kind: string;
  labels: string[];
  series: Series[];
  unit: string;
  /** The block's `y` {`min`, `max`}, as written. */
  y: unknown;
}

export function readChart(block: Block): ChartData {
  const series = list(block.series).map((raw, i) => {
    const s = record(raw);
    return {
      name: text(s.name, `Series ${i + 1}`),
      values: list(s.values).map(toNumber),
      color: chartColor(i, s.tone),
    };
  });
  const rawLabels = list(block.labels);
  const count = Math.max(rawLabels.length, ...series.map((s) => s.values.length), 0);
  const labels = Array.from({ length: count }, (_, i) => text(rawLabels[i]));
  for (const s of series) {
    while (s.values.length < count) s.values.push(null);
  }
  return { kind: text(block.kind, "column"), labels, series, unit: unitOf(block), y: block.y };
}

/** The totals of each label's positive values, which stacked charts scale by. */
export function stackTotals(data: ChartData): number[] {
  return data.labels.map((_, i) =>
    data.series.reduce((sum, s) => sum + Math.max(0, s.values[i] ?? 0), 0),
  );
}

/**
 * The indexes of labels to print: about one every `spacing` pixels, and no more than `most`.
 * The others stay in the table and the summary.
 */
export function thinLabels(count: number, width: number, spacing = 60, most = Infinity): number[] {
  if (count <= 0) return [];
  const fit = Math.max(1, Math.min(most, Math.floor(Math.max(0, width) / spacing)));
  const step = Math.max(1, Math.ceil(count / fit));
  const shown: number[] = [];
  for (let i = 0; i < count; i += step) shown.push(i);
  return shown;
}

export interface Slice {
  label: string;
  value: number;
  /** Start and end as fractions of the circle. */
  from: number;
  to: number;
  color: string;
}

/** Pie slices of the first series; none when nothing is above zero. */
export function pieSlices(data: ChartData): Slice[] {
  const values = (data.series[0]?.values ?? []).map((v) => Math.max(0, v ?? 0));
  const total = values.reduce((a, b) => a + b, 0);
  if (!(total > 0)) return [];
  const slices: Slice[] = [];
  let at = 0;
  values.forEach((value, i) => {
    const size = value / total;
    slices.push({
      label: data.labels[i] ?? "",
      value,
      from: at,
      to: at + size,
      color: chartColor(i),
    });
    at += size;
  });
  return slices;
}

/** "12 a, 4 b" lines for the screen-reader summary of a chart. */
export function chartSummary(data: ChartData): string {
  const kinds: Record<string, string> = {
    bar: "Bar chart",
    "stacked-bar": "Stacked bar chart",
    line: "Line chart",
    area: "Area chart",
    pie: "Pie chart",
    donut: "Donut chart",
  };
  const kind =
    kinds[data.kind] ?? (data.kind.startsWith("stacked") ? "Stacked column chart" : "Column chart");
  const visible =
    data.kind === "pie" || data.kind === "donut" ? data.series.slice(0, 1) : data.series;
  if (visible.length === 0 || data.labels.length === 0) return `${kind} with no data.`;
  const parts = visible.map((s) => {
    const points = data.labels
      .map((label, i) => `${label || `#${i + 1}`} ${withUnit(s.values[i], data.unit)}`)
      .join(", ");
    return visible.length > 1 ? `${s.name}: ${points}` : points;
  });
  return `${kind}. ${parts.join("; ")}.`;
}

// Sparklines

/** The points of a sparkline across `width` × `height`; null with fewer than two values. */
export function sparkPoints(values: unknown, width = 110, height = 26, pad = 2): string | null {
  const nums = list(values)
    .map(toNumber)
    .filter((v): v is number => v !== null);
  if (nums.length < 2) return null;
  const lo = Math.min(...nums);
  const hi = Math.max(...nums);
  const span = hi - lo;
  const step = (width - 2 * pad) / (nums.length - 1);
  return nums
    .map((v, i) => {
      const y = span > 0 ? pad + (1 - (v - lo) / span) * (height - 2 * pad) : height / 2;
      return `${round(pad + i * step)},${round(y)}`;
    })
    .join(" ");
}

export function round(n: number): number {
  return Math.round(n * 100) / 100;
}

/** An SVG drawn at `width` that still shrinks with its container until it is redrawn. */
export function box(width: number, height: number) {
  return { width, height, viewBox: `0 0 ${width} ${height}`, className: "pm-chart__svg" };
}

// Stat

export type Judgement = "good" | "bad" | "same";

/** Whether a stat's delta went the good way (`good` is "up" unless it says "down"). */
export function deltaJudgement(delta: unknown): Judgement {
  const d = record(delta);
  if (d.direction !== "up" && d.direction !== "down") return "same";
  const good = d.good === "down" ? "down" : "up";
  return d.direction === good ? "good" : "bad";
}

// Progress

export interface Meter {
  label: string;
  fraction: number;
  percent: string;
  color: string;
}

export function progressMeters(block: Block): Meter[] {
  return list(block.items).map((raw, i) => {
    const item = record(raw);
    const value = toNumber(item.value);
    const given = toNumber(item.max);
    const max = item.max === undefined || item.max === null ? 100 : given;
    return {
      label: text(item.label),
      fraction: share(value, max),
      percent: wholePercent(value, max),
      color: chartColor(i, item.tone),
    };
  });
}

// Gauge

export interface GaugeShape {
  label: string;
  value: number | null;
  min: number;
  max: number;
  fraction: number;
  color: string;
}

export function gaugeShape(block: Block): GaugeShape {
  const value = toNumber(block.value);
  const min = toNumber(block.min) ?? 0;
  const max = toNumber(block.max) ?? 100;
  let color = chartColor(0);
  if (value !== null) {
    const band = list(block.bands)
      .map(record)
      .find((b) => {
        const to = toNumber(b.to);
        return to !== null && to >= value;
      });
    if (band) color = chartColor(0, band.tone ?? "neutral");
  }
  const fraction = value !== null && max > min ? share(value - min, max - min) : 0;
  return { label: text(block.label), value, min, max, fraction, color };
}

// Heatmap

export interface HeatCell {
  date: Date;
  /** Null for a day the data does not mention. */
  value: number | null;
  shade: 0 | 1 | 2 | 3 | 4;
}

export interface Heatmap {
  /** Columns of seven days from Monday; null outside the data's range. */
  weeks: (HeatCell | null)[][];
  days: number;
  max: number;
}

// Ten years of weeks; a block spanning centuries would otherwise draw millions of cells.
const MOST_WEEKS = 530;

/** A local calendar day from "YYYY-MM-DD" (or any readable date); null when unreadable. */
export function parseDay(value: unknown): Date | null {
  if (typeof value === "string") {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value.trim());
    if (m) return makeDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  }
  if (typeof value !== "string" && typeof value !== "number") return null;
  const d = toDate(value);
  return d ? startOfDay(d) : null;
}

/** 0 for nothing, else 1 to 4 by the value's share of the maximum, rounded up in quarters. */
export function heatShade(value: number | null, max: number): 0 | 1 | 2 | 3 | 4 {
  if (value === null || !(value > 0) || !(max > 0)) return 0;
  return Math.min(4, Math.max(1, Math.ceil((value / max) * 4))) as 1 | 2 | 3 | 4;
}

export function heatmap(block: Block): Heatmap {
  const byDay = new Map<number, { date: Date; value: number }>();
  for (const raw of list(block.days)) {
    const day = record(raw);
    const date = parseDay(day.date);
    if (!date) continue;
    byDay.set(date.getTime(), { date, value: Math.max(0, toNumber(day.value) ?? 0) });
  }
  const sorted = [...byDay.values()].sort((a, b) => a.date.getTime() - b.date.getTime());
  const max = sorted.reduce((m, d) => Math.max(m, d.value), 0);
  const last = sorted[sorted.length - 1];
  const first = sorted[0];
  if (!first || !last) return { weeks: [], days: 0, max: 0 };
  let start = addDays(first.date, -((first.date.getDay() + 6) % 7));
  const earliest = addDays(last.date, -((last.date.getDay() + 6) % 7) - (MOST_WEEKS - 1) * 7);
  if (start < earliest) start = earliest;
  const weeks: (HeatCell | null)[][] = [];
  for (let monday = start; monday <= last.date; monday = addDays(monday, 7)) {
    const week: (HeatCell | null)[] = [];
    for (let i = 0; i < 7; i++) {
      const date = addDays(monday, i);
      if (date < first.date || date > last.date) {
        week.push(null);
        continue;
      }
      const entry = byDay.get(date.getTime());
      const value = entry ? entry.value : null;
      week.push({ date, value, shade: heatShade(value, max) });
    }
    weeks.push(week);
  }
  return { weeks, days: sorted.length, max };
}

export function heatmapSummary(label: string, map: Heatmap): string {
  const days = map.days === 1 ? "1 day" : `${map.days} days`;
  return `${label}: ${days}, up to ${abbreviate(map.max)} a day`;
}

// Leaderboard

export interface Standing {
  rank: number;
  label: string;
  person: string | null;
  value: number | null;
}

/** Rows by value, largest first; rows without a number go last. */
export function standings(block: Block): Standing[] {
  return list(block.rows)
    .map(record)
    .map((row) => ({
      label: text(row.label),
      person: typeof row.person === "string" && row.person ? row.person : null,
      value: toNumber(row.value),
    }))
    .sort((a, b) => (b.value ?? -Infinity) - (a.value ?? -Infinity) || 0)
    .map((row, i) => ({ ...row, rank: i + 1 }));
}

// Funnel

export interface FunnelStage {
  label: string;
  value: number | null;
  /** Width relative to the first stage, at least 2 %. */
  width: number;
  /** " · {n}%" of the stage before; empty for the first stage. */
  step: string;
}

export function funnelStages(block: Block): FunnelStage[] {
  const stages = list(block.stages)
    .map(record)
    .map((s) => ({ label: text(s.label), value: toNumber(s.value) }));
  const first = stages[0]?.value ?? null;
  return stages.map((s, i) => ({
    ...s,
    width: Math.max(0.02, share(s.value, first)),
    step: i === 0 ? "" : ` · ${wholePercent(s.value, stages[i - 1]?.value)}`,
  }));
}

// Timeline

export interface TimelineBar {
  label: string;
  start: Date;
  end: Date;
  /** Left edge and width as fractions of the axis. */
  left: number;
  width: number;
  color: string;
  done: boolean;
}

export interface Timeline {
  start: Date;
  middle: Date;
  /** The day after the latest end. */
  end: Date;
  bars: TimelineBar[];
}

/** The shared axis from the earliest start to the day after the latest end; null without dates. */
export function timeline(block: Block): Timeline | null {
  const items = list(block.items)
    .map(record)
    .flatMap((item, i) => {
      const start = parseDay(item.start) ?? parseDay(item.end);
      if (!start) return [];
      const given = parseDay(item.end);
      const end = given && given >= start ? given : start;
      return [{ item, i, start, end }];
    });
  if (items.length === 0) return null;
  const start = new Date(Math.min(...items.map((x) => x.start.getTime())));
  const end = addDays(new Date(Math.max(...items.map((x) => x.end.getTime()))), 1);
  const span = Math.max(1, dayDiff(start, end));
  const middle = addDays(start, Math.round(span / 2));
  const bars = items.map(({ item, i, start: from, end: to }) => {
    const left = dayDiff(start, from) / span;
    return {
      label: text(item.label),
      start: from,
      end: to,
      left,
      width: Math.max(0, (dayDiff(from, to) + 1) / span),
      color: chartColor(i, item.tone),
      done: item.state === "done",
    };
  });
  return { start, middle, end, bars };
}

// Comparison

export interface Change {
  /** "+12%", "−5%", "0%", or "—" when there is nothing to compare with. */
  text: string;
  judgement: Judgement;
}

export function comparisonChange(item: Record<string, unknown>): Change {
  const before = toNumber(item.before);
  const after = toNumber(item.after);
  if (before === null || after === null) return { text: NO_VALUE, judgement: "same" };
  const good = item.good === "down" ? "down" : "up";
  const moved = after > before ? "up" : "down";
  const judgement: Judgement = after === before ? "same" : moved === good ? "good" : "bad";
  if (before === 0) return { text: NO_VALUE, judgement };
  const pct = Math.round(((after - before) / Math.abs(before)) * 100);
  const sign = pct > 0 ? "+" : pct < 0 ? "−" : "";
  return { text: `${sign}${Math.abs(pct)}%`, judgement };
}
