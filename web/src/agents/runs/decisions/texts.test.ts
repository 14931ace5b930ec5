// @vitest-environment node
import { formatResetTime } from "../../../lib/format";
import { plainText, type InterruptedItem, type Run } from "../../../lib/live";
import {
  budgetHoldText,
  checkRaise,
  inputShown,
  limitChars,
  raiseStart,
  recoveryLead,
  recoveryRequest,
  recoveryTitle,
  resumeBlockedText,
  secondsLeft,
  timeLeftText,
  uncertainText,
  worktreeText,
  type BudgetHold,
} from "./texts";

const NOW = Date.parse("2025-03-03T10:00:00Z");
const inSeconds = (s: number) => new Date(NOW + s * 1000).toISOString();

describe("the countdown to the automatic denial", () => {
  it.each([
    [89, "89 s"],
    [90, "2 min"],
    [149, "2 min"],
    [150, "3 min"],
    [0, "0 s"],
    [-30, "0 s"],
  ])("%i s before the deadline reads %s", (s, text) => {
    expect(timeLeftText(secondsLeft(inSeconds(s), NOW)!)).toBe(text);
  });

  it("counts whole seconds, so 89.9 s left is still 89", () => {
    expect(secondsLeft(new Date(NOW + 89_900).toISOString(), NOW)).toBe(89);
  });

  it.each([null, undefined, "", "not a time"])("has no countdown without a deadline (%s)", (at) => {
    expect(secondsLeft(at, NOW)).toBeNull();
  });
});

describe("the permission input", () => {
  it("shows 600 characters whole and cuts the 601st with “…” until Show all", () => {
    const exact = "x".repeat(600);
    expect(inputShown(exact, false)).toEqual({ text: exact, long: false });
    const over = `${"y".repeat(600)}z`;
    expect(inputShown(over, false)).toEqual({ text: `${"y".repeat(600)}…`, long: true });
    expect(inputShown(over, true)).toEqual({ text: over, long: true });
  });

  it("counts an emoji as one character and never cuts one in half", () => {
    const text = "🙂".repeat(601);
    const shown = inputShown(text, false).text;
    expect(Array.from(shown)).toHaveLength(601);
    expect(shown.endsWith("🙂…")).toBe(true);
  });
});

describe("the raise form", () => {
  it.each([
    ["runs", 5, "10"],
    ["usd", 10, "15"],
    ["usd", 0.1, "0.15"],
    ["minutes", 90, "135"],
    ["usd", 2.5, "3.75"],
  ] as const)("starts a %s budget of %s at %s", (metric, limit, start) => {
    expect(raiseStart(metric, limit)).toBe(start);
  });

  it("keeps only digits and points as the person types", () => {
    expect(limitChars("$1,5a0.5 ")).toBe("150.5");
  });

  it.each([
    ["runs", 5, "10", 10, null],
    ["runs", 5, "5.5", null, "A whole number of runs"],
    ["runs", 5, "5", null, "More than 5 runs"],
    ["usd", 10, "10.01", 10.01, null],
    ["usd", 10, "10", null, "More than $10.00"],
    ["usd", 10, "", null, null],
    ["usd", 10, "1.2.3", null, null],
    ["usd", 10, ".", null, null],
    ["minutes", 60, "90", 90, null],
  ] as const)("a %s budget of %s takes %j: %s", (metric, current, text, limit, why) => {
    const check = checkRaise(text, metric, current);
    expect(check).toEqual(limit === null ? { ok: false, why } : { ok: true, limit });
  });
});

