// An agent's evaluation: cases, runs whose results a control finishes, reviews, and the gate
// that makes publishing wait for a passing run on exactly the settings being published.
import { requireManager } from "./agentAdmin.ts";
import { settingsOf } from "./agentSettings.ts";
import { toolsOf } from "./agentTools.ts";
import type { Controls } from "./control.ts";
import {
  agentChanged,
  agentFor,
  governanceStore,
  requireDecidesAsOwner,
  type ConfigExtras,
  type ConfigSnapshot,
  type EvalCase,
  type EvalCheck,
  type EvalResult,
  type EvalRun,
} from "./governanceStore.ts";
import { HttpError, Layered, field, type Ctx, type Router } from "./http.ts";
import { agentInfo, agentNamed, isRec, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";

type Rec = Record<string, unknown>;

export const CHECK_KINDS = ["includes", "excludes", "max_words", "has_block", "no_block"];
const RESULT_STATUSES = ["passed", "failed", "review", "error"];
const CASE_NAME_MAX = 80;
const PROMPT_MAX = 4000;
const CHECKS_MAX = 20;

const sorted = (list: string[]) => [...list].sort();

/** What an agent is now, as a version would keep it. */
export function snapshotOf(
  state: State,
  agent: MemberRec,
): { config: ConfigSnapshot; extras: ConfigExtras } {
  const s = settingsOf(agent);
  const tools = toolsOf(state, agent.id);
  const str = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    config: {
      runtime: str(s.runtime),
      model: str(s.model),
      accessLevel: str(s.accessLevel),
      template: str(s.template),
      skills: sorted(tools.skills),
      mcpServers: sorted(tools.servers.map((x) => x.name)),
      instructions: str(s.instructions),
    },
    extras: {
      commandGroups: sorted(Array.isArray(s.commandGroups) ? (s.commandGroups as string[]) : []),
      web: s.web !== false,
      permissionMode: str(s.permissionMode),
      examples: Array.isArray(s.examples) ? structuredClone(s.examples) : [],
      tools: structuredClone(tools.tools) as Rec,
    },
  };
}

/** The settings an evaluation runs on: everything but the examples, which answers don't use. */
export function evalKey(state: State, agent: MemberRec): string {
  const { config, extras } = snapshotOf(state, agent);
  const { examples: _e, ...rest } = extras;
  return JSON.stringify({ config, rest });
}

function blocksIn(output: string): string[] {
  const kinds = [...output.matchAll(/^```\s*([\w-]+)/gm)].map((m) => m[1]!.toLowerCase());
  if (/^\s*\|.*\|\s*$/m.test(output) && /^\s*\|?\s*:?-{3,}/m.test(output)) kinds.push("table");
  return kinds;
}

export function checkPasses(check: EvalCheck, output: string): boolean {
  const has = output.toLowerCase().includes(check.value.toLowerCase());
  const block = blocksIn(output).some(
    (k) => check.value.toLowerCase() === "any" || k === check.value.toLowerCase(),
  );
  switch (check.kind) {
    case "includes":
      return has;
    case "excludes":
      return !has;
    case "max_words":
      return (output.match(/\S+/g)?.length ?? 0) <= Number(check.value);
    case "has_block":
      return block;
    case "no_block":
      return !block;
    default:
      return false;
  }
}

const casesOf = (state: State, agentId: string) => {
  const s = governanceStore(state);
  let list = s.cases.get(agentId);
  if (!list) {
    list = [];
    s.cases.set(agentId, list);
  }
  return list;
};

/** The agent's runs, newest first. */
const runsOf = (state: State, agentId: string) =>
  governanceStore(state)
    .runs.filter((r) => r.agentId === agentId)
    .reverse();

const passedIn = (run: EvalRun) => run.results.filter((r) => r.status === "passed").length;

/** The newest run that wasn't stopped. */
export function latestRun(state: State, agentId: string): EvalRun | undefined {
  return runsOf(state, agentId).find((r) => r.status !== "cancelled");
}

function plural(n: number, one: string, many: string) {
  return `${n} ${n === 1 ? one : many}`;
}

/** Whether a new version may be published now, and why not. */
export function promotionOf(
  state: State,
  agent: MemberRec,
): { allowed: boolean; reason: string | null } {
  if (agentInfo(agent).evalGate !== true) return { allowed: true, reason: null };
  const no = (reason: string) => ({ allowed: false, reason });
  const run = latestRun(state, agent.id);
  if (!run) return no("Publishing needs a passing evaluation: run one first.");
  if (run.status === "running") return no("Wait for the evaluation to finish.");
  if (run.configKey !== evalKey(state, agent)) {
    return no("The last evaluation ran on settings that have changed since: run it again.");
  }
  const required = run.results.filter(
    (r) => run.cases.find((c) => c.id === r.caseId)?.required !== false,
  );
  const failed = required.filter((r) => r.status === "failed" || r.status === "error").length;
  if (failed) {
    return no(
      `The last evaluation didn't pass: ${plural(failed, "required case", "required cases")} failed.`,
    );
  }
  const review = required.filter((r) => r.status === "review" || r.status === "pending").length;
  if (review) {
    return no(`${plural(review, "answer needs", "answers need")} a review before it passes.`);
  }
  return { allowed: true, reason: null };
}

