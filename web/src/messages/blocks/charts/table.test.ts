import type { Block } from "../../types";
import { chartTable } from "./chartTables";
import {
  column,
  fold,
  formatCell,
  nextSort,
  readTable,
  sortRows,
  statusTone,
  type CellFormat,
  type TableRow,
} from "./table";

const names: Record<string, string> = { "m-1": "Nelka Dev" };
const nameOf = (id: string) => names[id] ?? "Someone";

describe("table cells", () => {
  it.each<[unknown, CellFormat, string]>([
    [1234567.5, "number", "1,234,567.5"],
    ["9876", "number", "9,876"],
    [12.5, "percent", "12.5%"],
    [1234.56, "currency", "$1,235"],
    [-40, "currency", "-$40"],
    ["n/a", "number", "n/a"],
    ["NaN", "number", "—"],
    [Number.POSITIVE_INFINITY, "percent", "—"],
    [{}, "currency", "—"],
    [null, "number", ""],
    ["m-1", "person", "Nelka Dev"],
    ["m-gone", "person", "Someone"],
    ["Infinity", "text", "—"],
    ["plain", "text", "plain"],
  ])("%o as %s reads %s", (value, format, expected) => {
    expect(formatCell(value, format, nameOf, "en-US")).toBe(expected);
  });

  it("groups numbers as the locale does", () => {
    expect(formatCell(1234567, "number", nameOf, "de-DE")).toBe("1.234.567");
  });

  it.each([
    ["Failed", "danger"],
    ["3 errors", "danger"],
    ["Lost", "danger"],
    ["down", "danger"],
    ["Passed", "success"],
    ["OK", "success"],
    ["Won", "success"],
    ["done", "success"],
    ["Healthy", "success"],
    ["not ok: error", "danger"],
    ["Broken", "neutral"],
    ["Unhealthy", "neutral"],
    ["Pending", "neutral"],
  ])("status %s is %s", (text, tone) => {
    expect(statusTone(text)).toBe(tone);
  });

  it("aligns numeric formats right and takes only known formats and alignments", () => {
    const { columns } = readTable({
      type: "table",
      columns: [
        { key: "n", label: "N", format: "currency" },
        { key: "t", label: "T", format: "pm-x", align: "left; color: red" },
        { key: "c", label: "C", align: "center" },
        { label: "no key" },
      ],
      rows: [],
    });
    expect(columns.map((c) => [c.key, c.format, c.align])).toEqual([
      ["n", "currency", "right"],
      ["t", "text", "left"],
      ["c", "text", "center"],
    ]);
  });

  it("takes columns from the rows' keys when the block names none", () => {
    const { columns } = readTable({ type: "table", rows: [{ a: 1 }, { a: 2, b: 3 }] });
    expect(columns.map((c) => c.key)).toEqual(["a", "b"]);
  });
});

describe("sorting", () => {
  const rows: TableRow[] = [
    { name: "beta", score: "10" },
    { name: "Alpha", score: 9 },
    { name: "", score: null },
    { name: "gamma", score: "n/a" },
    { name: "item 2", score: 100 },
    { name: "item 10", score: -3 },
  ];
  const text = (key: string) => (row: TableRow) => formatCell(row[key], "text", nameOf);

  it("sorts numbers numerically, then text, with empty cells last both ways", () => {
    const score = column("score", "Score", "number");
    const asc = sortRows(rows, score, "asc", text("score"), "en-US").map((r) => r.score);
    expect(asc).toEqual([-3, 9, "10", 100, "n/a", null]);
    const desc = sortRows(rows, score, "desc", text("score"), "en-US").map((r) => r.score);
    expect(desc).toEqual(["n/a", 100, "10", 9, -3, null]);
  });

  it("sorts text without regard to case, numbers inside it by value", () => {
    const name = column("name", "Name");
    expect(sortRows(rows, name, "asc", text("name"), "en-US").map((r) => r.name)).toEqual([
      "Alpha",
      "beta",
      "gamma",
      "item 2",
      "item 10",
      "",
    ]);
  });

  it("sorts people by their names, not their ids", () => {
    const people = [{ who: "m-1" }, { who: "m-0" }];
    const who = column("who", "Who", "person");
    const sorted = sortRows(
      people,
      who,
      "asc",
      (r) => formatCell(r.who, "person", nameOf),
      "en-US",
    );
    expect(sorted.map((r) => r.who)).toEqual(["m-1", "m-0"]);
  });

  it("goes ascending on a new column, then flips", () => {
    let order = nextSort(null, "a");
    expect(order).toEqual({ key: "a", dir: "asc" });
    order = nextSort(order, "a");
    expect(order).toEqual({ key: "a", dir: "desc" });
    expect(nextSort(order, "a")).toEqual({ key: "a", dir: "asc" });
    expect(nextSort(order, "b")).toEqual({ key: "b", dir: "asc" });
  });
});

describe("the ten-row fold", () => {
  it.each([
    [3, false, { shown: 3, count: null, toggle: null }],
    [10, false, { shown: 10, count: null, toggle: null }],
    [11, false, { shown: 10, count: "10 of 11", toggle: "Show all" }],
    [25, false, { shown: 10, count: "10 of 25", toggle: "Show all" }],
    [25, true, { shown: 25, count: null, toggle: "Show fewer" }],
  ])("%s rows, expanded %s", (total, expanded, expected) => {
    expect(fold(total, expanded)).toEqual(expected);
  });
});

describe("charts as tables", () => {
  const block = (type: string, fields: Record<string, unknown>): Block => ({ type, ...fields });

  it("gives a chart one column per series, a pie only its first", () => {
    const bars = chartTable(
      block("chart", {
        kind: "bar",
        unit: "ms",
        labels: ["a", "b"],
        series: [
          { name: "p50", values: [1, 2] },
          { name: "p99", values: [3] },
        ],
      }),
    )!;
    expect(bars.columns.map((c) => c.label)).toEqual(["", "p50 (ms)", "p99 (ms)"]);
    expect(bars.rows).toEqual([
      { label: "a", s0: 1, s1: 3 },
      { label: "b", s0: 2, s1: null },
    ]);
    const pie = chartTable(
      block("chart", { kind: "pie", labels: ["a"], series: [{ values: [1] }, { values: [2] }] }),
    )!;
    expect(pie.columns).toHaveLength(2);
  });

  it("gives a gauge its value and range", () => {
    const t = chartTable(block("gauge", { label: "CPU", value: 42, min: 0, max: 5 }))!;
    expect(t.rows).toEqual([
      { name: "CPU", value: 42 },
      { name: "Range", value: "0 to 5" },
    ]);
  });

  it("has no table for charts without data", () => {
    expect(chartTable(block("chart", { series: [] }))).toBeNull();
    expect(chartTable(block("timeline", { items: [] }))).toBeNull();
    expect(chartTable(block("stat", { stats: [] }))).toBeNull();
  });
});
