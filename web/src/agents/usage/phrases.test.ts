// @vitest-environment node
import type { CostlyRun, UsageNoticeRecord, UsageTotals } from "./client";
import {
  breakdownTabs,
  costlyRunLine,
  costlyRunTokens,
  defaultBreakdown,
  figures,
  footText,
  lineShares,
  noticeText,
  unpricedNote,
} from "./phrases";

const names = {
  agent: (id: string) => ({ a1: "Scout", a2: "Quill" })[id] ?? "Removed member",
  person: (id: string) => ({ m1: "Mira", m2: "Tomás" })[id] ?? "Someone",
};

const notice = (fields: Partial<UsageNoticeRecord>): UsageNoticeRecord => ({
  id: "n1",
  agentId: null,
  memberId: null,
  period: "day",
  level: "warning",
  metric: "usd",
  used: 8,
  limit: 10,
  onExceed: "warn",
  resetsAt: "2025-03-10T00:00:00",
  ...fields,
});

describe("notices", () => {
  it.each<[string, Partial<UsageNoticeRecord>, string]>([
    [
      "a workspace cap nearing its limit",
      {},
      "Daily workspace cap is 80% used. $8.00 of $10.00. It starts again Mon 10 Mar, 00:00.",
    ],
    [
      "an agent's pausing budget used up",
      { agentId: "a1", level: "reached", onExceed: "pause", period: "month", used: 10 },
      "Monthly budget on Scout is used up. $10.00 of $10.00. New requests wait until Mon 10 Mar, 00:00, or until it's raised.",
    ],
    [
      "a warning budget used up still starts again",
      { agentId: "a2", level: "reached", metric: "runs", used: 5, limit: 5, period: "week" },
      "Weekly budget on Quill is used up. 5 of 5 runs. It starts again Mon 10 Mar, 00:00.",
    ],
    [
      "a person's share of an agent's budget",
      { agentId: "a1", memberId: "m2", metric: "minutes", used: 45, limit: 120 },
      "Tomás's daily budget on Scout is 80% used. 0.8 of 2 h. It starts again Mon 10 Mar, 00:00.",
    ],
    [
      "a person's share of the workspace cap",
      { memberId: "m1", period: "week" },
      "Mira's weekly workspace cap is 80% used. $8.00 of $10.00. It starts again Mon 10 Mar, 00:00.",
    ],
  ])("%s", (_, fields, text) => {
    expect(noticeText(notice(fields), names, "en-GB")).toBe(text);
  });
});

const totals = (fields: Partial<UsageTotals> = {}): UsageTotals => ({
  costUsd: 12,
  runs: 14,
  failed: 0,
  seconds: 4500,
  toolCalls: 1,
  inputTokens: 1200,
  outputTokens: 300,
  unpriced: 0,
  ...fields,
});

describe("figures", () => {
  it("shows the four figures with their details", () => {
    const [cost, runs, running, tokens] = figures(
      totals({ failed: 2, toolCalls: 1 }),
      totals({ costUsd: 10 }),
      30,
    );
    expect(cost).toEqual({
      id: "cost",
      value: "$12.00",
      label: "cost",
      detail: "+20% on the 30 days before",
    });
    expect(runs).toMatchObject({ value: "14", label: "runs", detail: "2 didn't finish" });
    expect(running).toMatchObject({ value: "1.3h", detail: "1 tool call" });
    expect(tokens).toMatchObject({ value: "1.5K", detail: "1.2K in · 300 out" });
  });

  it.each<[string, Partial<UsageTotals>, UsageTotals | null, string | null]>([
    [
      "a fall, with a true minus",
      { costUsd: 9 },
      totals({ costUsd: 10 }),
      "−10% on the 7 days before",
    ],
    ["no change", { costUsd: 10.02 }, totals({ costUsd: 10 }), "Same as the 7 days before"],
    ["a rise from little", { costUsd: 3 }, totals({ costUsd: 0.5 }), "+500% on the 7 days before"],
    [
      "nothing before, some unpriced",
      { unpriced: 3 },
      totals({ costUsd: 0 }),
      "3 runs without a cost",
    ],
    ["no previous range, one unpriced", { unpriced: 1 }, null, "1 run without a cost"],
    ["nothing to compare or note", {}, null, null],
  ])("cost detail: %s", (_, current, previous, detail) => {
    expect(figures(totals(current), previous, 7)[0]!.detail).toBe(detail);
  });

  it("says run for one and leaves out a zero failure count", () => {
    const runs = figures(totals({ runs: 1 }), null, 7)[1]!;
    expect(runs).toMatchObject({ value: "1", label: "run", detail: null });
  });
});

