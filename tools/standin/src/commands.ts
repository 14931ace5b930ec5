// What slash commands reach on the server: the workspace's catalogue (custom commands, relays'
// commands in some rooms, skills) and their runs, an agent's disclosure, away periods and
// stand-ins, and to-dos made and handed off. Controls change the catalogue, the away route
// and people's stand-ins, and read what the commands sent.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { addMessage, newId, type MemberRec, type State } from "./state.ts";

type Rec = Record<string, unknown>;

interface CustomCommand {
  id: string;
  name: string;
  description: string;
  agentId: string;
  requiresApproval: boolean;
}

interface RelayCommand {
  id: string;
  name: string;
  description: string;
  usage: string;
  relayName: string;
  roomIds: string[];
  /** What it answers: a private answer only the runner sees, or a message in the room. */
  answer: { private: boolean; text: string };
}

interface Skill {
  name: string;
  description: string;
  agentIds: string[];
}

interface StandIn {
  agentId: string;
  enabled: boolean;
  periods: { id: string; startsAt: string; endsAt: string; note: string; ended: boolean }[];
}

interface CommandExtras {
  /** Workspace id → its catalogue; absent until first read, then seeded. */
  catalogues: Map<string, { custom: CustomCommand[]; relays: RelayCommand[]; skills: Skill[] }>;
  /** While false, POST /api/away answers 404 (a server without it). */
  awayRoute: boolean;
  /** Member id → their stand-in. */
  standIns: Map<string, StandIn>;
  todos: Rec[];
  /** Agent id → what its disclosure says beyond the defaults. */
  disclosures: Map<string, Rec>;
  /** Every run, hand-off and away call, for tests to read. */
  calls: Rec[];
}

const byState = new WeakMap<State, CommandExtras>();

function extras(state: State): CommandExtras {
  let x = byState.get(state);
  if (!x) {
    x = {
      catalogues: new Map(),
      awayRoute: true,
      standIns: new Map(),
      todos: [],
      disclosures: new Map(),
      calls: [],
    };
    byState.set(state, x);
  }
  return x;
}

const now = () => new Date().toISOString();
const TITLE_MAX = 500;
const NOTE_MAX = 100;
const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);

function timeOf(value: unknown, what: string): string | null {
  if (value === undefined || value === null || value === "") return null;
  const time = typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(time)) throw new HttpError(400, `${what} must be a time.`);
  return new Date(time).toISOString();
}

