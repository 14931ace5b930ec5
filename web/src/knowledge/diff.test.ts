// @vitest-environment node
import { describe, expect, it } from "vitest";
import { lineDiff, NO_CHANGES, type DiffLine } from "./diff";

const lines = (n: number, prefix = "line") =>
  Array.from({ length: n }, (_, i) => `${prefix} ${i + 1}`);
const text = (xs: readonly string[]) => xs.join("\n");

/** The diff as short strings: "  a", "+ b", "− c", "⋯ 4". */
const shown = (before: string, after: string) =>
  lineDiff(before, after).lines.map((l: DiffLine) =>
    l.kind === "fold" ? `\u22ef ${l.count}` : `${l.mark} ${l.text}`,
  );

describe("the line diff", () => {
  it.each([
    ["identical texts", "a\nb", "a\nb"],
    ["two empty texts", "", ""],
    ["the same lines with Windows line ends", "a\r\nb", "a\nb"],
  ])("reports no change for %s", (_, before, after) => {
    expect(lineDiff(before, after)).toEqual({ lines: [], changed: false });
    expect(NO_CHANGES).toBe("No changes to the text.");
  });

  it.each([
    [
      "a changed line, removal before addition",
      "a\nb\nc",
      "a\nx\nc",
      ["  a", "\u2212 b", "+ x", "  c"],
    ],
    ["text written into an empty page", "", "a\nb", ["+ a", "+ b"]],
    ["a page emptied", "a", "", ["\u2212 a"]],
    ["a line added at the end", "a\nb", "a\nb\nc", ["  a", "  b", "+ c"]],
    ["equally good choices take the removal first", "a\nb", "b\na", ["\u2212 a", "  b", "+ a"]],
    [
      "a moved block keeps the longer run",
      "x\na\nb\nc",
      "a\nb\nc\nx",
      ["\u2212 x", "  a", "  b", "  c", "+ x"],
    ],
    // The common start and end are unchanged before any matching.
    ["repeated lines", "a\na\nb", "a\nb\nb", ["  a", "\u2212 a", "+ b", "  b"]],
  ])("%s", (_, before, after, expected) => {
    expect(shown(before, after)).toEqual(expected);
    expect(lineDiff(before, after).changed).toBe(true);
  });

  it("keeps two lines of context by each change and folds the rest", () => {
    const before = lines(20);
    const after = [...before];
    after[9] = "changed 10";
    expect(shown(text(before), text(after))).toEqual([
      "\u22ef 7",
      "  line 8",
      "  line 9",
      "\u2212 line 10",
      "+ changed 10",
      "  line 11",
      "  line 12",
      "\u22ef 8",
    ]);
  });

  it("folds only runs longer than their context plus one", () => {
    const fold = (before: string[], after: string[]) =>
      lineDiff(text(before), text(after))
        .lines.filter((l) => l.kind === "fold")
        .map((l) => l.text);
    const base = lines(8);
    // Between two changes: 2 + 1 + 2 would fold one line, so five stay; six fold two.
    expect(fold(base, ["x", ...base.slice(1, 6), "y", ...base.slice(7)])).toEqual([]);
    expect(fold([...base, "l9"], ["x", ...base.slice(1), "y"])).toEqual([
      "\u22ef 3 unchanged lines",
    ]);
    // At the start only the two next to the change stay: three lines would fold one, so stay.
    expect(fold(lines(4), [...lines(3), "x"])).toEqual([]);
    expect(fold(lines(5), [...lines(4), "x"])).toEqual(["\u22ef 2 unchanged lines"]);
    expect(fold(["a", "b", "c", "d", "e", "f"], ["a", "b", "c", "d", "E", "f"])).toEqual([
      "\u22ef 2 unchanged lines",
    ]);
    expect(fold(["x", "a", "b", "c", "d"], ["y", "a", "b", "c", "d"])).toEqual([
      "\u22ef 2 unchanged lines",
    ]);
  });

  it("diffs a rewrite over 4,000,000 cells as all removed, then all added", () => {
    const before = lines(2100, "old");
    const after = lines(2100, "new");
    // One line in common that matching would keep: the fall-back doesn't look for it.
    after[1000] = before[5]!;
    const diff = lineDiff(text(before), text(after)).lines;
    expect(diff).toHaveLength(4200);
    expect(diff.slice(0, 2100).every((l) => l.kind === "removed")).toBe(true);
    expect(diff.slice(2100).every((l) => l.kind === "added")).toBe(true);
    expect(diff[2100 + 1000]!.text).toBe("old 6");
  });

  it("counts the cells after the common start and end, and matches just within the cap", () => {
    const before = lines(2000, "old");
    const after = lines(1999, "new");
    after[500] = before[700]!;
    const diff = lineDiff(text(["top", ...before, "end"]), text(["top", ...after, "end"])).lines;
    expect(diff[0]).toEqual({ kind: "same", mark: " ", text: "top" });
    expect(diff.at(-1)).toEqual({ kind: "same", mark: " ", text: "end" });
    // 2,000 × 1,999 is under the cap, so the shared line is found and kept.
    expect(diff.filter((l) => l.kind === "same" && l.text === "old 701")).toHaveLength(1);
    expect(diff.filter((l) => l.kind === "removed")).toHaveLength(1999);
    expect(diff.filter((l) => l.kind === "added")).toHaveLength(1998);
  });
});