it.each<[number, boolean, string]>([
  [
    1,
    true,
    "1 run has no cost: its runtime didn't report one (Codex doesn't). Set prices for its models below.",
  ],
  [
    3,
    false,
    "3 runs have no cost: their runtime didn't report one (Codex doesn't). The workspace's owners can set prices for their models.",
  ],
])("unpriced note for %d run(s)", (n, owner, text) => {
  expect(unpricedNote(n, owner)).toBe(text);
});

it("writes the foot with the zone and whose requests", () => {
  expect(footText("mine", "America/New_York")).toMatch(
    /^Days are in your time zone \(America\/New York\)\. .* Only your own requests\.$/,
  );
  expect(footText("workspace", "UTC")).toMatch(
    /the price table's\. Never what was asked: a private room is named only to its members\.$/,
  );
});

describe("breakdown", () => {
  it.each([
    ["workspace", false, ["agents", "people", "places", "models"], "agents"],
    ["agent", false, ["people", "places", "models"], "people"],
    ["mine", true, ["agents", "places"], "agents"],
    ["agent", true, ["places"], "places"],
  ] as const)("%s (compact %s) offers %j, first %s", (scope, compact, ids, first) => {
    expect(breakdownTabs(scope, compact).map((t) => t.id)).toEqual(ids);
    expect(defaultBreakdown(scope, compact)).toBe(first);
  });

  it("sizes bars by cost when there is one, else by runs, at least 2 % when not zero", () => {
    const line = (runs: number, costUsd: number | null) => ({
      id: "x",
      label: "x",
      runs,
      seconds: 0,
      inputTokens: 0,
      outputTokens: 0,
      costUsd,
      unpriced: 0,
    });
    const lines = [line(1, 10), line(50, 0.01), line(4, null), line(0, 0)];
    expect(lineShares(lines, true)).toEqual([100, 2, 0, 0]);
    expect(lineShares(lines, false)).toEqual([2, 100, 8, 0]);
    expect(lineShares([], true)).toEqual([]);
  });
});

describe("costliest runs", () => {
  const run = (fields: Partial<CostlyRun>): CostlyRun => ({
    runId: "r1",
    agentLabel: "Scout",
    place: "#general",
    roomId: "c1",
    requestedBy: "m1",
    startedAt: "2025-03-04T10:00:00",
    seconds: 720,
    model: null,
    status: "succeeded",
    costUsd: 1.2,
    inputTokens: 1000,
    outputTokens: 200,
    ...fields,
  });
  const people = {
    viewerId: "m1",
    firstName: (id: string) => (id === "m2" ? "Tomás" : null),
    stamp: () => "Mar 4",
  };

  it.each<[string, Partial<CostlyRun>, string]>([
    ["the viewer's own", {}, "For you · Mar 4 · 12m"],
    [
      "a teammate's, with its model",
      { requestedBy: "m2", model: "gpt-5" },
      "For Tomás · Mar 4 · 12m · gpt-5",
    ],
    [
      "someone who left, stopped",
      { requestedBy: "m9", status: "cancelled" },
      "For someone who left · Mar 4 · 12m · stopped",
    ],
    [
      "no requester, failed",
      { requestedBy: null, status: "failed" },
      "For someone who left · Mar 4 · 12m · didn't finish",
    ],
  ])("%s", (_, fields, text) => {
    expect(costlyRunLine(run(fields), people)).toBe(text);
  });

  it("marks tokens priced from the table", () => {
    expect(costlyRunTokens(run({}))).toBe("1.2K tokens");
    expect(costlyRunTokens(run({ costSource: "prices" }))).toBe("1.2K tokens · priced");
  });
});
