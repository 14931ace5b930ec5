// Test controls for to-dos and projects. People are named by first name or id, agents by
// handle or id, projects by name or id; every change is told as the API's are.
//
// To-dos:
// - POST /_control/todos/seed {member, count?, title?, workspaceId?, dueAt?, allDay?,
//   priority?, labels?, notes?, status?, assignee?, project?, statuses?, spreadDays?}: {ids};
//   titles are numbered when more than one. `statuses` (the project's status ids, names or
//   kinds) are dealt out in turn, a done one closing its task; `spreadDays` spreads the due
//   days over that many days from `dueAt` (else from today at 17:00).
// - POST /_control/todos/suggest {member, agent, title, notes?}: an agent's pending suggestion,
//   with the notice "suggested" for that person.
// - POST /_control/todos/:id/notice {kind: reminder | due, from?}: the notice for its owner and
//   doers, as from `from` (by default another person of the workspace).
// - POST /_control/todos/:id/agent {state: review | plan | blocked | failed | done | working,
//   summary?, evidence?, items?, note?, blocker?, needs?, worktrees?, github?}: its agent's
//   next step, with its notice for whoever handed it over; working is a send-back.
// - POST /_control/todos/:id/planning {state: planning | proposed | escalated, plan?, stuck?,
//   endReason?, agreedBy?, exchange?: [{author, body}]}: where the planners got to; planning
//   is one more round, its turn passing to the next planner.
// - POST /_control/todos/:id/git {links: [{kind: branch | pull_request, ref, title?, url?,
//   state?, reviewState?, commits?}]}: what GitHub told of its branches and pull requests; a
//   known one (same kind and ref) is updated. The detail.
// - GET /_control/todos/:id: {todo, events, evidence, attempts, worktrees, runs, dependsOn}.
// Projects:
// - POST /_control/projects {name, maintainer, key?, description?, visibility?, members?,
//   agents?, rooms?, repositories?: [{url, defaultBranch?, installationId?}], workspaceId?}:
//   the detail as its maintainer reads it.
// - PUT /_control/projects/:id/members {member, role?}: the detail.
// - PUT /_control/projects/:id/logins {member, login, confirmed?}; POST …/git-log {said, did,
//   held?, actor?, actorLogin?}; POST …/deliveries {decision, event, subject, actorLogin?,
//   reason?}: what GitHub told.
// - PUT /_control/github/app-repositories {repositories, complete, workspaceId?}.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { agentNamed, isRec, person, roomNamed, workspaceOf } from "./named.ts";
import { appRepositoriesOf, remoteKeyOf } from "./projectSettings.ts";
import {
  newProject,
  projectIn,
  projectStore,
  projectView,
  suggestKey,
  type ProjectRec,
  type ProjectsStandin,
} from "./projects.ts";
import { newId, type State, type WorkspaceRec } from "./state.ts";
import {
  detailOf,
  doers,
  eventOn,
  joinProject,
  placeIn,
  sideOf,
  todoStore,
  type TodoRec,
} from "./todoStore.ts";
import { timeOf } from "./todoFields.ts";
import type { TodosStandin } from "./todos.ts";

type Rec = Record<string, unknown>;

const SEED_MAX = 5000;
const SPREAD_MAX = 366;
const AGENT_STEPS = ["review", "plan", "blocked", "failed", "done", "working"];

