// Projects: people with roles, agents, rooms, repositories (and the workspace's GitHub App's
// reach), statuses, the Git rules with their log, GitHub deliveries and the project's tasks.
// Members read the detail; others read a listed project's summary (no `members`) and never
// see a private one (404). Changes need a maintainer (403), but for leaving, and for agents
// whoever manages them. Every change is told as "project.changed" {projectId}. Without the
// feature "projects" (the App's repositories: "github-repositories") the routes answer 404.
//
// REST (the client's routes; ids from paths are only compared):
// - GET /api/projects: summaries (with `openTasks`: the open tasks the viewer may see, null
//   to a non-member). POST {name, description?, visibility?, key?}: the detail.
// - GET /api/projects/:id; PATCH {name?, description?, visibility?, state?, key?}.
// - GET /api/rooms/:roomId/project: the project the room is linked to (404 when none).
// Statuses, Git rules, repositories and GitHub are projectSettings.ts's:
// - GET …/statuses; POST {name, kind}; PATCH …/statuses/:statusId {name}; DELETE (not a
//   built-in one: its tasks go to the built-in status of its kind); PUT …/statuses/order {ids}.
// - GET / PUT …/git: the configuration; PUT takes any of {enabled, rules, thenRun, mergeInto,
//   brackets, closingWords} and answers the whole.
// - PUT / DELETE …/members/:memberId {role}; POST …/repositories {url, defaultBranch}, DELETE
//   …/repositories/:repoId; PUT / DELETE …/rooms/:roomId and …/agents/:agentId: the detail.
// - GET /api/workspace/github/app-repositories: {repositories, complete}; POST
//   …/repositories/pick {installationId, fullName}; PUT …/repositories/:repoId/github
//   {installationId, agentId, rules}; POST …/github/check: {repository, actingAs}; GET
//   …/github-deliveries: deliveries, newest first.
// - GET …/tasks: {tasks: work items} (tasks are made with POST /api/todos {projectId}).
// Controls: workControl.ts.
import type { Controls } from "./control.ts";
import { HttpError, Layered, text, type Ctx, type Router } from "./http.ts";
import { isRec, managesAgent } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type MemberRec, type State } from "./state.ts";
import { canSee, indexTodos, todoStore, workItem } from "./todoStore.ts";

type Rec = Record<string, unknown>;

export const KINDS = ["todo", "doing", "blocked", "review", "done"] as const;
const KIND_NAMES: Record<string, string> = {
  todo: "To do",
  doing: "In progress",
  blocked: "Blocked",
  review: "In review",
  done: "Done",
};
export const GIT_EVENTS = [
  "branch",
  "draft",
  "ready",
  "changes",
  "merged",
  "closed",
  "approved",
  "pushed",
];
const USUAL_MOVES: Record<string, string | null> = {
  branch: "doing",
  draft: "doing",
  ready: "review",
  changes: "doing",
  merged: "done",
  closed: null,
};
export const KEY = /^[A-Z][A-Z0-9]{1,4}$/;
const NAME_MAX = 80;
const DESCRIPTION_MAX = 2000;
export const GITHUB_HOST = "github.com";
const ROLES = ["maintainer", "member"];

export interface StatusRec {
  id: string;
  name: string;
  kind: string;
  builtIn: boolean;
  position: number;
}

export interface ProjectRec {
  id: string;
  workspaceId: string;
  name: string;
  description: string;
  visibility: "private" | "listed";
  state: "active" | "archived";
  key: string | null;
  members: { memberId: string; role: string }[];
  agentIds: string[];
  roomIds: string[];
  repositories: Rec[];
  statuses: StatusRec[];
  git: Rec;
  gitLog: Rec[];
  deliveries: Rec[];
  /** GitHub logins of its people: member id → {login, confirmed}. */
  logins: Map<string, { login: string; confirmed: boolean }>;
  /** The last task number given. */
  nextNumber: number;
  createdAt: string;
}

interface ProjectStore {
  projects: ProjectRec[];
  /** Workspace id → what the GitHub App reaches. */
  appRepositories: Map<string, { repositories: Rec[]; complete: boolean }>;
}

const stores = new WeakMap<State, ProjectStore>();

