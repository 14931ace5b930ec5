// A project's settings: its statuses, the Git rules, and its repositories with the GitHub
// App's reach (projects.ts has the routes' shapes).
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import {
  GIT_EVENTS,
  GITHUB_HOST,
  KINDS,
  builtInStatus,
  projectFor,
  projectStore,
  roleOf,
  type ProjectRec,
  type ProjectsStandin,
  type StatusRec,
} from "./projects.ts";
import { newId, type State } from "./state.ts";
import { todoStore } from "./todoStore.ts";

type Rec = Record<string, unknown>;

function gitView(state: State, p: ProjectRec, viewerId: string): Rec {
  const people = p.members
    .filter((m) => state.members.find((x) => x.id === m.memberId)?.kind === "human")
    .map((m) => {
      const login = p.logins.get(m.memberId);
      return {
        memberId: m.memberId,
        login: login?.login ?? null,
        confirmed: login?.confirmed ?? false,
      };
    });
  return {
    ...p.git,
    canEdit: roleOf(p, viewerId) === "maintainer",
    automations: [],
    people,
    log: [...p.gitLog].reverse(),
  };
}

/** "github.com/owner/name" from an https or ssh address; null for one that doesn't read. */
export function remoteKeyOf(url: string): string | null {
  const ssh = /^[\w.-]+@([\w.-]+):([\w.-]+(?:\/[\w.-]+)+)$/.exec(url);
  if (ssh) return `${ssh[1]!.toLowerCase()}/${ssh[2]!.replace(/\.git$/, "")}`;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  if (!["https:", "http:", "ssh:"].includes(parsed.protocol)) return null;
  const path = parsed.pathname.replace(/^\/+|\/+$/g, "").replace(/\.git$/, "");
  if (!/^[\w.-]+(\/[\w.-]+)+$/.test(path)) return null;
  return `${parsed.hostname.toLowerCase()}/${path}`;
}

function checkedRules(value: unknown): Rec[] {
  if (!Array.isArray(value) || !value.every(isRec)) throw new HttpError(400, "rules is a list.");
  return (value as Rec[]).map((rule) => {
    if (rule.event === "issues") {
      const label = text(rule, "label").trim();
      return { event: "issues", actions: ["opened", "labeled"], ...(label ? { label } : {}) };
    }
    if (rule.event === "issue_comment") {
      const command = text(rule, "command").trim();
      if (!command) throw new HttpError(400, "A comment rule needs its command.");
      return { event: "issue_comment", command };
    }
    throw new HttpError(400, "A rule's event is issues or issue_comment.");
  });
}

export function defaultAppRepositories() {
  return {
    repositories: [
      { installationId: 4242, fullName: "fernhill/atlas", private: true, defaultBranch: "main" },
      { installationId: 4242, fullName: "fernhill/web", private: false, defaultBranch: "trunk" },
    ],
    complete: true,
  };
}

export function appRepositoriesOf(state: State, workspaceId: string) {
  const s = projectStore(state);
  let record = s.appRepositories.get(workspaceId);
  if (!record) {
    record = defaultAppRepositories();
    s.appRepositories.set(workspaceId, record);
  }
  return record;
}

