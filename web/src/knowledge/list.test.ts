// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { KnowledgeOverview, PageSummary, Proposal } from "./client";
import {
  bioExcerpt,
  duePages,
  headerSummary,
  listSections,
  peopleRows,
  snippetParts,
  sortKey,
  topicPages,
} from "./list";

const page = (id: string, fields: Partial<PageSummary> = {}): PageSummary => ({
  id,
  kind: "topic",
  title: id,
  slug: id,
  ...fields,
});

const index = page("start", { kind: "index", title: "Start here", dueEntries: 4 });
const pages = [
  page("p-deploy", { title: "deploy", dueEntries: 2 }),
  page("p-2", { title: "Runbook 10" }),
  page("p-3", { title: "Runbook 9" }),
  page("p-4", { title: "Ánchors" }),
  page("p-5", { title: "anchors" }),
  page("b-ana", {
    kind: "bio",
    title: "Ana",
    memberId: "ana",
    dueEntries: 1,
    excerpt: "Responsibilities: billing",
  }),
  page("b-bo", { kind: "bio", title: "Bo", memberId: "bo", pendingProposals: 1, excerpt: "Goals" }),
];
const people = [
  { id: "cy", name: "cy" },
  { id: "bo", name: "Bo" },
  { id: "ana", name: "Ana" },
];
const proposals = [{ id: "x1" } as Proposal];
const overview: KnowledgeOverview = {
  index,
  pages: [index, ...pages],
  proposals,
  needsYou: 1,
  dueForYou: 2,
  settings: { reviewDays: 90, trustedAgentIds: [] },
};

describe("the Knowledge list", () => {
  it("sorts topic pages by title, ignoring case and accents, numbers by value", () => {
    expect(topicPages(overview.pages).map((p) => p.title)).toEqual([
      "Ánchors",
      "anchors",
      "deploy",
      "Runbook 9",
      "Runbook 10",
    ]);
  });

  it.each([
    ["Runbook 9", "Runbook 10"],
    ["Runbook 9", "runbook 009a"],
    ["v2.9", "v2.10"],
    ["Émile", "Emma"],
    ["  zebra", "Zoo"],
    ["Item 99999999999", "Item 100000000000"],
  ])("sorts %j before %j", (first, second) => {
    expect(sortKey(first) < sortKey(second)).toBe(true);
  });

  it("gives the same key to titles differing only in case and accents", () => {
    expect(sortKey("Ánchors")).toBe(sortKey("anchors"));
    expect(sortKey("Page 007")).toBe(sortKey("page 7"));
  });

  it("keeps only topic pages and bios with due facts under Review due", () => {
    expect(duePages(overview.pages).map((p) => p.id)).toEqual(["p-deploy", "b-ana"]);
  });

  it("lists every person by name with their bio, the viewer marked", () => {
    const rows = peopleRows(people, overview.pages, "bo");
    expect(rows.map((r) => [r.label, r.bio?.id ?? null, r.waiting, r.excerpt])).toEqual([
      ["Ana", "b-ana", false, "billing"],
      ["Bo (you)", "b-bo", true, "Goals"],
      ["cy", null, false, null],
    ]);
  });

  it.each([
    ["Responsibilities: billing and invoices", "billing and invoices"],
    ["Responsibilities\nOn call", "On call"],
    ["Responsibilities", null],
    ["Responsibilityless", "Responsibilityless"],
    ["Goals: ship", "Goals: ship"],
    [undefined, null],
  ])("shows the bio excerpt %j as %j", (excerpt, expected) => {
    expect(bioExcerpt(excerpt)).toBe(expected);
  });

  it("gives each filter its sections", () => {
    const all = listSections(overview, "all", people, null);
    expect(
      all.filter === "all" && [all.waiting, all.index?.id, all.pages.length, all.people.length],
    ).toEqual([proposals, "start", 5, 3]);
    const due = listSections(overview, "due", people, null);
    expect(due.filter === "due" && due.due.length).toBe(2);
    const who = listSections(overview, "people", people, "ana");
    expect(who.filter === "people" && who.people[0]!.label).toBe("Ana (you)");
  });

  it.each([
    [{}, "5 pages · 2 bios · 1 waiting for you · 2 of your facts due for review"],
    [{ pages: [pages[0]!, pages[5]!], needsYou: 0, dueForYou: 0 }, "1 page · 1 bio"],
    [
      { pages: [index], needsYou: 0, dueForYou: 3 },
      "0 pages · 0 bios · 3 of your facts due for review",
    ],
  ])("heads the view with its counts", (change, expected) => {
    expect(headerSummary({ ...overview, ...change })).toBe(expected);
  });

  it.each([
    ["plain", [{ text: "plain", marked: false }]],
    [
      "we «deploy» on «Fridays»!",
      [
        { text: "we ", marked: false },
        { text: "deploy", marked: true },
        { text: " on ", marked: false },
        { text: "Fridays", marked: true },
        { text: "!", marked: false },
      ],
    ],
    ["«» «a", [{ text: " «a", marked: false }]],
    ["", []],
  ])("marks the matched words of the snippet %j", (snippet, expected) => {
    expect(snippetParts(snippet)).toEqual(expected);
  });
});
