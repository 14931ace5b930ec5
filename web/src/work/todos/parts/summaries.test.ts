// @vitest-environment node
import { describe, expect, it } from "vitest";
import { canCheckGitHub, copyChanges, githubWarning, overlapWarning, usageLine } from "./summaries";
import { attemptHead } from "./summaries";
import { addLabel } from "./LabelEditor";
import { planHeading, planReady } from "./PlanSplit";

describe("usageLine", () => {
  it.each<[string, Parameters<typeof usageLine>[0], string]>([
    ["one run, priced", { runs: 1, seconds: 65, costUsd: 0.5 }, "1 run · 1:05 · $0.50"],
    [
      "delegated, long, estimated and partly hidden",
      {
        runs: 4,
        delegatedRuns: 2,
        seconds: 3725,
        costUsd: 12.345,
        estimatedRuns: 1,
        hiddenCostRuns: 1,
      },
      "4 runs (2 delegated to other agents) · 1:02:05 · $12.35, partly from the price table · 1 with a cost you can't see",
    ],
    ["no cost known", { runs: 2, seconds: 0, costUsd: null }, "2 runs · 0:00 · an unknown cost"],
  ])("%s", (_, usage, expected) => {
    expect(usageLine(usage)).toBe(expected);
  });
});

describe("working copies", () => {
  it.each<[string, Parameters<typeof overlapWarning>[0], string]>([
    [
      "a visible task, few files",
      { taskId: "x", title: "Fix login", files: ["a.ts"] },
      "“Fix login” also changes a.ts. Maybe not a conflict: worth a look before merging.",
    ],
    [
      "a hidden task, many files",
      { taskId: "x", title: null, files: ["a", "b", "c", "d", "e"] },
      "Another task you can't see also changes a, b, c and 2 more. Maybe not a conflict: worth a look before merging.",
    ],
  ])("overlap: %s", (_, overlap, expected) => {
    expect(overlapWarning(overlap)).toBe(expected);
  });

  it.each<[string, Parameters<typeof copyChanges>[0], string]>([
    [
      "active with changes",
      { id: "w", status: "active", changedFiles: ["a"], uncommitted: 2 },
      "1 changed file · 2 not committed · kept on its computer until it's merged or pushed",
    ],
    ["removed, untouched", { id: "w", status: "removed" }, "Nothing changed yet"],
  ])("changes: %s", (_, copy, expected) => {
    expect(copyChanges(copy)).toBe(expected);
  });
});

describe("GitHub", () => {
  it.each<[{ status: string; error?: string | null }, string | null]>([
    [{ status: "failed", error: "Bad token" }, "Opening its pull request failed: Bad token."],
    [{ status: "failed" }, "Opening its pull request failed: GitHub refused it."],
    [
      { status: "uncertain" },
      "GitHub didn't answer when its pull request was opened, so it may or may not exist. Asking again checks first: never a second one.",
    ],
    [{ status: "done" }, null],
  ])("%j", (action, expected) => {
    expect(githubWarning(action)).toBe(expected);
  });

  it("offers the check only while something is unsure, not when everything failed", () => {
    expect(canCheckGitHub({ repository: "r", actions: [{ status: "failed" }] })).toBe(false);
    expect(
      canCheckGitHub({ repository: "r", actions: [{ status: "failed" }, { status: "pending" }] }),
    ).toBe(true);
  });
});

describe("attemptHead", () => {
  it.each<[string, Parameters<typeof attemptHead>[0], string | null, string]>([
    [
      "sent back, asked by someone",
      { messageId: "m", number: 2, kind: "send_back", createdAt: "" },
      "Ana",
      "#2 Robo, sent back · asked by Ana",
    ],
    [
      "repeating",
      { messageId: "m", number: 3, kind: "recurring", createdAt: "" },
      null,
      "#3 Robo, repeating",
    ],
    ["first", { messageId: "m", number: 1, kind: "handoff", createdAt: "" }, null, "#1 Robo"],
  ])("%s", (_, attempt, asker, expected) => {
    expect(attemptHead(attempt, "Robo", asker)).toBe(expected);
  });
});

describe("labels", () => {
  it.each<[string[], string, string[] | null]>([
    [[], "  Home ", ["Home"]],
    [["Home"], "home", null],
    [["Home"], "   ", null],
    [[], "x".repeat(40), ["x".repeat(32)]],
  ])("%j + %j", (labels, text, expected) => {
    expect(addLabel(labels, text)).toEqual(expected);
  });
});

describe("plan split", () => {
  it("needs a title and an agent on every item", () => {
    expect(planReady([{ title: "A", agentId: "x" }])).toBe(true);
    expect(
      planReady([
        { title: "A", agentId: "x" },
        { title: " ", agentId: "x" },
      ]),
    ).toBe(false);
    expect(planReady([{ title: "A", agentId: null }])).toBe(false);
    expect(planReady([])).toBe(false);
    expect(planHeading(null, 1)).toBe("The agent proposes splitting it into 1 sub-task");
    expect(planHeading("Robo", 3)).toBe("Robo proposes splitting it into 3 sub-tasks");
  });
});
