// @vitest-environment node
import { customEntries } from "./codes";
import {
  blockOf,
  buildSections,
  cellBlocks,
  gridMove,
  isTypedKey,
  gridLines,
  lineEstimate,
  CELL_HEIGHT,
  tabAtScroll,
  type PickerSection,
} from "./picker";
import { fixtureList } from "./testing";

const list = fixtureList();
const custom = customEntries([{ name: "shipit", url: "https://e.example/s.png" }]);

describe("picker sections", () => {
  it("browses frequent, getting work done, the categories in tab order, then custom", () => {
    const sections = buildSections({
      list,
      custom,
      frequent: ["🐸", ":shipit:", "🦄", "🐸\uFE0F"],
      query: "",
      canAdd: true,
    });
    expect(sections.map((s) => [s.title, s.tab])).toEqual([
      ["Frequently Used", "search"],
      ["Getting Work Done", "search"],
      ["Smileys & People", "people"],
      ["Nature", "nature"],
      ["Food & Drink", "food"],
      ["Travel & Places", "travel"],
      ["Activities", "activities"],
      ["Objects", "objects"],
      ["Symbols", "symbols"],
      ["Flags", "flags"],
      ["Custom", "custom"],
    ]);
    // Unknown emoji (a deleted custom one, one the data lacks) are left out.
    expect(sections[0]!.entries.map((e) => e.emoji)).toEqual(["🐸", ":shipit:"]);
    // The fixture has six of the eighteen, found with or without U+FE0F.
    expect(sections[1]!.entries.map((e) => e.emoji)).toEqual(["✅", "👀", "🙌", "💡", "👍️", "🎉"]);
    expect(sections[2]!.entries.map((e) => e.emoji)).toEqual(["😀", "😂", "👀", "👍️", "🤝", "🙌"]);
  });

  it("leaves out Frequently Used when nothing was used", () => {
    const sections = buildSections({ list, custom, frequent: [], query: "", canAdd: true });
    expect(sections[0]!.title).toBe("Getting Work Done");
  });

  it.each([
    [true, "No custom emoji yet. Add one with Add Emoji below."],
    [false, "No custom emoji yet."],
  ])("explains an empty Custom section (adding allowed: %s)", (canAdd, text) => {
    const sections = buildSections({ list, custom: [], frequent: [], query: "", canAdd });
    expect(sections.at(-1)).toMatchObject({ title: "Custom", entries: [], empty: text });
  });

  it("searches custom then standard entries in one section", () => {
    const both = customEntries([{ name: "frogger", url: "https://e.example/f.png" }]);
    const [results, ...rest] = buildSections({
      list,
      custom: both,
      frequent: [],
      query: " frog ",
      canAdd: true,
    });
    expect(rest).toEqual([]);
    expect(results).toMatchObject({
      title: "Search results",
      tab: "search",
      empty: "No emoji match “frog”.",
    });
    expect(results!.entries.map((e) => e.emoji)).toEqual(["🐸", ":frogger:"]);
  });
});

describe("cell blocks", () => {
  // Blocks of 4 rows (36 cells): 6 cells, none, then 80 cells (36 + 36 + 8).
  const section = (key: string, n: number): PickerSection => ({
    key,
    tab: "people",
    title: key,
    entries: Array.from({ length: n }, (_, i) => ({ ...list[0]!, emoji: `${key}${i}` })),
  });
  const blocks = cellBlocks([section("a", 6), section("b", 0), section("c", 80)]);

  it("splits each section into blocks with their first cell over all sections and their rows", () => {
    expect(blocks.map((s) => s.map((b) => [b.key, b.start, b.entries.length, b.rows]))).toEqual([
      [["a:0", 0, 6, 1]],
      [],
      [
        ["c:0", 6, 36, 4],
        ["c:1", 42, 36, 4],
        ["c:2", 78, 8, 1],
      ],
    ]);
    expect(blocks[2]![1]!.entries[0]!.emoji).toBe("c36");
  });

  it.each([
    [0, "a:0"],
    [5, "a:0"],
    [6, "c:0"],
    [41, "c:0"],
    [42, "c:1"],
    [85, "c:2"],
    [86, undefined],
  ])("finds cell %i in block %s", (index, key) => {
    expect(blockOf(blocks, index)?.key).toBe(key);
  });

  it("lays the sections out as lines: each title, then its empty text or its blocks", () => {
    const sections = [section("a", 6), section("b", 0), section("c", 80)];
    const { lines, titles, lineOfBlock } = gridLines(sections, blocks);
    expect(lines.map((l) => l.key)).toEqual([
      "title:a",
      "a:0",
      "title:b",
      "empty:b",
      "title:c",
      "c:0",
      "c:1",
      "c:2",
    ]);
    expect(titles).toEqual([0, 2, 4]);
    expect(lineOfBlock.get("c:1")).toBe(6);
    // Cells have their exact height: four rows, then one.
    expect(lines.slice(5).map(lineEstimate)).toEqual([
      4 * CELL_HEIGHT,
      4 * CELL_HEIGHT,
      CELL_HEIGHT,
    ]);
  });
});

