// @vitest-environment node
import { readCsv } from "./csv";

const lines = (count: number, end = "\n") =>
  Array.from({ length: count }, (_, i) => `${i},row ${i}`).join("\n") + end;

describe("readCsv", () => {
  it.each([
    [
      "a leading byte-order mark is dropped",
      "\uFEFFname,size\nx,1",
      [
        ["name", "size"],
        ["x", "1"],
      ],
    ],
    [
      "a quoted line break stays in one row",
      'id,note\n1,"first\nsecond"\n2,plain\n',
      [
        ["id", "note"],
        ["1", "first\nsecond"],
        ["2", "plain"],
      ],
    ],
    [
      "doubled quotes are one and the delimiter inside quotes is text",
      '"say ""hi""","a,b"\n',
      [['say "hi"', "a,b"]],
    ],
    [
      "CRLF, CR and LF all end rows",
      "a,b\r\nc,d\re,f\ng,h",
      [
        ["a", "b"],
        ["c", "d"],
        ["e", "f"],
        ["g", "h"],
      ],
    ],
    ["a quoted field with CRLF inside keeps it", '"x\r\ny",z\r\n', [["x\r\ny", "z"]]],
    [
      "empty fields are kept",
      ",a,\n,,\n",
      [
        ["", "a", ""],
        ["", "", ""],
      ],
    ],
    ["text after a closing quote is kept", '"a"b,c\n', [["ab", "c"]]],
    ["an unclosed quote takes the rest", 'a,"b\nc', [["a", "b\nc"]]],
    ["a blank middle line is an empty row", "a\n\nb\n", [["a"], [""], ["b"]]],
    ["a final row without a break counts", "a,b\nc", [["a", "b"], ["c"]]],
    ["a final delimiter makes a last empty field", "a,", [["a", ""]]],
    ["nothing but a mark is no rows", "\uFEFF", []],
    ["nothing is no rows", "", []],
  ])("%s", (_, text, rows) => {
    expect(readCsv(text)).toEqual({ rows, truncated: false });
  });

  it("reads tab-separated text with its delimiter", () => {
    expect(readCsv('a\tb,c\t"d\te"\n', { delimiter: "\t" }).rows).toEqual([["a", "b,c", "d\te"]]);
  });

  it.each([
    ["600 rows read as 500", lines(600), 500, true],
    ["exactly 500 with a final break", lines(500), 500, false],
    ["exactly 500 with a final CRLF", lines(500).replace(/\n/g, "\r\n"), 500, false],
    ["exactly 500 without a final break", lines(500, ""), 500, false],
    ["501 without a final break", lines(501, ""), 500, true],
  ])("row limit: %s", (_, text, count, truncated) => {
    const result = readCsv(text);
    expect(result.rows).toHaveLength(count);
    expect(result.rows[499]).toEqual(["499", "row 499"]);
    expect(result.truncated).toBe(truncated);
  });

  it("counts a quoted multi-line row once against the limit", () => {
    const result = readCsv('h\n"1\n2\n3"\nlast\nmore\n', { limit: 3 });
    expect(result).toEqual({ rows: [["h"], ["1\n2\n3"], ["last"]], truncated: true });
  });
});
