// Evaluation cases: the editor's rules, and the lines the case list and results show.
import type {
  CaseFields,
  CheckKind,
  EvalCase,
  EvalCheck,
  EvalResult,
  EvalRun,
} from "../clients/configs";

export const CHECK_KINDS: readonly { value: CheckKind; label: string }[] = [
  { value: "includes", label: "Must include" },
  { value: "excludes", label: "Must not include" },
  { value: "max_words", label: "At most words" },
  { value: "has_block", label: "Has a block" },
  { value: "no_block", label: "Has no block" },
];

export const BLOCK_PLACEHOLDER = "table, chart, poll… or any";

export const isBlockCheck = (kind: string) => kind === "has_block" || kind === "no_block";

const kindLabel = (kind: string) => CHECK_KINDS.find((k) => k.value === kind)?.label ?? kind;

/** "must include tokens", "at most words 80". */
export function checkText(check: EvalCheck): string {
  return `${kindLabel(check.kind).toLowerCase()} ${check.value}`;
}

const PROMPT_SHOWN = 120;

/** “{prompt's first 120 characters}” · {checks, or "a person reviews it"}. */
export function caseDetail(c: Pick<EvalCase, "prompt" | "checks">): string {
  const checks = c.checks.length ? c.checks.map(checkText).join(", ") : "a person reviews it";
  return `“${[...c.prompt].slice(0, PROMPT_SHOWN).join("")}” · ${checks}`;
}

/** The case editor's form. */
export type CaseDraft = CaseFields;

export const NEW_CASE: CaseDraft = { name: "", prompt: "", checks: [], required: true };

export function draftOf(c: EvalCase | null): CaseDraft {
  return c
    ? {
        name: c.name,
        prompt: c.prompt,
        checks: c.checks.map((k) => ({ ...k })),
        required: c.required,
      }
    : { ...NEW_CASE, checks: [] };
}

export const addCheck = (draft: CaseDraft): CaseDraft => ({
  ...draft,
  checks: [...draft.checks, { kind: "includes", value: "" }],
});

export const canSaveCase = (draft: CaseDraft) => !!draft.name.trim() && !!draft.prompt.trim();

/** What is sent: trimmed name, and only the checks that have a value. */
export function caseBody(draft: CaseDraft): CaseFields {
  return {
    name: draft.name.trim(),
    prompt: draft.prompt,
    checks: draft.checks
      .map((c) => ({ kind: c.kind, value: c.value.trim() }))
      .filter((c) => c.value !== ""),
    required: draft.required,
  };
}

const STATUS_WORDS: Record<string, string> = {
  pending: "running",
  passed: "passed",
  failed: "failed",
  review: "needs review",
  error: "didn't finish",
};

export const resultStatus = (status: string) => STATUS_WORDS[status] ?? status;

export const isRunning = (run: EvalRun | undefined) => run?.status === "running";

/** "Results · in progress" or "Results · {status}". */
export const resultsTitle = (run: EvalRun) =>
  `Results · ${isRunning(run) ? "in progress" : run.status}`;

/** Someone should look at it: it waits for a review, or got worse than before. */
export const opensByDefault = (r: EvalResult) => r.status === "review" || r.regression;

/** A finished answer of a run that went its course can be passed or failed by hand. */
export const canReview = (run: EvalRun, r: EvalResult) =>
  run.status !== "cancelled" && ["passed", "failed", "review"].includes(r.status);

/** "Last run {when}: {passed} of {total} passed", or "Not run yet.". */
export function lastRunLine(run: EvalRun | undefined, when: (at: string) => string): string {
  if (!run) return "Not run yet.";
  const stale = run.current ? "" : ", on settings that have changed since";
  return `Last run ${when(run.createdAt)}: ${run.passed} of ${run.total} passed${stale}`;
}

/** The latest run still has answers to wait for (a run with no results yet has them all). */
export function hasPending(runs: readonly EvalRun[]): boolean {
  const latest = runs[0];
  if (!latest || !isRunning(latest)) return false;
  return !latest.results.length || latest.results.some((r) => r.status === "pending");
}
