// Status reporters: premade agents (job "status_reporter") that answer teammates from read-only
// looks at folders on their owner's computer.
//
// REST:
// - GET /api/status-reporters: the workspace's reporters; its owner gets the whole record,
//   everyone else {agentId, enabled, canAsk, askers}. `canAsk`: the viewer may ask it (its
//   owner always; then "workspace": everyone, "people": those chosen, "rooms": members of a
//   chosen room).
// - POST /api/status-reporters {name, gatewayId, projects: [{name, path, notes, exclude}],
//   askers, askerMembers, askerRooms, refreshMinutes}: makes the agent (the server picks its
//   handle; read-only, no web, no groups, nothing from its owner's setup, in #general) and
//   answers {member}; sends "member.updated". 400 with the set-up flow's texts: "Give it a
//   name.", "Pick the computer whose folders it reports on.", the folder check's problems,
//   "Pick at least one room.".
// - GET /api/status-reporters/:agentId (its owner only): {agentId, enabled, canAsk, askers,
//   askerMembers, askerRooms, projects: [{id, name, path, notes, exclude}], refreshMinutes,
//   snapshots: [{projectId, collectedAt, snapshot?, error}], gatewayReady, alwaysOn?,
//   useAlwaysOn}. `gatewayReady` is false without a computer or when its info says
//   statusReporter: false; `alwaysOn` ({enabled, computer: {name, online} | null}) is there
//   unless its own computer is always on.
// - PUT /api/status-reporters/:agentId (its owner only), exactly one group: {enabled},
//   {useAlwaysOn}, {projects, refreshMinutes}, {projects} or {askers, askerMembers,
//   askerRooms}; answers the record. A project keeps its id (and last look) while its path stays.
// - POST /api/status-reporters/:agentId/refresh (its owner only): {asked}: true when its
//   computer is online and ready, and then the look is done at once (as the control below).
// Controls:
// - POST /_control/status-reporters/:agentId/look {error?}: finishes a look: each folder a git
//   repository on "main" with two commits and 4 uncommitted changes, its pinned notes files
//   plus an auto-found "PLAN.md" (excluded files left out); with `error`, every look failed
//   with it. Answers the record.
import { PORTRAITS, agentOf, perAgentStore } from "./agentAdmin.ts";
import { premadeJobSettings, suggestedHandle, takenHandles } from "./agentSettings.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { agentNamed, isRec, nowIso, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import { addAgent, newId, type MemberRec, type State } from "./state.ts";
import { memberView } from "./views.ts";

type Rec = Record<string, unknown>;

export const INTERVALS = [15, 30, 60, 180, 720, 1440];
const ASKERS = ["people", "rooms", "workspace"];
const FOLDERS_MAX = 10;

interface Project {
  id: string;
  name: string;
  path: string;
  notes: string[];
  exclude: string[];
}

interface Snapshot {
  projectId: string;
  collectedAt: string;
  snapshot?: Rec;
  error: string | null;
}

interface Reporter {
  agentId: string;
  enabled: boolean;
  askers: string;
  askerMembers: string[];
  askerRooms: string[];
  projects: Project[];
  refreshMinutes: number;
  snapshots: Snapshot[];
  useAlwaysOn: boolean;
}

const reporters = perAgentStore<Reporter>();

// ---- The folder check (the same rules as the set-up flow's) ----

const FULL_PATH = /^(~[/\\]|\/|[A-Za-z]:[/\\])/;

export function lastSegment(path: string): string {
  const trimmed = path.trim().replace(/[/\\]+$/, "");
  return trimmed.split(/[/\\]/).pop() ?? "";
}

function noteOutside(file: string): boolean {
  return /^[/\\~]/.test(file) || /^[A-Za-z]:/.test(file) || file.split(/[/\\]/).includes("..");
}

const strings = (v: unknown): string[] | null =>
  Array.isArray(v) && v.every((x) => typeof x === "string") ? v : null;