export class CommandsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): CommandExtras {
    return extras(this.state);
  }

  /** The seeded catalogue of a workspace: Scout's standup, a relay in #general, two skills. */
  private catalogue(workspaceId: string) {
    let found = this.x.catalogues.get(workspaceId);
    if (found) return found;
    const st = this.state;
    const agents = st.members.filter(
      (m) => m.workspaceId === workspaceId && m.kind === "agent" && m.removedAt === null,
    );
    const general = st.conversations.find(
      (c) => c.workspaceId === workspaceId && c.kind === "room" && c.name === "general",
    );
    const first = agents[0];
    const second = agents[1] ?? first;
    found = {
      custom: first
        ? [
            {
              id: "cmd-standup",
              name: "standup",
              description: "Write today's standup from the room",
              agentId: first.id,
              requiresApproval: false,
            },
            ...(second
              ? [
                  {
                    id: "cmd-deploy",
                    name: "ship",
                    description: "",
                    agentId: second.id,
                    requiresApproval: true,
                  },
                ]
              : []),
            // Names the client leaves out: not lower case, and longer than 32.
            {
              id: "cmd-upper",
              name: "Deploy",
              description: "",
              agentId: first.id,
              requiresApproval: false,
            },
            {
              id: "cmd-long",
              name: "a-command-name-thirty-three-chars",
              description: "",
              agentId: first.id,
              requiresApproval: false,
            },
          ]
        : [],
      relays: [
        {
          id: "rc-weather",
          name: "weather",
          description: "Today's forecast",
          usage: "[city]",
          relayName: "Ledger",
          roomIds: general ? [general.id] : [],
          answer: { private: true, text: "**Sunny**, 21 °C in Lisbon. <b>not bold</b>" },
        },
        {
          id: "rc-todo",
          name: "todo",
          description: "A relay's to-do that a built-in takes precedence over",
          usage: "",
          relayName: "Ledger",
          roomIds: general ? [general.id] : [],
          answer: { private: false, text: "Relay to-do." },
        },
      ],
      skills: first
        ? [
            { name: "summarize", description: "Summarise   a long thread", agentIds: [first.id] },
            { name: "todo", description: "A skill named like a built-in", agentIds: [first.id] },
          ]
        : [],
    };
    this.x.catalogues.set(workspaceId, found);
    return found;
  }

  private record(kind: string, at: InWorkspace, body: unknown, extra: Rec = {}) {
    this.x.calls.push({ kind, memberId: at.me.id, body: body ?? null, at: now(), ...extra });
  }

  private agentIn(at: InWorkspace, id: string): MemberRec {
    const agent = this.state.members.find(
      (m) => m.id === id && m.workspaceId === at.ws.id && m.kind === "agent" && !m.removedAt,
    );
    if (!agent) throw new HttpError(404, "That agent isn't in this workspace.");
    return agent;
  }

  /** A room the viewer may post in, for a command that posts there. */
  private postable(ctx: Ctx, at: InWorkspace, roomId: string) {
    const room = conversationFor(this.state, at, roomId);
    if (!room.memberIds.includes(at.me.id)) throw new HttpError(403, "You can't post here.");
    if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
    void ctx;
    return room;
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/commands", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const c = this.catalogue(at.ws.id);
      const mine = this.state.members.find(
        (m) =>
          m.workspaceId === at.ws.id &&
          m.kind === "agent" &&
          (m.agent as Rec | undefined)?.ownerMemberId === at.me.id,
      );
      return {
        catchup: { defaultAgentId: c.custom[0]?.agentId ?? null, yourAgentId: mine?.id ?? null },
        skills: c.skills,
        custom: c.custom,
        relays: c.relays.map(({ answer: _a, ...rest }) => rest),
      };
    });

    r.on("POST", "/api/commands/custom/:id", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const command = this.catalogue(at.ws.id).custom.find((c) => c.id === ctx.params.id);
      if (!command) throw new HttpError(404, "That command isn't here any more.");
      const room = this.postable(ctx, at, text(ctx.body, "roomId"));
      const agent = this.agentIn(at, command.agentId);
      const words = text(ctx.body, "text").trim();
      const parentId = text(ctx.body, "parentId") || null;
      const message = addMessage(
        st,
        room,
        at.me,
        `@${agent.handle} /${command.name}${words ? ` ${words}` : ""}`,
        now(),
        parentId,
      );
      message.command = { name: command.name };
      this.realtime.tell(room, { type: "message.created", message });
      this.record("custom", at, ctx.body, { commandId: command.id });
      return { messageId: message.id, runId: newId(st, "run") };
    });

    r.on("POST", "/api/commands/skill", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const skill = this.catalogue(at.ws.id).skills.find((s) => s.name === text(ctx.body, "skill"));
      if (!skill) throw new HttpError(404, "That skill isn't here any more.");
      const agent = this.agentIn(at, text(ctx.body, "agentId"));
      if (!skill.agentIds.includes(agent.id)) {
        throw new HttpError(400, `@${agent.handle} doesn't have the ${skill.name} skill.`);
      }
      const room = this.postable(ctx, at, text(ctx.body, "roomId"));
      const words = text(ctx.body, "text").trim();
      const message = addMessage(
        st,
        room,
        at.me,
        `@${agent.handle} /${skill.name}${words ? ` ${words}` : ""}`,
        now(),
        text(ctx.body, "parentId") || null,
      );
      message.command = { name: skill.name };
      this.realtime.tell(room, { type: "message.created", message });
      this.record("skill", at, ctx.body);
      return { messageId: message.id, runId: newId(st, "run") };
    });

    r.on("POST", "/api/relay-commands/:id/run", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const command = this.catalogue(at.ws.id).relays.find((c) => c.id === ctx.params.id);
      if (!command) throw new HttpError(404, "That command isn't here any more.");
      const room = this.postable(ctx, at, text(ctx.body, "roomId"));
      if (!command.roomIds.includes(room.id)) {
        throw new HttpError(403, `${command.relayName} isn't in this room.`);
      }
      this.record("relay", at, ctx.body, { commandId: command.id });
      if (command.answer.private) return { private: true, text: command.answer.text };
      const message = addMessage(
        st,
        room,
        null,
        command.answer.text,
        now(),
        text(ctx.body, "threadId") || null,
      );
      message.bot = { id: command.id, name: command.relayName, kind: "relay" };
      this.realtime.tell(room, { type: "message.created", message });
      return { private: false };
    });

    r.on("GET", "/api/agents/:agentId/disclosure", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const agent = this.agentIn(at, ctx.params.agentId!);
      const roomId = ctx.query.get("roomId");
      if (roomId) conversationFor(st, at, roomId);
      const info = (agent.agent ?? {}) as Rec;
      const owner = String(info.ownerMemberId ?? "");
      const gateway = st.gateways.find((g) => g.id === info.gatewayId);
      const set = this.x.disclosures.get(agent.id) ?? {};
      return {
        agentId: agent.id,
        approval: {
          required: info.requireApproval === true && owner !== at.me.id,
          coveredInAdvance: false,
          approverIds: owner ? [owner] : [],
        },
        otherPersonsComputer: !!gateway && gateway.ownerMemberId !== at.me.id,
        runsOn: gateway ? { computerName: gateway.name } : null,
        ...set,
      };
    });

    // ---- Away and stand-ins ----

    r.on("POST", "/api/away", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      if (!this.x.awayRoute) throw new HttpError(404, "Not found.");
      const until = timeOf(field(ctx.body, "until"), "until");
      if (!until || Date.parse(until) <= Date.now()) {
        throw new HttpError(400, "That's already passed. Pick a time ahead.");
      }
      const note = text(ctx.body, "note").trim();
      if (note.length > NOTE_MAX) throw new HttpError(400, "Keep the note under 100 characters.");
      this.record("away", at, ctx.body);
      const standIn = this.x.standIns.get(at.me.id);
      if (!standIn?.enabled) return { period: null };
      const period = {
        id: newId(this.state, "period"),
        startsAt: now(),
        endsAt: until,
        note,
        ended: false,
      };
      standIn.periods.push(period);
      return { period: { ...period, agentId: standIn.agentId } };
    });

    r.on("GET", "/api/stand-ins/mine", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const standIn = this.x.standIns.get(at.me.id);
      return standIn ? { agentId: standIn.agentId } : {};
    });

    r.on("POST", "/api/stand-ins/:agentId/periods/:periodId/end", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const standIn = this.x.standIns.get(at.me.id);
      if (!standIn || standIn.agentId !== ctx.params.agentId) {
        throw new HttpError(404, "That stand-in isn't yours.");
      }
      const period = standIn.periods.find((p) => p.id === ctx.params.periodId && !p.ended);
      if (!period) throw new HttpError(404, "That time isn't here any more.");
      this.record("end-period", at, { periodId: period.id });
      // A time that hasn't started yet is deleted rather than ended.
      if (Date.parse(period.startsAt) > Date.now()) {
        standIn.periods = standIn.periods.filter((p) => p !== period);
        return { removed: true };
      }
      period.ended = true;
      return { removed: false };
    });

    // ---- To-dos ----

    r.on("GET", "/api/todos", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      return {
        todos: this.x.todos.filter(
          (t) =>
            t.workspaceId === at.ws.id && (t.createdBy === at.me.id || t.assigneeId === at.me.id),
        ),
      };
    });

    r.on("POST", "/api/todos", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const title = text(ctx.body, "title").trim();
      if (!title) throw new HttpError(400, "Give the to-do a title.");
      if (title.length > TITLE_MAX) {
        throw new HttpError(400, "That's long for a to-do: keep it under 500 characters.");
      }
      const assigneeId = text(ctx.body, "assigneeId") || null;
      if (assigneeId) {
        const who = st.members.find((m) => m.id === assigneeId && m.workspaceId === at.ws.id);
        if (!who || who.removedAt) throw new HttpError(404, "That person isn't in this workspace.");
      }
      const roomId = text(ctx.body, "roomId") || null;
      if (roomId) conversationFor(st, at, roomId);
      const todo: Rec = {
        id: newId(st, "todo"),
        workspaceId: at.ws.id,
        title,
        createdBy: at.me.id,
        assigneeId,
        roomId,
        sourceMessageId: text(ctx.body, "sourceMessageId") || null,
        dueAt: timeOf(field(ctx.body, "dueAt"), "dueAt"),
        allDay: field(ctx.body, "allDay") === true,
        remindAt: timeOf(field(ctx.body, "remindAt"), "remindAt"),
        visibility: text(ctx.body, "visibility") || "private",
        status: "open",
        agentId: null,
        createdAt: now(),
      };
      this.x.todos.push(todo);
      this.record("todo", at, ctx.body, { todoId: todo.id });
      const { workspaceId: _w, ...view } = todo;
      return view;
    });

    r.on("POST", "/api/todos/:id/handoff", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const todo = this.x.todos.find((t) => t.id === ctx.params.id && t.workspaceId === at.ws.id);
      if (!todo) throw new HttpError(404, "That to-do isn't here.");
      const agent = this.agentIn(at, text(ctx.body, "agentId"));
      const report = text(ctx.body, "report") || "chat";
      const finish = text(ctx.body, "finish") || "review";
      if (!["thread", "chat"].includes(report))
        throw new HttpError(400, "report is thread or chat.");
      if (!["review", "close"].includes(finish))
        throw new HttpError(400, "finish is review or close.");
      Object.assign(todo, { agentId: agent.id, status: "in_progress", report, finish });
      this.record("handoff", at, ctx.body, { todoId: todo.id });
      const { workspaceId: _w, ...view } = todo;
      return { todo: view, comments: [], plan: null };
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const workspaceOf = (body: unknown) => text(body, "workspaceId") || "w-atlas";
    const memberOf = (body: unknown) => {
      const st = this.state;
      const user = st.users.find((u) => u.email === text(body, "email").toLowerCase());
      const me = st.members.find(
        (m) => m.workspaceId === workspaceOf(body) && m.userId === user?.id,
      );
      if (!me) throw new HttpError(404, "No such member.");
      return me;
    };

    // {workspaceId?, custom?, relays?, skills?}: replaces those parts of the catalogue.
    r.on("PUT", "/_control/commands/catalogue", ({ body }) => {
      const c = this.catalogue(workspaceOf(body));
      const custom = field(body, "custom");
      const relays = field(body, "relays");
      const skills = field(body, "skills");
      if (Array.isArray(custom)) c.custom = custom.filter(isRec) as unknown as CustomCommand[];
      if (Array.isArray(relays)) {
        c.relays = relays.filter(isRec).map((x) => ({
          ...(x as unknown as RelayCommand),
          answer: isRec(x.answer)
            ? { private: x.answer.private === true, text: String(x.answer.text ?? "") }
            : { private: true, text: "" },
        }));
      }
      if (Array.isArray(skills)) c.skills = skills.filter(isRec) as unknown as Skill[];
      return c;
    });

    r.on("GET", "/_control/commands/catalogue", (ctx) =>
      this.catalogue(ctx.query.get("workspaceId") || "w-atlas"),
    );

    // {available: false} makes POST /api/away answer 404; true brings it back.
    r.on("PUT", "/_control/commands/away", ({ body }) => {
      this.x.awayRoute = field(body, "available") !== false;
      return { available: this.x.awayRoute };
    });

    // {email, standIn: "on" | "off" | "none", agentId?}: that person's stand-in.
    r.on("PUT", "/_control/commands/stand-in", ({ body }) => {
      const me = memberOf(body);
      const mode = text(body, "standIn");
      if (mode === "none") {
        this.x.standIns.delete(me.id);
        return { standIn: null };
      }
      if (mode !== "on" && mode !== "off")
        throw new HttpError(400, 'standIn is "on", "off" or "none".');
      const agentId =
        text(body, "agentId") ||
        this.state.members.find(
          (m) => m.workspaceId === me.workspaceId && m.kind === "agent" && !m.removedAt,
        )?.id;
      if (!agentId) throw new HttpError(404, "No agent to stand in.");
      const standIn = this.x.standIns.get(me.id) ?? { agentId, enabled: true, periods: [] };
      standIn.agentId = agentId;
      standIn.enabled = mode === "on";
      this.x.standIns.set(me.id, standIn);
      return { standIn };
    });

    r.on("GET", "/_control/commands/stand-ins", () => Object.fromEntries(this.x.standIns));

    // {agentId, ...fields}: what that agent's disclosure answers over the defaults.
    r.on("PUT", "/_control/commands/disclosure", ({ body }) => {
      const agentId = text(body, "agentId");
      if (!agentId || !isRec(body)) throw new HttpError(400, "agentId is needed.");
      const { agentId: _a, ...fields } = body;
      this.x.disclosures.set(agentId, fields);
      return fields;
    });

    r.on("GET", "/_control/commands/calls", () => this.x.calls);
    r.on("GET", "/_control/commands/todos", () => this.x.todos);

    return r;
  }
}