describe("the budget hold text", () => {
  const resetsAt = "2025-03-10T00:00:00Z";
  const reset = formatResetTime(resetsAt);
  const hold = (fields: Partial<BudgetHold>): BudgetHold => ({
    budgetId: "b-1",
    scope: "agent",
    metric: "usd",
    limit: 10,
    period: "month",
    memberId: null,
    resetsAt,
    ...fields,
  });
  const names = {
    agent: "Scout",
    viewerId: "m-me",
    personFirstName: "Tomás",
    ownerFirstName: "Mira",
    mayRaise: false,
  };

  it.each([
    [{}, true, "Scout reached its monthly budget ($10.00). This request waits until {reset}."],
    [
      {},
      false,
      "Scout reached its monthly budget ($10.00). This request waits until {reset}, or until Mira raises it.",
    ],
    [
      { memberId: "m-me", period: "day", metric: "runs", limit: 5 },
      false,
      "Scout reached your daily budget on it (5 runs). This request waits until {reset}, or until Mira raises it.",
    ],
    [
      { memberId: "m-tomas", period: "week", metric: "minutes", limit: 90 },
      true,
      "Scout reached Tomás's weekly budget on it (1.5 h). This request waits until {reset}.",
    ],
    [
      { scope: "workspace", metric: "minutes", limit: 89 },
      false,
      "Scout reached the workspace's monthly cap (89 min). This request waits until {reset}, or until an owner raises it.",
    ],
    [
      { scope: "workspace", memberId: "m-me", metric: "runs", limit: 1 },
      false,
      "Scout reached your monthly share of the workspace's cap (1 run). This request waits until {reset}, or until an owner raises it.",
    ],
  ] as const)("%j (may raise: %s)", (fields, mayRaise, text) => {
    expect(budgetHoldText(hold(fields), { ...names, mayRaise })).toBe(
      text.replace("{reset}", reset),
    );
  });

  it("says “its owner” for an agent whose owner isn't known", () => {
    expect(budgetHoldText(hold({}), { ...names, ownerFirstName: null })).toMatch(
      /, or until its owner raises it\.$/,
    );
  });
});

describe("the recovery card's texts", () => {
  const item = (
    fields: Partial<InterruptedItem> = {},
    run: Partial<Run> = {},
  ): InterruptedItem => ({
    run: { id: "r-1", agentMemberId: "a-scout", status: "interrupted", ...run },
    where: "#general",
    task: null,
    text: "Please **fix** the [login page](https://x.test) and run the tests",
    ...fields,
  });

  it("names the task when there is one, else where it was asked, with the request quoted", () => {
    const onTask = item({ task: { title: "Fix login" } });
    expect(recoveryTitle(onTask, "Scout")).toBe("Scout was interrupted on “Fix login”");
    expect(recoveryRequest(onTask, plainText)).toBe("");
    expect(recoveryTitle(item(), "Scout")).toBe("Scout was interrupted in #general");
    expect(recoveryRequest(item(), plainText)).toBe(
      "“Please fix the login page and run the tests”",
    );
    const long = recoveryRequest(item({ text: "a".repeat(400) }), plainText);
    expect(long).toBe(`“${"a".repeat(160)}”`);
  });

  it.each([
    [
      null,
      "Its outcome isn't known. It may have done part of it. Nothing is redone until you decide.",
    ],
    [
      "The computer went to sleep.",
      "The computer went to sleep. It may have done part of it. Nothing is redone until you decide.",
    ],
    [
      "lost the connection",
      "lost the connection. It may have done part of it. Nothing is redone until you decide.",
    ],
  ])("leads with the error %j", (error, text) => {
    expect(recoveryLead(item({}, { error }))).toBe(text);
  });

  it.each([
    [
      { branch: "fix/login", uncommitted: 3, computerName: "Mira's laptop" },
      "Its working copy, fix/login with 3 changes not committed, is on Mira's laptop.",
    ],
    [
      { branch: "fix/login", uncommitted: 1, computerName: "Mira's laptop" },
      "Its working copy, fix/login with 1 change not committed, is on Mira's laptop.",
    ],
    [
      { branch: "main", uncommitted: 0, computerName: "" },
      "Its working copy, main is on its computer.",
    ],
    [null, ""],
  ])("tells where the working copy is: %j", (worktree, text) => {
    expect(worktreeText(worktree)).toBe(text);
  });

  it.each([
    [0, ""],
    [
      1,
      "A pull request it was opening may or may not exist. Check with GitHub on its task first, so nothing's done twice.",
    ],
    [
      3,
      "3 things it did outside Pellmora may or may not exist. Check with GitHub on its task first, so nothing's done twice.",
    ],
  ])("warns of %i uncertain outside actions", (n, text) => {
    expect(uncertainText(n)).toBe(text);
  });

  it("says why it can't resume, first letter lower-cased", () => {
    expect(resumeBlockedText("The session wasn't kept")).toBe(
      "Can't resume: the session wasn't kept",
    );
    expect(resumeBlockedText(null)).toBe("");
  });
});
