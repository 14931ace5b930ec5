// @vitest-environment node
// The app Data tab's pure work: the board's columns and the calendar's 42 cells for a page of 500
// records, and the table's grouping of 2,000 rows by the displayed value of a select, a person
// and a date field (each goal under 10 ms). Records carry every field type the views read.
// Run by scripts/bench.d/app-data, or by hand: cd web && npx vitest bench --run bench/app-data.bench.ts
import { afterAll, bench, describe } from "vitest";
import type { Member } from "../src/lib/api/types";
import {
  boardColumns,
  calendarCells,
  groupRecords,
  type ReadContext,
} from "../src/apps/data/logic";
import type { DataRecord, EntityDef } from "../src/apps/data/model";
import { sampled } from "./sampled";

const NOW = new Date(2026, 11, 16, 10, 0);
const DAY = 86_400_000;
const OPTIONS = [
  "Idea",
  "Planned",
  "Doing",
  "Review",
  "Blocked",
  "Done",
  "Dropped",
  "Later",
  "Parked",
];
const people: Member[] = Array.from({ length: 40 }, (_, i) => ({
  id: `m-${i}`,
  kind: i % 5 === 0 ? "agent" : "human",
  displayName: `Person ${i} Surname`,
  hidden: i % 13 === 0,
}));
const byId = new Map(people.map((m) => [m.id, m]));
const ctx: ReadContext = { member: (id) => byId.get(id), now: NOW, locale: "en-US" };

const entity: EntityDef = {
  titleField: "name",
  fields: {
    name: { type: "text" },
    status: { type: "select", options: OPTIONS.slice(0, 8) },
    owner: { type: "person" },
    due: { type: "date" },
    at: { type: "datetime" },
    tags: { type: "multi_select", options: ["a", "b", "c"] },
    points: { type: "number" },
    meta: { type: "json" },
  },
};

function record(i: number): DataRecord {
  const due = new Date(NOW.getTime() + ((i % 45) - 15) * DAY);
  return {
    id: `r-${i}`,
    key: `T-${i}`,
    data: {
      name: `Record ${i}`,
      // The ninth option is not among the field's eight: those cards get their own column.
      status: i % 17 === 0 ? null : OPTIONS[i % OPTIONS.length],
      owner: i % 7 === 0 ? null : `m-${i % 45}`,
      due:
        i % 6 === 0
          ? null
          : `${due.getFullYear()}-${String(due.getMonth() + 1).padStart(2, "0")}-${String(due.getDate()).padStart(2, "0")}`,
      at: new Date(NOW.getTime() + ((i % 40) - 20) * DAY + (i % 24) * 3.6e6).toISOString(),
      tags: ["a", "c"].slice(0, i % 3),
      points: i % 11,
      meta: { i },
    },
    comments: i % 4,
    createdBy: "m-1",
    createdAt: NOW.toISOString(),
    updatedBy: "m-2",
    updatedAt: NOW.toISOString(),
  };
}

const page = Array.from({ length: 500 }, (_, i) => record(i));
const rows = Array.from({ length: 2000 }, (_, i) => record(i));
const { options, note, table } = sampled(100, 10);

describe("500 records", () => {
  bench(
    "board columns",
    () => {
      const t0 = performance.now();
      const columns = boardColumns(page, "status", entity.fields.status);
      const t = performance.now() - t0;
      note("board", t, `${columns.length} columns`);
    },
    options,
  );
  bench(
    "calendar cells (date field)",
    () => {
      const t0 = performance.now();
      const cells = calendarCells(page, "due", "date", 2026, 11, NOW);
      const t = performance.now() - t0;
      note(
        "calendar-date",
        t,
        `${cells.reduce((n, c) => n + c.shown.length, 0)} shown, ${cells.reduce((n, c) => n + c.rest.length, 0)} under "+ more"`,
      );
    },
    options,
  );
  bench(
    "calendar cells (datetime field)",
    () => {
      const t0 = performance.now();
      const cells = calendarCells(page, "at", "datetime", 2026, 11, NOW);
      const t = performance.now() - t0;
      note(
        "calendar-datetime",
        t,
        `${cells.filter((c) => c.shown.length).length} days with records`,
      );
    },
    options,
  );
});

describe("2,000 rows grouped", () => {
  for (const field of ["status", "owner", "due"] as const) {
    bench(
      `by ${field}`,
      () => {
        const t0 = performance.now();
        const groups = groupRecords(rows, field, entity.fields[field], ctx);
        const t = performance.now() - t0;
        note(`group-${field}`, t, `${groups.length} groups`);
      },
      options,
    );
  }
});

afterAll(() =>
  console.log(
    table(
      "App data logic (goals: board columns and calendar cells for 500 records, grouping 2,000 rows, each under 10 ms)",
    ),
  ),
);