/** What a version records of the evaluation it was published on. */
export function evaluationForVersion(state: State, agent: MemberRec, override: string | null) {
  const run = latestRun(state, agent.id);
  const fits = run && run.status === "done" && run.configKey === evalKey(state, agent);
  if (!fits && !override) return null;
  return {
    passed: fits ? passedIn(run) : 0,
    total: fits ? run.results.length : 0,
    override,
  };
}

function runView(state: State, agent: MemberRec, run: EvalRun): Rec {
  return {
    id: run.id,
    status: run.status,
    createdAt: run.createdAt,
    passed: passedIn(run),
    total: run.results.length,
    current: run.configKey === evalKey(state, agent),
    results: run.results,
  };
}

export function evaluationView(state: State, agent: MemberRec): Rec {
  return {
    cases: casesOf(state, agent.id),
    runs: runsOf(state, agent.id).map((r) => runView(state, agent, r)),
    gate: agentInfo(agent).evalGate === true,
    promotion: promotionOf(state, agent),
  };
}

function checkedCase(body: unknown): Omit<EvalCase, "id"> {
  const b = isRec(body) ? body : {};
  const name = typeof b.name === "string" ? b.name.trim() : "";
  if (!name) throw new HttpError(400, "Give the case a name.");
  if ([...name].length > CASE_NAME_MAX) {
    throw new HttpError(400, `Keep a case's name to ${CASE_NAME_MAX} characters.`);
  }
  const prompt = typeof b.prompt === "string" ? b.prompt.trim() : "";
  if (!prompt) throw new HttpError(400, "Write what to ask it.");
  if ([...prompt].length > PROMPT_MAX) {
    throw new HttpError(
      400,
      `Keep what to ask it to ${PROMPT_MAX.toLocaleString("en-US")} characters.`,
    );
  }
  const given = b.checks ?? [];
  if (!Array.isArray(given)) throw new HttpError(400, "checks is a list of {kind, value}.");
  const checks: EvalCheck[] = [];
  for (const c of given) {
    const kind = isRec(c) ? c.kind : undefined;
    if (typeof kind !== "string" || !CHECK_KINDS.includes(kind)) {
      throw new HttpError(400, `A check's kind is one of ${CHECK_KINDS.join(", ")}.`);
    }
    const value = isRec(c) && typeof c.value === "string" ? c.value.trim() : "";
    // Checks left empty are dropped, as the editor says.
    if (!value) continue;
    if (kind === "max_words" && !/^[1-9]\d{0,5}$/.test(value)) {
      throw new HttpError(400, "“At most words” needs a whole number, like 120.");
    }
    checks.push({ kind, value });
  }
  if (checks.length > CHECKS_MAX) throw new HttpError(400, `Give at most ${CHECKS_MAX} checks.`);
  const required = b.required === undefined ? true : b.required;
  if (typeof required !== "boolean") throw new HttpError(400, "required is true or false.");
  return { name, prompt, checks, required };
}

/** Finishes a run's pending results: as given, else as each case's checks decide. */
export function advanceRun(
  state: State,
  run: EvalRun,
  given: { caseId: string; status?: string; output?: string }[] = [],
): void {
  const before = governanceStore(state)
    .runs.filter((r) => r.agentId === run.agentId && r.status === "done" && r !== run)
    .at(-1);
  for (const result of run.results) {
    if (result.status !== "pending") continue;
    const kase = run.cases.find((c) => c.id === result.caseId);
    const asked = given.find((g) => g.caseId === result.caseId);
    const output = asked?.output ?? `Here's my answer to “${kase?.prompt ?? ""}”.`;
    const checks = (kase?.checks ?? []).map((check) => ({
      check,
      passed: checkPasses(check, output),
    }));
    const decided = !checks.length ? "review" : checks.every((c) => c.passed) ? "passed" : "failed";
    result.status = asked?.status ?? decided;
    result.output = output;
    result.checks = checks;
    const was = before?.results.find((r) => r.caseId === result.caseId)?.status;
    result.regression =
      was === "passed" && (result.status === "failed" || result.status === "error");
  }
  if (run.results.every((r) => r.status !== "pending")) run.status = "done";
}

