// The standard emoji list, built from the emojibase compact data and its GitHub short codes.
// Both files are large, so they load in their own chunks on first need, once for the page.
import type { EmojiEntry, EmojiGroup } from "./types";

/** The parts of an emojibase compact record this list reads. */
export interface CompactRecord {
  hexcode: string;
  label: string;
  unicode: string;
  group?: number;
  order?: number;
  tags?: readonly string[];
  skins?: readonly CompactRecord[];
}

export type ShortcodeTable = Readonly<Record<string, string | readonly string[]>>;

const GROUPS: Readonly<Record<number, EmojiGroup>> = {
  0: "people",
  1: "people",
  3: "nature",
  4: "food",
  5: "travel",
  6: "activities",
  7: "objects",
  8: "symbols",
  9: "flags",
};

export const TONE_MODIFIERS = ["1F3FB", "1F3FC", "1F3FD", "1F3FE", "1F3FF"] as const;

/** The five toned variants, light to dark, or undefined unless every tone has its own. */
function skinsOf(record: CompactRecord): string[] | undefined {
  if (!record.skins) return undefined;
  const skins: string[] = [];
  for (const modifier of TONE_MODIFIERS) {
    const match = record.skins.find((skin) => {
      const parts = skin.hexcode.split("-");
      return (
        parts.includes(modifier) &&
        TONE_MODIFIERS.every((other) => other === modifier || !parts.includes(other))
      );
    });
    if (!match) return undefined;
    skins.push(match.unicode);
  }
  return skins;
}

function codesOf(table: ShortcodeTable, hexcode: string): string[] {
  const codes = table[hexcode];
  if (codes === undefined) return [];
  return typeof codes === "string" ? [codes] : [...codes];
}

/** The entries in emojibase order; components and records without a group are left out. */
export function buildEmojiList(
  records: readonly CompactRecord[],
  shortcodes: ShortcodeTable,
): EmojiEntry[] {
  const kept = records.filter((r) => r.group !== undefined && GROUPS[r.group] !== undefined);
  const sorted = [...kept].sort((a, b) => (a.order ?? 0) - (b.order ?? 0));
  return sorted.map((record) => {
    const entry: EmojiEntry = {
      emoji: record.unicode,
      name: record.label,
      shortcodes: codesOf(shortcodes, record.hexcode),
      keywords: record.tags ? [...record.tags] : [],
      group: GROUPS[record.group!]!,
    };
    const skins = skinsOf(record);
    if (skins) entry.skins = skins;
    return entry;
  });
}

/** The lookup key of a character sequence: without U+FE0F. */
export function lookupKey(emoji: string): string {
  return emoji.replace(/\uFE0F/g, "");
}

/** Entries by their sequence; a toned variant finds its base entry. */
export function buildLookup(entries: readonly EmojiEntry[]): Map<string, EmojiEntry> {
  const map = new Map<string, EmojiEntry>();
  for (const entry of entries) {
    for (const skin of entry.skins ?? []) {
      const key = lookupKey(skin);
      if (!map.has(key)) map.set(key, entry);
    }
  }
  // Base sequences win over any toned variant that happens to share a key.
  for (const entry of entries) map.set(lookupKey(entry.emoji), entry);
  return map;
}

interface Loaded {
  list: EmojiEntry[];
  lookup: Map<string, EmojiEntry>;
}

let loaded: Loaded | null = null;
let pending: Promise<EmojiEntry[]> | null = null;
const loadListeners = new Set<() => void>();

/** How long measuring runs before it lets the page handle input: it is idle-time work. */
const MEASURE_SLICE_MS = 8;
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The entries this computer's fonts draw as one picture. A sequence newer than the emoji font
 * falls apart into its pieces, drawn side by side: clearly wider than a plain emoji. Measured a
 * few milliseconds at a time: all of it at once held a click on a room for tens of milliseconds.
 */
export async function drawableOnly(
  entries: EmojiEntry[],
  width: (text: string) => number,
  reference = "\u{1F600}",
  pause: () => Promise<void> = nextTask,
): Promise<EmojiEntry[]> {
  const one = width(reference);
  if (!(one > 0)) return entries;
  const kept: EmojiEntry[] = [];
  let since = performance.now();
  for (const entry of entries) {
    // Only a sequence can fall apart; measuring is slow, so single pictures are kept unmeasured.
    if (isSequence(entry.emoji)) {
      if (performance.now() - since > MEASURE_SLICE_MS) {
        await pause();
        since = performance.now();
      }
      if (width(entry.emoji) > one * 1.5) continue;
    }
    kept.push(entry);
  }
  return kept;
}

/** More than one code point besides U+FE0F. */
function isSequence(emoji: string): boolean {
  let points = 0;
  for (const ch of emoji) if (ch !== "\uFE0F" && ++points > 1) return true;
  return false;
}

/** Measures text in the page's emoji font, or null where there is no canvas. */
function emojiWidth(): ((text: string) => number) | null {
  if (typeof OffscreenCanvas === "undefined") return null;
  try {
    const context = new OffscreenCanvas(64, 64).getContext("2d");
    if (!context) return null;
    context.font = "32px sans-serif";
    return (text) => context.measureText(text).width;
  } catch {
    return null;
  }
}

async function importData(): Promise<EmojiEntry[]> {
  const [compact, github] = await Promise.all([
    import("emojibase-data/en/compact.json"),
    import("emojibase-data/en/shortcodes/github.json"),
  ]);
  const list = buildEmojiList(
    compact.default as unknown as CompactRecord[],
    github.default as unknown as ShortcodeTable,
  );
  const width = emojiWidth();
  return width ? await drawableOnly(list, width) : list;
}

/** Installs a list as the loaded one (the loader does; tests hand in a small fixture). */
export function setEmojiList(list: EmojiEntry[] | null): void {
  loaded = list ? { list, lookup: buildLookup(list) } : null;
  if (!list) pending = null;
  for (const listener of [...loadListeners]) listener();
}

/** The emoji list; every caller shares one load. A failed load can be tried again. */
export function loadEmoji(): Promise<EmojiEntry[]> {
  if (loaded) return Promise.resolve(loaded.list);
  pending ??= importData().then(
    (list) => {
      if (!loaded) setEmojiList(list);
      return loaded!.list;
    },
    (error: unknown) => {
      pending = null;
      throw error;
    },
  );
  return pending;
}

/** The loaded list, or null before it has loaded. */
export function loadedEmoji(): EmojiEntry[] | null {
  return loaded?.list ?? null;
}

/** Called once the list has loaded (or been replaced); returns the removal. */
export function subscribeEmojiList(listener: () => void): () => void {
  loadListeners.add(listener);
  return () => {
    loadListeners.delete(listener);
  };
}

/** The entry of a character sequence (a toned one finds its base), when the list has loaded. */
export function lookupEmoji(emoji: string): EmojiEntry | undefined {
  return loaded?.lookup.get(lookupKey(emoji));
}
