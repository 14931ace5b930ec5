// The lines a version shows: in History, in the copied-from list, and its folded details.
import type { ConfigSnapshot, ConfigVersion } from "../clients/configs";
import { modelName, runtimeName } from "../runsOn/options";
import type { AgentRuntime } from "../admin/types";

const RUNTIMES: readonly string[] = ["claude-code", "codex", "acp"];

const changed = (v: ConfigVersion) =>
  v.changes.length ? ` · changed ${v.changes.join(", ")}` : "";

/** "{summary} · {publisher} · {when}" with what changed and how it was evaluated. */
export function historyLine(v: ConfigVersion, publisher: string | null, when: string): string {
  const e = v.evaluation;
  const evaluated = !e
    ? ""
    : e.override
      ? ` · published without a passing evaluation: ${e.override}`
      : ` · evaluated: ${e.passed} of ${e.total} passed`;
  return `${v.summary} · ${publisher || "someone"} · ${when}${changed(v)}${evaluated}`;
}

/** A source version in a copy's list: "{summary} · {when}" and what changed. */
export const sourceLine = (v: ConfigVersion, when: string) => `${v.summary} · ${when}${changed(v)}`;

/** What follows "Runs with": "Claude Code · Opus · read only access · researcher · skills: pdf". */
export function runsWith(c: ConfigSnapshot): string {
  const runtime = RUNTIMES.includes(c.runtime) ? runtimeName(c.runtime as AgentRuntime) : c.runtime;
  const model = c.model ? ` · ${modelName(c.model)}` : " · its default model";
  const access = c.accessLevel.replace(/_/g, " ");
  const skills = c.skills.length ? ` · skills: ${c.skills.join(", ")}` : "";
  return `${runtime}${model} · ${access} access · ${c.template}${skills}`;
}

/** What follows "Needs MCP servers", or null when it needs none. */
export const mcpNeeds = (c: ConfigSnapshot) =>
  c.mcpServers.length ? `${c.mcpServers.join(", ")} (whoever runs it adds their own)` : null;

/**
 * "Go back to this" is for the owner, on every version but the latest while nothing changed
 * since it (going back to it would change nothing).
 */
export const offersGoBack = (index: number, unpublished: readonly string[]) =>
  index > 0 || unpublished.length > 0;
