// @vitest-environment node
import type { FileRecord } from "../../messages";
import {
  categoryEntries,
  dayMonth,
  finderEmptyText,
  finderParams,
  rowLine,
  toggleChoice,
  type FinderFilters,
} from "./model";

const f = (over: Partial<FinderFilters>): FinderFilters => ({
  category: "all",
  whose: "all",
  sort: "viewed",
  q: "",
  ...over,
});

describe("what the finder asks for", () => {
  it.each([
    [f({}), { limit: 40, sort: "viewed" }],
    [f({ sort: "shared" }), { limit: 40 }],
    [f({ whose: "me", sort: "name" }), { limit: 40, owner: "me", sort: "name" }],
    [
      f({ whose: "others", category: "pdf", q: " q3 ", sort: "size" }),
      { limit: 40, q: "q3", category: "pdf", owner: "others", sort: "size" },
    ],
  ])("%j", (filters, params) => {
    expect(finderParams(filters)).toEqual(params);
  });
});

describe("the categories", () => {
  it("sums every category into All files and lists those with files, or the chosen one", () => {
    const counts = { image: 3, pdf: 0, code: 2, archive: -1, other: Number.NaN };
    expect(categoryEntries(counts, "video")).toEqual([
      { id: "all", label: "All files", count: 5 },
      { id: "image", label: "Images", count: 3 },
      { id: "video", label: "Video", count: 0 },
      { id: "code", label: "Code", count: 2 },
    ]);
    expect(categoryEntries(undefined, "all")).toEqual([
      { id: "all", label: "All files", count: 0 },
    ]);
  });
});

describe("the finder's empty texts", () => {
  it.each([
    [f({ q: "deck", category: "pdf" }), "No files match “deck”."],
    [f({ category: "pdf", whose: "me" }), "No PDFs from you."],
    [f({ category: "image", whose: "others" }), "No images shared with you."],
    [f({ category: "spreadsheet" }), "No spreadsheets yet."],
    [f({ whose: "me" }), "You haven't shared any files yet."],
    [f({ whose: "others" }), "Nobody has shared files with you yet."],
    [f({}), "No files yet. Upload one from your computer."],
  ])("%j", (filters, text) => {
    expect(finderEmptyText(filters)).toBe(text);
  });
});

describe("a row's line", () => {
  const now = new Date(2026, 5, 20, 12);
  const file = (over: Partial<FileRecord>): FileRecord => ({ id: "f", ...over });
  it.each([
    [file({ viewedAt: new Date(2026, 5, 3).toISOString() }), "Ana · Last viewed on 3 June"],
    [
      file({ createdAt: new Date(2025, 11, 31).toISOString() }),
      "Ana · Shared on 31 December 2025 in #design",
    ],
    [file({ createdAt: "not a date" }), "Ana · Shared in #design"],
  ])("%j", (f, line) => {
    expect(rowLine(f, "Ana", "#design", now)).toBe(line);
  });

  it("reads nothing from what isn't a date", () => {
    expect(dayMonth(null, now)).toBe("");
    expect(dayMonth({}, now)).toBe("");
  });
});

describe("choosing files up to the most a message takes", () => {
  const a = { id: "a" };
  const b = { id: "b" };
  const c = { id: "c" };
  it("adds until full, refuses the next, and takes one off again", () => {
    let step = toggleChoice([], a, 2);
    expect(step).toEqual({ chosen: [a], full: false });
    step = toggleChoice(step.chosen, b, 2);
    expect(step).toEqual({ chosen: [a, b], full: false });
    step = toggleChoice(step.chosen, c, 2);
    expect(step).toEqual({ chosen: [a, b], full: true });
    step = toggleChoice(step.chosen, a, 2);
    expect(step).toEqual({ chosen: [b], full: false });
  });

  it("takes nothing when the message is already full", () => {
    expect(toggleChoice([], a, 0)).toEqual({ chosen: [], full: true });
  });
});
