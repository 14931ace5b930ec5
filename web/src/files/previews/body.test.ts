// @vitest-environment node
import { describe, expect, it } from "vitest";
import { csvTable, diffLine, isHtmlFile, metaLine, reindentJson, textLines } from "./body";

const numbered = (n: number) => Array.from({ length: n }, (_, i) => `line ${i + 1}`);

describe("folded length", () => {
  it.each<[string, string, boolean, number, string[], boolean]>([
    ["normalises CR and CRLF breaks", "a\r\nb\rc", false, 40, ["a", "b", "c"], false],
    ["drops the last line of a cut text", "a\nb\npart", true, 40, ["a", "b"], true],
    ["keeps a cut text's only line", "just one part", true, 40, ["just one part"], true],
    ["removes trailing empty lines", "a\n\n\n", false, 40, ["a"], false],
    ["removes the empty lines left before a dropped one", "a\n\n\npart", true, 40, ["a"], true],
    ["keeps empty lines inside", "a\n\nb", false, 40, ["a", "", "b"], false],
  ])("%s", (_what, text, truncated, limit, lines, more) => {
    expect(textLines(text, truncated, limit)).toEqual({ lines, more });
  });

  it("shows at most 40 lines and says more were left", () => {
    const text = numbered(41).join("\n");
    const folded = textLines(text, false, 40);
    expect(folded.lines).toEqual(numbered(40));
    expect(folded.more).toBe(true);
    expect(textLines(numbered(40).join("\n") + "\n", false, 40)).toEqual({
      lines: numbered(40),
      more: false,
    });
  });
});

describe("CSV preview table", () => {
  const csv = ["name,qty", "apple,1", "pear,2", "plum,3"].join("\n");

  it("takes the first row as header and at most the limit of rows", () => {
    expect(csvTable(`${csv}\n`, false, ",", 3)).toEqual({
      header: ["name", "qty"],
      rows: [
        ["apple", "1"],
        ["pear", "2"],
      ],
      more: true,
    });
    expect(csvTable(csv, false, ",", 8).rows).toHaveLength(3);
    expect(csvTable(csv, false, ",", 8).more).toBe(false);
  });

  it.each([
    ["cut in a field", `${csv}\nquin`],
    ["cut after a field", `${csv}\nquince,`],
    ["cut right after a row's break", `${csv}\n`],
    ["cut inside a quoted field with a line break", `${csv}\n"quince\nfrom the`],
    ["cut at a break inside quotes", `${csv}\n"quince\n`],
    ["cut in a row after a quoted line break", `${csv}\n"quince\nnew",4\nfi`],
  ])("never shows a half row: %s", (_what, text) => {
    const table = csvTable(text, true, ",", 8);
    const whole = [
      ["apple", "1"],
      ["pear", "2"],
      ["plum", "3"],
    ];
    if (text.includes('"quince\nnew",4\n')) whole.push(["quince\nnew", "4"]);
    expect(table.rows).toEqual(whole);
    expect(table.more).toBe(true);
  });

  it("reads tab-separated text", () => {
    expect(csvTable("a\tb\n1\t2", false, "\t", 8)).toEqual({
      header: ["a", "b"],
      rows: [["1", "2"]],
      more: false,
    });
  });
});

describe("diff lines", () => {
  it.each([
    ["diff --git a/x b/x", "meta"],
    ["index 83db48f..bf269f4 100644", "meta"],
    ["--- a/x", "meta"],
    ["+++ b/x", "meta"],
    ["@@ -1,3 +1,4 @@", "hunk"],
    ["+added", "added"],
    ["-removed", "removed"],
    [" context", "context"],
    ["", "context"],
  ])("%j is %s", (line, kind) => {
    expect(diffLine(line)).toBe(kind);
  });
});

describe("JSON re-indenting", () => {
  it("indents with 2 spaces and keeps every literal as written", () => {
    const text =
      '{"big":12345678901234567890,"f":1.50,"s":"a\\"b, [c]: {d}","e":"\\u00e9",' +
      '"list":[1,{"x":null}],"none":{},"empty":[ ],"k":"v","k":"w"}';
    expect(reindentJson(text)).toBe(
      [
        "{",
        '  "big": 12345678901234567890,',
        '  "f": 1.50,',
        '  "s": "a\\"b, [c]: {d}",',
        '  "e": "\\u00e9",',
        '  "list": [',
        "    1,",
        "    {",
        '      "x": null',
        "    }",
        "  ],",
        '  "none": {},',
        '  "empty": [],',
        '  "k": "v",',
        '  "k": "w"',
        "}",
      ].join("\n"),
    );
  });

  it("leaves text that isn't complete JSON alone", () => {
    expect(reindentJson('{"a": [1, 2')).toBeNull();
    expect(reindentJson("not json")).toBeNull();
    expect(reindentJson("  42 ")).toBe("42");
  });
});

describe("card details", () => {
  it.each<[Parameters<typeof metaLine>[0], string]>([
    [{ label: "TypeScript", size: "2 KB", version: 1, comments: 0 }, "TypeScript · 2 KB"],
    [
      { label: "PDF", size: "1 MB", version: 3, comments: 1, pages: 1 },
      "PDF · 1 MB · v3 · 1 comment · 1 page",
    ],
    [{ label: null, size: "5 B", comments: 2, pages: 12 }, "5 B · 2 comments · 12 pages"],
  ])("meta line %#", (parts, line) => {
    expect(metaLine(parts)).toBe(line);
  });

  it.each([
    [{ name: "page.html" }, true],
    [{ name: "PAGE.HTM" }, true],
    [{ name: "export", contentType: "text/html; charset=utf-8" }, true],
    [{ name: "page.html.txt", contentType: "text/plain" }, false],
  ])("HTML file %j: %s", (file, html) => {
    expect(isHtmlFile(file)).toBe(html);
  });
});