/** Projects from a body, checked; ids kept for paths already saved. */
export function checkedProjects(value: unknown, saved: Project[], state: State): Project[] {
  if (!Array.isArray(value)) throw new HttpError(400, "Pick at least one folder.");
  const projects: Project[] = [];
  for (const raw of value) {
    if (!isRec(raw)) throw new HttpError(400, "Each folder is {name, path, notes, exclude}.");
    const path = typeof raw.path === "string" ? raw.path.trim() : "";
    if (!path) continue;
    const name = (typeof raw.name === "string" ? raw.name.trim() : "") || lastSegment(path);
    const notes = raw.notes === undefined ? [] : strings(raw.notes);
    const exclude = raw.exclude === undefined ? [] : strings(raw.exclude);
    if (!notes || !exclude) throw new HttpError(400, "notes and exclude are lists of files.");
    projects.push({
      id: saved.find((p) => p.path === path)?.id ?? newId(state, "proj"),
      name,
      path,
      notes: notes.map((n) => n.trim()).filter(Boolean),
      exclude: exclude.map((n) => n.trim()).filter(Boolean),
    });
  }
  if (!projects.length) throw new HttpError(400, "Pick at least one folder.");
  if (projects.length > FOLDERS_MAX) throw new HttpError(400, "It reads at most 10 folders.");
  if (projects.some((p) => !FULL_PATH.test(p.path))) {
    throw new HttpError(400, "Give each folder's full path, like ~/code/hollin-api.");
  }
  const names = projects.map((p) => p.name.toLowerCase());
  if (new Set(names).size !== names.length) {
    throw new HttpError(400, "Give each folder its own name.");
  }
  if (projects.some((p) => [...p.notes, ...p.exclude].some(noteOutside))) {
    throw new HttpError(400, "Notes files are inside their folder: TODO.md, docs/STATUS.md.");
  }
  return projects;
}

// ---- The record ----

function mayAsk(state: State, rep: Reporter, agent: MemberRec, viewer: MemberRec): boolean {
  if (agent.agent?.ownerMemberId === viewer.id) return true;
  if (rep.askers === "workspace") return true;
  if (rep.askers === "people") return rep.askerMembers.includes(viewer.id);
  return state.conversations.some(
    (c) => rep.askerRooms.includes(c.id) && c.memberIds.includes(viewer.id),
  );
}

function record(state: State, rep: Reporter, agent: MemberRec, viewer: MemberRec): Rec {
  const owner = agent.agent?.ownerMemberId;
  const brief = {
    agentId: rep.agentId,
    enabled: rep.enabled,
    canAsk: mayAsk(state, rep, agent, viewer),
    askers: rep.askers,
  };
  if (owner !== viewer.id) return brief;
  const g = state.gateways.find((x) => x.id === agent.agent?.gatewayId);
  const spare = state.gateways.find(
    (x) => x.workspaceId === agent.workspaceId && x.ownerMemberId === owner && x.alwaysOn,
  );
  const ids = new Set(rep.projects.map((p) => p.id));
  return {
    ...brief,
    askerMembers: rep.askerMembers,
    askerRooms: rep.askerRooms,
    projects: rep.projects,
    refreshMinutes: rep.refreshMinutes,
    snapshots: rep.snapshots.filter((s) => ids.has(s.projectId)),
    gatewayReady: !!g && g.info?.statusReporter !== false,
    ...(g?.alwaysOn
      ? {}
      : {
          alwaysOn: {
            enabled: rep.useAlwaysOn,
            computer: spare ? { name: spare.name, online: spare.online } : null,
          },
        }),
    useAlwaysOn: rep.useAlwaysOn,
  };
}