export function projectStore(state: State): ProjectStore {
  let s = stores.get(state);
  if (!s) {
    s = { projects: [], appRepositories: new Map() };
    stores.set(state, s);
  }
  return s;
}

export function resetProjects(state: State): void {
  const s = projectStore(state);
  s.projects.length = 0;
  s.appRepositories.clear();
}

export const roleOf = (p: ProjectRec, memberId: string) =>
  p.members.find((m) => m.memberId === memberId)?.role ?? null;

export function projectIn(state: State, workspaceId: string, id: string): ProjectRec | null {
  return (
    projectStore(state).projects.find((p) => p.id === id && p.workspaceId === workspaceId) ?? null
  );
}

export const builtInStatus = (p: ProjectRec, kind: string) =>
  p.statuses.find((s) => s.builtIn && s.kind === kind) ?? p.statuses.find((s) => s.kind === kind);

export function statusName(p: ProjectRec, statusId: string | null, stage: string): string {
  return (
    p.statuses.find((s) => s.id === statusId)?.name ??
    builtInStatus(p, stage)?.name ??
    KIND_NAMES[stage] ??
    stage
  );
}

/**
 * A project the viewer may reach as asked: "see" (members, or anyone when it is listed),
 * "member" or "maintainer". A private project is absent to non-members.
 */
export function projectFor(
  state: State,
  at: InWorkspace,
  id: string,
  need: "see" | "member" | "maintainer",
): ProjectRec {
  const p = projectIn(state, at.ws.id, id);
  const role = p ? roleOf(p, at.me.id) : null;
  if (!p || (!role && p.visibility !== "listed"))
    throw new HttpError(404, "That project isn't here.");
  if (need !== "see" && !role) {
    throw new HttpError(403, "You're not in this project. Its maintainers can add you.");
  }
  if (need === "maintainer" && role !== "maintainer") {
    throw new HttpError(403, "Only its maintainers can do that.");
  }
  return p;
}

/** A key from a name: initials of two to five words, else three letters; "PRJ" for none. */
export function suggestKey(name: string): string {
  const words = name
    .toUpperCase()
    .replace(/[^A-Z ]/g, "")
    .split(/ +/)
    .filter(Boolean);
  let key =
    words.length >= 2
      ? words
          .slice(0, 5)
          .map((w) => w[0])
          .join("")
      : (words[0] ?? "PRJ").slice(0, 3);
  while (key.length < 2) key += "X";
  return key;
}

/**
 * Open tasks per project id that the viewer may see, pending suggestions aside: one pass over
 * the to-dos, so listing many projects over thousands of tasks stays quick.
 */
export function openTaskCounts(state: State, workspaceId: string, viewerId: string) {
  const counts = new Map<string, number>();
  for (const t of todoStore(state).todos) {
    if (t.workspaceId !== workspaceId || !t.projectId || t.status !== "open") continue;
    if (t.suggestion === "pending" || !canSee(state, t, viewerId)) continue;
    counts.set(t.projectId, (counts.get(t.projectId) ?? 0) + 1);
  }
  return counts;
}

/** `openTasks` only for members: to anyone else a project shows nothing of what is inside. */
export function summaryOf(p: ProjectRec, viewerId: string, counts: Map<string, number>): Rec {
  const myRole = roleOf(p, viewerId);
  return {
    id: p.id,
    name: p.name,
    description: p.description,
    visibility: p.visibility,
    state: p.state,
    myRole,
    key: p.key,
    openTasks: myRole ? (counts.get(p.id) ?? 0) : null,
  };
}

/** The detail for members; the summary for anyone else. */
export function projectView(state: State, p: ProjectRec, viewer: MemberRec): Rec {
  const summary = summaryOf(p, viewer.id, openTaskCounts(state, p.workspaceId, viewer.id));
  if (!summary.myRole) return summary;
  const rooms = p.roomIds
    .map((id) => state.conversations.find((c) => c.id === id))
    .filter((c) => !!c);
  // Rooms the viewer isn't in are only counted.
  const readable = rooms.filter((c) => c.memberIds.includes(viewer.id));
  const others = projectStore(state).projects.filter((x) => x !== p);
  return {
    ...summary,
    members: p.members.map((m) => ({ ...m })),
    agentIds: [...p.agentIds],
    rooms: readable.map((c) => ({
      roomId: c.id,
      name: c.name ?? "",
      shared: others.some((x) => x.roomIds.includes(c.id)),
    })),
    otherRooms: rooms.length - readable.length,
    repositories: p.repositories,
    statuses: [...p.statuses].sort((a, b) => a.position - b.position),
  };
}