describe("grid keys", () => {
  // Three sections: 6 cells (one short row), none, and 20 (rows of 9, 9 and 2).
  const sizes = [6, 0, 20];
  it.each([
    // [cursor, key, result]
    [null, "ArrowRight", { cursor: 0 }],
    [4, "ArrowRight", { cursor: 5 }],
    [25, "ArrowRight", { cursor: 25 }],
    [0, "ArrowLeft", { cursor: 0 }],
    [6, "ArrowLeft", { cursor: 5 }],
    [null, "ArrowDown", { cursor: 0 }],
    // Down from the short first section keeps the column in the next non-empty one.
    [2, "ArrowDown", { cursor: 8 }],
    [8, "ArrowDown", { cursor: 17 }],
    // Into a short last row: the nearest cell of that row.
    [14, "ArrowDown", { cursor: 23 }],
    [23, "ArrowDown", { cursor: 25 }],
    [25, "ArrowDown", { cursor: 25 }],
    [17, "ArrowUp", { cursor: 8 }],
    // Up from a section's first row goes to the last row of the one before.
    [13, "ArrowUp", { cursor: 5 }],
    [7, "ArrowUp", { cursor: 1 }],
    [3, "ArrowUp", { focusSearch: true }],
    [null, "ArrowUp", { focusSearch: true }],
    [17, "Home", { cursor: 0 }],
    [2, "End", { cursor: 25 }],
    [3, "Tab", null],
  ])("from %s, %s gives %j", (cursor, key, result) => {
    expect(gridMove(cursor, sizes, key)).toEqual(result);
  });

  it("moves by 9 within full rows and goes to the search field from an empty grid", () => {
    expect(gridMove(3, [30], "ArrowDown")).toEqual({ cursor: 12 });
    expect(gridMove(12, [30], "ArrowUp")).toEqual({ cursor: 3 });
    expect(gridMove(null, [0, 0], "ArrowDown")).toBeNull();
    expect(gridMove(null, [], "ArrowUp")).toEqual({ focusSearch: true });
  });

  it.each([
    [{ key: "a", ctrlKey: false, metaKey: false }, true],
    [{ key: "é", ctrlKey: false, metaKey: false }, true],
    [{ key: "a", ctrlKey: true, metaKey: false }, false],
    [{ key: "a", ctrlKey: false, metaKey: true }, false],
    [{ key: "Tab", ctrlKey: false, metaKey: false }, false],
    [{ key: "Shift", ctrlKey: false, metaKey: false }, false],
  ])("treats %j as typing: %s", (event, typed) => {
    expect(isTypedKey(event)).toBe(typed);
  });
});

describe("the tab that follows the scroll", () => {
  const tops = [
    { tab: "search" as const, top: 0 },
    { tab: "search" as const, top: 120 },
    { tab: "people" as const, top: 300 },
    { tab: "nature" as const, top: 900 },
    { tab: "custom" as const, top: 1400 },
  ];
  it.each([
    [0, false, "search"],
    [287, false, "search"],
    [288, false, "people"],
    [895, false, "nature"],
    [1000, true, "custom"],
  ])("at %i (at the end: %s) is %s", (scrollTop, atEnd, tab) => {
    expect(tabAtScroll(tops, scrollTop, atEnd)).toBe(tab);
  });
});
