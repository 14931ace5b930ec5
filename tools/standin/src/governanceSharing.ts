// Who uses an agent and how: sharing, pause, backup approvers, approvals in advance, what
// teammates' requests reach (with the access given through owner asks) and grants in words.
import { requireManager } from "./agentAdmin.ts";
import type { Controls } from "./control.ts";
import {
  accessSettingsOf,
  agentChanged,
  agentFor,
  decidesAsOwner,
  governanceStore,
  isFuture,
  isoTime,
  personIn,
  requireDecidesAsOwner,
  usersOf,
  type AccessPolicy,
  type AccessSettings,
  type Grant,
} from "./governanceStore.ts";
import { HttpError, Layered, field, type Ctx, type Router } from "./http.ts";
import { agentInfo, firstName, isRec, managesAgent, ownerOf, requireSeesAgent } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";
import { isStandIn } from "./views.ts";

type Rec = Record<string, unknown>;

const SHARE_MODES = ["private", "people", "everyone"];
const GRANT_MAX = 500;
const RUNS_MAX = 1000;

const now = () => new Date().toISOString();

export function policyView(p: AccessPolicy): Rec {
  const { agentId: _a, waiting: _w, createdBy: _c, ...rest } = p;
  return rest;
}

export function grantView(g: Grant): Rec {
  return { ...g, expired: !isFuture(g.expiresAt) };
}

function flagOf(body: unknown, name: string, fallback: boolean): boolean {
  const v = field(body, name);
  if (v === undefined) return fallback;
  if (typeof v !== "boolean") throw new HttpError(400, `${name} is true or false.`);
  return v;
}

