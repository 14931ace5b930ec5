// Agents and people at work on a to-do: hand-off, send-back, take-back, the agent's sub-task
// plan, moving a project task (and blocking, unblocking it), and agents planning it first.
// Every answer is the detail unless said; every change is told as todos.ts tells them.
//
// - POST /api/todos/:id/handoff {agentId, instructions?, report: thread | chat, finish: review |
//   close, start?: "due"}: the agent works on it (with start "due", once it comes due).
// - POST …/send-back {feedback} (in review, blocked or failed): working again, a new attempt.
// - POST …/take-back {}: no agent work any more; its run stops.
// - PUT …/plan {items}, POST …/plan/approve {items}: each item {title, notes?, agentId} becomes
//   a sub-task handed to its agent; DELETE …/plan.
// - POST …/move {statusId} | {stage}, blocked? {needs, onMemberId}: the task; {blocked} alone
//   changes what a blocked one needs. POST …/unblock {answer}: the task, or {left: true} when
//   the viewer may no longer see it.
// - POST …/planning {agentIds (2 to 5 usable agents), brief?, context?, rounds (3, 5, 7, 10),
//   minutes (10, 20, 30, 45, 60)}; …/planning/stop; DELETE …/planning; …/planning/send-back
//   {feedback} (proposed); …/planning/approve {agentId, keep?} (proposed); …/planning/choose
//   {option} and …/planning/extend {answer} (escalated).
import { commandCall, usableAgent } from "./commands.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { projectIn } from "./projects.ts";
import { newId, type MemberRec, type State } from "./state.ts";
import {
  audienceOf,
  canSee,
  detailOf,
  eventOn,
  joinProject,
  sideOf,
  stageOf,
  todoView,
  type TodoRec,
} from "./todoStore.ts";
import { wantedPlace } from "./todoFields.ts";
import type { TodosStandin } from "./todos.ts";

type Rec = Record<string, unknown>;

const INSTRUCTIONS_MAX = 4000;
const FEEDBACK_MAX = 8000;
const ROUNDS = [3, 5, 7, 10];
const MINUTES = [10, 20, 30, 45, 60];
const CONTEXT_KEYS = ["thread", "subtasks", "activity", "knowledge", "repository"];
const UNDER_WAY = ["planning", "proposed", "escalated"];

const longText = (body: unknown, name: string, max: number, what: string) => {
  const value = text(body, name).trim();
  if ([...value].length > max)
    throw new HttpError(400, `Keep ${what} under ${max.toLocaleString("en")} characters.`);
  return value;
};