export function newProject(
  state: State,
  workspaceId: string,
  fields: Partial<ProjectRec>,
  maker: string,
) {
  const id = newId(state, "p");
  const p: ProjectRec = {
    id,
    workspaceId,
    name: "",
    description: "",
    visibility: "private",
    state: "active",
    key: null,
    members: [{ memberId: maker, role: "maintainer" }],
    agentIds: [],
    roomIds: [],
    repositories: [],
    statuses: KINDS.map((kind, position) => ({
      id: `${id}-${kind}`,
      name: KIND_NAMES[kind]!,
      kind,
      builtIn: true,
      position,
    })),
    git: {
      enabled: false,
      rules: {},
      thenRun: {},
      mergeInto: "default",
      brackets: true,
      closingWords: true,
    },
    gitLog: [],
    deliveries: [],
    logins: new Map(),
    nextNumber: 0,
    createdAt: new Date().toISOString(),
    ...fields,
  };
  p.git.rules = usualRules(p);
  projectStore(state).projects.push(p);
  return p;
}

function usualRules(p: ProjectRec): Rec {
  return Object.fromEntries(
    Object.entries(USUAL_MOVES).map(([event, kind]) => [
      event,
      kind ? (p.statuses.find((s) => s.builtIn && s.kind === kind)?.id ?? null) : null,
    ]),
  );
}