function checkedAskers(state: State, agent: MemberRec, b: Rec): Partial<Reporter> {
  const askers = b.askers;
  if (typeof askers !== "string" || !ASKERS.includes(askers)) {
    throw new HttpError(400, "askers is people, rooms or workspace.");
  }
  const members = b.askerMembers === undefined ? [] : strings(b.askerMembers);
  const rooms = b.askerRooms === undefined ? [] : strings(b.askerRooms);
  if (!members || !rooms) throw new HttpError(400, "askerMembers and askerRooms are lists of ids.");
  for (const id of members) {
    if (!state.members.some((m) => m.id === id && m.workspaceId === agent.workspaceId)) {
      throw new HttpError(400, "One of those people isn't in this workspace.");
    }
  }
  for (const id of rooms) {
    if (
      !state.conversations.some(
        (c) => c.id === id && c.workspaceId === agent.workspaceId && c.kind === "room",
      )
    ) {
      throw new HttpError(400, "One of those rooms isn't in this workspace.");
    }
  }
  if (askers === "rooms" && !rooms.length) throw new HttpError(400, "Pick at least one room.");
  return {
    askers,
    askerMembers: [...new Set(members)],
    askerRooms: [...new Set(rooms)],
  };
}

function checkedInterval(value: unknown): number {
  const n = typeof value === "string" ? Number(value) : value;
  if (typeof n !== "number" || !INTERVALS.includes(n)) {
    throw new HttpError(400, `refreshMinutes is one of ${INTERVALS.join(", ")}.`);
  }
  return n;
}

/** What one look finds: canned, the same for every folder. */
function look(rep: Reporter, error: string | null): void {
  const at = nowIso();
  rep.snapshots = rep.projects.map((p) => {
    if (error) return { projectId: p.id, collectedAt: at, error };
    const pinned = p.notes
      .filter((file) => !p.exclude.includes(file))
      .map((file) => ({ file, auto: false, open: 3, done: 2 }));
    const found =
      p.notes.includes("PLAN.md") || p.exclude.includes("PLAN.md")
        ? []
        : [{ file: "PLAN.md", auto: true, open: 1, done: 4 }];
    return {
      projectId: p.id,
      collectedAt: at,
      error: null,
      snapshot: {
        isRepo: true,
        repos: [
          {
            path: ".",
            branch: "main",
            commits: [
              { subject: "Fix the health check timeout" },
              { subject: "Draft the 0.7 release notes" },
            ],
            changes: { staged: 1, modified: 2, untracked: 1 },
          },
        ],
        quietRepos: [],
        skipped: [],
        notes: [...pinned, ...found],
      },
    };
  });
}

const GROUPS = [
  ["enabled"],
  ["useAlwaysOn"],
  ["projects", "refreshMinutes"],
  ["projects"],
  ["askerMembers", "askerRooms", "askers"],
];

