// What an end sent while the page closes may carry: browsers refuse keep-alive bodies past
// 64 KiB, so turns are left out, newest first, until the body fits; with none it still goes.
import type { EndReason, SentTurn } from "./types";

export const KEEPALIVE_LIMIT = 64 * 1024;

const bytes = (value: unknown) => new TextEncoder().encode(JSON.stringify(value)).length;

/** The turns that fit in a keep-alive end with `reason`, oldest kept first. */
export function keepaliveTurns(
  reason: EndReason,
  turns: readonly SentTurn[],
  limit = KEEPALIVE_LIMIT,
): SentTurn[] {
  let kept = [...turns];
  if (bytes({ reason, turns: kept }) <= limit) return kept;
  // Halve the search rather than measuring every length: transcripts can be long.
  let lo = 0;
  let hi = kept.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (bytes({ reason, turns: kept.slice(0, mid) }) <= limit) lo = mid;
    else hi = mid - 1;
  }
  kept = kept.slice(0, lo);
  return kept;
}
