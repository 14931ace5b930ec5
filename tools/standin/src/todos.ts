// To-dos and project tasks: one store (todoStore.ts) behind every route under /api/todos, the
// slash commands' to-dos included. Every change reaches each person who may see the to-do as
// "todo.updated" {todo (as they read it), notice?}; a notice {kind, actorId, text} goes only to
// those it concerns. A deleted or dismissed one is "todo.removed" {todoId}.
//
// REST (ids from paths are only ever compared; a to-do the viewer may not see is a 404):
// - GET /api/todos: {todos}: those the viewer owns or does (sub-tasks too). With ?scope=you |
//   team | project:{id} (plus q, agentId, personId, attention=1): {tasks: work items}.
// - GET /api/work (projectId?, q?, agentId?, personId?, attention=1?): work items the viewer
//   may see, for the older Work page.
// - POST /api/todos {title, notes?, acceptance?, sourceMessageId?, roomId?, dueAt?, allDay?,
//   startAt?, remindAt?, assigneeId? | assigneeIds?, recurrence?, autoStart?, priority?, labels?,
//   visibility?, parentId?, projectId?, statusId? | stage?}: the to-do; a project task gets its
//   ref (KEY-n) and the project's "To do" status.
// - PATCH /api/todos/:id (editors; the project and visibility only its owner) with any of those
//   and status: the to-do. DELETE (its owner): {}.
// - GET /api/todos/:id: the detail. POST …/seen, …/snooze {preset: 20m | 1h | tomorrow,
//   tomorrowAt}, …/comments {body} (detail), /api/todos/reorder {ids}, …/dependencies
//   {dependsOnId}, DELETE …/dependencies/:otherId, …/relations {otherId}, DELETE
//   …/relations/:otherId, …/suggestion {keep}, …/pause {paused}, …/github/reconcile,
//   DELETE …/worktrees/:worktreeId; the agent and planning routes are todoWork.ts's.
// Controls: workControl.ts.
import { commandCall } from "./commands.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import { projectFor, projectIn } from "./projects.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type MemberRec, type State } from "./state.ts";
import {
  audienceOf,
  canSee,
  detailOf,
  doers,
  editableTodo,
  eventOn,
  indexTodos,
  joinProject,
  needsYou,
  placeIn,
  sideOf,
  stageOf,
  todoStore,
  todoView,
  visibleTodo,
  workItem,
  type TodoRec,
} from "./todoStore.ts";
import { checkedBlock, nextOccurrence, timeOf, todoFields, wantedPlace } from "./todoFields.ts";

type Rec = Record<string, unknown>;

const COMMENT_MAX = 8000;

export interface Notice {
  kind: string;
  actorId: string | null;
  text: string;
  /** Who it is for; everyone else hears of the change without it. */
  to: string[];
}

/** Sends everyone who may see it how it reads to them now, the notice to those it's for. */
export function sendViews(state: State, realtime: Realtime, t: TodoRec, notice?: Notice): string[] {
  const to = audienceOf(state, t);
  // Only those connected get a view, so a big seed with nobody listening stays cheap.
  const online = realtime.onlineMemberIds(t.workspaceId);
  const listening = to.filter((id) => online.has(id));
  if (!listening.length) return to;
  const index = indexTodos(state);
  for (const id of listening) {
    const event: Rec = { type: "todo.updated", todo: todoView(state, t, id, index) };
    if (notice?.to.includes(id)) {
      event.notice = { kind: notice.kind, actorId: notice.actorId, text: notice.text };
    }
    realtime.sendTo(t.workspaceId, [id], event);
  }
  return to;
}

const parentOf = (state: State, t: TodoRec) =>
  t.parentId ? todoStore(state).todos.find((x) => x.id === t.parentId) : undefined;

/**
 * Tells of a change: everyone who may see it (and its parent, whose counts follow), and
 * `before`, those who could see it before, that it's gone when they no longer can.
 */
export function broadcastTodo(
  state: State,
  realtime: Realtime,
  t: TodoRec,
  actorId: string | null,
  notice?: Notice,
  before: string[] = [],
): void {
  t.updatedAt = new Date().toISOString();
  const side = sideOf(state, t);
  const now = sendViews(state, realtime, t, notice);
  for (const id of now) if (id !== actorId) side.unreadFor.add(id);
  const gone = before.filter((id) => !now.includes(id));
  if (gone.length) realtime.sendTo(t.workspaceId, gone, { type: "todo.removed", todoId: t.id });
  const parent = parentOf(state, t);
  if (parent) sendViews(state, realtime, parent);
}

