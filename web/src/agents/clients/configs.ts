// The configs client: an agent's published configuration versions, its evaluation, examples,
// and the agent directory others copy from. Answers are read defensively: whatever an older
// or partial server leaves out gets its default.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import type { Member } from "../../lib/api/types";
import { useLiveWorkspace } from "../../lib/live";

/** What a version carries of the agent: never its computer, folder, memories or keys. */
export interface ConfigSnapshot {
  runtime: string;
  model: string;
  accessLevel: string;
  template: string;
  skills: string[];
  /** Names only: whoever runs it adds their own. */
  mcpServers: string[];
  instructions: string;
}

export interface VersionEvaluation {
  passed: number;
  total: number;
  /** The reason it was published past a failed gate. */
  override: string | null;
}

export interface ConfigVersion {
  id: string;
  version: number;
  summary: string;
  publishedBy: string | null;
  publishedAt: string;
  /** Names of what changed since the version before. */
  changes: string[];
  evaluation: VersionEvaluation | null;
  config: ConfigSnapshot;
}

export interface VersionsAnswer {
  /** Newest first. */
  versions: ConfigVersion[];
  /** What changed since the latest version. */
  unpublished: string[];
  /** The agent's configuration as it is now. */
  current: ConfigSnapshot | null;
}

export type CheckKind = "includes" | "excludes" | "max_words" | "has_block" | "no_block";

export interface EvalCheck {
  kind: CheckKind | (string & {});
  value: string;
}

export interface EvalCase {
  id: string;
  name: string;
  prompt: string;
  checks: EvalCheck[];
  required: boolean;
}

export type EvalResultStatus = "pending" | "passed" | "failed" | "review" | "error";

export interface EvalResult {
  caseId: string;
  status: EvalResultStatus | (string & {});
  regression: boolean;
  checks: { check: EvalCheck; passed: boolean }[];
  output: string | null;
  reviewedBy: string | null;
  reviewNote: string | null;
}

export interface EvalRun {
  id: string;
  /** "running", "cancelled", "done"… */
  status: string;
  createdAt: string;
  passed: number;
  total: number;
  /** It ran on the settings the agent has now. */
  current: boolean;
  results: EvalResult[];
}

export interface Evaluation {
  cases: EvalCase[];
  /** Newest first. */
  runs: EvalRun[];
  /** Publishing needs a passing evaluation. */
  gate: boolean;
  promotion: { allowed: boolean; reason: string | null };
}

export interface CaseFields {
  name: string;
  prompt: string;
  checks: EvalCheck[];
  required: boolean;
}

export interface Example {
  request: string;
  outcome: string;
}

export type TeammatesRun = "restricted" | "isolated" | "owner_environment";

export interface DirectoryEntry {
  agentId: string;
  name: string;
  handle: string;
  purpose: string;
  online: boolean;
  runsOn: string | null;
  teammatesRun: TeammatesRun | null;
  requiresApproval: boolean;
  projects: { name: string }[];
  examples: Example[];
  latestVersion: { id: string; version: number; summary: string } | null;
  canUse: boolean;
  canCopy: boolean;
}

/** Something a copied or applied version needs that isn't there yet. */
export interface MissingItem {
  kind: string;
  name: string;
  detail: string;
}

/** The answer of copying or applying a version. */
export interface CopyAnswer {
  agent: Member | null;
  missing: MissingItem[];
}

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);
const str = (v: unknown, fallback = "") => (typeof v === "string" ? v : fallback);
const strOrNull = (v: unknown) => (typeof v === "string" && v ? v : null);
const num = (v: unknown, fallback = 0) =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback;
const strs = (v: unknown) =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
const list = <T>(v: unknown, read: (item: Rec) => T | null): T[] =>
  Array.isArray(v) ? v.flatMap((x) => (isRec(x) ? (read(x) ?? []) : [])) : [];

