// Number reading and formatting shared by charts and tables. Block data comes from relays and
// agents as they wrote it, so every reader here turns anything unusable into null or "—" and
// never lets NaN or Infinity reach the screen.

export const NO_VALUE = "—";

/** A finite number from a number or a numeric string; null for anything else. */
export function toNumber(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" && value.trim() !== "") {
    const n = Number(value.trim());
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

function oneDecimal(n: number): string {
  return String(Math.round(n * 10) / 10);
}

/** "1.5M", "12M", "1.2k", "12k", "999", "2.5": the short form of a chart value. */
export function abbreviate(value: unknown): string {
  const n = toNumber(value);
  if (n === null) return NO_VALUE;
  const sign = n < 0 ? "-" : "";
  const abs = Math.abs(n);
  if (abs >= 1_000_000) {
    const m = abs / 1_000_000;
    return `${sign}${m < 10 ? oneDecimal(m) : Math.round(m)}M`;
  }
  if (abs >= 1000) {
    const k = abs / 1000;
    // 999,960 rounds to 1000k; say it as millions instead.
    if (Math.round(k) >= 1000) return `${sign}1M`;
    return `${sign}${k < 10 ? oneDecimal(k) : Math.round(k)}k`;
  }
  if (Number.isInteger(abs)) return `${sign}${abs}`;
  const text = oneDecimal(abs);
  return text === "0" ? "0" : `${sign}${text}`;
}

/** A chart value with its unit ("45%", "1.2k ms"); "—" without a usable number. */
export function withUnit(value: unknown, unit: unknown): string {
  const text = abbreviate(value);
  if (text === NO_VALUE) return text;
  return typeof unit === "string" ? `${text}${unit}` : text;
}

const NICE_STEPS = [1, 1.5, 2, 3, 4, 5, 6, 8, 10];

/** The smallest of 1, 1.5, 2, 3, 4, 5, 6, 8, 10 × a power of ten at or above `n` (1 for none). */
export function niceCeiling(n: number): number {
  if (!Number.isFinite(n) || n <= 0) return 1;
  const power = 10 ** Math.floor(Math.log10(n));
  for (const step of NICE_STEPS) {
    // Trim floating-point noise (1.5 × 0.1 is 0.15000000000000002).
    const candidate = Number((step * power).toPrecision(12));
    if (candidate >= n) return candidate;
  }
  return Number((10 * power).toPrecision(12));
}

/** The top of a value axis: `y.max` when given, else rounded up from 1.05 × the largest value. */
export function axisMax(values: readonly (number | null)[], yMax?: unknown): number {
  const given = toNumber(yMax);
  if (given !== null && given > 0) return given;
  let largest = 0;
  for (const v of values) if (v !== null && v > largest) largest = v;
  return niceCeiling(largest * 1.05);
}

export interface AxisRange {
  min: number;
  max: number;
}

/**
 * The value axis of a chart: from `y.min` (else 0, or below 0 when values are negative) to
 * `y.max` (else rounded up). The range is never empty, so positions never divide by zero.
 */
export function axisRange(values: readonly (number | null)[], y?: unknown): AxisRange {
  const spec = y && typeof y === "object" ? (y as Record<string, unknown>) : {};
  let smallest = 0;
  for (const v of values) if (v !== null && v < smallest) smallest = v;
  const givenMin = toNumber(spec.min);
  const min = givenMin ?? (smallest < 0 ? -niceCeiling(-smallest * 1.05) : 0);
  const givenMax = toNumber(spec.max);
  let max = givenMax !== null && givenMax > min ? givenMax : axisMax(values);
  if (max <= min) max = min + niceCeiling(Math.abs(min) || 1);
  return { min, max };
}

/** Where a value sits on the axis, 0 to 1. */
export function position(value: number | null, range: AxisRange): number {
  if (value === null) return 0;
  const span = range.max - range.min;
  if (!(span > 0)) return 0;
  return Math.min(1, Math.max(0, (value - range.min) / span));
}

/** `part` as a share of `whole`, 0 to 1; 0 when the whole is zero or unusable. */
export function share(part: number | null, whole: number | null): number {
  if (part === null || whole === null || !(whole > 0)) return 0;
  return Math.min(1, Math.max(0, part / whole));
}

/** `part` as a whole percent of `whole` ("—" when the whole is zero or unusable). */
export function wholePercent(part: unknown, whole: unknown): string {
  const p = toNumber(part);
  const w = toNumber(whole);
  if (p === null || w === null || w === 0) return NO_VALUE;
  return `${Math.round((p / w) * 100)}%`;
}

/** Author text as it is, except spellings of NaN and Infinity, which read as "—". */
export function plainValue(value: unknown): string {
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : NO_VALUE;
  if (typeof value !== "string") return "";
  return /^\s*[+-]?(nan|infinity)\s*$/i.test(value) ? NO_VALUE : value;
}

/** A chart value as short text: numbers abbreviated, other text kept (a stat may say "4.2s"). */
export function shortValue(value: unknown): string {
  if (toNumber(value) !== null) return abbreviate(value);
  const text = plainValue(value).trim();
  return text === "" ? NO_VALUE : text;
}
