// How often and how lately each emoji was used, kept on this device, and the ranking built on it.
import { EMOJI_USAGE_KEY, readStored, writeStored } from "../lib/storageKeys";
import { isCustomCode } from "./codes";
import { lookupEmoji, lookupKey } from "./data";

export interface UsageEntry {
  count: number;
  /** Epoch milliseconds of the latest use. */
  last: number;
}

export type Usage = Record<string, UsageEntry>;

export const USAGE_LIMIT = 60;
export const WEEK_MS = 7 * 24 * 60 * 60 * 1000;
export const DEFAULT_QUICK_REACTIONS = ["✅", "👀", "🙌"] as const;

const TONES = /[\u{1F3FB}-\u{1F3FF}]/gu;

/** The form a use is kept under: a toned emoji counts for its base, custom codes stay as they are. */
export function baseEmoji(emoji: string): string {
  if (isCustomCode(emoji)) return emoji;
  return lookupEmoji(emoji)?.emoji ?? emoji.replace(TONES, "");
}

function isUsageEntry(value: unknown): value is UsageEntry {
  if (!value || typeof value !== "object") return false;
  const { count, last } = value as Record<string, unknown>;
  return typeof count === "number" && Number.isFinite(count) && count > 0 && Number.isFinite(last);
}

/** The stored record; anything unreadable reads as empty, and broken entries are skipped. */
export function readUsage(): Usage {
  const text = readStored(EMOJI_USAGE_KEY);
  if (!text) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return {};
  const usage: Usage = {};
  for (const [emoji, entry] of Object.entries(parsed as Record<string, unknown>)) {
    if (emoji && isUsageEntry(entry)) usage[emoji] = { count: entry.count, last: entry.last };
  }
  return usage;
}

/**
 * The record cut to `limit` entries by count. The entry named `keep` always stays, so a new
 * emoji is not dropped the moment it is first used; among equal counts the oldest goes first.
 */
export function trimUsage(usage: Usage, keep: string | null, limit = USAGE_LIMIT): Usage {
  const keys = Object.keys(usage);
  if (keys.length <= limit) return usage;
  const others = keys
    .filter((k) => k !== keep)
    .sort((a, b) => usage[b]!.count - usage[a]!.count || usage[b]!.last - usage[a]!.last);
  const kept = keep !== null && usage[keep] ? [keep, ...others.slice(0, limit - 1)] : others;
  const out: Usage = {};
  for (const k of kept.slice(0, limit)) out[k] = usage[k]!;
  return out;
}

/** The record after one more use of `emoji` at `now`. */
export function withUse(usage: Usage, emoji: string, now: number): Usage {
  const base = baseEmoji(emoji);
  // The same emoji may have been kept with or without U+FE0F; count it under the kept form.
  const wanted = lookupKey(base);
  const key = Object.keys(usage).find((k) => lookupKey(k) === wanted) ?? base;
  const before = usage[key];
  const next: Usage = { ...usage, [key]: { count: (before?.count ?? 0) + 1, last: now } };
  return trimUsage(next, key);
}

/** Records a use; storage failures only mean it isn't kept. */
export function recordUse(emoji: string, now = Date.now()): void {
  if (!emoji) return;
  writeStored(EMOJI_USAGE_KEY, JSON.stringify(withUse(readUsage(), emoji, now)));
}

/** Ranking weight: the count, fading with the weeks since the last use. */
export function frecency(entry: UsageEntry, now: number): number {
  return entry.count / (1 + Math.max(0, now - entry.last) / WEEK_MS);
}

/** The n emoji with the highest weight, from the given record. */
export function rankUsage(usage: Usage, n: number, now: number): string[] {
  return Object.entries(usage)
    .map(([emoji, entry]) => ({ emoji, score: frecency(entry, now) }))
    .sort((a, b) => b.score - a.score)
    .slice(0, Math.max(0, n))
    .map((item) => item.emoji);
}

/** The n most used emoji on this device. */
export function mostUsed(n: number, now = Date.now()): string[] {
  return rankUsage(readUsage(), n, now);
}

/** Three quick reactions: the most used, filled up with the defaults not already there. */
export function quickReactionsFrom(used: readonly string[]): string[] {
  const out = [...used.slice(0, 3)];
  for (const fallback of DEFAULT_QUICK_REACTIONS) {
    if (!out.some((e) => lookupKey(e) === lookupKey(fallback))) out.push(fallback);
  }
  return out.slice(0, 3);
}

export function quickReactions(now = Date.now()): string[] {
  return quickReactionsFrom(mostUsed(3, now));
}