export class ProjectsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  /** Tells those who may know of it; `also` are people who just left. */
  changed(p: ProjectRec, also: string[] = []): void {
    const event = { type: "project.changed", projectId: p.id };
    if (p.visibility === "listed") this.realtime.broadcast(p.workspaceId, event);
    else this.realtime.sendTo(p.workspaceId, [...p.members.map((m) => m.memberId), ...also], event);
  }

  /** A name and key checked against the workspace's other projects. */
  private checkedName(ws: string, value: unknown, self?: ProjectRec): string {
    const name = (typeof value === "string" ? value : "").trim();
    if (!name) throw new HttpError(400, "Name the project.");
    if ([...name].length > NAME_MAX) throw new HttpError(400, "Keep the name under 80 characters.");
    const clash = projectStore(this.state).projects.find(
      (p) => p !== self && p.workspaceId === ws && p.name.toLowerCase() === name.toLowerCase(),
    );
    if (clash) throw new HttpError(409, `A project named ${clash.name} is already here.`);
    return name;
  }

  private checkedKey(ws: string, value: unknown, self?: ProjectRec): string {
    const key = (typeof value === "string" ? value : "").trim().toUpperCase();
    if (!KEY.test(key))
      throw new HttpError(400, "A key is two to five letters or digits, starting with a letter.");
    const clash = projectStore(this.state).projects.find(
      (p) => p !== self && p.workspaceId === ws && p.key === key,
    );
    if (clash) throw new HttpError(409, `${key} names another project already: pick another key.`);
    return key;
  }

  /** The suggested key, made unique with a digit when taken. */
  private freeKey(ws: string, name: string): string {
    const base = suggestKey(name);
    const taken = (k: string) =>
      projectStore(this.state).projects.some((p) => p.workspaceId === ws && p.key === k);
    if (!taken(base)) return base;
    for (let n = 2; ; n++) {
      const key = `${base.slice(0, 4)}${n}`;
      if (!taken(key)) return key;
    }
  }

  create(ws: string, maker: MemberRec, body: unknown): ProjectRec {
    const b = isRec(body) ? body : {};
    const name = this.checkedName(ws, b.name);
    const description = text(b, "description").trim();
    if ([...description].length > DESCRIPTION_MAX)
      throw new HttpError(400, "Keep the description shorter.");
    const visibility = text(b, "visibility") || "private";
    if (visibility !== "private" && visibility !== "listed") {
      throw new HttpError(400, "visibility is private or listed.");
    }
    const key = text(b, "key") ? this.checkedKey(ws, b.key) : this.freeKey(ws, name);
    return newProject(this.state, ws, { name, description, visibility, key }, maker.id);
  }

  /** The viewer's workspace; without the feature the routes are absent, as on an older server. */
  access(ctx: Ctx, feature = "projects"): InWorkspace {
    const a = inWorkspace(this.state, ctx);
    if (!a.ws.features.includes(feature)) throw new HttpError(404, "Not found.");
    return a;
  }

  /** A route that changes the project as `need` allows, tells of it and answers the detail. */
  changing(
    need: "member" | "maintainer",
    fn: (p: ProjectRec, a: InWorkspace, params: Rec, body: unknown) => void,
  ) {
    return (ctx: Ctx) => {
      const a = this.access(ctx);
      const p = projectFor(this.state, a, ctx.params.id!, need);
      fn(p, a, ctx.params, ctx.body);
      this.changed(p);
      return projectView(this.state, p, a.me);
    };
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const at = (ctx: Ctx) => this.access(ctx);
    const change = this.changing.bind(this);

    r.on("GET", "/api/projects", (ctx) => {
      const a = at(ctx);
      const counts = openTaskCounts(st(), a.ws.id, a.me.id);
      return projectStore(st())
        .projects.filter(
          (p) => p.workspaceId === a.ws.id && (roleOf(p, a.me.id) || p.visibility === "listed"),
        )
        .sort((x, y) => x.name.localeCompare(y.name))
        .map((p) => summaryOf(p, a.me.id, counts));
    });

    r.on("POST", "/api/projects", (ctx) => {
      const a = at(ctx);
      const p = this.create(a.ws.id, a.me, ctx.body);
      this.changed(p);
      return projectView(st(), p, a.me);
    });

    r.on("GET", "/api/projects/:id", (ctx) => {
      const a = at(ctx);
      return projectView(st(), projectFor(st(), a, ctx.params.id!, "see"), a.me);
    });

    r.on(
      "PATCH",
      "/api/projects/:id",
      change("maintainer", (p, a, _params, body) => {
        const b = isRec(body) ? body : {};
        if ("name" in b) p.name = this.checkedName(a.ws.id, b.name, p);
        if ("description" in b) {
          const d = text(b, "description").trim();
          if ([...d].length > DESCRIPTION_MAX)
            throw new HttpError(400, "Keep the description shorter.");
          p.description = d;
        }
        if ("visibility" in b) {
          if (b.visibility !== "private" && b.visibility !== "listed") {
            throw new HttpError(400, "visibility is private or listed.");
          }
          // Non-members who knew of it as listed hear that it went.
          if (b.visibility === "private" && p.visibility === "listed") {
            this.realtime.broadcast(p.workspaceId, { type: "project.changed", projectId: p.id });
          }
          p.visibility = b.visibility;
        }
        if ("state" in b) {
          if (b.state !== "active" && b.state !== "archived")
            throw new HttpError(400, "state is active or archived.");
          p.state = b.state;
        }
        if ("key" in b) {
          const key = this.checkedKey(a.ws.id, b.key, p);
          // Its tasks take the new key; their numbers stay.
          for (const t of todoStore(st()).todos) {
            if (t.projectId === p.id && t.ref) t.ref = t.ref.replace(/^[A-Z0-9]+-/, `${key}-`);
          }
          p.key = key;
        }
      }),
    );

    r.on("GET", "/api/rooms/:roomId/project", (ctx) => {
      const a = at(ctx);
      // Only a room the viewer may read says where it belongs.
      const room = conversationFor(st(), a, ctx.params.roomId!);
      const p = projectStore(st()).projects.find(
        (x) =>
          x.workspaceId === a.ws.id &&
          x.roomIds.includes(room.id) &&
          (roleOf(x, a.me.id) || x.visibility === "listed"),
      );
      if (!p) throw new HttpError(404, "This room isn't linked to a project.");
      return projectView(st(), p, a.me);
    });

    // ---- People, rooms, agents ----

    r.on(
      "PUT",
      "/api/projects/:id/members/:memberId",
      change("maintainer", (p, a, params, body) => {
        const who = st().members.find(
          (m) =>
            m.id === params.memberId &&
            m.workspaceId === a.ws.id &&
            m.kind === "human" &&
            !m.removedAt,
        );
        if (!who) throw new HttpError(404, "That person isn't in this workspace.");
        const role = text(body, "role") || "member";
        if (!ROLES.includes(role)) throw new HttpError(400, "role is maintainer or member.");
        const entry = p.members.find((m) => m.memberId === who.id);
        if (entry && who.id === a.me.id && entry.role !== role) {
          throw new HttpError(400, "You can't change your own role.");
        }
        if (entry) entry.role = role;
        else p.members.push({ memberId: who.id, role });
      }),
    );

    r.on("DELETE", "/api/projects/:id/members/:memberId", (ctx) => {
      const a = at(ctx);
      const leaving = ctx.params.memberId === a.me.id;
      const p = projectFor(st(), a, ctx.params.id!, leaving ? "member" : "maintainer");
      const entry = p.members.find((m) => m.memberId === ctx.params.memberId);
      if (!entry) throw new HttpError(404, "They aren't in this project.");
      const maintainers = p.members.filter((m) => m.role === "maintainer");
      if (entry.role === "maintainer" && maintainers.length === 1 && p.members.length > 1) {
        throw new HttpError(409, "Make someone else a maintainer first: a project keeps one.");
      }
      p.members = p.members.filter((m) => m !== entry);
      this.changed(p, [entry.memberId]);
      return projectView(st(), p, a.me);
    });

    r.on(
      "PUT",
      "/api/projects/:id/rooms/:roomId",
      change("maintainer", (p, a, params) => {
        const room = st().conversations.find(
          (c) => c.id === params.roomId && c.workspaceId === a.ws.id && c.kind === "room",
        );
        if (!room || !room.memberIds.includes(a.me.id))
          throw new HttpError(404, "That room isn't one you're in.");
        if (!p.roomIds.includes(room.id)) p.roomIds.push(room.id);
      }),
    );

    r.on(
      "DELETE",
      "/api/projects/:id/rooms/:roomId",
      change("maintainer", (p, _a, params) => {
        if (!p.roomIds.includes(String(params.roomId)))
          throw new HttpError(404, "That room isn't linked.");
        p.roomIds = p.roomIds.filter((id) => id !== params.roomId);
      }),
    );

    const agentOf = (a: InWorkspace, id: unknown) => {
      const agent = st().members.find(
        (m) => m.id === id && m.workspaceId === a.ws.id && m.kind === "agent" && !m.removedAt,
      );
      if (!agent) throw new HttpError(404, "That agent isn't in this workspace.");
      return agent;
    };

    r.on(
      "PUT",
      "/api/projects/:id/agents/:agentId",
      change("member", (p, a, params) => {
        const agent = agentOf(a, params.agentId);
        if (!managesAgent(agent, a.me)) {
          throw new HttpError(403, `Only whoever manages ${agent.displayName} can add it.`);
        }
        if (!p.agentIds.includes(agent.id)) p.agentIds.push(agent.id);
      }),
    );

    r.on(
      "DELETE",
      "/api/projects/:id/agents/:agentId",
      change("member", (p, a, params) => {
        const agent = agentOf(a, params.agentId);
        if (roleOf(p, a.me.id) !== "maintainer" && !managesAgent(agent, a.me)) {
          throw new HttpError(403, "Only a maintainer, or whoever manages it, takes an agent out.");
        }
        p.agentIds = p.agentIds.filter((id) => id !== agent.id);
      }),
    );

    r.on("GET", "/api/projects/:id/tasks", (ctx) => {
      const a = at(ctx);
      const p = projectFor(st(), a, ctx.params.id!, "member");
      const tasks = todoStore(st()).todos.filter(
        (t) => t.projectId === p.id && !t.suggestion && canSee(st(), t, a.me.id),
      );
      const index = indexTodos(st());
      return { tasks: tasks.map((t) => workItem(st(), t, a.me.id, index)) };
    });

    return r;
  }
}
