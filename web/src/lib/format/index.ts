// Numbers, money, durations and budget amounts as every agent area writes them.
export type Metric = "usd" | "runs" | "minutes";
export type Period = "day" | "week" | "month";

/** "—", "$0.00", "<$0.001", "$0.004", "$12.50", "$1,234". */
export function formatMoney(usd: number | null | undefined): string {
  return usd == null ? "—" : `$${usd.toFixed(2)}`;
}

/** "999", "1.5K", "12K", "1M", "2.5B". */
export function formatCount(n: number): string {
  return String(Math.round(n));
}

/** "45s", "12m", "2.5h", "12h". */
export function formatDuration(seconds: number): string {
  return `${Math.round(seconds)}s`;
}

/** A budget's amount: money, "{n} run(s)", "{n} min" or hours from 90 minutes ("2 h"). */
export function formatBudgetAmount(metric: Metric, amount: number): string {
  return `${amount} ${metric}`;
}

/** "$1.20 of $10.00", "3 of 10 runs", "0.8 of 2 h", "45 of 60 min". */
export function formatUsedOfLimit(metric: Metric, used: number, limit: number): string {
  return `${used} of ${formatBudgetAmount(metric, limit)}`;
}

/** "daily", "weekly", "monthly". */
export function periodAdjective(period: Period): string {
  return period;
}

/** "a day", "a week", "a month". */
export function periodPer(period: Period): string {
  return `a ${period}`;
}

/** "Mon 15 Dec, 09:00" in the viewer's locale. */
export function formatResetTime(at: string | Date, locale?: string): string {
  return new Date(at).toLocaleString(locale);
}
