// Configuration versions: publishing (behind the evaluation gate), going back or moving a copy
// to another of its source's versions, letting others copy, the agent directory, and copying a
// published version into an agent of one's own.
import { PORTRAITS, requireManager } from "./agentAdmin.ts";
import { checkedName, newAgentSettings, suggestedHandle, takenHandles } from "./agentSettings.ts";
import { toolsOf } from "./agentTools.ts";
import { hasSkill } from "./skills.ts";
import type { Controls } from "./control.ts";
import { evaluationForVersion, promotionOf, snapshotOf } from "./governanceEvals.ts";
import {
  agentChanged,
  agentFor,
  decidesAsOwner,
  governanceStore,
  isWorkspaceComputer,
  owner,
  requireDecidesAsOwner,
  type ConfigExtras,
  type ConfigSnapshot,
  type ConfigVersion,
} from "./governanceStore.ts";
import { setupStore } from "./gateways.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { agentInfo, canUseAgent, firstName, isRec, managesAgent, ownerOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { addAgent, type GatewayRec, type MemberRec, type State } from "./state.ts";
import { isStandIn, memberView } from "./views.ts";

type Rec = Record<string, unknown>;

const SUMMARY_MAX = 300;
const OVERRIDE_MAX = 500;
const RUNTIME_LABELS: Record<string, string> = {
  "claude-code": "Claude Code",
  codex: "Codex",
  acp: "Its ACP agent",
};

/** Names of what differs between two configurations, in the order the Versions page lists. */
export function changedNames(
  a: { config: ConfigSnapshot; extras: ConfigExtras },
  b: { config: ConfigSnapshot; extras: ConfigExtras },
): string[] {
  const differs = (x: unknown, y: unknown) => JSON.stringify(x) !== JSON.stringify(y);
  const names: [string, boolean][] = [
    ["instructions", differs(a.config.instructions, b.config.instructions)],
    ["examples", differs(a.extras.examples, b.extras.examples)],
    [
      "abilities",
      differs(
        [
          a.config.accessLevel,
          a.config.template,
          a.extras.commandGroups,
          a.extras.web,
          a.extras.permissionMode,
        ],
        [
          b.config.accessLevel,
          b.config.template,
          b.extras.commandGroups,
          b.extras.web,
          b.extras.permissionMode,
        ],
      ),
    ],
    ["tools", differs(a.extras.tools, b.extras.tools)],
    ["skills", differs(a.config.skills, b.config.skills)],
    ["MCP servers", differs(a.config.mcpServers, b.config.mcpServers)],
    ["model", differs(a.config.model, b.config.model)],
    ["runtime", differs(a.config.runtime, b.config.runtime)],
  ];
  return names.filter(([, d]) => d).map(([n]) => n);
}

export function versionView(v: ConfigVersion): Rec {
  const { agentId: _a, extras: _e, ...rest } = v;
  return rest;
}

/** The agent's versions, newest first. */
export const versionsOf = (state: State, agentId: string) =>
  governanceStore(state)
    .versions.filter((v) => v.agentId === agentId)
    .sort((a, b) => b.version - a.version);

/** Whether others may copy the agent's published versions. */
const copyable = (agent: MemberRec) =>
  agentInfo(agent).configShared === true && !agentInfo(agent).job && !agent.removedAt;