export function removeTodo(state: State, realtime: Realtime, t: TodoRec): void {
  const s = todoStore(state);
  const ids = new Set([t.id]);
  // Sub-tasks go with it.
  for (let grew = true; grew;) {
    grew = false;
    for (const x of s.todos) {
      if (x.parentId && ids.has(x.parentId) && !ids.has(x.id)) {
        ids.add(x.id);
        grew = true;
      }
    }
  }
  const gone = s.todos.filter((x) => ids.has(x.id));
  const heard = gone.map((x) => ({ id: x.id, to: audienceOf(state, x) }));
  s.todos.splice(0, s.todos.length, ...s.todos.filter((x) => !ids.has(x.id)));
  for (const id of ids) s.side.delete(id);
  // Those that waited on it or were related to it, and its parent, read differently now.
  const touched = new Set<string>();
  for (const [id, side] of s.side) {
    const links = side.dependsOn.length + side.related.length;
    side.dependsOn = side.dependsOn.filter((x) => !ids.has(x));
    side.related = side.related.filter((x) => !ids.has(x));
    if (side.dependsOn.length + side.related.length !== links) touched.add(id);
  }
  if (t.parentId) touched.add(t.parentId);
  for (const { id, to } of heard) {
    realtime.sendTo(t.workspaceId, to, { type: "todo.removed", todoId: id });
  }
  for (const x of s.todos) if (touched.has(x.id)) sendViews(state, realtime, x);
}

const nameOf = (state: State, id: string | null | undefined) =>
  state.members.find((m) => m.id === id)?.displayName ?? "Someone";

/** Work items of `found` narrowed by the query's q, agentId, personId and attention=1. */
function narrowed(state: State, found: TodoRec[], query: URLSearchParams, viewerId: string): Rec[] {
  const q = (query.get("q") ?? "").trim().toLowerCase();
  const agentId = query.get("agentId");
  const personId = query.get("personId");
  const attention = query.get("attention") === "1";
  const index = indexTodos(state);
  return found
    .filter(
      (t) =>
        (!q || t.title.toLowerCase().includes(q) || (t.ref ?? "").toLowerCase() === q) &&
        (!agentId || t.agent?.memberId === agentId) &&
        (!personId || t.ownerId === personId || doers(t).includes(personId)) &&
        (!attention || needsYou(t, viewerId) !== null),
    )
    .map((t) => workItem(state, t, viewerId, index));
}

