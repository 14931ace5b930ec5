// @vitest-environment node
import { member } from "../../lib/live/testing";
import {
  boardColumns,
  calendarCells,
  calendarDay,
  changedFields,
  countText,
  emptyText,
  filterText,
  humanize,
  moreText,
  newRecordData,
  optionColor,
  parseDrafts,
  recordStamp,
  recordTitle,
  valueText,
  type EntityDef,
  type ReadContext,
} from "./logic";
import type { DataRecord, FieldDef } from "./model";

const NOW = new Date(2026, 2, 18, 15, 30);
const people = new Map(
  [
    member({ id: "m1", displayName: "Mira Okafor" }),
    member({ id: "m2", displayName: "Tomás Berg", hidden: true }),
    member({ id: "a1", kind: "agent", displayName: "Scout Bot" }),
  ].map((m) => [m.id, m]),
);
const ctx: ReadContext = { member: (id) => people.get(id), now: NOW, locale: "en-US" };

const rec = (id: string, data: Record<string, unknown>, extra: Partial<DataRecord> = {}) => ({
  id,
  data,
  comments: 0,
  createdBy: "m1",
  createdAt: "2026-03-18T13:00:00Z",
  updatedBy: "a1",
  updatedAt: "2026-03-10T14:05:00Z",
  ...extra,
});

const STATUS: FieldDef = { type: "select", options: ["Idea", "Doing", "Done"] };

describe("values as the views read them", () => {
  it.each<[string, unknown, FieldDef, string]>([
    ["an empty value", "", { type: "text" }, "—"],
    ["a missing value", undefined, { type: "number" }, "—"],
    ["an empty multi-select", [], { type: "multi_select" }, "—"],
    ["a select", "Doing", STATUS, "Doing"],
    ["a multi-select", ["a", "b"], { type: "multi_select" }, "a, b"],
    ["a person by first name", "m1", { type: "person" }, "Mira"],
    ["an agent by its whole name", "a1", { type: "person" }, "Scout Bot"],
    ["a hidden member", "m2", { type: "person" }, "Someone"],
    ["a member not found", "zz", { type: "person" }, "Someone"],
    ["a url without its scheme", "https://example.com/a?b=1", { type: "url" }, "example.com/a?b=1"],
    ["true", true, { type: "boolean" }, "Yes"],
    ["false", false, { type: "boolean" }, "No"],
    ["a number with separators", 1234567.5, { type: "number" }, "1,234,567.5"],
    ["json compactly", { a: [1, 2] }, { type: "json" }, '{"a":[1,2]}'],
    ["a date today", "2026-03-18", { type: "date" }, "Today"],
    ["a date yesterday", "2026-03-17", { type: "date" }, "Yesterday"],
    ["an older date", "2026-01-05", { type: "date" }, "Jan 5"],
    ["a date of another year", "2025-12-31", { type: "date" }, "Dec 31, 2025"],
    ["a datetime today", "2026-03-18T13:05:00Z", { type: "datetime" }, "Today, 9:05 AM"],
    [
      "an older datetime keeps its time",
      "2026-03-02T21:40:00Z",
      { type: "datetime" },
      "Mar 2, 4:40 PM",
    ],
    ["an unknown type as text", "plain <b>", { type: "rating" }, "plain <b>"],
  ])("%s", (_case, value, def, text) => {
    expect(valueText(value, def, ctx)).toBe(text);
  });

  it("colours select chips by option position over eight colours, unknown values first", () => {
    const def: FieldDef = { type: "select", options: "abcdefghij".split("") };
    expect(optionColor(def, "a")).toBe("clay");
    expect(optionColor(def, "b")).toBe("pine");
    expect(optionColor(def, "i")).toBe("clay");
    expect(optionColor(def, "zz")).toBe("clay");
  });
});

describe("a record's title", () => {
  const withTitle: EntityDef = {
    titleField: "name",
    fields: { note: { type: "text" }, name: { type: "text" } },
  };
  const firstText: EntityDef = { fields: { n: { type: "number" }, note: { type: "text" } } };
  it.each<[string, EntityDef, Partial<DataRecord> & { data: Record<string, unknown> }, string]>([
    ["the title field", withTitle, { data: { name: "Launch", note: "x" } }, "Launch"],
    ["the first text field without one", firstText, { data: { note: "First" } }, "First"],
    ["the key when blank", withTitle, { data: { name: "  " }, key: "T-4" }, "T-4"],
    ["the key when not a string", withTitle, { data: { name: 5 }, key: "T-5" }, "T-5"],
    ["Untitled otherwise", { fields: { n: { type: "number" } } }, { data: {} }, "Untitled"],
  ])("%s", (_case, entity, fields, title) => {
    expect(recordTitle(rec("r", fields.data, fields), entity)).toBe(title);
  });

  it("starts new records with the title field as New record, else empty", () => {
    expect(newRecordData(withTitle)).toEqual({ name: "New record" });
    expect(newRecordData(firstText)).toEqual({ note: "New record" });
    expect(newRecordData({ fields: { n: { type: "number" } } })).toEqual({});
  });
});