/** What a version needs that isn't there: on a computer (when chosen), for an agent (when given). */
export function missingFor(
  state: State,
  config: ConfigSnapshot,
  gateway: GatewayRec | null,
  serversHad: string[],
  needComputer: boolean,
): Rec[] {
  const missing: Rec[] = [];
  if (!gateway && needComputer) {
    missing.push({ kind: "computer", name: "", detail: "Choose a computer for it to run on." });
  }
  const inventory = gateway ? setupStore(state).inventory.get(gateway.id) : undefined;
  const namesIn = (what: "mcpServers" | "skills") =>
    ["claude", "codex"].flatMap((side) => {
      const part = isRec(inventory) ? inventory[side] : null;
      const list = isRec(part) ? part[what] : null;
      return Array.isArray(list)
        ? list.flatMap((x) => (isRec(x) && typeof x.name === "string" ? [x.name] : []))
        : [];
    });
  const runtimes = gateway?.info.runtimes;
  if (gateway && Array.isArray(runtimes)) {
    const label = RUNTIME_LABELS[config.runtime] ?? config.runtime;
    const found = runtimes.find((x) => isRec(x) && x.runtime === config.runtime) as Rec | undefined;
    if (!found) {
      missing.push({
        kind: "runtime",
        name: config.runtime,
        detail: `${label} isn't on ${gateway.name}.`,
      });
    } else if (found.signedIn === false) {
      missing.push({
        kind: "runtime",
        name: config.runtime,
        detail: `${label} isn't signed in on ${gateway.name}.`,
      });
    }
  }
  const servers = new Set([...serversHad, ...namesIn("mcpServers")]);
  for (const name of config.mcpServers) {
    if (servers.has(name)) continue;
    missing.push({
      kind: "mcp_server",
      name,
      detail: `Add an MCP server called ${name}: whoever runs it adds their own.`,
    });
  }
  const skills = new Set(namesIn("skills"));
  for (const name of config.skills) {
    if (skills.has(name) || hasSkill(state, null, name)) continue;
    missing.push({ kind: "skill", name, detail: `Add the skill ${name}.` });
  }
  return missing;
}

/** Puts a version's configuration on an agent (never its computer, folder, keys or sharing). */
function applyVersion(state: State, agent: MemberRec, v: ConfigVersion): void {
  const { config, extras } = v;
  agent.agent = {
    ...agentInfo(agent),
    runtime: config.runtime,
    model: config.model,
    accessLevel: config.accessLevel,
    template: config.template,
    instructions: config.instructions,
    commandGroups: [...extras.commandGroups],
    web: extras.web,
    permissionMode: extras.permissionMode,
    examples: structuredClone(extras.examples),
  };
  const tools = toolsOf(state, agent.id);
  tools.skills = config.skills.filter((s) => hasSkill(state, agent.workspaceId, s));
  tools.tools = structuredClone(extras.tools) as typeof tools.tools;
}

