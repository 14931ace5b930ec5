// A small emojibase-shaped fixture for tests: a few emoji of each kind the list builder meets.
import { buildEmojiList, setEmojiList, type CompactRecord, type ShortcodeTable } from "./data";
import type { EmojiEntry } from "./types";

const tones = ["1F3FB", "1F3FC", "1F3FD", "1F3FE", "1F3FF"];
const toneChars = ["🏻", "🏼", "🏽", "🏾", "🏿"];

function toned(hex: string, char: string, label: string, order: number): CompactRecord[] {
  return tones.map((tone, i) => ({
    hexcode: `${hex}-${tone}`,
    label: `${label}: tone ${i + 1}`,
    unicode: `${char}${toneChars[i]}`,
    group: 1,
    order: order + i + 1,
  }));
}

export const FIXTURE_RECORDS: CompactRecord[] = [
  // Out of order on purpose: the list follows `order`.
  {
    hexcode: "1F389",
    label: "party popper",
    unicode: "🎉",
    group: 6,
    order: 40,
    tags: ["celebration", "tada"],
  },
  {
    hexcode: "1F600",
    label: "grinning face",
    unicode: "😀",
    group: 0,
    order: 1,
    tags: ["face", "grin"],
  },
  {
    hexcode: "1F44D",
    label: "thumbs up",
    unicode: "👍️",
    group: 1,
    order: 10,
    tags: ["+1", "hand", "yes"],
    skins: toned("1F44D", "👍", "thumbs up", 10),
  },
  {
    hexcode: "1F91D",
    label: "handshake",
    unicode: "🤝",
    group: 1,
    order: 20,
    tags: ["agreement", "deal"],
    // Two-tone variants come first and must not be taken for the single tones.
    skins: [
      {
        hexcode: "1FAF1-1F3FB-200D-1FAF2-1F3FC",
        label: "handshake: mixed",
        unicode: "🫱🏻‍🫲🏼",
        group: 1,
        order: 21,
      },
      ...toned("1F91D", "🤝", "handshake", 21),
    ],
  },
  {
    hexcode: "1F64C",
    label: "raising hands",
    unicode: "🙌",
    group: 1,
    order: 30,
    tags: ["celebration", "hooray"],
    // One tone missing: no skins at all.
    skins: toned("1F64C", "🙌", "raising hands", 30).slice(0, 4),
  },
  { hexcode: "1F3FB", label: "light skin tone", unicode: "🏻", group: 2, order: 35 },
  { hexcode: "1F1E6", label: "regional indicator A", unicode: "🇦" },
  { hexcode: "1F438", label: "frog", unicode: "🐸", group: 3, order: 50, tags: ["face", "toad"] },
  {
    hexcode: "1F355",
    label: "pizza",
    unicode: "🍕",
    group: 4,
    order: 60,
    tags: ["cheese", "slice"],
  },
  { hexcode: "2708", label: "airplane", unicode: "✈️", group: 5, order: 70, tags: ["aeroplane"] },
  { hexcode: "1F4A1", label: "light bulb", unicode: "💡", group: 7, order: 80, tags: ["idea"] },
  {
    hexcode: "2705",
    label: "check mark button",
    unicode: "✅",
    group: 8,
    order: 90,
    tags: ["check"],
  },
  { hexcode: "1F440", label: "eyes", unicode: "👀", group: 0, order: 5, tags: ["eye", "face"] },
  {
    hexcode: "1F3C1",
    label: "chequered flag",
    unicode: "🏁",
    group: 9,
    order: 100,
    tags: ["racing"],
  },
  {
    hexcode: "1F602",
    label: "face with tears of joy",
    unicode: "😂",
    group: 0,
    order: 2,
    tags: ["laugh", "tear"],
  },
];

export const FIXTURE_SHORTCODES: ShortcodeTable = {
  "1F600": "grinning",
  "1F44D": ["+1", "thumbsup"],
  "1F91D": "handshake",
  "1F64C": "raised_hands",
  "1F389": "tada",
  "1F438": "frog",
  "1F355": "pizza",
  "2708": "airplane",
  "1F4A1": "bulb",
  "2705": "white_check_mark",
  "1F440": "eyes",
  "1F3C1": "checkered_flag",
  "1F602": "joy",
};

export function fixtureList(): EmojiEntry[] {
  return buildEmojiList(FIXTURE_RECORDS, FIXTURE_SHORTCODES);
}

/** Installs the fixture as the loaded list; returns the list. */
export function installFixtureList(): EmojiEntry[] {
  const list = fixtureList();
  setEmojiList(list);
  return list;
}
