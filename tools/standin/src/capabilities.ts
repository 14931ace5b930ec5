// The capability catalogue and agents' permission rules.
//
// REST:
// - GET /api/capabilities: {templates: [{id, label, description, accessLevel, commandGroups,
//   web}] (researcher, repo_helper, builder, operator (full), custom), groups: [{id, label,
//   description, writes, network}] (git-read, git-write, gh-read, gh-write, test-build,
//   packages)} (agentSettings.ts holds them).
// - GET /api/agents/:id/permission-rules: [{id, rule, source, createdBy, createdAt}]: first the
//   rules of its command groups (id "group:{group}:{n}", source "group") and of its template
//   (id "template:template:{n}", source "template"; repo_helper adds npm test and build), then
//   the rules people added ("manual") or allowed from a request ("approval"), oldest first.
//   Anyone who may use or manage the agent.
// - POST /api/agents/:id/permission-rules {rule}: managers; the trimmed rule, added once;
//   answers the list. 400 for a rule that isn't in the Tool(…) form, or that lets it run any
//   command (bare Bash, Bash(*)); 400 for a premade agent.
// - DELETE /api/agents/:id/permission-rules/:ruleId: managers; answers the list. Rules of its
//   groups and template go with their group or template (400).
// Controls:
// - POST /_control/agents/:agentId/permission-rules {rule, source?: "manual" | "approval",
//   createdBy?}: adds a rule as if a person did; answers the list.
import { agentOf, perAgentStore, requireManager } from "./agentAdmin.ts";
import { GROUPS, TEMPLATE_RULES, catalogue, settingsOf } from "./agentSettings.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { agentInfo, agentNamed, nowIso, person, requireSeesAgent, workspaceOf } from "./named.ts";
import { inWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";
import { newId } from "./state.ts";

export interface RuleRec {
  id: string;
  rule: string;
  source: string;
  createdBy: string | null;
  createdAt: string | null;
}

const ruleStore = perAgentStore<RuleRec[]>();

const RULE_MAX = 500;
const RULE = /^[A-Za-z][A-Za-z0-9_]*(\(.+\))?$/;
/** Rules that allow every command: full access in disguise. */
const ANY_COMMAND = /^Bash(\(\s*(\*|:\*|\*:\*)?\s*\))?$/;

/** A typed rule, checked. */
export function checkedRule(value: unknown): string {
  const rule = typeof value === "string" ? value.trim() : "";
  if (!rule) throw new HttpError(400, "Type a rule, like Bash(npm run lint:*).");
  if (rule.length > RULE_MAX) throw new HttpError(400, "A rule is at most 500 characters.");
  if (!RULE.test(rule)) {
    throw new HttpError(
      400,
      "A rule is a tool's name and what it applies to, like Bash(npm run lint:*).",
    );
  }
  if (ANY_COMMAND.test(rule)) {
    throw new HttpError(
      400,
      "That rule lets it run any command: give the command it's for, like Bash(npm test:*).",
    );
  }
  return rule;
}

/** Every rule of an agent: its groups', its template's, then the ones added. */
export function rulesOf(state: State, agent: MemberRec): RuleRec[] {
  const settings = settingsOf(agent);
  const groups = Array.isArray(settings.commandGroups) ? (settings.commandGroups as string[]) : [];
  const derived: RuleRec[] = [];
  // Full access needs no rules.
  if (settings.accessLevel !== "full") {
    for (const id of groups) {
      const group = GROUPS.find((g) => g.id === id);
      group?.rules.forEach((rule, n) =>
        derived.push({
          id: `group:${id}:${n}`,
          rule,
          source: "group",
          createdBy: null,
          createdAt: null,
        }),
      );
    }
    (TEMPLATE_RULES[String(settings.template)] ?? []).forEach((rule, n) =>
      derived.push({
        id: `template:template:${n}`,
        rule,
        source: "template",
        createdBy: null,
        createdAt: null,
      }),
    );
  }
  return [...derived, ...(ruleStore(state).get(agent.id) ?? [])];
}

export function addRule(
  state: State,
  agent: MemberRec,
  rule: string,
  source: string,
  createdBy: string | null,
): RuleRec[] {
  const list = ruleStore(state).get(agent.id) ?? [];
  if (!rulesOf(state, agent).some((r) => r.rule === rule)) {
    list.push({ id: newId(state, "rule"), rule, source, createdBy, createdAt: nowIso() });
    ruleStore(state).set(agent.id, list);
  }
  return rulesOf(state, agent);
}

export function clearRules(state: State, agentIds: Iterable<string>): void {
  for (const id of agentIds) ruleStore(state).delete(id);
}

export function capabilitiesApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;
  const base = "/api/agents/:id/permission-rules";

  r.on("GET", "/api/capabilities", (ctx) => {
    inWorkspace(st(), ctx);
    return catalogue();
  });

  r.on("GET", base, (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireSeesAgent(agent, at.me);
    return rulesOf(state, agent);
  });

  r.on("POST", base, (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    if (agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: its access is fixed.`);
    }
    return addRule(state, agent, checkedRule(field(ctx.body, "rule")), "manual", at.me.id);
  });

  r.on("DELETE", `${base}/:ruleId`, (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    const id = ctx.params.ruleId!;
    if (id.startsWith("group:") || id.startsWith("template:")) {
      throw new HttpError(
        400,
        "That rule comes with its command group: turn the group off instead.",
      );
    }
    const list = ruleStore(state).get(agent.id) ?? [];
    if (!list.some((x) => x.id === id)) throw new HttpError(404, "That rule isn't there.");
    ruleStore(state).set(
      agent.id,
      list.filter((x) => x.id !== id),
    );
    return rulesOf(state, agent);
  });

  return r;
}

export function capabilitiesControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  r.on("POST", "/_control/agents/:agentId/permission-rules", ({ params, body }) => {
    const state = controls.state;
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, params.agentId);
    const source = text(body, "source") || "manual";
    if (!["manual", "approval"].includes(source)) {
      throw new HttpError(400, "source is manual or approval.");
    }
    const by = field(body, "createdBy");
    const createdBy = by === undefined ? null : person(state, ws, by).id;
    return addRule(state, agent, checkedRule(field(body, "rule")), source, createdBy);
  });

  return r;
}
