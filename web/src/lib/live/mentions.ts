// "@handle" as a whole word: not after a letter, digit, "_" or "@" (so mail@nelka is an
// address), and not before a letter, digit, "_" or "-" (so @nelka-dev is someone else).

const cache = new Map<string, RegExp>();

function patternFor(handle: string): RegExp {
  let pattern = cache.get(handle);
  if (!pattern) {
    const escaped = handle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    pattern = new RegExp(`(?<![\\p{L}\\p{N}_@])@${escaped}(?![\\p{L}\\p{N}_-])`, "iu");
    if (cache.size > 64) cache.clear();
    cache.set(handle, pattern);
  }
  return pattern;
}

/** Whether the text mentions the handle. An empty handle is never mentioned. */
export function mentionsHandle(text: string | null | undefined, handle: string | null | undefined) {
  if (!text || !handle) return false;
  return patternFor(handle).test(text);
}