export function evalsApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const managed = (ctx: Ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    return { state, at, agent };
  };
  const runOf = (state: State, agent: MemberRec, id: string | undefined) => {
    const run = governanceStore(state).runs.find((x) => x.id === id && x.agentId === agent.id);
    if (!run) throw new HttpError(404, "That evaluation run isn't there.");
    return run;
  };
  const caseOf = (state: State, agent: MemberRec, id: string | undefined) => {
    const kase = casesOf(state, agent.id).find((c) => c.id === id);
    if (!kase) throw new HttpError(404, "That case isn't there any more.");
    return kase;
  };

  r.on("GET", "/api/agents/:id/evals", (ctx) => {
    const { state, agent } = managed(ctx);
    return evaluationView(state, agent);
  });

  r.on("POST", "/api/agents/:id/eval-cases", (ctx) => {
    const { state, agent } = managed(ctx);
    const kase: EvalCase = { id: `case-${(state.nextId += 1)}`, ...checkedCase(ctx.body) };
    casesOf(state, agent.id).push(kase);
    return kase;
  });

  r.on("PUT", "/api/agents/:id/eval-cases/:caseId", (ctx) => {
    const { state, agent } = managed(ctx);
    const kase = caseOf(state, agent, ctx.params.caseId);
    Object.assign(kase, checkedCase(ctx.body));
    return kase;
  });

  r.on("DELETE", "/api/agents/:id/eval-cases/:caseId", (ctx) => {
    const { state, agent } = managed(ctx);
    const kase = caseOf(state, agent, ctx.params.caseId);
    const list = casesOf(state, agent.id);
    list.splice(list.indexOf(kase), 1);
    return {};
  });

  r.on("POST", "/api/agents/:id/evals", (ctx) => {
    const { state, agent } = managed(ctx);
    const cases = casesOf(state, agent.id);
    if (!cases.length) throw new HttpError(400, "Add a case first.");
    if (runsOf(state, agent.id).some((x) => x.status === "running")) {
      throw new HttpError(409, "An evaluation is running already.");
    }
    const run: EvalRun = {
      id: `eval-${(state.nextId += 1)}`,
      agentId: agent.id,
      status: "running",
      createdAt: new Date().toISOString(),
      configKey: evalKey(state, agent),
      cases: structuredClone(cases),
      results: cases.map((c): EvalResult => ({
        caseId: c.id,
        status: "pending",
        regression: false,
        checks: [],
        output: null,
        reviewedBy: null,
        reviewNote: null,
      })),
    };
    governanceStore(state).runs.push(run);
    return runView(state, agent, run);
  });

  r.on("POST", "/api/agents/:id/evals/:runId/cancel", (ctx) => {
    const { state, agent } = managed(ctx);
    const run = runOf(state, agent, ctx.params.runId);
    if (run.status === "running") {
      run.status = "cancelled";
      for (const result of run.results) if (result.status === "pending") result.status = "error";
    }
    return runView(state, agent, run);
  });

  r.on("POST", "/api/agents/:id/evals/:runId/results/:caseId/review", (ctx) => {
    const { state, at, agent } = managed(ctx);
    const run = runOf(state, agent, ctx.params.runId);
    if (run.status === "cancelled") throw new HttpError(409, "That run was stopped.");
    const result = run.results.find((x) => x.caseId === ctx.params.caseId);
    if (!result) throw new HttpError(404, "That case wasn't in this run.");
    if (!["passed", "failed", "review"].includes(result.status)) {
      throw new HttpError(409, "That answer isn't in yet.");
    }
    const passed = field(ctx.body, "passed");
    if (typeof passed !== "boolean") throw new HttpError(400, "passed is true or false.");
    const note = field(ctx.body, "note") ?? "";
    if (typeof note !== "string") throw new HttpError(400, "A note is text.");
    if ([...note].length > 500) throw new HttpError(400, "Keep a note to 500 characters.");
    Object.assign(result, {
      status: passed ? "passed" : "failed",
      reviewedBy: at.me.id,
      reviewNote: note.trim() || null,
    });
    return evaluationView(state, agent);
  });

  r.on("PUT", "/api/agents/:id/eval-gate", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    requireDecidesAsOwner(state, agent, at.me, `change how ${agent.displayName} is published`);
    const on = field(ctx.body, "on");
    if (typeof on !== "boolean") throw new HttpError(400, "on is true or false.");
    agent.agent = { ...agentInfo(agent), evalGate: on };
    return agentChanged(realtime, agent);
  });

  return r;
}

export function evalsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  // {results?: [{caseId, status?, output?}]}: finishes the run's pending results; "latest" for
  // the agent's newest run.
  r.on("POST", "/_control/agents/:id/evals/:runId/advance", ({ params, body }) => {
    const state = controls.state;
    const agent = agentNamed(state, workspaceOf(state, body), params.id);
    const run =
      params.runId === "latest"
        ? runsOf(state, agent.id)[0]
        : governanceStore(state).runs.find((x) => x.id === params.runId && x.agentId === agent.id);
    if (!run) throw new HttpError(404, `${agent.displayName} has no such evaluation run.`);
    const given = field(body, "results") ?? [];
    if (!Array.isArray(given)) throw new HttpError(400, "results is a list.");
    const results = given.map((g) => {
      if (!isRec(g) || typeof g.caseId !== "string")
        throw new HttpError(400, "Each result names its caseId.");
      if (g.status !== undefined && !RESULT_STATUSES.includes(String(g.status))) {
        throw new HttpError(400, `A result's status is one of ${RESULT_STATUSES.join(", ")}.`);
      }
      return {
        caseId: g.caseId,
        status: typeof g.status === "string" ? g.status : undefined,
        output: typeof g.output === "string" ? g.output : undefined,
      };
    });
    advanceRun(state, run, results);
    return runView(state, agent, run);
  });

  return r;
}
