// The waveform of a clip: the largest value of each of `count` even stretches of the levels,
// scaled so the loudest is 100 and none is below 4.

export const WAVEFORM_BARS = 64;
const FLOOR = 4;

/** The largest value of each of `count` stretches; every stretch reads at least one value. */
export function waveformBuckets(
  values: readonly number[],
  count: number = WAVEFORM_BARS,
): number[] {
  const n = values.length;
  const out: number[] = [];
  // With no values every stretch would read past the end (NaN): they are all silent.
  if (n === 0) return new Array<number>(count).fill(0);
  for (let i = 0; i < count; i++) {
    const start = Math.floor((i * n) / count);
    const end = Math.max(start + 1, Math.floor(((i + 1) * n) / count));
    let top = 0;
    for (let j = start; j < end && j < n; j++) {
      const v = values[j]!;
      if (Number.isFinite(v) && v > top) top = v;
    }
    out.push(top);
  }
  return out;
}

/** The clip's waveform: `count` values from 4 to 100 (all 4 when everything is silent). */
export function waveformSummary(
  values: readonly number[],
  count: number = WAVEFORM_BARS,
): number[] {
  const buckets = waveformBuckets(values, count);
  const top = Math.max(0, ...buckets);
  if (top <= 0) return buckets.map(() => FLOOR);
  return buckets.map((v) => Math.max(FLOOR, Math.round((v / top) * 100)));
}
