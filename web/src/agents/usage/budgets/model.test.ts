// @vitest-environment node
import type { Budget } from "../client";
import {
  budgetTitle,
  checkDraft,
  coversText,
  draftFields,
  eachSummary,
  heldText,
  limitHint,
  meterPercent,
  newDraft,
  peopleShown,
  plainNumber,
  usedLine,
  type BudgetDraft,
} from "./model";

const draft = (over: Partial<BudgetDraft>): BudgetDraft => ({ ...newDraft(), ...over });

describe("the budget editor's checks", () => {
  it.each([
    ["20", "usd", undefined],
    ["0.5", "usd", undefined],
    [".5", "minutes", undefined],
    ["7.", "runs", undefined],
    ["", "usd", "More than nothing"],
    ["0", "usd", "More than nothing"],
    ["0.000", "minutes", "More than nothing"],
    [".", "usd", "More than nothing"],
    ["1.2.3", "usd", "More than nothing"],
    ["0", "runs", "More than nothing"],
    ["2.5", "runs", "A whole number of runs"],
    ["10", "runs", undefined],
  ] as const)("limit %j in %s: %s", (limit, metric, error) => {
    expect(checkDraft(draft({ limit, metric })).limit).toBe(error);
  });

  it("needs a person for a one-person budget, and sends them only for one", () => {
    expect(checkDraft(draft({ appliesTo: "member", memberId: null })).member).toBe(true);
    expect(checkDraft(draft({ appliesTo: "member", memberId: "m-1" })).member).toBeUndefined();

    // A person picked, then "each" chosen: the body carries no one.
    const each = draftFields(draft({ appliesTo: "each", memberId: "m-1" }), "agent", "a-1");
    expect(each).toEqual({
      scope: "agent",
      agentId: "a-1",
      appliesTo: "each",
      memberId: null,
      period: "month",
      metric: "usd",
      limit: 20,
      onExceed: "warn",
    });
    const one = draftFields(
      draft({ appliesTo: "member", memberId: "m-1", limit: "12.5", onExceed: "pause" }),
      "workspace",
      "a-1",
    );
    expect(one).toMatchObject({ agentId: null, memberId: "m-1", limit: 12.5, onExceed: "pause" });
  });

  it("says what the limit is per period, and where weeks start", () => {
    expect(limitHint("month")).toBe("Its monthly limit. Days start at midnight where you are.");
    expect(limitHint("week")).toBe(
      "Its weekly limit. Weeks start on Monday. Days start at midnight where you are.",
    );
  });

  it("shows stored limits without exponents", () => {
    expect(plainNumber(20)).toBe("20");
    expect(plainNumber(0.0000005)).toBe("0.0000005");
    expect(plainNumber(Number.NaN)).toBe("");
  });
});

const budget = (over: Partial<Budget> = {}): Budget => ({
  id: "b-1",
  scope: "agent",
  agentId: "a-1",
  appliesTo: "all",
  memberId: null,
  metric: "usd",
  period: "month",
  limit: 20,
  onExceed: "warn",
  used: 4,
  state: "ok",
  resetsAt: "2026-04-01T00:00:00Z",
  ...over,
});

describe("a budget card's texts", () => {
  it.each([
    // appliesTo, scope, view, text
    ["all", "agent", "agent", "Everything Scout runs"],
    ["all", "workspace", "workspace", "Every run in the workspace"],
    ["all", "workspace", "mine", "Every run in the workspace"],
    ["member", "agent", "agent", "Tomás Berg's requests"],
    ["member", "agent", "mine", "Your requests of Scout"],
    ["member", "workspace", "mine", "Your requests of any agent"],
    ["each", "agent", "agent", "Each person's own requests"],
    ["each", "agent", "mine", "Your requests of Scout. Everyone has the same."],
    ["each", "workspace", "mine", "Your requests of any agent. Everyone has the same."],
  ] as const)("%s of a %s budget in the %s view: %s", (appliesTo, scope, view, text) => {
    const names = { view, agentName: "Scout", personName: "Tomás Berg" };
    expect(coversText({ appliesTo, scope }, names)).toBe(text);
  });

  it("titles the limit per period in the shared formats", () => {
    expect(budgetTitle(budget())).toBe("$20.00 a month");
    expect(budgetTitle(budget({ metric: "minutes", limit: 120, period: "week" }))).toBe(
      "2 h a week",
    );
    expect(budgetTitle(budget({ metric: "runs", limit: 1, period: "day" }))).toBe("1 run a day");
    expect(usedLine(budget({ metric: "minutes", limit: 120, used: 45 }))).toBe(
      "0.8 of 2 h this month",
    );
    expect(usedLine(budget({ metric: "runs", limit: 10, used: 3, period: "day" }))).toBe(
      "3 of 10 runs today",
    );
  });

  it("draws the meter between empty and full", () => {
    expect(meterPercent(5, 20)).toBe(25);
    expect(meterPercent(30, 20)).toBe(100);
    expect(meterPercent(-1, 20)).toBe(0);
    expect(meterPercent(3, 0)).toBe(100);
    expect(meterPercent(0, 0)).toBe(0);
  });

  it("lists five people of an each-person budget, then how many more", () => {
    const people = Array.from({ length: 7 }, (_, i) => `m-${i}`);
    const { shown, more } = peopleShown(people);
    expect(shown).toEqual(["m-0", "m-1", "m-2", "m-3", "m-4"]);
    expect(eachSummary(budget({ limit: 5 }), more)).toBe("And 2 more. Each has $5.00 this month.");

    const few = peopleShown(people.slice(0, 5));
    expect(few.more).toBe(0);
    expect(eachSummary(budget({ metric: "runs", limit: 3, period: "week" }), few.more)).toBe(
      "Each has 3 runs this week.",
    );
    expect(peopleShown(undefined)).toEqual({ shown: [], more: 0 });
  });

  it.each([
    [0, true, null],
    [1, false, "1 request is waiting on it."],
    [1, true, "1 request is waiting on it. Raise it, or let one through from its card."],
    [3, false, "3 requests are waiting on it."],
  ])("%i held, manager %s", (held, manager, text) => {
    expect(heldText(held, manager)).toBe(text);
  });
});