export function configsApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const gatewayOf = (state: State, agent: MemberRec) =>
    state.gateways.find((g) => g.id === agentInfo(agent).gatewayId) ?? null;

  /** A version anyone may see: of an agent they manage, or one shared for copying. */
  const versionFor = (state: State, at: InWorkspace, id: string | undefined) => {
    const v = governanceStore(state).versions.find((x) => x.id === id);
    const source = v ? state.members.find((m) => m.id === v.agentId) : undefined;
    if (!v || !source || source.workspaceId !== at.ws.id || source.removedAt) {
      throw new HttpError(404, "That version isn't there.");
    }
    if (!copyable(source) && !managesAgent(source, at.me)) {
      throw new HttpError(403, `${source.displayName}'s versions aren't shared with you.`);
    }
    return { v, source };
  };

  /** Tells copies of an agent which of its versions is the newest. */
  const followNewest = (state: State, source: MemberRec, newest: number) => {
    for (const m of state.members) {
      const from = agentInfo(m).copiedFrom;
      if (m.kind !== "agent" || m.removedAt || !isRec(from) || from.agentId !== source.id) continue;
      m.agent = { ...agentInfo(m), copiedFrom: { ...from, latestVersion: newest } };
      agentChanged(realtime, m);
    }
  };

  r.on("GET", "/api/agents/:id/config-versions", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    const versions = versionsOf(state, agent.id);
    if (!managesAgent(agent, at.me)) {
      if (!copyable(agent)) {
        throw new HttpError(403, `${agent.displayName}'s versions aren't shared with you.`);
      }
      // Others see what was published, never what is being worked on.
      return { versions: versions.map(versionView), unpublished: [], current: null };
    }
    const now = snapshotOf(state, agent);
    return {
      versions: versions.map(versionView),
      unpublished: versions[0] ? changedNames(versions[0], now) : [],
      current: now.config,
    };
  });

  r.on("POST", "/api/agents/:id/config-versions", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    if (agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: it has no versions.`);
    }
    const summary = text(ctx.body, "summary").trim();
    if (!summary) throw new HttpError(400, "Say what changed, for whoever uses it.");
    if ([...summary].length > SUMMARY_MAX) {
      throw new HttpError(400, `Keep the summary to ${SUMMARY_MAX} characters.`);
    }
    const versions = versionsOf(state, agent.id);
    const latest = versions[0];
    const now = snapshotOf(state, agent);
    const changes = latest ? changedNames(latest, now) : [];
    if (latest && !changes.length) {
      throw new HttpError(409, `Nothing changed since version ${latest.version}.`);
    }
    const promotion = promotionOf(state, agent);
    let override: string | null = null;
    if (!promotion.allowed) {
      if (!decidesAsOwner(agent, at.me)) {
        const who = firstName(owner(state, agent));
        throw new HttpError(403, `${promotion.reason} Only ${who} can publish without it.`);
      }
      override = text(ctx.body, "override").trim();
      if (!override)
        throw new HttpError(400, "Say why you're publishing without a passing evaluation.");
      if ([...override].length > OVERRIDE_MAX) {
        throw new HttpError(400, `Keep the reason to ${OVERRIDE_MAX} characters.`);
      }
    }
    const version: ConfigVersion = {
      id: `config-${(state.nextId += 1)}`,
      agentId: agent.id,
      version: (latest?.version ?? 0) + 1,
      summary,
      publishedBy: at.me.id,
      publishedAt: new Date().toISOString(),
      changes,
      evaluation: evaluationForVersion(state, agent, override),
      config: now.config,
      extras: now.extras,
    };
    governanceStore(state).versions.push(version);
    agent.agent = { ...agentInfo(agent), configVersion: version.version };
    agentChanged(realtime, agent);
    followNewest(state, agent, version.version);
    return versionView(version);
  });

  r.on("POST", "/api/agents/:id/config-versions/:versionId/apply", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    requireDecidesAsOwner(state, agent, at.me, `switch ${agent.displayName} to another version`);
    if (agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: it has no versions.`);
    }
    const v = governanceStore(state).versions.find((x) => x.id === ctx.params.versionId);
    const from = agentInfo(agent).copiedFrom;
    const own = v?.agentId === agent.id;
    const ofSource = v && isRec(from) && from.agentId === v.agentId;
    if (!v || (!own && !ofSource)) throw new HttpError(404, "That version isn't one of its own.");
    if (ofSource) {
      const source = state.members.find((m) => m.id === v.agentId);
      if (!source || !copyable(source)) {
        throw new HttpError(403, "Its versions aren't shared with you any more.");
      }
    }
    applyVersion(state, agent, v);
    if (own) agent.agent = { ...agentInfo(agent), configVersion: v.version };
    else {
      const newest = versionsOf(state, v.agentId)[0]?.version ?? v.version;
      agent.agent = {
        ...agentInfo(agent),
        copiedFrom: {
          ...(from as Rec),
          versionId: v.id,
          version: v.version,
          latestVersion: newest,
        },
      };
    }
    const servers = toolsOf(state, agent.id).servers.map((s) => s.name);
    const missing = missingFor(state, v.config, gatewayOf(state, agent), servers, true);
    return { agent: agentChanged(realtime, agent), missing };
  });

  r.on("PUT", "/api/agents/:id/config-sharing", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    requireDecidesAsOwner(state, agent, at.me, `let others copy ${agent.displayName}`);
    const shared = field(ctx.body, "shared");
    if (typeof shared !== "boolean") throw new HttpError(400, "shared is true or false.");
    if (shared && agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: others can't copy it.`);
    }
    agent.agent = { ...agentInfo(agent), configShared: shared };
    return agentChanged(realtime, agent);
  });

  r.on("GET", "/api/agent-directory", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    return state.members
      .filter(
        (m) =>
          m.workspaceId === at.ws.id &&
          m.kind === "agent" &&
          !m.removedAt &&
          !m.hidden &&
          !isStandIn(m) &&
          ownerOf(m) !== at.me.id,
      )
      .flatMap((m) => {
        const info = agentInfo(m);
        const latest = copyable(m) ? versionsOf(state, m.id)[0] : undefined;
        const canUse = canUseAgent(m, at.me);
        const canCopy = !!latest;
        if (!canUse && !canCopy) return [];
        const g = gatewayOf(state, m);
        return [
          {
            agentId: m.id,
            name: m.displayName,
            handle: m.handle,
            purpose: typeof info.purpose === "string" ? info.purpose : "",
            online: g?.online === true,
            runsOn: g?.name ?? null,
            teammatesRun:
              typeof info.sharedProfile === "string" ? info.sharedProfile : "restricted",
            requiresApproval: info.requireApproval === true,
            projects: [],
            examples: Array.isArray(info.examples) ? info.examples : [],
            latestVersion: latest
              ? { id: latest.id, version: latest.version, summary: latest.summary }
              : null,
            canUse,
            canCopy,
          },
        ];
      });
  });

  /** One of the viewer's own computers (not the workspace's), or null. */
  const ownComputer = (state: State, at: InWorkspace, id: unknown): GatewayRec | null => {
    if (id === null || id === undefined || id === "") return null;
    const g = state.gateways.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!g || g.ownerMemberId !== at.me.id) {
      throw new HttpError(400, "That computer isn't one of yours.");
    }
    if (isWorkspaceComputer(g)) {
      throw new HttpError(
        400,
        `${g.name} is the workspace's computer: your own agents can't run there.`,
      );
    }
    return g;
  };

  r.on("GET", "/api/agent-configs/:versionId/check", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const { v } = versionFor(state, at, ctx.params.versionId);
    const g = ownComputer(state, at, ctx.query.get("gatewayId"));
    return missingFor(state, v.config, g, [], false);
  });

  r.on("POST", "/api/agent-configs/:versionId/copy", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const { v, source } = versionFor(state, at, ctx.params.versionId);
    if (!copyable(source)) {
      throw new HttpError(403, `${source.displayName}'s configuration isn't shared for copying.`);
    }
    const name = checkedName(field(ctx.body, "name"));
    const g = ownComputer(state, at, field(ctx.body, "gatewayId"));
    const portrait =
      source.portraitId && PORTRAITS.includes(source.portraitId) ? source.portraitId : "seal";
    const agent = addAgent(state, at.ws, name, at.me, v.config.runtime, portrait);
    agent.handle = suggestedHandle(name, takenHandles(state, at.ws, agent.id));
    const from = agentInfo(source);
    agent.agent = {
      ...agentInfo(agent),
      ...newAgentSettings(),
      ownerMemberId: at.me.id,
      ownership: "personal",
      needsOwnerSince: null,
      maintainers: [],
      shareMode: "private",
      shares: [],
      requireApproval: false,
      pausedAt: null,
      job: "",
      funding: null,
      gatewayId: g?.id ?? null,
      purpose: typeof from.purpose === "string" ? from.purpose : "",
      starters: Array.isArray(from.starters) ? structuredClone(from.starters) : [],
      configShared: false,
      configVersion: null,
      evalGate: false,
      copiedFrom: {
        agentId: source.id,
        versionId: v.id,
        version: v.version,
        latestVersion: versionsOf(state, source.id)[0]?.version ?? v.version,
      },
    };
    applyVersion(state, agent, v);
    for (const room of state.conversations) {
      if (room.workspaceId === at.ws.id && room.kind === "room" && room.name === "general") {
        room.memberIds.push(agent.id);
      }
    }
    agentChanged(realtime, agent);
    return { agent: memberView(agent), missing: missingFor(state, v.config, g, [], true) };
  });

  return r;
}