export function sharingApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;
  const store = () => governanceStore(st());

  const load = (ctx: Ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    return { state, at, agent: agentFor(state, at, ctx.params.id) };
  };
  /** The agent, when the viewer decides for it as its owner. */
  const asOwner = (ctx: Ctx, doing: (agent: MemberRec) => string) => {
    const got = load(ctx);
    requireDecidesAsOwner(got.state, got.agent, got.at.me, doing(got.agent));
    return got;
  };

  // ---- Sharing and pause ----

  r.on("PUT", "/api/agents/:id/sharing", (ctx) => {
    const { state, agent } = asOwner(ctx, (a) => `change who uses ${a.displayName}`);
    const mode = field(ctx.body, "mode");
    if (typeof mode !== "string" || !SHARE_MODES.includes(mode)) {
      throw new HttpError(400, "Choose who can mention it: only you, specific people or everyone.");
    }
    if (mode !== "private" && isStandIn(agent)) {
      throw new HttpError(400, "A stand-in is yours alone: nobody else can mention it.");
    }
    const shares: { memberId: string; permission: string }[] = [];
    if (mode === "people") {
      const people = field(ctx.body, "people") ?? [];
      if (!Array.isArray(people)) throw new HttpError(400, "people is a list of people.");
      for (const p of people) {
        const id = isRec(p) ? p.memberId : undefined;
        const permission = isRec(p) ? p.permission : undefined;
        const m = personIn(state, agent.workspaceId, id, "the people it's shared with");
        if (m.id === ownerOf(agent)) continue;
        if (permission !== "use" && permission !== "manage") {
          throw new HttpError(
            400,
            `Choose whether ${firstName(m)} can mention it, or also edit it.`,
          );
        }
        const twice = shares.find((s) => s.memberId === m.id);
        if (twice) twice.permission = permission;
        else shares.push({ memberId: m.id, permission });
      }
    }
    const info = agentInfo(agent);
    const requireApproval =
      mode === "private"
        ? info.requireApproval === true
        : flagOf(ctx.body, "requireApproval", info.requireApproval === true);
    agent.agent = { ...info, shareMode: mode, shares, requireApproval };
    return agentChanged(realtime, agent);
  });

  r.on("POST", "/api/agents/:id/pause", (ctx) => {
    const { agent } = asOwner(ctx, (a) => `pause ${a.displayName}`);
    const paused = field(ctx.body, "paused");
    if (typeof paused !== "boolean") throw new HttpError(400, "paused is true or false.");
    const info = agentInfo(agent);
    const was = typeof info.pausedAt === "string" ? info.pausedAt : null;
    agent.agent = { ...info, pausedAt: paused ? (was ?? now()) : null };
    agentChanged(realtime, agent);
    return {};
  });

  // ---- Backup approvers ----

  const approversOf = (agentId: string) =>
    store().approvers.filter((a) => a.agentId === agentId && isFuture(a.expiresAt));

  r.on("GET", "/api/agents/:id/backup-approvers", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    return approversOf(agent.id).map(({ agentId: _a, ...rest }) => rest);
  });

  r.on("POST", "/api/agents/:id/backup-approvers", (ctx) => {
    const { state, agent } = asOwner(ctx, (a) => `choose backup approvers for ${a.displayName}`);
    const m = personIn(state, agent.workspaceId, field(ctx.body, "approverId"), "someone");
    if (m.id === ownerOf(agent))
      throw new HttpError(400, "You approve already: choose someone else.");
    const expiresAt = isoTime(field(ctx.body, "expiresAt"), "Say until when they approve.");
    if (!isFuture(expiresAt)) throw new HttpError(400, "Pick an end that hasn't passed yet.");
    if (approversOf(agent.id).some((a) => a.approverId === m.id)) {
      throw new HttpError(409, `${firstName(m)} is a backup approver already.`);
    }
    const entry = {
      id: `approver-${(state.nextId += 1)}`,
      agentId: agent.id,
      approverId: m.id,
      expiresAt,
      createdAt: now(),
    };
    store().approvers.push(entry);
    const { agentId: _a, ...view } = entry;
    return view;
  });

  r.on("DELETE", "/api/agents/:id/backup-approvers/:entryId", (ctx) => {
    const { agent } = asOwner(ctx, (a) => `choose backup approvers for ${a.displayName}`);
    const s = store();
    const entry = s.approvers.find((a) => a.id === ctx.params.entryId && a.agentId === agent.id);
    if (!entry) throw new HttpError(404, "That backup approver isn't there.");
    s.approvers = s.approvers.filter((a) => a !== entry);
    return {};
  });

  // ---- Approved in advance ----

  r.on("GET", "/api/agents/:id/access-policies", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    return store()
      .policies.filter((p) => p.agentId === agent.id)
      .reverse()
      .map(policyView);
  });

  r.on("POST", "/api/agents/:id/access-policies", (ctx) => {
    const { state, at, agent } = asOwner(
      ctx,
      (a) => `approve people in advance for ${a.displayName}`,
    );
    const b = isRec(ctx.body) ? ctx.body : {};
    const requester = personIn(state, agent.workspaceId, b.requesterId, "someone");
    if (!usersOf(state, agent).some((m) => m.id === requester.id)) {
      throw new HttpError(
        400,
        `${firstName(requester)} can't use ${agent.displayName}: share it with them first.`,
      );
    }
    const expiresAt = isoTime(b.expiresAt, "Say until when it lasts.");
    if (!isFuture(expiresAt)) throw new HttpError(400, "Pick an end that hasn't passed yet.");
    let maxRunsPerDay: number | null = null;
    if (b.maxRunsPerDay !== undefined && b.maxRunsPerDay !== null) {
      const n = b.maxRunsPerDay;
      if (typeof n !== "number" || !Number.isInteger(n) || n < 1 || n > RUNS_MAX) {
        throw new HttpError(400, `A daily limit is a whole number from 1 to ${RUNS_MAX}.`);
      }
      maxRunsPerDay = n;
    }
    let roomIds: string[] | null = null;
    if (b.roomIds !== undefined && b.roomIds !== null) {
      if (!Array.isArray(b.roomIds))
        throw new HttpError(400, "roomIds is a list of rooms, or null.");
      roomIds = [];
      for (const id of b.roomIds) {
        const room = state.conversations.find(
          (c) => c.id === id && c.workspaceId === at.ws.id && c.kind === "room",
        );
        if (!room) throw new HttpError(400, "That room isn't in this workspace.");
        if (!roomIds.includes(room.id)) roomIds.push(room.id);
      }
      if (!roomIds.length) roomIds = null;
    }
    const a = isRec(b.allows) ? b.allows : {};
    let repositories: string[] | null = null;
    if (a.repositories !== undefined && a.repositories !== null) {
      if (!Array.isArray(a.repositories) || !a.repositories.every((x) => typeof x === "string")) {
        throw new HttpError(400, "allows.repositories is a list of repositories, or null.");
      }
      repositories = a.repositories.map((x) => x.trim()).filter(Boolean);
    }
    const policy: AccessPolicy = {
      id: `policy-${(state.nextId += 1)}`,
      agentId: agent.id,
      requesterId: requester.id,
      expiresAt,
      revokedAt: null,
      maxRunsPerDay,
      runsToday: 0,
      roomIds,
      projectId: typeof b.projectId === "string" && b.projectId ? b.projectId : null,
      allowDelegation: flagOf(b, "allowDelegation", false),
      allows: {
        edits: flagOf(a, "edits", true),
        commands: flagOf(a, "commands", true),
        web: flagOf(a, "web", true),
        draftPr: flagOf(a, "draftPr", false),
        repositories,
      },
      createdBy: at.me.id,
      createdAt: now(),
      waiting: 0,
    };
    store().policies.push(policy);
    return policyView(policy);
  });

  r.on("DELETE", "/api/agents/:id/access-policies/:policyId", (ctx) => {
    const { agent } = asOwner(ctx, (a) => `take back approvals for ${a.displayName}`);
    const policy = store().policies.find(
      (p) => p.id === ctx.params.policyId && p.agentId === agent.id,
    );
    if (!policy) throw new HttpError(404, "That approval isn't there.");
    if (policy.revokedAt) return { sentBackForApproval: 0 };
    policy.revokedAt = now();
    // Its runs that haven't started go back to waiting for the owner.
    const sentBackForApproval = policy.waiting;
    policy.waiting = 0;
    return { sentBackForApproval };
  });

  // ---- What teammates' requests reach, and access given through owner asks ----

  const accessView = (state: State, agent: MemberRec, me: MemberRec) => {
    const settings = accessSettingsOf(state, agent.id);
    const full = agentInfo(agent).accessLevel === "full";
    return {
      canEdit: decidesAsOwner(agent, me),
      settings: { ...settings, othersReach: full ? "computer" : settings.othersReach },
      grants: store()
        .accessGrants.filter((g) => g.agentId === agent.id && isFuture(g.expiresAt))
        .reverse()
        .map(({ agentId: _a, ...g }) => g),
    };
  };

  r.on("GET", "/api/agents/:id/access", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    return accessView(state, agent, at.me);
  });

  const ACCESS_CHOICES: Record<keyof AccessSettings, unknown[]> = {
    othersReach: ["folder", "computer"],
    managersAnswer: [true, false],
    messageTeammates: ["confirm", "on", "off"],
    postElsewhere: ["confirm", "on", "off"],
  };

  r.on("PUT", "/api/agents/:id/access", (ctx) => {
    const { state, at, agent } = asOwner(ctx, (a) => `change what ${a.displayName} reaches`);
    const b = isRec(ctx.body) ? ctx.body : {};
    const next = accessSettingsOf(state, agent.id);
    let any = false;
    for (const [key, choices] of Object.entries(ACCESS_CHOICES)) {
      if (b[key] === undefined) continue;
      if (!choices.includes(b[key])) {
        throw new HttpError(400, `${key} must be one of ${choices.join(", ")}.`);
      }
      (next as unknown as Rec)[key] = b[key];
      any = true;
    }
    if (!any) throw new HttpError(400, "Send the setting to change.");
    if (b.othersReach !== undefined && agentInfo(agent).accessLevel === "full") {
      throw new HttpError(
        400,
        `${agent.displayName} has full access, so it reaches whatever your computer can.`,
      );
    }
    store().access.set(agent.id, next);
    return accessView(state, agent, at.me);
  });

  r.on("DELETE", "/api/agents/:id/access-grants/:grantId", (ctx) => {
    const { state, at, agent } = load(ctx);
    const may =
      decidesAsOwner(agent, at.me) ||
      (accessSettingsOf(state, agent.id).managersAnswer && managesAgent(agent, at.me));
    if (!may) {
      throw new HttpError(403, `Only ${agent.displayName}'s owner can take back access it gave.`);
    }
    const s = store();
    const grant = s.accessGrants.find((g) => g.id === ctx.params.grantId && g.agentId === agent.id);
    if (!grant) throw new HttpError(404, "That access isn't there any more.");
    s.accessGrants = s.accessGrants.filter((g) => g !== grant);
    return accessView(state, agent, at.me);
  });

  // ---- Grants in words ----

  const grantBody = (body: unknown, saved: Grant | null) => {
    const words = field(body, "text");
    const text = typeof words === "string" ? words.trim() : "";
    if (!text) throw new HttpError(400, "Write the permission first.");
    if ([...text].length > GRANT_MAX) {
      throw new HttpError(400, `Keep a permission to ${GRANT_MAX} characters.`);
    }
    const until = field(body, "expiresAt");
    const expiresAt =
      until === undefined || until === null
        ? null
        : isoTime(until, "expiresAt is a time, or null.");
    // An ended grant may keep its date while its words change.
    if (!isFuture(expiresAt) && expiresAt !== saved?.expiresAt) {
      throw new HttpError(400, "Pick a day that hasn't passed yet.");
    }
    return { text, expiresAt };
  };

  r.on("GET", "/api/agents/:id/grants", (ctx) => {
    const { at, agent } = load(ctx);
    requireSeesAgent(agent, at.me);
    return store()
      .grants.filter((g) => g.agentId === agent.id)
      .map(grantView);
  });

  r.on("POST", "/api/agents/:id/grants", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    const grant: Grant = {
      id: `grant-${(state.nextId += 1)}`,
      agentId: agent.id,
      ...grantBody(ctx.body, null),
      createdBy: at.me.id,
      createdAt: now(),
    };
    store().grants.push(grant);
    return grantView(grant);
  });

  const grantOf = (agentId: string, id: string | undefined) => {
    const g = store().grants.find((x) => x.id === id && x.agentId === agentId);
    if (!g) throw new HttpError(404, "That permission isn't there.");
    return g;
  };

  r.on("PUT", "/api/agents/:id/grants/:grantId", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    const grant = grantOf(agent.id, ctx.params.grantId);
    Object.assign(grant, grantBody(ctx.body, grant));
    return grantView(grant);
  });

  r.on("DELETE", "/api/agents/:id/grants/:grantId", (ctx) => {
    const { state, at, agent } = load(ctx);
    requireManager(state, agent, at.me);
    const grant = grantOf(agent.id, ctx.params.grantId);
    const s = store();
    s.grants = s.grants.filter((g) => g !== grant);
    return {};
  });

  return r;
}
