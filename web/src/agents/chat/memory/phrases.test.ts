// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { MemoryRecord, RecallAnswer, RecallItem } from "../../memory/types";
import {
  forgetLabel,
  recallHeadline,
  recallLeftOut,
  recallMatchLead,
  recallMoreMatches,
  recallNothingMatches,
  rowSource,
} from "./phrases";

const names = {
  agentName: "Scout",
  viewerId: "u-mira",
  nameOf: (id: string) => ({ "u-tomas": "Tomás Ruiz" })[id],
};

describe("a row's source", () => {
  it.each<[string, Partial<MemoryRecord>, string]>([
    ["learned", { source: "learned" }, "Learned"],
    ["kept from before", { source: "migration" }, "Kept"],
    ["saved by the agent", { source: "agent" }, "Saved by Scout"],
    ["added by the viewer", { source: "person", addedBy: "u-mira" }, "You added it"],
    ["added by someone else", { source: "person", addedBy: "u-tomas" }, "Added by Tomás Ruiz"],
    ["added by someone unknown", { source: "person", addedBy: "u-gone" }, "Added by a person"],
  ])("%s", (_, fields, text) => {
    expect(rowSource({ id: "m", content: "x", createdAt: "", ...fields }, names)).toBe(text);
  });
});

it("names the forget button by the first 40 characters, never splitting a character", () => {
  const long = `${"🙂".repeat(39)}ab`;
  expect(forgetLabel(long)).toBe(`Forget “${"🙂".repeat(39)}a”`);
  expect(forgetLabel("I'm off on Fridays")).toBe("Forget “I'm off on Fridays”");
  expect(forgetLabel("Mira reviews release notes on Wednesday afternoons.")).toBe(
    "Forget “Mira reviews release notes on Wednesday”",
  );
});

describe("the recall check's answer", () => {
  const item = (n: number, reason?: string): RecallItem => ({
    memoryId: `m${n}`,
    content: `memory ${n}`,
    reason,
  });
  const items = (n: number) => Array.from({ length: n }, (_, i) => item(i));
  const answer = (fields: Partial<RecallAnswer>): RecallAnswer => ({
    core: { items: [] },
    matched: { items: [] },
    leftOut: { items: [] },
    ...fields,
  });

  it.each<[string, Partial<RecallAnswer>, string]>([
    [
      "every memory given",
      { all: true, total: 7 },
      "A run here gets all 7 memories it may use: few enough to give every one.",
    ],
    [
      "one of each",
      { core: { items: items(1) }, matched: { items: items(1) } },
      "A run here gets 1 core memory and the 1 memory that matches best.",
    ],
    [
      "counts with the ones the viewer can't see",
      { core: { items: items(1), unseen: 2 }, matched: { items: items(5), unseen: 7 } },
      "A run here gets 3 core memories and the 12 memories that match best.",
    ],
  ])("headline: %s", (_, fields, text) => {
    expect(recallHeadline(answer(fields))).toBe(text);
  });

  it("leads into the matches shown, in the singular or plural", () => {
    expect(recallMatchLead(answer({}))).toBe("");
    expect(recallMatchLead(answer({ matched: { items: items(1) } }))).toBe(
      " This one matches your question:",
    );
    expect(recallMatchLead(answer({ matched: { items: items(2) } }))).toBe(
      " These match your question:",
    );
  });

  it("says nothing matches only when no match exists and not every memory is given", () => {
    const text =
      "Nothing matches it, so a run here would rely on its core memories and memory_search.";
    expect(recallNothingMatches(answer({}))).toBe(text);
    expect(recallNothingMatches(answer({ all: true, total: 3 }))).toBeNull();
    expect(recallNothingMatches(answer({ matched: { items: [], unseen: 1 } }))).toBeNull();
  });

  it.each<[number, number, string | null]>([
    [4, 0, null],
    [6, 0, "and 2 more"],
    [3, 2, "and 2 more"],
  ])("with %s matches seen and %s unseen, the rest is %s", (seen, unseen, text) => {
    expect(recallMoreMatches(answer({ matched: { items: items(seen), unseen } }))).toBe(text);
  });

  it.each<[string, Partial<RecallAnswer["leftOut"]>, string | null]>([
    ["none", { items: [] }, null],
    [
      "one",
      { items: [item(1, "Kept for Tomás")] },
      "1 memory matches but isn't for a run here: Kept for Tomás",
    ],
    [
      "several, the first reason given",
      { items: [item(1), item(2, "From #finance")], unseen: 1 },
      "3 memories match but aren't for a run here: From #finance",
    ],
    [
      "only unseen ones",
      { items: [], unseen: 1 },
      "1 memory matches but isn't for a run here: Not for this run",
    ],
  ])("left out: %s", (_, leftOut, text) => {
    expect(recallLeftOut(answer({ leftOut: { items: [], ...leftOut } }))).toBe(text);
  });
});