export function statusReportersApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const own = (ctx: Ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.agentId);
    const rep = reporters(state).get(agent.id);
    if (!rep) throw new HttpError(404, `${agent.displayName} isn't a status reporter.`);
    if (agent.agent?.ownerMemberId !== at.me.id) {
      throw new HttpError(
        403,
        `Only its owner can see and change ${agent.displayName}'s reporting.`,
      );
    }
    return { state, at, agent, rep };
  };

  r.on("GET", "/api/status-reporters", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    return [...reporters(state).values()].flatMap((rep) => {
      const agent = state.members.find(
        (m) => m.id === rep.agentId && m.workspaceId === at.ws.id && !m.removedAt,
      );
      return agent ? [record(state, rep, agent, at.me)] : [];
    });
  });

  r.on("POST", "/api/status-reporters", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const name = text(b, "name").trim();
    if (!name) throw new HttpError(400, "Give it a name.");
    if ([...name].length > 80) throw new HttpError(400, "Keep its name to 80 characters.");
    const gatewayId = text(b, "gatewayId");
    const g = state.gateways.find(
      (x) => x.id === gatewayId && x.workspaceId === at.ws.id && x.ownerMemberId === at.me.id,
    );
    if (!g) throw new HttpError(400, "Pick the computer whose folders it reports on.");
    const projects = checkedProjects(b.projects, [], state);
    const refreshMinutes = b.refreshMinutes === undefined ? 60 : checkedInterval(b.refreshMinutes);
    const portraitId = PORTRAITS[Math.floor(Math.random() * PORTRAITS.length)]!;
    const agent = addAgent(state, at.ws, name, at.me, "claude-code", portraitId);
    // The askers are checked against the new agent's workspace; nothing is kept on a refusal.
    let askers: Partial<Reporter>;
    try {
      askers = checkedAskers(state, agent, b);
    } catch (error) {
      state.members = state.members.filter((m) => m !== agent);
      throw error;
    }
    agent.handle = suggestedHandle(name, takenHandles(state, at.ws, agent.id));
    Object.assign(agent.agent!, premadeJobSettings("status_reporter", "Status", g.id), {
      shareMode: "everyone",
    });
    reporters(state).set(agent.id, {
      agentId: agent.id,
      enabled: true,
      askers: "people",
      askerMembers: [],
      askerRooms: [],
      ...askers,
      projects,
      refreshMinutes,
      snapshots: [],
      useAlwaysOn: false,
    });
    for (const room of state.conversations) {
      if (room.workspaceId === at.ws.id && room.kind === "room" && room.name === "general") {
        room.memberIds.push(agent.id);
      }
    }
    realtime.broadcast(at.ws.id, { type: "member.updated", member: memberView(agent) });
    return { member: memberView(agent) };
  });

  r.on("GET", "/api/status-reporters/:agentId", (ctx) => {
    const { state, at, agent, rep } = own(ctx);
    return record(state, rep, agent, at.me);
  });

  r.on("PUT", "/api/status-reporters/:agentId", (ctx) => {
    const { state, at, agent, rep } = own(ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const keys = Object.keys(b).sort().join(",");
    const group = GROUPS.find((g) => [...g].sort().join(",") === keys);
    if (!group) {
      throw new HttpError(
        400,
        "Send one group: {enabled}, {useAlwaysOn}, {projects, refreshMinutes}, {projects} or {askers, askerMembers, askerRooms}.",
      );
    }
    const flag = (name: string) => {
      if (typeof b[name] !== "boolean") throw new HttpError(400, `${name} is true or false.`);
      return b[name] as boolean;
    };
    if (group[0] === "enabled") rep.enabled = flag("enabled");
    else if (group[0] === "useAlwaysOn") rep.useAlwaysOn = flag("useAlwaysOn");
    else if (group[0] === "projects") {
      const projects = checkedProjects(b.projects, rep.projects, state);
      const minutes =
        "refreshMinutes" in b ? checkedInterval(b.refreshMinutes) : rep.refreshMinutes;
      rep.projects = projects;
      rep.refreshMinutes = minutes;
    } else Object.assign(rep, checkedAskers(state, agent, b));
    return record(state, rep, agent, at.me);
  });

  r.on("POST", "/api/status-reporters/:agentId/refresh", (ctx) => {
    const { state, agent, rep } = own(ctx);
    const g = state.gateways.find((x) => x.id === agent.agent?.gatewayId);
    const asked = !!g && g.online && g.info?.statusReporter !== false;
    if (asked) look(rep, null);
    return { asked };
  });

  return r;
}

export function statusReportersControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  r.on("POST", "/_control/status-reporters/:agentId/look", ({ params, body }) => {
    const state = controls.state;
    const agent = agentNamed(state, workspaceOf(state, body), params.agentId);
    const rep = reporters(state).get(agent.id);
    if (!rep) throw new HttpError(404, `${agent.displayName} isn't a status reporter.`);
    const error = field(body, "error");
    look(rep, typeof error === "string" && error ? error : null);
    const owner = state.members.find((m) => m.id === agent.agent?.ownerMemberId)!;
    return record(state, rep, agent, owner);
  });

  return r;
}