export class TodosStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  /** Tells of a change; `before` are those who could see it before, for who lost sight. */
  changed(t: TodoRec, actorId: string | null, notice?: Omit<Notice, "actorId">, before?: string[]) {
    broadcastTodo(this.state, this.realtime, t, actorId, notice && { ...notice, actorId }, before);
  }

  /** A new to-do for `owner`, its fields already checked. */
  make(ws: string, owner: MemberRec, fields: Partial<TodoRec>): TodoRec {
    const st = this.state;
    const now = new Date().toISOString();
    const todo: TodoRec = {
      id: newId(st, "todo"),
      workspaceId: ws,
      title: "",
      notes: "",
      acceptance: "",
      status: "open",
      completedAt: null,
      ownerId: owner.id,
      createdBy: owner.id,
      assigneeId: null,
      assigneeIds: [],
      parentId: null,
      suggestion: null,
      suggestedBy: null,
      roomId: null,
      sourceMessageId: null,
      source: null,
      dueAt: null,
      allDay: false,
      startAt: null,
      remindAt: null,
      recurrence: null,
      autoStart: false,
      priority: "normal",
      labels: [],
      position: null,
      visibility: "private",
      projectId: null,
      ref: null,
      stage: null,
      statusId: null,
      blocked: null,
      planning: null,
      agent: null,
      agentId: null,
      agentPausedAt: null,
      plan: null,
      createdAt: now,
      updatedAt: now,
      ...fields,
    };
    todoStore(st).todos.push(todo);
    eventOn(st, todo, todo.suggestion ? "suggested" : "created", todo.suggestedBy ?? owner.id);
    return todo;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/api/todos", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const all = todoStore(state).todos.filter((t) => t.workspaceId === at.ws.id);
      const scope = ctx.query.get("scope");
      if (!scope) {
        const mine = all.filter((t) => t.ownerId === at.me.id || doers(t).includes(at.me.id));
        const index = indexTodos(state);
        return { todos: mine.map((t) => todoView(state, t, at.me.id, index)) };
      }
      let found: TodoRec[];
      if (scope === "you") {
        found = all.filter(
          (t) =>
            t.ownerId === at.me.id ||
            doers(t).includes(at.me.id) ||
            t.agent?.handedBy === at.me.id ||
            t.blocked?.onMemberId === at.me.id,
        );
      } else if (scope === "team") {
        found = all.filter((t) => t.projectId && canSee(state, t, at.me.id));
      } else if (scope.startsWith("project:")) {
        const project = projectFor(state, at, scope.slice("project:".length), "member");
        found = all.filter((t) => t.projectId === project.id && canSee(state, t, at.me.id));
      } else {
        throw new HttpError(400, "scope is you, team or project:{id}.");
      }
      return { tasks: narrowed(state, found, ctx.query, at.me.id) };
    });

    // The older Work page: everything the viewer may see, or one project's tasks.
    r.on("GET", "/api/work", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const projectId = ctx.query.get("projectId");
      const project = projectId ? projectFor(state, at, projectId, "member") : null;
      const found = todoStore(state).todos.filter(
        (t) =>
          t.workspaceId === at.ws.id &&
          (!project || t.projectId === project.id) &&
          canSee(state, t, at.me.id),
      );
      return narrowed(state, found, ctx.query, at.me.id);
    });

    r.on("POST", "/api/todos", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const b = isRec(ctx.body) ? ctx.body : {};
      const fields = todoFields(state, at, { title: b.title ?? "", ...b });
      const roomId = text(b, "roomId") || null;
      if (roomId) conversationFor(state, at, roomId);
      const sourceMessageId = text(b, "sourceMessageId") || null;
      const source = sourceMessageId ? this.sourceOf(at, sourceMessageId) : null;
      const parentId = text(b, "parentId") || null;
      const parent = parentId ? editableTodo(state, at.ws.id, parentId, at.me) : null;
      // A sub-task is in its parent's project, and shown to whoever sees its parent.
      const projectId = parent ? parent.projectId : text(b, "projectId") || null;
      const project = projectId ? projectFor(state, at, projectId, "member") : null;
      if (fields.recurrence && !fields.dueAt) {
        throw new HttpError(400, "Set a due date and time first: it repeats from there.");
      }
      const todo = this.make(at.ws.id, at.me, {
        ...fields,
        roomId: roomId ?? source?.roomId ?? null,
        sourceMessageId,
        source,
        parentId: parent?.id ?? null,
        projectId: project?.id ?? null,
        visibility: parent?.visibility ?? fields.visibility ?? (project ? "project" : "private"),
      });
      if (project) {
        const place = wantedPlace(state, todo, b) ?? { kind: "todo" };
        joinProject(todo, project, place.kind, place.id);
      }
      if (parent) eventOn(state, parent, "subtask", at.me.id, todo.title);
      commandCall(state, "todo", at.me.id, ctx.body, { todoId: todo.id });
      const others = doers(todo).filter((id) => id !== at.me.id);
      this.changed(todo, at.me.id, {
        kind: "assigned",
        text: `${at.me.displayName} gave you “${todo.title}”.`,
        to: others,
      });
      return todoView(state, todo, at.me.id);
    });

    r.on("POST", "/api/todos/reorder", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const ids = field(ctx.body, "ids");
      if (!Array.isArray(ids) || ids.some((x) => typeof x !== "string")) {
        throw new HttpError(400, "ids is a list of to-dos.");
      }
      const todos = (ids as string[]).map((id) => {
        const t = visibleTodo(state, at.ws.id, id, at.me);
        if (t.ownerId !== at.me.id)
          throw new HttpError(403, "Only your own to-dos can be ordered.");
        return t;
      });
      todos.forEach((t, i) => {
        t.position = i;
        this.changed(t, at.me.id);
      });
      return {};
    });

    r.on("GET", "/api/todos/:id", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      return detailOf(state, visibleTodo(state, at.ws.id, ctx.params.id!, at.me), at.me.id);
    });

    r.on("PATCH", "/api/todos/:id", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      const before = audienceOf(state, t);
      const b = isRec(ctx.body) ? ctx.body : {};
      const fields = todoFields(state, at, b);
      const ownerOnly = ["projectId", "visibility"].filter((k) => k in b);
      if (ownerOnly.length && t.ownerId !== at.me.id) {
        throw new HttpError(
          403,
          "Only its owner moves it between projects or changes who sees it.",
        );
      }
      if ("projectId" in b) this.moveProject(at, t, text(b, "projectId") || null);
      const dueAt = "dueAt" in fields ? fields.dueAt : t.dueAt;
      const recurrence = "recurrence" in fields ? fields.recurrence : t.recurrence;
      // A to-do without a due time can't repeat: clearing the due time stops it.
      if (!dueAt && recurrence) {
        if ("recurrence" in fields) {
          throw new HttpError(400, "Set a due date and time first: it repeats from there.");
        }
        fields.recurrence = null;
      }
      const oldDoers = doers(t);
      Object.assign(t, fields);
      const status = field(b, "status");
      if (status !== undefined) {
        if (status !== "open" && status !== "done")
          throw new HttpError(400, "status is open or done.");
        this.setStatus(t, status, at.me.id);
      }
      const place = wantedPlace(state, t, b);
      if (place) this.move(at, t, place, field(b, "blocked"));
      const added = doers(t).filter((id) => !oldDoers.includes(id) && id !== at.me.id);
      if (added.length)
        eventOn(state, t, "assigned", at.me.id, added.map((id) => nameOf(state, id)).join(", "));
      if (oldDoers.length && !doers(t).length)
        eventOn(state, t, "unassigned", at.me.id, nameOf(state, oldDoers[0]));
      commandCall(state, "todo-update", at.me.id, ctx.body, { todoId: t.id });
      const others = [t.ownerId, ...doers(t)].filter(
        (id) => id !== at.me.id && !added.includes(id),
      );
      this.changed(
        t,
        at.me.id,
        added.length
          ? { kind: "assigned", text: `${at.me.displayName} gave you “${t.title}”.`, to: added }
          : { kind: "changed", text: `${at.me.displayName} changed “${t.title}”.`, to: others },
        before,
      );
      return todoView(state, t, at.me.id);
    });

    r.on("DELETE", "/api/todos/:id", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = visibleTodo(state, at.ws.id, ctx.params.id!, at.me);
      if (t.ownerId !== at.me.id) throw new HttpError(403, "Only its owner can delete it.");
      removeTodo(state, this.realtime, t);
      return {};
    });

    r.on("POST", "/api/todos/:id/seen", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = visibleTodo(state, at.ws.id, ctx.params.id!, at.me);
      sideOf(state, t).unreadFor.delete(at.me.id);
      return {};
    });

    r.on("POST", "/api/todos/:id/snooze", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      const preset = text(ctx.body, "preset");
      const now = Date.now();
      let remindAt: string;
      if (preset === "20m") remindAt = new Date(now + 20 * 60_000).toISOString();
      else if (preset === "1h") remindAt = new Date(now + 3_600_000).toISOString();
      else if (preset === "tomorrow") {
        const at9 = timeOf(field(ctx.body, "tomorrowAt"), "tomorrowAt");
        if (!at9 || Date.parse(at9) <= now) throw new HttpError(400, "tomorrowAt is a time ahead.");
        remindAt = at9;
      } else throw new HttpError(400, "preset is 20m, 1h or tomorrow.");
      t.remindAt = remindAt;
      this.changed(t, at.me.id);
      return todoView(state, t, at.me.id);
    });

    r.on("POST", "/api/todos/:id/comments", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = visibleTodo(state, at.ws.id, ctx.params.id!, at.me);
      const body = text(ctx.body, "body").trim();
      if (!body) throw new HttpError(400, "Write the comment first.");
      if ([...body].length > COMMENT_MAX)
        throw new HttpError(400, "Keep comments under 8,000 characters.");
      eventOn(state, t, "comment", at.me.id, body);
      const to = [t.ownerId, ...doers(t), String(t.agent?.handedBy ?? "")].filter(
        (id) => id && id !== at.me.id,
      );
      this.changed(t, at.me.id, {
        kind: "comment",
        text: `${at.me.displayName}: ${body.length > 140 ? `${body.slice(0, 139)}…` : body}`,
        to: [...new Set(to)],
      });
      return detailOf(state, t, at.me.id);
    });

    const linkRoutes = (name: "dependencies" | "relations", key: string) => {
      r.on("POST", `/api/todos/:id/${name}`, (ctx) => {
        const state = st();
        const at = inWorkspace(state, ctx);
        const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
        const other = visibleTodo(state, at.ws.id, text(ctx.body, key), at.me);
        if (other.id === t.id) throw new HttpError(400, "A to-do can't wait on itself.");
        if (name === "dependencies") {
          if (this.waitsOn(other.id, t.id)) {
            throw new HttpError(409, "That one already waits on this: they'd wait on each other.");
          }
          const list = sideOf(state, t).dependsOn;
          if (!list.includes(other.id)) list.push(other.id);
          sendViews(state, this.realtime, other);
        } else {
          for (const [a, b] of [
            [t, other],
            [other, t],
          ] as const) {
            const list = sideOf(state, a).related;
            if (!list.includes(b.id)) list.push(b.id);
          }
          this.changed(other, at.me.id);
        }
        this.changed(t, at.me.id);
        return todoView(state, t, at.me.id);
      });
      r.on("DELETE", `/api/todos/:id/${name}/:otherId`, (ctx) => {
        const state = st();
        const at = inWorkspace(state, ctx);
        const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
        const otherId = ctx.params.otherId!;
        const side = sideOf(state, t);
        const other = todoStore(state).todos.find(
          (x) => x.id === otherId && x.workspaceId === at.ws.id,
        );
        if (name === "dependencies") {
          side.dependsOn = side.dependsOn.filter((id) => id !== otherId);
          if (other) sendViews(state, this.realtime, other);
        } else {
          side.related = side.related.filter((id) => id !== otherId);
          if (other) {
            const theirs = sideOf(state, other);
            theirs.related = theirs.related.filter((id) => id !== t.id);
            this.changed(other, at.me.id);
          }
        }
        this.changed(t, at.me.id);
        return todoView(state, t, at.me.id);
      });
    };
    linkRoutes("dependencies", "dependsOnId");
    linkRoutes("relations", "otherId");

    r.on("POST", "/api/todos/:id/suggestion", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      if (t.suggestion !== "pending") throw new HttpError(409, "That isn't a suggestion any more.");
      if (field(ctx.body, "keep") === true) {
        t.suggestion = null;
        this.changed(t, at.me.id);
      } else removeTodo(state, this.realtime, t);
      return {};
    });

    r.on("POST", "/api/todos/:id/pause", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      if (!t.agent || t.agent.state === "none") throw new HttpError(409, "No agent is on it.");
      const paused = field(ctx.body, "paused") === true;
      t.agentPausedAt = paused ? new Date().toISOString() : null;
      const run = (t.agent.run ?? {}) as Rec;
      t.agent.run = paused
        ? { ...run, status: "queued", waitReason: "paused" }
        : { ...run, status: "running", waitReason: null };
      this.changed(t, at.me.id);
      return todoView(state, t, at.me.id);
    });

    r.on("POST", "/api/todos/:id/github/reconcile", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      const side = sideOf(state, t);
      if (!side.github) throw new HttpError(404, "This task isn't linked to GitHub.");
      const actions = (side.github.actions as Rec[] | undefined) ?? [];
      const settled = actions.every((a) => a.status !== "uncertain");
      side.github.actions = actions.filter((a) => a.status === "failed");
      this.changed(t, at.me.id);
      return { settled };
    });

    r.on("DELETE", "/api/todos/:id/worktrees/:worktreeId", (ctx) => {
      const state = st();
      const at = inWorkspace(state, ctx);
      const t = editableTodo(state, at.ws.id, ctx.params.id!, at.me);
      const copy = sideOf(state, t).worktrees.find((w) => w.id === ctx.params.worktreeId);
      if (!copy) throw new HttpError(404, "That working copy isn't here.");
      if (copy.canRemove !== true || copy.status !== "active") {
        throw new HttpError(409, "That working copy can't be removed now.");
      }
      copy.status = "removed";
      copy.canRemove = false;
      this.changed(t, at.me.id);
      return {};
    });

    return r;
  }

  /** Whether `from` waits on `to`, directly or through others. */
  private waitsOn(from: string, to: string): boolean {
    const seen = new Set<string>();
    const walk = (id: string): boolean => {
      if (id === to) return true;
      if (seen.has(id)) return false;
      seen.add(id);
      const t = todoStore(this.state).todos.find((x) => x.id === id);
      return !!t && sideOf(this.state, t).dependsOn.some(walk);
    };
    return walk(from);
  }

  private sourceOf(at: InWorkspace, messageId: string): Rec {
    const state = this.state;
    const message = state.messages.find((m) => m.id === messageId);
    const room = message && state.conversations.find((c) => c.id === message.roomId);
    if (!message || !room) throw new HttpError(404, "That message isn't here.");
    conversationFor(state, at, room.id);
    const flat = message.body.replace(/\s+/g, " ").trim();
    return {
      roomId: room.id,
      messageId: message.id,
      parentId: message.parentId,
      authorId: message.authorMemberId,
      excerpt: flat.length > 140 ? `${flat.slice(0, 139)}…` : flat,
      deleted: message.deleted,
    };
  }

  /** Done or open again; a repeating one moves to its next time and stays open. */
  setStatus(t: TodoRec, status: "open" | "done", actorId: string): void {
    const state = this.state;
    if (status === t.status) return;
    if (status === "done" && t.recurrence && t.dueAt) {
      t.dueAt = nextOccurrence(t.dueAt, t.recurrence);
      eventOn(state, t, "recurred", actorId, "Done for now; it comes round again.");
      return;
    }
    t.status = status;
    t.completedAt = status === "done" ? new Date().toISOString() : null;
    const project = t.projectId ? projectIn(state, t.workspaceId, t.projectId) : null;
    if (status === "done") {
      if (t.projectId) placeIn(t, project, "done");
      eventOn(state, t, "done", actorId);
    } else {
      if (t.projectId) placeIn(t, project, "todo");
      eventOn(state, t, "reopened", actorId, "To do");
    }
  }

  /** Into a status (or kind); the blocked kind needs what it waits for. */
  move(at: InWorkspace, t: TodoRec, place: { kind: string; id?: string }, block: unknown): void {
    const state = this.state;
    const project = t.projectId ? projectIn(state, t.workspaceId, t.projectId) : null;
    // A blocked task moved to another blocked column keeps what it needs unless told anew.
    if (place.kind === "blocked")
      t.blocked = block === undefined && t.blocked ? t.blocked : checkedBlock(state, at, block);
    else t.blocked = null;
    placeIn(t, project, place.kind, place.id);
    if (place.kind === "done" && t.status !== "done") {
      t.status = "done";
      t.completedAt = new Date().toISOString();
    } else if (place.kind !== "done" && t.status === "done") {
      t.status = "open";
      t.completedAt = null;
    }
    const name = project
      ? (project.statuses.find((s) => s.id === t.statusId)?.name ?? place.kind)
      : place.kind;
    eventOn(
      state,
      t,
      place.kind === "blocked" ? "blocked" : "moved",
      at.me.id,
      place.kind === "blocked" ? String(t.blocked?.needs) : name,
    );
  }

  private moveProject(at: InWorkspace, t: TodoRec, projectId: string | null): void {
    const state = this.state;
    if (t.parentId) throw new HttpError(400, "A sub-task stays in its parent's project.");
    if (!projectId) {
      Object.assign(t, {
        projectId: null,
        ref: null,
        stage: null,
        statusId: null,
        visibility: "private",
      });
      return;
    }
    const project = projectFor(state, at, projectId, "member");
    if (t.projectId !== project.id) joinProject(t, project, stageOf(t));
  }

  /** For todoWork.ts: a to-do the viewer may change, with who could see it before. */
  editable(at: InWorkspace, id: string) {
    const t = editableTodo(this.state, at.ws.id, id, at.me);
    return { t, before: audienceOf(this.state, t) };
  }

  visible(at: InWorkspace, id: string) {
    return visibleTodo(this.state, at.ws.id, id, at.me);
  }
}