function snapshotOf(v: unknown): ConfigSnapshot {
  const c = isRec(v) ? v : {};
  return {
    runtime: str(c.runtime),
    model: str(c.model),
    accessLevel: str(c.accessLevel),
    template: str(c.template),
    skills: strs(c.skills),
    mcpServers: strs(c.mcpServers),
    instructions: str(c.instructions),
  };
}

export function versionOf(v: Rec): ConfigVersion | null {
  if (typeof v.id !== "string") return null;
  const e = isRec(v.evaluation) ? v.evaluation : null;
  return {
    id: v.id,
    version: num(v.version),
    summary: str(v.summary),
    publishedBy: strOrNull(v.publishedBy),
    publishedAt: str(v.publishedAt),
    changes: strs(v.changes),
    evaluation: e
      ? { passed: num(e.passed), total: num(e.total), override: strOrNull(e.override) }
      : null,
    config: snapshotOf(v.config),
  };
}

export function versionsOf(v: unknown): VersionsAnswer {
  const a = isRec(v) ? v : {};
  return {
    versions: list(a.versions, versionOf),
    unpublished: strs(a.unpublished),
    current: isRec(a.current) ? snapshotOf(a.current) : null,
  };
}

const checkOf = (c: Rec): EvalCheck | null =>
  typeof c.kind === "string" ? { kind: c.kind, value: str(c.value) } : null;

function caseOf(c: Rec): EvalCase | null {
  if (typeof c.id !== "string") return null;
  return {
    id: c.id,
    name: str(c.name),
    prompt: str(c.prompt),
    checks: list(c.checks, checkOf),
    required: c.required !== false,
  };
}

function resultOf(r: Rec): EvalResult | null {
  if (typeof r.caseId !== "string") return null;
  return {
    caseId: r.caseId,
    status: str(r.status, "pending"),
    regression: r.regression === true,
    checks: list(r.checks, (c) => {
      const check = isRec(c.check) ? checkOf(c.check) : null;
      return check ? { check, passed: c.passed === true } : null;
    }),
    output: typeof r.output === "string" ? r.output : null,
    reviewedBy: strOrNull(r.reviewedBy),
    reviewNote: strOrNull(r.reviewNote),
  };
}

function runOf(r: Rec): EvalRun | null {
  if (typeof r.id !== "string") return null;
  return {
    id: r.id,
    status: str(r.status),
    createdAt: str(r.createdAt),
    passed: num(r.passed),
    total: num(r.total),
    current: r.current !== false,
    results: list(r.results, resultOf),
  };
}

export function evaluationOf(v: unknown): Evaluation {
  const e = isRec(v) ? v : {};
  const p = isRec(e.promotion) ? e.promotion : {};
  return {
    cases: list(e.cases, caseOf),
    runs: list(e.runs, runOf),
    gate: e.gate === true,
    promotion: { allowed: p.allowed !== false, reason: strOrNull(p.reason) },
  };
}

export function examplesOf(v: unknown): Example[] {
  return list(v, (x) =>
    typeof x.request === "string" ? { request: x.request, outcome: str(x.outcome) } : null,
  );
}

const TEAMMATES: readonly TeammatesRun[] = ["restricted", "isolated", "owner_environment"];

function entryOf(d: Rec): DirectoryEntry | null {
  if (typeof d.agentId !== "string") return null;
  const latest = isRec(d.latestVersion) ? d.latestVersion : null;
  return {
    agentId: d.agentId,
    name: str(d.name),
    handle: str(d.handle),
    purpose: str(d.purpose),
    online: d.online === true,
    runsOn: strOrNull(d.runsOn),
    teammatesRun: TEAMMATES.includes(d.teammatesRun as TeammatesRun)
      ? (d.teammatesRun as TeammatesRun)
      : null,
    requiresApproval: d.requiresApproval === true,
    projects: list(d.projects, (p) => (typeof p.name === "string" ? { name: p.name } : null)),
    examples: examplesOf(d.examples),
    latestVersion:
      latest && typeof latest.id === "string"
        ? { id: latest.id, version: num(latest.version), summary: str(latest.summary) }
        : null,
    canUse: d.canUse === true,
    canCopy: d.canCopy === true,
  };
}