describe("the calendar", () => {
  it("shows three records of a crowded day and counts the rest", () => {
    const day = Array.from({ length: 12 }, (_, i) => rec(`r${i}`, { due: "2026-03-11" }));
    const cells = calendarCells(day, "due", "date", 2026, 2, NOW);
    expect(cells).toHaveLength(42);
    const cell = cells.find((c) => c.key === "2026-03-11")!;
    expect(cell.shown.map((r) => r.id)).toEqual(["r0", "r1", "r2"]);
    expect(moreText(cell.rest.length)).toBe("+9 more");
  });

  it("starts on the Monday on or before the first and marks today and other months", () => {
    const cells = calendarCells([], "due", "date", 2026, 2, NOW);
    expect(cells[0]!.key).toBe("2026-02-23");
    expect(cells[0]!.inMonth).toBe(false);
    expect(cells[6]!.key).toBe("2026-03-01");
    expect(cells.filter((c) => c.today).map((c) => c.key)).toEqual(["2026-03-18"]);
  });

  it("places a datetime on its local day", () => {
    // 02:30 UTC is still the evening before in New York.
    expect(calendarDay("2026-03-11T02:30:00Z", "datetime")).toBe("2026-03-10");
    expect(calendarDay("2026-03-11T02:30:00Z", "date")).toBe("2026-03-11");
  });

  describe.each([
    ["UTC−8", "Etc/GMT+8", 480],
    ["UTC+13", "Etc/GMT-13", -780],
  ])("in %s", (_name, zone, offset) => {
    const before = process.env.TZ;
    beforeAll(() => {
      process.env.TZ = zone;
    });
    afterAll(() => {
      process.env.TZ = before;
    });

    it("keeps a date value on its own day", () => {
      expect(new Date(2026, 2, 5).getTimezoneOffset()).toBe(offset);
      const now = new Date(2026, 2, 18, 9);
      expect(calendarDay("2026-03-05", "date")).toBe("2026-03-05");
      expect(valueText("2026-03-05", { type: "date" }, { ...ctx, now })).toBe("Mar 5");
      expect(valueText("2026-03-18", { type: "date" }, { ...ctx, now })).toBe("Today");
      const cells = calendarCells([rec("r", { due: "2026-03-01" })], "due", "date", 2026, 2, now);
      expect(cells.find((c) => c.shown.length)?.key).toBe("2026-03-01");
    });
  });
});

describe("the board's columns", () => {
  it("has a column per option, keeps unknown values, and adds No value when needed", () => {
    const cols = boardColumns(
      [rec("a", { s: "Done" }), rec("b", { s: null }), rec("c", { s: "Later" })],
      "s",
      STATUS,
    );
    expect(cols.map((c) => [c.label, c.records.map((r) => r.id)])).toEqual([
      ["Idea", []],
      ["Doing", []],
      ["Done", ["a"]],
      ["Later", ["c"]],
      ["No value", ["b"]],
    ]);
    expect(boardColumns([rec("a", { s: "Idea" })], "s", STATUS).map((c) => c.label)).toEqual([
      "Idea",
      "Doing",
      "Done",
    ]);
  });
});

describe("saving", () => {
  const entity: EntityDef = {
    fields: {
      name: { type: "text" },
      n: { type: "number" },
      meta: { type: "json", label: "Meta data" },
      tags: { type: "multi_select" },
    },
  };

  it("sends only fields whose JSON form changed", () => {
    const before = { name: "A", n: 2, meta: { a: 1 }, tags: ["x"] };
    const parsed = parseDrafts(entity, {
      name: "A",
      n: "3",
      meta: '{\n  "a": 1\n}',
      tags: ["x"],
    });
    expect("data" in parsed && changedFields(before, parsed.data)).toEqual({ n: 3 });
  });

  it.each<[string, Record<string, unknown>, unknown]>([
    ["empty json becomes null", { meta: "  " }, { data: { meta: null } }],
    ["an empty number becomes null", { n: "" }, { data: { n: null } }],
    [
      "invalid json names the field",
      { meta: "{oops" },
      { error: expect.stringMatching(/^Meta data isn't valid JSON: /) },
    ],
    ["a number that isn't one", { n: "12abc" }, { error: "N needs a number." }],
  ])("%s", (_case, drafts, result) => {
    expect(parseDrafts(entity, drafts)).toEqual(result);
  });
});

describe("phrases", () => {
  it.each<[string, string]>([
    [humanize("due_date"), "Due date"],
    [countText(1), "1 record"],
    [countText(0), "0 records"],
    [emptyText(false), "No records yet."],
    [emptyText(true), "No records match."],
    [
      filterText({ field: "status", op: "ne", value: "Done" }, { fields: { status: STATUS } }, ctx),
      "Status is not Done",
    ],
    [
      filterText({ field: "owner", op: "empty" }, { fields: { owner: { type: "person" } } }, ctx),
      "Owner is empty",
    ],
    [
      filterText(
        { field: "owner", op: "eq", value: "m1" },
        { fields: { owner: { type: "person" } } },
        ctx,
      ),
      "Owner is Mira",
    ],
  ])("%s", (text, expected) => {
    expect(text).toBe(expected);
  });

  it("stamps who added and changed a record", () => {
    expect(recordStamp(rec("r", {}), ctx)).toBe(
      "Added by Mira today at 9:00 AM · changed by Scout Bot Mar 10 at 10:05 AM",
    );
  });
});
