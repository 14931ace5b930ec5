// Numbers, money, durations and budget amounts as every agent area writes them. Each figure is
// rounded to what it shows before its unit is chosen, so 999,999 reads "1M", never "1000K".
import { countOf, shortDay, timeOfDay, toDate, type DateInput } from "../dates";

export type Metric = "usd" | "runs" | "minutes";
export type Period = "day" | "week" | "month";

/** `value` rounded to `decimals` places, without binary noise turning 1.005 into 1.00. */
function roundTo(value: number, decimals: number): number {
  const scale = 10 ** decimals;
  return Math.round(Number((value * scale).toPrecision(12))) / scale;
}

/** One decimal below 10, none from 10, a trailing ".0" dropped: "1.5", "2", "12". */
function shortNumber(value: number): string {
  return String(roundTo(value, Math.abs(value) < 10 ? 1 : 0));
}

const grouped = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

/** "—", "$0.00", "<$0.001", "$0.004", "$12.50", "$1,234". */
export function formatMoney(usd: number | null | undefined): string {
  if (usd == null || !Number.isFinite(usd)) return "—";
  if (usd < 0) return `-${formatMoney(-usd)}`;
  if (usd === 0) return "$0.00";
  if (usd < 0.001) return "<$0.001";
  const mills = roundTo(usd, 3);
  if (mills < 0.01) return `$${mills.toFixed(3)}`;
  const cents = roundTo(usd, 2);
  if (cents < 1000) return `$${cents.toFixed(2)}`;
  return `$${grouped.format(Math.round(usd))}`;
}

const COUNT_UNITS: [number, string][] = [
  [1e3, "K"],
  [1e6, "M"],
  [1e9, "B"],
];

/** "999", "1.5K", "12K", "1M", "2.5B"; "—" for no number. */
export function formatCount(n: number | null | undefined): string {
  if (n == null || !Number.isFinite(n)) return "—";
  if (n < 0) return `-${formatCount(-n)}`;
  const whole = Math.round(n);
  if (whole < 1000) return String(whole);
  for (const [size, unit] of COUNT_UNITS) {
    const value = n / size;
    // A value that rounds up to 1,000 of this unit reads as 1 of the next.
    if (unit === "B") return `${roundTo(value, 1)}B`;
    if (roundTo(value, value < 10 ? 1 : 0) < 1000) return `${shortNumber(value)}${unit}`;
  }
  return String(whole);
}

/** "45s", "12m", "2.5h", "12h"; "—" for no number. */
export function formatDuration(seconds: number | null | undefined): string {
  if (seconds == null || !Number.isFinite(seconds)) return "—";
  const s = Math.max(0, seconds);
  if (Math.round(s) < 60) return `${Math.round(s)}s`;
  if (Math.round(s / 60) < 60) return `${Math.round(s / 60)}m`;
  return `${shortNumber(s / 3600)}h`;
}

/**
 * A run's length in whole seconds, at least 1: "45s", "3m 20s", "2h 5m"; "—" for no number.
 * Rounded to the second before the unit is chosen, so 59.6 s reads "1m 0s".
 */
export function formatRunDuration(ms: number | null | undefined): string {
  if (ms == null || !Number.isFinite(ms)) return "—";
  const total = Math.max(1, Math.round(ms / 1000));
  if (total < 60) return `${total}s`;
  if (total < 3600) return `${Math.floor(total / 60)}m ${total % 60}s`;
  return `${Math.floor(total / 3600)}h ${Math.floor((total % 3600) / 60)}m`;
}

/** A run's cost: "<$0.01" below one cent, else dollars to two decimals; "—" for no number. */
export function formatRunCost(usd: number | null | undefined): string {
  if (usd == null || !Number.isFinite(usd)) return "—";
  if (usd < 0.01) return "<$0.01";
  return `$${roundTo(usd, 2).toFixed(2)}`;
}

/** Minutes as a budget writes them: "89 min", or hours from 90 ("1.5 h", "2 h"). */
function minutesAmount(minutes: number): string {
  const whole = Math.round(minutes);
  return whole < 90 ? `${whole} min` : `${hours(minutes)} h`;
}

/** Hours to one decimal, a trailing ".0" dropped. */
function hours(minutes: number): string {
  return String(roundTo(minutes / 60, 1));
}

/** A budget's amount: money, "{n} run(s)", "{n} min" or hours from 90 minutes ("2 h"). */
export function formatBudgetAmount(metric: Metric, amount: number): string {
  if (metric === "usd") return formatMoney(amount);
  if (metric === "runs") return countOf(Math.round(amount), "run");
  return minutesAmount(amount);
}

/** "$1.20 of $10.00", "3 of 10 runs", "0.8 of 2 h", "45 of 60 min". */
export function formatUsedOfLimit(metric: Metric, used: number, limit: number): string {
  if (metric === "usd") return `${formatMoney(used)} of ${formatMoney(limit)}`;
  if (metric === "runs") return `${Math.round(used)} of ${formatBudgetAmount("runs", limit)}`;
  if (Math.round(limit) >= 90) return `${hours(used)} of ${hours(limit)} h`;
  return `${Math.round(used)} of ${Math.round(limit)} min`;
}

const ADJECTIVES: Record<Period, string> = { day: "daily", week: "weekly", month: "monthly" };

/** "daily", "weekly", "monthly". */
export function periodAdjective(period: Period): string {
  return ADJECTIVES[period] ?? period;
}

/** "a day", "a week", "a month". */
export function periodPer(period: Period): string {
  return `a ${period}`;
}

/** "Mon 15 Dec, 09:00" (weekday, day and month in the viewer's locale); "—" for no time. */
export function formatResetTime(at: DateInput, locale?: string): string {
  const d = toDate(at);
  if (!d) return "—";
  return `${shortDay(d, locale)}, ${timeOfDay(d)}`;
}
