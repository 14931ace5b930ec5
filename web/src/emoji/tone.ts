import { EMOJI_TONE_KEY, readStored, writeStored } from "../lib/storageKeys";
import type { EmojiEntry } from "./types";

export type SkinTone = 0 | 1 | 2 | 3 | 4 | 5;

export const TONE_CHOICES: readonly { tone: SkinTone; hand: string; label: string }[] = [
  { tone: 0, hand: "✋", label: "Default" },
  { tone: 1, hand: "✋🏻", label: "Light" },
  { tone: 2, hand: "✋🏼", label: "Medium-light" },
  { tone: 3, hand: "✋🏽", label: "Medium" },
  { tone: 4, hand: "✋🏾", label: "Medium-dark" },
  { tone: 5, hand: "✋🏿", label: "Dark" },
];

/** A stored tone; anything but a whole number from 0 to 5 reads as 0. */
export function parseTone(text: string | null): SkinTone {
  if (text === null || !/^[0-5]$/.test(text.trim())) return 0;
  return Number(text.trim()) as SkinTone;
}

export function readTone(): SkinTone {
  return parseTone(readStored(EMOJI_TONE_KEY));
}

export function writeTone(tone: SkinTone): void {
  writeStored(EMOJI_TONE_KEY, String(tone));
}

/** The entry in the tone: its variant when it has skins and the tone is above 0. */
export function applyTone(entry: EmojiEntry, tone: SkinTone): string {
  if (tone > 0 && entry.skins?.length === 5) return entry.skins[tone - 1]!;
  return entry.emoji;
}
