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
 * The cells of a section come in blocks of a few rows, the units the grid mounts as they come
 * near its view; a block has the exact height of its rows (rows have a fixed height).
 */
export const BLOCK_ROWS = 4;
/** The height of a row of cells: `--emoji-cell` in emoji.css. */
export const CELL_HEIGHT = 37;
/** Heights of a section title and of an empty section's text until they are measured. */
const TITLE_HEIGHT = 30;
const EMPTY_HEIGHT = 50;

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

/** One line of the grid as it scrolls: a section's title, its empty text or a block of cells. */
export type GridLine =
  | { kind: "title"; key: string; section: number }
  | { kind: "empty"; key: string; section: number }
  | { kind: "cells"; key: string; section: number; block: CellBlock };

export interface GridLines {
  lines: GridLine[];
  /** The line of each section's title. */
  titles: number[];
  /** The line of each block, by its key. */
  lineOfBlock: Map<string, number>;
}

/** The grid's lines, section after section. */
export function gridLines(
  sections: readonly PickerSection[],
  blocks: readonly CellBlock[][],
): GridLines {
  const lines: GridLine[] = [];
  const titles: number[] = [];
  const lineOfBlock = new Map<string, number>();
  sections.forEach((section, at) => {
    titles.push(lines.length);
    lines.push({ kind: "title", key: `title:${section.key}`, section: at });
    const own = blocks[at] ?? [];
    if (section.entries.length === 0) {
      lines.push({ kind: "empty", key: `empty:${section.key}`, section: at });
    }
    for (const block of own) {
      lineOfBlock.set(block.key, lines.length);
      lines.push({ kind: "cells", key: block.key, section: at, block });
    }
  });
  return { lines, titles, lineOfBlock };
}

/** A line's height before it is measured: exact for cells. */
export function lineEstimate(line: GridLine | undefined): number {
  if (!line) return 0;
  if (line.kind === "cells") return line.block.rows * CELL_HEIGHT;
  return line.kind === "title" ? TITLE_HEIGHT : EMPTY_HEIGHT;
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