const missingOf = (v: unknown): MissingItem[] =>
  list(v, (m) => ({ kind: str(m.kind), name: str(m.name), detail: str(m.detail) }));

function copyAnswerOf(v: unknown): CopyAnswer {
  const a = isRec(v) ? v : {};
  return {
    agent: isRec(a.agent) && typeof a.agent.id === "string" ? (a.agent as Member) : null,
    missing: missingOf(a.missing),
  };
}

export type ConfigsClient = ReturnType<typeof configsClient>;

export function configsClient(api: Pick<Api, "call">) {
  const agent = (id: string) => `/api/agents/${seg(id)}`;
  const evalRun = (agentId: string, runId: string) => `${agent(agentId)}/evals/${seg(runId)}`;
  const config = (versionId: string) => `/api/agent-configs/${seg(versionId)}`;
  return {
    versions: async (agentId: string) =>
      versionsOf(await api.call<unknown>("GET", `${agent(agentId)}/config-versions`)),
    /** `override`: only when publishing past a failed gate. */
    publish: async (agentId: string, body: { summary: string; override?: string }) => {
      const v = await api.call<unknown>("POST", `${agent(agentId)}/config-versions`, body);
      return isRec(v) ? versionOf(v) : null;
    },
    apply: async (agentId: string, versionId: string) =>
      copyAnswerOf(
        await api.call<unknown>(
          "POST",
          `${agent(agentId)}/config-versions/${seg(versionId)}/apply`,
          {},
        ),
      ),
    share: (agentId: string, shared: boolean) =>
      api.call<Member>("PUT", `${agent(agentId)}/config-sharing`, { shared }),
    examples: (agentId: string, examples: Example[]) =>
      api.call<Member>("PATCH", agent(agentId), { examples }),

    evals: async (agentId: string) =>
      evaluationOf(await api.call<unknown>("GET", `${agent(agentId)}/evals`)),
    /** Adds a case, or saves the one with `caseId`. */
    saveCase: (agentId: string, fields: CaseFields, caseId?: string) =>
      caseId
        ? api.call<unknown>("PUT", `${agent(agentId)}/eval-cases/${seg(caseId)}`, fields)
        : api.call<unknown>("POST", `${agent(agentId)}/eval-cases`, fields),
    removeCase: (agentId: string, caseId: string) =>
      api.call<unknown>("DELETE", `${agent(agentId)}/eval-cases/${seg(caseId)}`),
    runEval: (agentId: string) => api.call<unknown>("POST", `${agent(agentId)}/evals`, {}),
    cancelEval: (agentId: string, runId: string) =>
      api.call<unknown>("POST", `${evalRun(agentId, runId)}/cancel`, {}),
    review: async (
      agentId: string,
      runId: string,
      caseId: string,
      verdict: { passed: boolean; note?: string },
    ) =>
      evaluationOf(
        await api.call<unknown>(
          "POST",
          `${evalRun(agentId, runId)}/results/${seg(caseId)}/review`,
          { passed: verdict.passed, note: verdict.note ?? "" },
        ),
      ),
    gate: (agentId: string, on: boolean) =>
      api.call<Member>("PUT", `${agent(agentId)}/eval-gate`, { on }),

    directory: async () => list(await api.call<unknown>("GET", "/api/agent-directory"), entryOf),
    /** What the version needs on the chosen computer (or in general without one). */
    check: async (versionId: string, gatewayId?: string | null) =>
      missingOf(
        await api.call<unknown>("GET", `${config(versionId)}/check${query({ gatewayId })}`),
      ),
    copy: async (versionId: string, body: { name: string; gatewayId: string | null }) =>
      copyAnswerOf(await api.call<unknown>("POST", `${config(versionId)}/copy`, body)),
  };
}

/** The configs client of the current account and workspace. */
export function useConfigsClient(): ConfigsClient {
  const api = useLiveWorkspace().api;
  return useMemo(() => configsClient(api), [api]);
}
