// The level meter: a level per 50 ms from the microphone's samples, drawn as bars; the bar
// count is the clip player's waveform's too.

export const LEVEL_EVERY_MS = 50;
export const LEVELS_KEPT = 800;
const BAR_PITCH = 5;
const MIN_BARS = 8;

/**
 * The level of one analyser read: three times the RMS of the samples around their middle, at
 * most 1. Samples are bytes (128 is silence), as the analyser's time-domain bytes give them.
 */
export function levelOf(samples: ArrayLike<number>): number {
  const n = samples.length;
  if (n === 0) return 0;
  let sum = 0;
  for (let i = 0; i < n; i++) {
    const v = (samples[i]! - 128) / 128;
    sum += v * v;
  }
  return Math.min(1, 3 * Math.sqrt(sum / n));
}

/** How many 5 px bars fit in `width` (at least 8; a width that isn't a number fits 8). */
export function barCount(width: number): number {
  const fit = Number.isFinite(width) ? Math.max(0, width) : 0;
  return Math.max(MIN_BARS, Math.floor(fit / BAR_PITCH));
}

/**
 * The meter's bar heights in px for `width`: the last 800 levels in pairs (the larger of each),
 * the latest at the end; missing bars are silent.
 */
export function meterBars(levels: readonly number[], width: number): number[] {
  const count = barCount(width);
  const recent = levels.slice(-LEVELS_KEPT);
  const pairs: number[] = [];
  // Pairs counted from the latest level, so a new level always lands in the last bar.
  for (let end = recent.length; end > 0 && pairs.length < count; end -= 2) {
    const a = recent[end - 1]!;
    const b = end >= 2 ? recent[end - 2]! : 0;
    pairs.push(Math.max(a, b));
  }
  pairs.reverse();
  const bars = new Array<number>(count - pairs.length).fill(0).concat(pairs);
  return bars.map((level) => 3 + Math.round(Math.sqrt(Math.max(0, Math.min(1, level))) * 19));
}