export function todoWorkApi(state: () => State, todos: TodosStandin, below: Router): Router {
  const r = new Layered(below);

  /** Starts the agent's work: a run, an attempt and the hand-off's event. */
  const startAgent = (
    t: TodoRec,
    agent: MemberRec,
    me: MemberRec,
    fields: Rec,
    kind = "handoff",
  ) => {
    const st = state();
    const side = sideOf(st, t);
    const now = new Date().toISOString();
    const run = {
      id: newId(st, "run"),
      status: fields.start === "due" ? "queued" : "running",
      agentId: agent.id,
      requestedBy: me.id,
      createdAt: now,
      seconds: 0,
    };
    side.runs.push(run);
    side.attempts.push({
      messageId: null,
      number: side.attempts.length + 1,
      agentId: agent.id,
      kind,
      requestedBy: me.id,
      run: { status: run.status },
      delegated: 0,
      createdAt: now,
    });
    const previous = t.agent ?? {};
    t.agent = {
      memberId: agent.id,
      state: "working",
      run: {
        status: run.status,
        waitReason: fields.start === "due" ? "due" : null,
        position: 0,
        permissions: [],
      },
      handedBy: me.id,
      summary: null,
      blocker: null,
      needs: null,
      finish: fields.finish ?? previous.finish ?? "review",
      report: fields.report ?? previous.report ?? "chat",
      reportRoomId: fields.report === "thread" ? ((t.source as Rec | null)?.roomId ?? null) : null,
      reportThreadId:
        fields.report === "thread"
          ? (((t.source as Rec | null)?.parentId as string | null) ?? t.sourceMessageId)
          : null,
    };
    t.agentId = agent.id;
    t.agentPausedAt = null;
  };

  const setRun = (t: TodoRec, status: string) => {
    const runs = sideOf(state(), t).runs;
    const last = runs.at(-1);
    if (last && ["queued", "running"].includes(String(last.status))) last.status = status;
    if (t.agent) t.agent.run = { ...((t.agent.run as Rec) ?? {}), status };
  };

  const detail = (t: TodoRec, at: InWorkspace) => detailOf(state(), t, at.me.id);

  r.on("POST", "/api/todos/:id/handoff", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const agent = usableAgent(st, at, text(ctx.body, "agentId"));
    const report = text(ctx.body, "report") || "chat";
    const finish = text(ctx.body, "finish") || "review";
    const start = text(ctx.body, "start") || "now";
    if (!["thread", "chat"].includes(report)) throw new HttpError(400, "report is thread or chat.");
    if (!["review", "close"].includes(finish))
      throw new HttpError(400, "finish is review or close.");
    if (!["now", "due"].includes(start)) throw new HttpError(400, "start is due, or left out.");
    if (start === "due" && !t.dueAt) {
      throw new HttpError(400, "Give it a due time, so it knows when to start.");
    }
    if (report === "thread" && !t.source)
      throw new HttpError(400, "It didn't come from a message.");
    if (t.status === "done") throw new HttpError(409, "It's done. Reopen it first.");
    const instructions = longText(ctx.body, "instructions", INSTRUCTIONS_MAX, "the note");
    startAgent(t, agent, at.me, { report, finish, start });
    Object.assign(t, { instructions, start });
    eventOn(
      st,
      t,
      "handoff",
      at.me.id,
      [agent.displayName, instructions].filter(Boolean).join("\n\n"),
    );
    commandCall(st, "handoff", at.me.id, ctx.body, { todoId: t.id });
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/send-back", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const feedback = longText(ctx.body, "feedback", FEEDBACK_MAX, "the feedback");
    if (!feedback) throw new HttpError(400, "Say what it should change.");
    const agentState = String(t.agent?.state ?? "none");
    if (!["review", "blocked", "failed"].includes(agentState)) {
      throw new HttpError(409, "Only work in review, blocked or failed goes back.");
    }
    const agent = usableAgent(st, at, String(t.agent!.memberId));
    startAgent(t, agent, at.me, {}, "send_back");
    eventOn(st, t, "send_back", at.me.id, feedback);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/take-back", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    if (!t.agent || t.agent.state === "none") throw new HttpError(409, "No agent is on it.");
    setRun(t, "cancelled");
    Object.assign(t.agent, { state: "none", blocker: null, needs: null });
    t.plan = null;
    t.agentPausedAt = null;
    eventOn(st, t, "taken_back", at.me.id);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  /** Plan items, checked; approving needs a title and a usable agent on each. */
  const planItems = (at: InWorkspace, body: unknown, approving: boolean) => {
    const items = field(body, "items");
    if (!Array.isArray(items) || !items.length || !items.every(isRec)) {
      throw new HttpError(400, "items is a list of sub-tasks.");
    }
    return (items as Rec[]).map((item) => {
      const title = text(item, "title").trim();
      const agentId = text(item, "agentId");
      if (approving && (!title || !agentId)) {
        throw new HttpError(400, "Each sub-task needs a title and an agent.");
      }
      if ([...title].length > 500)
        throw new HttpError(400, "Keep sub-task titles under 500 characters.");
      if (agentId) usableAgent(state(), at, agentId);
      return { title, notes: text(item, "notes"), agentId: agentId || null };
    });
  };

  const withPlan = (t: TodoRec) => {
    if (!t.plan) throw new HttpError(409, "There's no plan to work on.");
    return t.plan;
  };

  r.on("PUT", "/api/todos/:id/plan", (ctx) => {
    const at = inWorkspace(state(), ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    withPlan(t).items = planItems(at, ctx.body, false);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/plan/approve", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    withPlan(t);
    const items = planItems(at, ctx.body, true);
    for (const item of items) {
      const sub = todos.make(at.ws.id, at.me, {
        title: item.title,
        notes: item.notes,
        parentId: t.id,
        visibility: t.visibility,
      });
      const project = t.projectId ? projectIn(st, t.workspaceId, t.projectId) : null;
      if (project) joinProject(sub, project, "doing");
      startAgent(sub, usableAgent(st, at, item.agentId!), at.me, {
        finish: "close",
        report: "chat",
      });
      todos.changed(sub, at.me.id);
    }
    t.plan = null;
    if (t.agent) t.agent.state = "subtasks";
    eventOn(st, t, "plan_approved", at.me.id, items.map((i) => `- ${i.title}`).join("\n"));
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("DELETE", "/api/todos/:id/plan", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    withPlan(t);
    t.plan = null;
    if (t.agent?.state === "plan") t.agent.state = "none";
    eventOn(st, t, "plan_discarded", at.me.id);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/move", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const b = isRec(ctx.body) ? ctx.body : {};
    if (!b.statusId && !b.stage) {
      // What a blocked task needs, changed in place.
      if (stageOf(t) !== "blocked" || !isRec(b.blocked)) {
        throw new HttpError(400, "Say where it moves: statusId or stage.");
      }
      todos.move(at, t, { kind: "blocked", id: t.statusId ?? undefined }, b.blocked);
    } else {
      todos.move(at, t, wantedPlace(st, t, b)!, b.blocked);
    }
    const on = t.blocked?.onMemberId as string | undefined;
    todos.changed(
      t,
      at.me.id,
      on && on !== at.me.id
        ? {
            kind: "changed",
            text: `${at.me.displayName} needs you to unblock “${t.title}”: ${String(t.blocked?.needs)}`,
            to: [on],
          }
        : undefined,
      before,
    );
    return todoView(st, t, at.me.id);
  });

  r.on("POST", "/api/todos/:id/unblock", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const t = todos.visible(at, ctx.params.id!);
    const before = audienceOf(st, t);
    if (stageOf(t) !== "blocked" || !t.blocked) throw new HttpError(409, "It isn't blocked.");
    const answering = t.blocked.onMemberId === at.me.id;
    if (!answering) todos.editable(at, t.id);
    const answer = longText(ctx.body, "answer", FEEDBACK_MAX, "the answer");
    const by = (t.blocked.byMemberId as string | null) ?? null;
    if (answer) eventOn(st, t, "comment", at.me.id, answer, by);
    const agentWorks = t.agent && ["working", "blocked"].includes(String(t.agent.state));
    if (t.agent?.state === "blocked")
      Object.assign(t.agent, { state: "working", blocker: null, needs: null });
    const kind = agentWorks ? "doing" : "todo";
    todos.move(at, t, { kind }, undefined);
    sideOf(st, t).events.pop();
    eventOn(st, t, "unblocked", at.me.id, kind === "doing" ? "In progress" : "To do");
    todos.changed(
      t,
      at.me.id,
      by && by !== at.me.id
        ? { kind: "changed", text: `${at.me.displayName} unblocked “${t.title}”.`, to: [by] }
        : undefined,
      before,
    );
    return canSee(st, t, at.me.id) ? todoView(st, t, at.me.id) : { left: true };
  });

  // ---- Planning ----

  const planningOf = (t: TodoRec, states: string[]) => {
    const p = t.planning;
    if (!p || !states.includes(String(p.state))) {
      throw new HttpError(409, "Its planning has moved on. Reload to see where it stands.");
    }
    return p;
  };

  r.on("POST", "/api/todos/:id/planning", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    if (t.planning && UNDER_WAY.includes(String(t.planning.state))) {
      throw new HttpError(409, "Agents are already planning it.");
    }
    if (t.agent && t.agent.state !== "none") throw new HttpError(409, "An agent is already on it.");
    const ids = field(ctx.body, "agentIds");
    if (!Array.isArray(ids) || ids.some((x) => typeof x !== "string")) {
      throw new HttpError(400, "agentIds is a list of agents.");
    }
    const agentIds = [...new Set(ids as string[])];
    if (agentIds.length < 2 || agentIds.length > 5)
      throw new HttpError(400, "Two to five agents plan it.");
    for (const id of agentIds) usableAgent(st, at, id);
    const rounds = field(ctx.body, "rounds") ?? 7;
    const minutes = field(ctx.body, "minutes") ?? 20;
    if (!ROUNDS.includes(rounds as number)) throw new HttpError(400, "rounds is 3, 5, 7 or 10.");
    if (!MINUTES.includes(minutes as number))
      throw new HttpError(400, "minutes is 10, 20, 30, 45 or 60.");
    const given = field(ctx.body, "context");
    const context = Object.fromEntries(
      CONTEXT_KEYS.map((k) => [k, isRec(given) ? given[k] === true : false]),
    );
    const brief = longText(ctx.body, "brief", INSTRUCTIONS_MAX, "the brief");
    t.planning = {
      id: newId(st, "plan"),
      state: "planning",
      round: 1,
      roundsLimit: rounds,
      deadlineAt: new Date(Date.now() + (minutes as number) * 60_000).toISOString(),
      turnAgentId: agentIds[0],
      agentIds,
      agreedBy: [],
      proposedBy: null,
      plan: null,
      steps: [],
      stuck: null,
      endReason: null,
      context,
      brief,
      approvedBy: null,
      chosenAgentId: null,
    };
    sideOf(st, t).planExchange = [];
    eventOn(st, t, "planning", at.me.id, brief);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  const endPlanning = (path: string, method: string, kind: string, states: string[]) =>
    r.on(method, path, (ctx) => {
      const at = inWorkspace(state(), ctx);
      const { t, before } = todos.editable(at, ctx.params.id!);
      planningOf(t, states);
      t.planning = null;
      eventOn(state(), t, kind, at.me.id);
      todos.changed(t, at.me.id, undefined, before);
      return detail(t, at);
    });
  endPlanning("/api/todos/:id/planning/stop", "POST", "plan_stopped", UNDER_WAY);
  endPlanning("/api/todos/:id/planning", "DELETE", "plan_discarded", UNDER_WAY);

  r.on("POST", "/api/todos/:id/planning/send-back", (ctx) => {
    const at = inWorkspace(state(), ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const p = planningOf(t, ["proposed"]);
    const feedback = longText(ctx.body, "feedback", INSTRUCTIONS_MAX, "the feedback");
    if (!feedback) throw new HttpError(400, "Say what they should change.");
    Object.assign(p, {
      state: "planning",
      round: Math.min(Number(p.round) + 1, Number(p.roundsLimit)),
      agreedBy: [],
      turnAgentId: (p.agentIds as string[])[0],
    });
    sideOf(state(), t).planExchange.push({
      id: newId(state(), "px"),
      authorId: at.me.id,
      body: feedback,
    });
    eventOn(state(), t, "plan_sent_back", at.me.id, feedback);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/planning/approve", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const p = planningOf(t, ["proposed"]);
    const agent = usableAgent(st, at, text(ctx.body, "agentId"));
    const steps = ((p.plan as Rec | null)?.steps as string[] | undefined) ?? [];
    const keep = field(ctx.body, "keep");
    let kept = steps.map((_, i) => i);
    if (keep !== undefined && keep !== null) {
      const ok =
        Array.isArray(keep) &&
        keep.every(
          (i, n) =>
            Number.isInteger(i) && i >= 0 && i < steps.length && (n === 0 || i > keep[n - 1]),
        );
      if (!ok) throw new HttpError(400, "keep is the steps' indexes, in order.");
      kept = keep as number[];
    }
    if (!kept.length) throw new HttpError(400, "Keep at least one step.");
    Object.assign(p, {
      state: "approved",
      steps: kept.map((i) => ({ title: steps[i], done: false })),
      approvedBy: at.me.id,
      chosenAgentId: agent.id,
    });
    startAgent(t, agent, at.me, { finish: "review", report: "chat" });
    eventOn(st, t, "plan_approved", at.me.id);
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/planning/choose", (ctx) => {
    const at = inWorkspace(state(), ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const p = planningOf(t, ["escalated"]);
    const options = ((p.stuck as Rec | null)?.options as Rec[] | undefined) ?? [];
    const index = field(ctx.body, "option");
    const option =
      typeof index === "number" && Number.isInteger(index) ? options[index] : undefined;
    if (!option) throw new HttpError(400, "That option isn't there.");
    const earlier = (p.plan as Rec | null) ?? {};
    Object.assign(p, {
      state: "proposed",
      plan: {
        ...earlier,
        approach: String(option.means ?? option.title ?? ""),
        steps: (earlier.steps as string[] | undefined)?.length
          ? earlier.steps
          : [String(option.title)],
      },
      stuck: null,
      endReason: null,
    });
    eventOn(state(), t, "plan_ready", at.me.id, String(option.title ?? ""));
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  r.on("POST", "/api/todos/:id/planning/extend", (ctx) => {
    const at = inWorkspace(state(), ctx);
    const { t, before } = todos.editable(at, ctx.params.id!);
    const p = planningOf(t, ["escalated"]);
    const answer = longText(ctx.body, "answer", INSTRUCTIONS_MAX, "the answer");
    Object.assign(p, {
      state: "planning",
      roundsLimit: Number(p.roundsLimit) + 2,
      round: Number(p.round) + 1,
      stuck: null,
      endReason: null,
      agreedBy: [],
    });
    if (answer)
      sideOf(state(), t).planExchange.push({
        id: newId(state(), "px"),
        authorId: at.me.id,
        body: answer,
      });
    todos.changed(t, at.me.id, undefined, before);
    return detail(t, at);
  });

  return r;
}
