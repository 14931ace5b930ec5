// Chart colours. A tone names one of our own tokens; anything else would put author text into
// a style, so unknown tones fall back to neutral.

import { toneOf, type Tone } from "../logic";

/** A known tone, "neutral" for any other text, undefined when none was given. */
export function knownTone(tone: unknown): Tone | undefined {
  if (tone === undefined || tone === null || tone === "") return undefined;
  return toneOf(tone);
}

/** The colour of the series or item at `index`: its tone's token, else the palette by position. */
export function chartColor(index: number, tone?: unknown): string {
  const named = knownTone(tone);
  if (named) return `var(--bk-${named})`;
  const slot = Number.isInteger(index) && index >= 0 ? (index % 6) + 1 : 1;
  return `var(--bk-c${slot})`;
}
