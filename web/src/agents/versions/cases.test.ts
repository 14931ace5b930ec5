// @vitest-environment node
import { evaluationOf, type EvalRun } from "../clients/configs";
import {
  addCheck,
  canReview,
  canSaveCase,
  caseBody,
  caseDetail,
  draftOf,
  hasPending,
  lastRunLine,
  opensByDefault,
  resultStatus,
  resultsTitle,
} from "./cases";

const run = (fields: Record<string, unknown>): EvalRun =>
  evaluationOf({ runs: [{ id: "r1", status: "done", createdAt: "t", ...fields }] }).runs[0]!;
const results = (...statuses: string[]) =>
  statuses.map((status, i) => ({ caseId: `c${i}`, status }));

describe("the case editor", () => {
  it("starts a new case empty and required, and adds “Must include” checks", () => {
    const draft = addCheck(draftOf(null));
    expect(draft).toEqual({
      name: "",
      prompt: "",
      checks: [{ kind: "includes", value: "" }],
      required: true,
    });
  });

  it("edits a copy of a saved case's checks", () => {
    const saved = evaluationOf({
      cases: [{ id: "c1", name: "n", prompt: "p", checks: [{ kind: "excludes", value: "x" }] }],
    }).cases[0]!;
    const draft = draftOf(saved);
    draft.checks[0]!.value = "y";
    expect(saved.checks[0]!.value).toBe("x");
  });

  it.each([
    ["a name and a prompt", { name: "Tokens", prompt: "Style it" }, true],
    ["no name", { name: "  ", prompt: "Style it" }, false],
    ["no prompt", { name: "Tokens", prompt: "\n" }, false],
  ])("with %s it can be saved: %s", (_, fields, ok) => {
    expect(canSaveCase({ ...draftOf(null), ...fields })).toBe(ok);
  });

  it("drops checks with empty values and trims the rest", () => {
    const body = caseBody({
      name: " Tokens ",
      prompt: "Restyle the header\n",
      checks: [
        { kind: "includes", value: " var(--space " },
        { kind: "excludes", value: "   " },
        { kind: "has_block", value: "" },
        { kind: "max_words", value: "80" },
      ],
      required: false,
    });
    expect(body).toEqual({
      name: "Tokens",
      prompt: "Restyle the header\n",
      checks: [
        { kind: "includes", value: "var(--space" },
        { kind: "max_words", value: "80" },
      ],
      required: false,
    });
  });
});

describe("caseDetail", () => {
  it.each([
    [
      "its checks, each in lower case with its value",
      {
        prompt: "Restyle the header",
        checks: [
          { kind: "includes", value: "tokens" },
          { kind: "max_words", value: "80" },
          { kind: "no_block", value: "table" },
        ],
      },
      "“Restyle the header” · must include tokens, at most words 80, has no block table",
    ],
    [
      "a person reviewing it without checks",
      { prompt: "Say hi", checks: [] },
      "“Say hi” · a person reviews it",
    ],
  ])("shows %s", (_, c, line) => {
    expect(caseDetail(c)).toBe(line);
  });

  it("keeps the first 120 characters of a long prompt, never splitting an emoji", () => {
    const prompt = `${"a".repeat(119)}😀 and more`;
    expect(caseDetail({ prompt, checks: [] })).toBe(`“${"a".repeat(119)}😀” · a person reviews it`);
  });
});

describe("results", () => {
  it.each([
    ["pending", "running"],
    ["passed", "passed"],
    ["failed", "failed"],
    ["review", "needs review"],
    ["error", "didn't finish"],
  ])("reads %s as “%s”", (status, word) => {
    expect(resultStatus(status)).toBe(word);
  });

  it.each([
    ["running", "Results · in progress"],
    ["cancelled", "Results · cancelled"],
    ["done", "Results · done"],
  ])("titles a %s run “%s”", (status, title) => {
    expect(resultsTitle(run({ status }))).toBe(title);
  });

  it("opens results that need review or regressed", () => {
    const [passed, review, regressed] = run({
      results: [
        { caseId: "a", status: "passed" },
        { caseId: "b", status: "review" },
        { caseId: "c", status: "passed", regression: true },
      ],
    }).results;
    expect([passed, review, regressed].map((r) => opensByDefault(r!))).toEqual([false, true, true]);
  });

  it.each([
    ["done", ["passed", "failed", "review", "pending", "error"], [true, true, true, false, false]],
    ["cancelled", ["passed", "failed", "review"], [false, false, false]],
  ])("in a %s run offers Pass and Fail on %j: %j", (status, statuses, offered) => {
    const r = run({ status, results: results(...statuses) });
    expect(r.results.map((x) => canReview(r, x))).toEqual(offered);
  });

  it.each([
    [undefined, "Not run yet."],
    [{ passed: 2, total: 3 }, "Last run today at 9:00 AM: 2 of 3 passed"],
    [
      { passed: 3, total: 3, current: false },
      "Last run today at 9:00 AM: 3 of 3 passed, on settings that have changed since",
    ],
  ])("the last run line for %j", (fields, line) => {
    expect(lastRunLine(fields && run(fields), () => "today at 9:00 AM")).toBe(line);
  });
});

describe("hasPending", () => {
  it.each([
    ["no run", [], false],
    [
      "a running run with pending answers",
      [run({ status: "running", results: results("passed", "pending") })],
      true,
    ],
    ["a running run that has just started", [run({ status: "running", results: [] })], true],
    [
      "a running run with no answer pending",
      [run({ status: "running", results: results("passed", "review") })],
      false,
    ],
    ["a finished run", [run({ status: "done", results: results("pending") })], false],
    [
      "an older running run behind a finished one",
      [run({ status: "done" }), run({ status: "running", results: results("pending") })],
      false,
    ],
  ])("%s: %s", (_, runs, pending) => {
    expect(hasPending(runs)).toBe(pending);
  });
});