export function workControl(
  controls: Controls,
  todos: TodosStandin,
  projects: ProjectsStandin,
  below: Router,
): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const todoNamed = (id: string | undefined) => {
    const t = todoStore(st()).todos.find((x) => x.id === id);
    if (!t) throw new HttpError(404, `No to-do ${String(id)}.`);
    return t;
  };

  const projectNamed = (ws: WorkspaceRec, name: unknown): ProjectRec => {
    const p = projectStore(st()).projects.find(
      (x) => x.workspaceId === ws.id && (x.id === name || x.name === name),
    );
    if (!p) throw new HttpError(404, `No project "${String(name)}" in ${ws.name}.`);
    return p;
  };

  r.on("POST", "/_control/todos/seed", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const owner = person(state, ws, field(body, "member"));
    const count = field(body, "count") ?? 1;
    if (!Number.isInteger(count) || (count as number) < 1 || (count as number) > SEED_MAX) {
      throw new HttpError(400, `count is 1 to ${SEED_MAX}.`);
    }
    const title = text(body, "title") || "To-do";
    const assignee = field(body, "assignee");
    const assigneeId = assignee ? person(state, ws, assignee).id : null;
    const project = field(body, "project") ? projectNamed(ws, field(body, "project")) : null;
    const statuses = seedStatuses(project, field(body, "statuses"));
    const dueAt = seedDays(timeOf(field(body, "dueAt"), "dueAt"), field(body, "spreadDays"));
    const now = Date.now();
    const ids: string[] = [];
    for (let n = 1; n <= (count as number); n++) {
      const status = statuses?.[(n - 1) % statuses.length];
      const t = todos.make(ws.id, owner, {
        title: count === 1 ? title : `${title} ${n}`,
        notes: text(body, "notes"),
        dueAt: dueAt(n - 1),
        allDay: field(body, "allDay") === true,
        priority: text(body, "priority") || "normal",
        labels: Array.isArray(field(body, "labels")) ? (field(body, "labels") as string[]) : [],
        assigneeId,
        assigneeIds: assigneeId ? [assigneeId] : [],
        visibility: project ? "project" : "private",
      });
      if (project) joinProject(t, project, status?.kind ?? "todo", status?.id);
      if (field(body, "status") === "done" || status?.kind === "done") {
        t.status = "done";
        // A minute apart, so "latest done first" has an order to keep.
        t.completedAt = new Date(now - (n - 1) * 60_000).toISOString();
      }
      todos.changed(t, owner.id);
      ids.push(t.id);
    }
    return { ids };
  });

  /** The statuses to deal out, each named by id, name or kind; null when none are asked. */
  const seedStatuses = (project: ProjectRec | null, asked: unknown) => {
    if (asked === undefined || asked === null) return null;
    if (!project) throw new HttpError(400, "statuses need a project.");
    if (!Array.isArray(asked) || !asked.length || asked.some((x) => typeof x !== "string")) {
      throw new HttpError(400, "statuses is a list of the project's statuses.");
    }
    return (asked as string[]).map((name) => {
      const found =
        project.statuses.find((x) => x.id === name || x.name === name) ??
        project.statuses.find((x) => x.kind === name && x.builtIn) ??
        project.statuses.find((x) => x.kind === name);
      if (!found) throw new HttpError(400, `${project.name} has no status "${name}".`);
      return found;
    });
  };

  /** The due time of the n-th seeded to-do (from 0): all the same, or spread over days. */
  const seedDays = (dueAt: string | null, spread: unknown) => {
    if (spread === undefined || spread === null) return () => dueAt;
    if (!Number.isInteger(spread) || (spread as number) < 1 || (spread as number) > SPREAD_MAX) {
      throw new HttpError(400, `spreadDays is 1 to ${SPREAD_MAX}.`);
    }
    const start = dueAt ? new Date(dueAt) : new Date();
    if (!dueAt) start.setHours(17, 0, 0, 0);
    return (n: number) => {
      const day = new Date(start);
      day.setDate(day.getDate() + (n % (spread as number)));
      return day.toISOString();
    };
  };

  r.on("POST", "/_control/todos/suggest", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const forWhom = person(state, ws, field(body, "member"));
    const agent = agentNamed(state, ws, field(body, "agent"));
    const title = text(body, "title").trim();
    if (!title) throw new HttpError(400, "title is needed.");
    const t = todos.make(ws.id, forWhom, {
      title,
      notes: text(body, "notes"),
      suggestion: "pending",
      suggestedBy: agent.id,
    });
    broadcast(t, agent.id, "suggested", `${agent.displayName} suggests “${title}”.`, [forWhom.id]);
    return detailOf(state, t, forWhom.id);
  });

  const broadcast = (t: TodoRec, actorId: string, kind: string, words: string, to: string[]) =>
    todos.changed(t, actorId, { kind, text: words, to });

  r.on("POST", "/_control/todos/:id/notice", ({ params, body }) => {
    const state = st();
    const t = todoNamed(params.id);
    const ws = state.workspaces.find((w) => w.id === t.workspaceId)!;
    const kind = text(body, "kind");
    if (kind !== "reminder" && kind !== "due") throw new HttpError(400, "kind is reminder or due.");
    const from = field(body, "from")
      ? person(state, ws, field(body, "from"))
      : state.members.find(
          (m) =>
            m.workspaceId === ws.id && m.kind === "human" && !m.removedAt && m.id !== t.ownerId,
        );
    if (!from) throw new HttpError(404, "Nobody else to send it.");
    const words = kind === "reminder" ? `Reminder: “${t.title}”` : `“${t.title}” is due.`;
    broadcast(t, from.id, kind, words, [t.ownerId, ...doers(t)]);
    return { todoId: t.id, actorId: from.id };
  });

  r.on("POST", "/_control/todos/:id/agent", ({ params, body }) => {
    const state = st();
    const t = todoNamed(params.id);
    const step = text(body, "state");
    if (!AGENT_STEPS.includes(step))
      throw new HttpError(400, `state is one of ${AGENT_STEPS.join(", ")}.`);
    if (!t.agent || t.agent.state === "none")
      throw new HttpError(409, "Hand it to an agent first.");
    const agentId = String(t.agent.memberId);
    const agentName = state.members.find((m) => m.id === agentId)?.displayName ?? "The agent";
    const side = sideOf(state, t);
    const lastRun = side.runs.at(-1);
    const endRun = (status: string) => {
      if (lastRun) Object.assign(lastRun, { status, seconds: 42 });
      const attempt = side.attempts.at(-1);
      if (attempt) attempt.run = { status };
      t.agent!.run = { ...((t.agent!.run as Rec) ?? {}), status };
    };
    const handedBy = String(t.agent.handedBy ?? t.ownerId);
    const summary = text(body, "summary") || null;
    Object.assign(t.agent, { summary, blocker: null, needs: null });
    if (isRec(field(body, "github"))) side.github = field(body, "github") as Rec;
    if (Array.isArray(field(body, "worktrees"))) {
      side.worktrees = (field(body, "worktrees") as Rec[]).filter(isRec).map((w) => ({
        id: newId(state, "wt"),
        status: "active",
        agentId,
        changedFiles: [],
        uncommitted: 0,
        overlaps: [],
        note: null,
        canRemove: true,
        ...w,
      }));
    }
    let notice: { kind: string; text: string } | null = null;
    switch (step) {
      case "review": {
        const given = field(body, "evidence");
        side.evidence.push({
          id: newId(state, "evd"),
          authorId: agentId,
          createdAt: new Date().toISOString(),
          summary: summary ?? "Done.",
          verification: null,
          limitations: null,
          decisions: null,
          openQuestions: null,
          nextSteps: null,
          prUrl: null,
          baseCommit: null,
          headCommit: null,
          changedFiles: [],
          ...(isRec(given) ? given : {}),
        });
        endRun("succeeded");
        const closes = t.agent.finish === "close";
        t.agent.state = closes ? "none" : "review";
        if (closes) {
          todos.setStatus(t, "done", agentId);
        } else if (t.projectId) {
          placeIn(t, projectIn(state, t.workspaceId, t.projectId), "review");
        }
        eventOn(state, t, "completed", agentId, summary ?? "");
        notice = closes
          ? { kind: "done", text: `${agentName} finished “${t.title}”.` }
          : { kind: "review", text: `${agentName} finished “${t.title}”: it's ready for review.` };
        break;
      }
      case "done":
        endRun("succeeded");
        t.agent.state = "none";
        todos.setStatus(t, "done", agentId);
        notice = { kind: "done", text: `${agentName} finished “${t.title}”.` };
        break;
      case "plan": {
        const items = field(body, "items");
        t.plan = {
          items: Array.isArray(items) ? items.filter(isRec) : [],
          note: text(body, "note"),
        };
        endRun("succeeded");
        t.agent.state = "plan";
        eventOn(state, t, "plan", agentId, text(body, "note"));
        notice = { kind: "plan", text: `${agentName} proposes splitting “${t.title}”.` };
        break;
      }
      case "blocked":
        Object.assign(t.agent, {
          state: "blocked",
          blocker: text(body, "blocker") || null,
          needs: text(body, "needs") || null,
        });
        endRun("succeeded");
        eventOn(state, t, "blocked", agentId, text(body, "blocker"));
        notice = { kind: "blocked", text: `${agentName} is blocked on “${t.title}”.` };
        break;
      case "failed":
        Object.assign(t.agent, {
          state: "failed",
          blocker: text(body, "blocker") || null,
          needs: text(body, "needs") || null,
        });
        endRun("failed");
        eventOn(state, t, "failed", agentId, text(body, "blocker"));
        notice = { kind: "failed", text: `${agentName} didn't finish “${t.title}”.` };
        break;
      case "working":
        t.agent.state = "working";
        side.runs.push({
          id: newId(state, "run"),
          status: "running",
          agentId,
          requestedBy: handedBy,
          createdAt: new Date().toISOString(),
          seconds: 0,
        });
        side.attempts.push({
          messageId: null,
          number: side.attempts.length + 1,
          agentId,
          kind: "send_back",
          requestedBy: handedBy,
          run: { status: "running" },
          delegated: 0,
          createdAt: new Date().toISOString(),
        });
        t.agent.run = { status: "running", waitReason: null, position: 0, permissions: [] };
        eventOn(state, t, "send_back", handedBy, text(body, "feedback"));
        break;
    }
    todos.changed(t, agentId, notice ? { ...notice, to: [handedBy] } : undefined);
    return detailOf(state, t, handedBy);
  });

  r.on("POST", "/_control/todos/:id/planning", ({ params, body }) => {
    const state = st();
    const t = todoNamed(params.id);
    const p = t.planning;
    if (!p || !["planning", "proposed", "escalated"].includes(String(p.state))) {
      throw new HttpError(409, "Start planning it first.");
    }
    const next = text(body, "state");
    if (next !== "planning" && next !== "proposed" && next !== "escalated")
      throw new HttpError(400, "state is planning, proposed or escalated.");
    const agentIds = p.agentIds as string[];
    if (next === "planning") {
      if (p.state !== "planning") throw new HttpError(409, "Its planners have already stopped.");
      if (Number(p.round) >= Number(p.roundsLimit))
        throw new HttpError(409, "That was its last round: agree or escalate.");
    }
    const ws = state.workspaces.find((w) => w.id === t.workspaceId)!;
    const exchange = field(body, "exchange");
    if (Array.isArray(exchange)) {
      for (const line of exchange.filter(isRec)) {
        sideOf(state, t).planExchange.push({
          id: newId(state, "px"),
          authorId: agentNamed(state, ws, line.author).id,
          body: String(line.body ?? ""),
        });
      }
    }
    if (next === "planning") {
      // The next round goes to the next planner in turn.
      p.round = Number(p.round) + 1;
      const turn = agentIds.indexOf(String(p.turnAgentId));
      p.turnAgentId = agentIds[(turn + 1) % agentIds.length];
      todos.changed(t, String(p.turnAgentId));
      return detailOf(state, t, t.ownerId);
    }
    p.state = next;
    if (isRec(field(body, "plan")))
      p.plan = {
        differed: null,
        risks: null,
        questions: null,
        suggestedAgentId: agentIds[0],
        ...(field(body, "plan") as Rec),
      };
    p.agreedBy = Array.isArray(field(body, "agreedBy"))
      ? field(body, "agreedBy")
      : next === "proposed"
        ? agentIds
        : [];
    p.proposedBy = agentIds[0];
    p.turnAgentId = null;
    if (next === "escalated") {
      p.stuck = isRec(field(body, "stuck"))
        ? field(body, "stuck")
        : { question: null, agreed: null, options: [] };
      p.endReason = text(body, "endReason") || "rounds";
    }
    eventOn(state, t, next === "proposed" ? "plan_ready" : "plan_escalated", agentIds[0]!);
    todos.changed(t, agentIds[0]!, {
      kind: "plan",
      text:
        next === "proposed"
          ? `A plan for “${t.title}” is ready.`
          : `The planners need a decision on “${t.title}”.`,
      to: [t.ownerId, ...doers(t)],
    });
    return detailOf(state, t, t.ownerId);
  });

  r.on("POST", "/_control/todos/:id/git", ({ params, body }) => {
    const state = st();
    const t = todoNamed(params.id);
    const links = field(body, "links");
    if (!Array.isArray(links) || !links.every(isRec))
      throw new HttpError(400, "links is a list of branches and pull requests.");
    const side = sideOf(state, t);
    for (const link of links as Rec[]) {
      const kind = link.kind;
      if (kind !== "branch" && kind !== "pull_request")
        throw new HttpError(400, "A link's kind is branch or pull_request.");
      const ref = String(link.ref ?? "");
      if (!ref) throw new HttpError(400, "A link needs its ref: a branch name or a number.");
      // GitHub tells of the same branch or pull request again as it changes.
      const known = side.git.find((g) => g.kind === kind && String(g.ref) === ref);
      const next = {
        id: known?.id ?? newId(state, "git"),
        kind,
        ref: kind === "pull_request" ? Number(ref) : ref,
        title: String(link.title ?? (known?.title as string | undefined) ?? ref),
        url: String(link.url ?? (known?.url as string | undefined) ?? ""),
        state: String(link.state ?? (known?.state as string | undefined) ?? "open"),
        reviewState: (link.reviewState as string | undefined) ?? known?.reviewState ?? null,
        commits: Number(link.commits ?? known?.commits ?? 0),
      };
      if (known) Object.assign(known, next);
      else side.git.push(next);
      const what = kind === "branch" ? `Branch ${ref}` : `Pull request #${ref}`;
      eventOn(state, t, "git", null, `${what}: ${next.state}`);
    }
    todos.changed(t, null);
    return detailOf(state, t, t.ownerId);
  });

  r.on("GET", "/_control/todos/:id", ({ params }) => {
    const t = todoNamed(params.id);
    const side = sideOf(st(), t);
    return {
      todo: t,
      events: side.events,
      evidence: side.evidence,
      attempts: side.attempts,
      worktrees: side.worktrees,
      runs: side.runs,
      dependsOn: side.dependsOn,
    };
  });

  // ---- Projects ----

  r.on("POST", "/_control/projects", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const maintainer = person(state, ws, field(body, "maintainer"));
    const b = isRec(body) ? body : {};
    const name = text(b, "name").trim();
    if (!name) throw new HttpError(400, "name is needed.");
    const visibility = b.visibility === "listed" ? "listed" : "private";
    const p = newProject(
      state,
      ws.id,
      {
        name,
        description: text(b, "description"),
        visibility,
        key: text(b, "key") || suggestKey(name),
      },
      maintainer.id,
    );
    const list = (v: unknown) => (Array.isArray(v) ? v : []);
    for (const m of list(b.members)) {
      const who = person(state, ws, m);
      if (!p.members.some((x) => x.memberId === who.id))
        p.members.push({ memberId: who.id, role: "member" });
    }
    p.agentIds = list(b.agents).map((a) => agentNamed(state, ws, a).id);
    p.roomIds = list(b.rooms).map((room) => roomNamed(state, ws, room).id);
    for (const repo of list(b.repositories).filter(isRec)) {
      const remoteKey = remoteKeyOf(text(repo, "url"));
      if (!remoteKey) throw new HttpError(400, `Not a repository address: ${text(repo, "url")}.`);
      const installationId = repo.installationId;
      p.repositories.push({
        id: newId(state, "repo"),
        remoteKey,
        remoteUrl: `https://${remoteKey}`,
        defaultBranch: text(repo, "defaultBranch") || "main",
        provider: remoteKey.startsWith("github.com/") ? "github" : remoteKey.split("/")[0],
        github:
          typeof installationId === "number" ? { installationId, agentId: null, rules: [] } : null,
      });
    }
    projects.changed(p);
    return projectView(state, p, maintainer);
  });

  const controlled = (ws: WorkspaceRec | undefined, id: string | undefined) => {
    const p = projectStore(st()).projects.find(
      (x) => x.id === id || (ws && x.workspaceId === ws.id && x.name === id),
    );
    if (!p) throw new HttpError(404, `No project ${String(id)}.`);
    return { p, ws: st().workspaces.find((w) => w.id === p.workspaceId)! };
  };

  r.on("PUT", "/_control/projects/:id/members", ({ params, body }) => {
    const state = st();
    const { p, ws } = controlled(workspaceOf(state, body), params.id);
    const who = person(state, ws, field(body, "member"));
    const role = text(body, "role") || "member";
    if (role !== "member" && role !== "maintainer")
      throw new HttpError(400, "role is member or maintainer.");
    const entry = p.members.find((m) => m.memberId === who.id);
    if (entry) entry.role = role;
    else p.members.push({ memberId: who.id, role });
    projects.changed(p);
    return projectView(state, p, who);
  });

  r.on("PUT", "/_control/projects/:id/logins", ({ params, body }) => {
    const state = st();
    const { p, ws } = controlled(workspaceOf(state, body), params.id);
    const who = person(state, ws, field(body, "member"));
    p.logins.set(who.id, {
      login: text(body, "login"),
      confirmed: field(body, "confirmed") === true,
    });
    projects.changed(p);
    return { memberId: who.id };
  });

  r.on("POST", "/_control/projects/:id/git-log", ({ params, body }) => {
    const state = st();
    const { p, ws } = controlled(workspaceOf(state, body), params.id);
    const actor = field(body, "actor");
    const entry = {
      id: newId(state, "gl"),
      said: text(body, "said"),
      did: text(body, "did"),
      held: field(body, "held") === true,
      actorId: actor ? person(state, ws, actor).id : null,
      actorLogin: text(body, "actorLogin") || null,
      at: new Date().toISOString(),
    };
    p.gitLog.push(entry);
    projects.changed(p);
    return entry;
  });

  r.on("POST", "/_control/projects/:id/deliveries", ({ params, body }) => {
    const state = st();
    const { p } = controlled(workspaceOf(state, body), params.id);
    const b = isRec(body) ? body : {};
    const decision = text(b, "decision") || "accepted";
    if (!["accepted", "refused", "ignored", "synced"].includes(decision)) {
      throw new HttpError(400, "decision is accepted, refused, ignored or synced.");
    }
    const delivery = {
      deliveryId: newId(state, "dlv"),
      decision,
      event: text(b, "event") || "issues",
      subject: isRec(b.subject) ? b.subject : { url: null, number: null, title: "" },
      actorLogin: text(b, "actorLogin") || null,
      actorMemberId: text(b, "actorMemberId") || null,
      reason: text(b, "reason"),
      receivedAt: new Date().toISOString(),
    };
    p.deliveries.push(delivery);
    return delivery;
  });

  r.on("PUT", "/_control/github/app-repositories", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const record = appRepositoriesOf(state, ws.id);
    const repositories = field(body, "repositories");
    if (Array.isArray(repositories)) record.repositories = repositories.filter(isRec);
    if (field(body, "complete") !== undefined) record.complete = field(body, "complete") === true;
    return record;
  });

  return r;
}
