// What the emoji picker shows and how its keys move: sections, the grid cursor and the tab that
// follows the scroll. The component keeps only the wiring.
import type { IconName } from "../ui";
import { lookupKey } from "./data";
import { searchEmoji } from "./search";
import type { EmojiEntry, EmojiGroup } from "./types";

export type TabKey = "search" | EmojiGroup;

export const PICKER_TABS: readonly { key: TabKey; label: string; icon: IconName }[] = [
  { key: "search", label: "Search and frequently used", icon: "search" },
  { key: "people", label: "Smileys & People", icon: "smile" },
  { key: "nature", label: "Nature", icon: "leaf" },
  { key: "food", label: "Food & Drink", icon: "hamburger" },
  { key: "travel", label: "Travel & Places", icon: "plane" },
  { key: "activities", label: "Activities", icon: "volleyball" },
  { key: "objects", label: "Objects", icon: "lightbulb" },
  { key: "symbols", label: "Symbols", icon: "heart" },
  { key: "flags", label: "Flags", icon: "flag" },
  { key: "custom", label: "Custom", icon: "sticker" },
];

export const GETTING_WORK_DONE: readonly string[] = [
  "✅",
  "👀",
  "🙌",
  "🙏",
  "➕",
  "👏",
  "💡",
  "🎯",
  "👋",
  "👍",
  "🎉",
  "1️⃣",
  "2️⃣",
  "3️⃣",
  "📣",
  "⚪",
  "🔵",
  "🔴",
];

export const FREQUENT_COUNT = 18;
export const COLUMNS = 9;

export interface PickerSection {
  key: string;
  tab: TabKey;
  title: string;
  entries: readonly EmojiEntry[];
  /** Shown when the section has no entries. */
  empty?: string;
}

export interface SectionInput {
  list: readonly EmojiEntry[];
  custom: readonly EmojiEntry[];
  /** The most used emoji when the picker opened. */
  frequent: readonly string[];
  query: string;
  canAdd: boolean;
}

/** The sections of the picker, for a query or for browsing. */
export function buildSections({
  list,
  custom,
  frequent,
  query,
  canAdd,
}: SectionInput): PickerSection[] {
  if (query.trim()) {
    return [
      {
        key: "results",
        tab: "search",
        title: "Search results",
        entries: searchEmoji([...custom, ...list], query),
        empty: `No emoji match “${query.trim()}”.`,
      },
    ];
  }
  const byKey = new Map<string, EmojiEntry>();
  for (const entry of list) {
    for (const skin of entry.skins ?? []) byKey.set(lookupKey(skin), entry);
  }
  for (const entry of [...list, ...custom]) byKey.set(lookupKey(entry.emoji), entry);
  // Known entries only, each once (a use may have been kept with and without U+FE0F).
  const known = (codes: readonly string[]) => [
    ...new Set(codes.map((code) => byKey.get(lookupKey(code))).filter((e): e is EmojiEntry => !!e)),
  ];

  const sections: PickerSection[] = [];
  const used = known(frequent);
  if (used.length > 0) {
    sections.push({ key: "frequent", tab: "search", title: "Frequently Used", entries: used });
  }
  sections.push({
    key: "work",
    tab: "search",
    title: "Getting Work Done",
    entries: known(GETTING_WORK_DONE),
  });
  for (const tab of PICKER_TABS) {
    if (tab.key === "search" || tab.key === "custom") continue;
    const key = tab.key;
    sections.push({
      key,
      tab: key,
      title: tab.label,
      entries: list.filter((e) => e.group === key),
    });
  }
  sections.push({
    key: "custom",
    tab: "custom",
    title: "Custom",
    entries: custom,
    empty: canAdd ? "No custom emoji yet. Add one with Add Emoji below." : "No custom emoji yet.",
  });
  return sections;
}

/**
 * The cells of a section come in blocks of a few rows, so the grid can draw only the blocks near
 * the view and hold the place of the others with their exact height (rows have a fixed height).
 */
export const BLOCK_ROWS = 4;
/** Rows drawn when a list is first shown: more than the grid shows at once. */
export const OPENING_ROWS = 12;

export interface CellBlock {
  key: string;
  /** Index of its first cell over all sections. */
  start: number;
  entries: readonly EmojiEntry[];
  rows: number;
}

/** The blocks of each section, in section order. */
export function cellBlocks(sections: readonly PickerSection[]): CellBlock[][] {
  const size = BLOCK_ROWS * COLUMNS;
  let start = 0;
  return sections.map((section) => {
    const blocks: CellBlock[] = [];
    for (let at = 0; at < section.entries.length; at += size) {
      const entries = section.entries.slice(at, at + size);
      blocks.push({
        key: `${section.key}:${at / size}`,
        start: start + at,
        entries,
        rows: Math.ceil(entries.length / COLUMNS),
      });
    }
    start += section.entries.length;
    return blocks;
  });
}

