// The report's range: presets and custom dates as local days "YYYY-MM-DD".
import { addDays, dayDiff, startOfDay } from "../../lib/dates";

export type RangePreset = "7d" | "30d" | "month" | "last-month" | "custom";

export interface DayRange {
  from: string;
  to: string;
}

export const RANGE_TABS: readonly { id: RangePreset; label: string }[] = [
  { id: "7d", label: "7 days" },
  { id: "30d", label: "30 days" },
  { id: "month", label: "This month" },
  { id: "last-month", label: "Last month" },
  { id: "custom", label: "Custom" },
];

const pad = (n: number) => String(n).padStart(2, "0");

/** A local day as "YYYY-MM-DD". */
export function isoDay(d: Date): string {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The local midnight of "YYYY-MM-DD"; null when it isn't one. */
export function parseIsoDay(text: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return isoDay(d) === text ? d : null;
}

/** The days a preset covers on `today`; "custom" keeps the given dates, kept in order and not past today. */
export function presetRange(preset: RangePreset, today: Date, custom?: DayRange): DayRange {
  const day = startOfDay(today);
  switch (preset) {
    case "7d":
      return { from: isoDay(addDays(day, -6)), to: isoDay(day) };
    case "month":
      return { from: isoDay(new Date(day.getFullYear(), day.getMonth(), 1)), to: isoDay(day) };
    case "last-month":
      return {
        from: isoDay(new Date(day.getFullYear(), day.getMonth() - 1, 1)),
        to: isoDay(new Date(day.getFullYear(), day.getMonth(), 0)),
      };
    case "custom":
      return custom ? clampCustom(custom, day) : presetRange("30d", day);
    default:
      return { from: isoDay(addDays(day, -29)), to: isoDay(day) };
  }
}

/** Custom dates with "to" at most today and "from" at most "to". */
export function clampCustom(range: DayRange, today: Date): DayRange {
  const last = isoDay(startOfDay(today));
  const to = range.to > last ? last : range.to;
  const from = range.from > to ? to : range.from;
  return { from, to };
}

/** How many days a range covers, both ends included. */
export function rangeLength(range: DayRange): number {
  const from = parseIsoDay(range.from);
  const to = parseIsoDay(range.to);
  if (!from || !to) return 0;
  return dayDiff(from, to) + 1;
}