export function projectSettingsApi(
  state: () => State,
  projects: ProjectsStandin,
  below: Router,
): Router {
  const r = new Layered(below);
  const st = state;

  // ---- Statuses ----

  const sorted = (p: ProjectRec) => [...p.statuses].sort((x, y) => x.position - y.position);
  const statusOf = (p: ProjectRec, id: string) => {
    const s = p.statuses.find((x) => x.id === id);
    if (!s) throw new HttpError(404, "That status isn't in this project.");
    return s;
  };
  const statusName_ = (body: unknown) => {
    const name = text(body, "name").trim();
    if (!name || [...name].length > 40)
      throw new HttpError(400, "Name the status, in under 40 characters.");
    return name;
  };

  r.on("GET", "/api/projects/:id/statuses", (ctx) =>
    sorted(projectFor(st(), projects.access(ctx), ctx.params.id!, "member")),
  );

  r.on("POST", "/api/projects/:id/statuses", (ctx) => {
    const p = projectFor(st(), projects.access(ctx), ctx.params.id!, "maintainer");
    const kind = text(ctx.body, "kind");
    if (!(KINDS as readonly string[]).includes(kind)) {
      throw new HttpError(400, "kind is todo, doing, blocked, review or done.");
    }
    const status: StatusRec = {
      id: newId(st(), "st"),
      name: statusName_(ctx.body),
      kind,
      builtIn: false,
      position: Math.max(-1, ...p.statuses.map((s) => s.position)) + 1,
    };
    p.statuses.push(status);
    projects.changed(p);
    return status;
  });

  r.on("PATCH", "/api/projects/:id/statuses/:statusId", (ctx) => {
    const p = projectFor(st(), projects.access(ctx), ctx.params.id!, "maintainer");
    const status = statusOf(p, ctx.params.statusId!);
    status.name = statusName_(ctx.body);
    projects.changed(p);
    return status;
  });

  r.on("DELETE", "/api/projects/:id/statuses/:statusId", (ctx) => {
    const p = projectFor(st(), projects.access(ctx), ctx.params.id!, "maintainer");
    const status = statusOf(p, ctx.params.statusId!);
    if (status.builtIn) throw new HttpError(409, "Built-in statuses stay: rename it instead.");
    p.statuses = p.statuses.filter((s) => s !== status);
    const home = builtInStatus(p, status.kind)!;
    for (const t of todoStore(st()).todos) if (t.statusId === status.id) t.statusId = home.id;
    for (const map of [p.git.rules as Rec]) {
      for (const [event, id] of Object.entries(map)) if (id === status.id) map[event] = home.id;
    }
    projects.changed(p);
    return {};
  });

  r.on("PUT", "/api/projects/:id/statuses/order", (ctx) => {
    const p = projectFor(st(), projects.access(ctx), ctx.params.id!, "maintainer");
    const ids = field(ctx.body, "ids");
    const all = p.statuses.map((s) => s.id);
    if (!Array.isArray(ids) || ids.length !== all.length || !all.every((id) => ids.includes(id))) {
      throw new HttpError(400, "ids lists every status of the project once.");
    }
    (ids as string[]).forEach((id, position) => {
      statusOf(p, id).position = position;
    });
    projects.changed(p);
    return sorted(p);
  });

  // ---- Git ----

  r.on("GET", "/api/projects/:id/git", (ctx) => {
    const a = projects.access(ctx);
    return gitView(st(), projectFor(st(), a, ctx.params.id!, "member"), a.me.id);
  });

  r.on("PUT", "/api/projects/:id/git", (ctx) => {
    const a = projects.access(ctx);
    const p = projectFor(st(), a, ctx.params.id!, "maintainer");
    const b = isRec(ctx.body) ? ctx.body : {};
    const next = { ...p.git };
    for (const name of ["enabled", "brackets", "closingWords"]) {
      if (!(name in b)) continue;
      if (typeof b[name] !== "boolean") throw new HttpError(400, `${name} is true or false.`);
      next[name] = b[name];
    }
    if ("mergeInto" in b) {
      if (b.mergeInto !== "default" && b.mergeInto !== "any")
        throw new HttpError(400, "mergeInto is default or any.");
      next.mergeInto = b.mergeInto;
    }
    const eventMap = (name: string, ok: (id: string) => boolean, refused: string) => {
      const value = b[name];
      if (!isRec(value)) throw new HttpError(400, `${name} maps Git events to ids.`);
      const out: Rec = {};
      for (const [event, id] of Object.entries(value)) {
        if (!GIT_EVENTS.includes(event)) throw new HttpError(400, `Git has no event ${event}.`);
        if (id !== null && (typeof id !== "string" || !ok(id))) throw new HttpError(400, refused);
        out[event] = id;
      }
      return out;
    };
    if ("rules" in b) {
      next.rules = eventMap(
        "rules",
        (id) => p.statuses.some((s) => s.id === id && s.kind !== "blocked"),
        "Git moves tasks only to the project's statuses, never to a blocked one.",
      );
    }
    // No automation runs in this server: only "nothing" can be chosen.
    if ("thenRun" in b)
      next.thenRun = eventMap("thenRun", () => false, "That automation can't be picked.");
    p.git = next;
    projects.changed(p);
    return gitView(st(), p, a.me.id);
  });

  // ---- Repositories and GitHub ----

  const addRepository = (p: ProjectRec, remoteKey: string, fields: Rec) => {
    if (p.repositories.some((x) => String(x.remoteKey).toLowerCase() === remoteKey.toLowerCase())) {
      throw new HttpError(409, "That repository is already in this project.");
    }
    p.repositories.push({
      id: newId(st(), "repo"),
      remoteKey,
      remoteUrl: `https://${remoteKey}`,
      provider: remoteKey.startsWith(`${GITHUB_HOST}/`) ? "github" : remoteKey.split("/")[0],
      github: null,
      ...fields,
    });
  };
  const repositoryOf = (p: ProjectRec, id: unknown) => {
    const repo = p.repositories.find((x) => x.id === id);
    if (!repo) throw new HttpError(404, "That repository isn't in this project.");
    return repo;
  };

  r.on(
    "POST",
    "/api/projects/:id/repositories",
    projects.changing("maintainer", (p, _a, _params, body) => {
      const remoteKey = remoteKeyOf(text(body, "url").trim());
      if (!remoteKey) throw new HttpError(400, "That isn't a repository's address.");
      addRepository(p, remoteKey, {
        defaultBranch: text(body, "defaultBranch").trim() || "main",
      });
    }),
  );

  r.on(
    "DELETE",
    "/api/projects/:id/repositories/:repoId",
    projects.changing("maintainer", (p, _a, params) => {
      const repo = repositoryOf(p, params.repoId);
      p.repositories = p.repositories.filter((x) => x !== repo);
    }),
  );

  r.on("GET", "/api/workspace/github/app-repositories", (ctx) => {
    const a = projects.access(ctx, "github-repositories");
    const record = appRepositoriesOf(st(), a.ws.id);
    const known = projectStore(st()).projects.filter(
      (p) => p.workspaceId === a.ws.id && (roleOf(p, a.me.id) || p.visibility === "listed"),
    );
    return {
      complete: record.complete,
      repositories: record.repositories.map((repo) => ({
        ...repo,
        usedBy: known
          .filter((p) =>
            p.repositories.some(
              (x) =>
                String(x.remoteKey).toLowerCase() ===
                `${GITHUB_HOST}/${String(repo.fullName)}`.toLowerCase(),
            ),
          )
          .map((p) => ({ projectId: p.id, name: p.name })),
      })),
    };
  });

  r.on(
    "POST",
    "/api/projects/:id/repositories/pick",
    projects.changing("maintainer", (p, a, _params, body) => {
      if (!a.ws.features.includes("github-repositories")) throw new HttpError(404, "Not found.");
      const fullName = text(body, "fullName");
      const installationId = field(body, "installationId");
      const found = appRepositoriesOf(st(), a.ws.id).repositories.find(
        (x) =>
          x.installationId === installationId &&
          String(x.fullName).toLowerCase() === fullName.toLowerCase(),
      );
      if (!found) throw new HttpError(404, "The GitHub App doesn't reach that repository.");
      addRepository(p, `${GITHUB_HOST}/${String(found.fullName)}`, {
        defaultBranch: found.defaultBranch ?? "main",
        github: { installationId: found.installationId, agentId: null, rules: [] },
      });
    }),
  );

  r.on(
    "PUT",
    "/api/projects/:id/repositories/:repoId/github",
    projects.changing("maintainer", (p, _a, params, body) => {
      const repo = repositoryOf(p, params.repoId);
      if (repo.provider !== "github")
        throw new HttpError(400, "Only GitHub repositories take the GitHub App.");
      const installationId = field(body, "installationId");
      if (
        installationId !== null &&
        (!Number.isSafeInteger(installationId) || (installationId as number) <= 0)
      ) {
        throw new HttpError(400, "installationId is the installation's number.");
      }
      const agentId = text(body, "agentId") || null;
      if (agentId && !p.agentIds.includes(agentId))
        throw new HttpError(400, "That agent isn't in this project.");
      repo.github = { installationId, agentId, rules: checkedRules(field(body, "rules") ?? []) };
    }),
  );

  r.on("POST", "/api/projects/:id/repositories/:repoId/github/check", (ctx) => {
    const a = projects.access(ctx);
    const p = projectFor(st(), a, ctx.params.id!, "maintainer");
    const repo = repositoryOf(p, ctx.params.repoId);
    const installationId = (repo.github as Rec | null)?.installationId;
    if (!installationId) throw new HttpError(409, "Save its installation ID first.");
    const fullName = String(repo.remoteKey).slice(GITHUB_HOST.length + 1);
    const reached = appRepositoriesOf(st(), a.ws.id).repositories.some(
      (x) =>
        x.installationId === installationId &&
        String(x.fullName).toLowerCase() === fullName.toLowerCase(),
    );
    if (!reached) throw new HttpError(409, `That installation doesn't reach ${fullName}.`);
    return { repository: fullName, actingAs: "pellmora-app[bot]" };
  });

  r.on("GET", "/api/projects/:id/github-deliveries", (ctx) => {
    const p = projectFor(st(), projects.access(ctx), ctx.params.id!, "member");
    return [...p.deliveries].reverse();
  });

  return r;
}