/** The block holding a cell. */
export function blockOf(blocks: readonly CellBlock[][], index: number): CellBlock | undefined {
  for (const section of blocks) {
    for (const block of section) {
      if (index >= block.start && index < block.start + block.entries.length) return block;
    }
  }
  return undefined;
}

/** The keys of the blocks from the start of the list (or of one section) that fill `rows`. */
export function leadingBlocks(blocks: readonly CellBlock[][], rows = OPENING_ROWS): string[] {
  const keys: string[] = [];
  let filled = 0;
  for (const block of blocks.flat()) {
    if (filled >= rows) break;
    keys.push(block.key);
    filled += block.rows;
  }
  return keys;
}

export type GridMove = { cursor: number } | { focusSearch: true };

interface CellPlace {
  section: number;
  row: number;
  col: number;
}

/** Section starts over all cells, and where one flat index sits. */
function layout(sizes: readonly number[]) {
  const starts: number[] = [];
  let total = 0;
  for (const size of sizes) {
    starts.push(total);
    total += size;
  }
  const place = (index: number): CellPlace => {
    let section = sizes.length - 1;
    while (section > 0 && (starts[section]! > index || sizes[section] === 0)) section--;
    const offset = index - starts[section]!;
    return { section, row: Math.floor(offset / COLUMNS), col: offset % COLUMNS };
  };
  // The cell in `row` of `section` nearest to column `col` (rows may be short at the end).
  const at = (section: number, row: number, col: number) => {
    const size = sizes[section]!;
    return starts[section]! + Math.min(row * COLUMNS + col, size - 1);
  };
  return { total, place, at };
}

/**
 * Where a key moves the grid cursor, or null for keys it ignores. Each section starts its own
 * rows of 9, so up and down keep the column across a section boundary.
 */
export function gridMove(
  cursor: number | null,
  sizes: readonly number[],
  key: string,
): GridMove | null {
  const { total, place, at } = layout(sizes);
  if (total === 0) return key === "ArrowUp" ? { focusSearch: true } : null;
  const here = cursor === null ? null : Math.min(Math.max(cursor, 0), total - 1);
  switch (key) {
    case "ArrowRight":
      return { cursor: here === null ? 0 : Math.min(total - 1, here + 1) };
    case "ArrowLeft":
      return { cursor: here === null ? 0 : Math.max(0, here - 1) };
    case "Home":
      return { cursor: 0 };
    case "End":
      return { cursor: total - 1 };
    case "ArrowDown": {
      if (here === null) return { cursor: 0 };
      const { section, row, col } = place(here);
      const rows = Math.ceil(sizes[section]! / COLUMNS);
      if (row + 1 < rows) return { cursor: at(section, row + 1, col) };
      for (let next = section + 1; next < sizes.length; next++) {
        if (sizes[next]! > 0) return { cursor: at(next, 0, col) };
      }
      return { cursor: here };
    }
    case "ArrowUp": {
      if (here === null) return { focusSearch: true };
      const { section, row, col } = place(here);
      if (row > 0) return { cursor: at(section, row - 1, col) };
      for (let prev = section - 1; prev >= 0; prev--) {
        const size = sizes[prev]!;
        if (size > 0) return { cursor: at(prev, Math.ceil(size / COLUMNS) - 1, col) };
      }
      return { focusSearch: true };
    }
    default:
      return null;
  }
}

/** Whether a key typed in the grid belongs in the search field. */
export function isTypedKey(event: { key: string; ctrlKey: boolean; metaKey: boolean }): boolean {
  return [...event.key].length === 1 && !event.ctrlKey && !event.metaKey;
}

export const TAB_FOLLOW_SLACK = 12;
export const TAB_SCROLL_GAP = 4;

/**
 * The tab of the section being read: the last one whose top is within 12 pixels of the scroll
 * position, or the last section once the list is scrolled to its end.
 */
export function tabAtScroll(
  sections: readonly { tab: TabKey; top: number }[],
  scrollTop: number,
  atEnd: boolean,
): TabKey | null {
  if (sections.length === 0) return null;
  if (atEnd) return sections[sections.length - 1]!.tab;
  let tab = sections[0]!.tab;
  for (const section of sections) {
    if (section.top <= scrollTop + TAB_FOLLOW_SLACK) tab = section.tab;
  }
  return tab;
}
