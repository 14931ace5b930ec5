// What slash commands reach on the server: the workspace's catalogue (custom commands, relays'
// commands in some rooms, skills) and their runs, an agent's disclosure, the agent commands'
// catch-up, private answers and reviews, and what to-dos the commands made (todos.ts keeps them). Away and
// stand-ins are standIns.ts's. Controls change the catalogue and the away route, hold the
// agents' answers back, set people's catch-up agent and read what the commands sent.
//
// REST beyond the catalogue's:
// - GET /api/commands: {catchup: {defaultAgentId (the viewer's catch-up agent, else the
//   workspace's, or null), yourAgentId}, skills (skills.ts's that some agent has, with those agents),
//   custom (the workspace's commands that are on and whose audience takes in the viewer),
//   relays}.
// - GET /api/workspace/commands: {commands: [{id, name, description, template, agentId, folder,
//   requiresApproval, audience (everyone | people | rooms), audienceMembers, audienceRooms,
//   enabled, uses, lastUsedAt}], catchupAgentId}. PUT /api/workspace/commands/settings
//   {catchupAgentId | null}; POST /api/workspace/commands and PUT …/:id {command fields}
//   answer the command (400 for a name that isn't a letter and up to 31 letters, digits or
//   dashes, empty instructions or a folder outside the agent's; 409 for a name taken);
//   DELETE …/:id. Owners only (403). GET …/:id/uses: [{id, memberId, roomId, createdAt, input,
//   run: {status}}], newest first; a use is noted by POST /api/commands/custom/:id.
// - POST /api/commands/catchup {roomId, threadRootId, since, agentId, remember}: {chatId,
//   covers ("#room", "a thread in #room", or the conversation's title), caughtUp?, agentId}. Without
//   agentId the viewer's catch-up agent; none (or one no longer usable, or not in this direct
//   message): 409 "Pick an agent to catch you up.". `remember` makes the agent theirs. Others'
//   messages since `since` (all without it; the thread's in a thread) are summed up by the
//   agent in the viewer's private chat with it; `caughtUp: true` (and nothing posted) when
//   there are none.
// - POST /api/commands/ephemeral {kind: draft | tldr | translate, roomId, messageId, thread,
//   language, agentId, remember}: {runId, agentId}. The agent is chosen as for catch-up (409
//   "Pick an agent to help you with this."). Its run ({ephemeral: true}) is sent only to the
//   asker and ends about 300 ms later with its text in `outcome`.
// - POST /api/commands/review {roomId, parentId, agentId, target}: posts "@{handle} /review
//   {target}" as the viewer (in the thread when parentId is given) and starts the agent's run,
//   which posts its findings in that thread about 300 ms later. {messageId, runId}.
// The to-dos the commands make, change and hand off are todos.ts's, in its one store.
// Controls:
// - PUT /_control/catchup-default {memberId (id, first name or email), agentId | null,
//   workspaceId?}: that person's catch-up agent; answers {memberId, agentId}.
// - PUT /_control/commands/answers {manual?, text?}: manual: private answers and reviews wait
//   for POST /_control/runs/:id/finish {text} or /_control/runs/:id/reply {body} (runs.ts);
//   text: what private answers say (null: each kind's own).
// - GET /_control/commands/calls: every custom, skill, relay, to-do, hand-off, catch-up,
//   private answer, review, away and end-period call ({kind, memberId, body, at, …}).
// - GET /_control/commands/todos: every to-do, with its workspaceId.
import { agentWrites } from "./agentChats.ts";
import { toolsOf } from "./agentTools.ts";
import { catalogueSkills, replaceSkills } from "./skills.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import {
  canUseAgent,
  firstName,
  person,
  workspaceOf as namedWorkspace,
  agentNamed,
} from "./named.ts";
import { resetKnowledge } from "./knowledge.ts";
import { resetProjects } from "./projects.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { RunsStandin, postMessage, runStore, type RunRec } from "./runs.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";
import { resetTodos, todoStore } from "./todoStore.ts";
import { isStandIn, seenBy } from "./views.ts";

type Rec = Record<string, unknown>;

interface CustomCommand {
  id: string;
  name: string;
  description: string;
  template: string;
  agentId: string;
  folder: string;
  requiresApproval: boolean;
  audience: "everyone" | "people" | "rooms";
  audienceMembers: string[];
  audienceRooms: string[];
  enabled: boolean;
  lastUsedAt: string | null;
}

interface CommandUse {
  id: string;
  commandId: string;
  memberId: string;
  roomId: string;
  createdAt: string;
  input: string;
  run: { status: string };
}

/** A command as a control or seed gives it: what is left out takes the defaults. */
function commandOf(x: Rec): CustomCommand {
  const list = (v: unknown) => (Array.isArray(v) ? v.map(String) : []);
  return {
    id: String(x.id ?? ""),
    name: String(x.name ?? ""),
    description: String(x.description ?? ""),
    template: String(x.template ?? "Do what was asked: {text}"),
    agentId: String(x.agentId ?? ""),
    folder: String(x.folder ?? ""),
    requiresApproval: x.requiresApproval === true,
    audience: x.audience === "people" || x.audience === "rooms" ? x.audience : "everyone",
    audienceMembers: list(x.audienceMembers),
    audienceRooms: list(x.audienceRooms),
    enabled: x.enabled !== false,
    lastUsedAt: typeof x.lastUsedAt === "string" ? x.lastUsedAt : null,
  };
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

interface CommandExtras {
  /** Workspace id → its catalogue; absent until first read, then seeded. */
  catalogues: Map<string, { custom: CustomCommand[]; relays: RelayCommand[] }>;
  /** Workspace id → the agent /catchup uses for people who haven't picked their own. */
  workspaceCatchup: Map<string, string>;
  uses: CommandUse[];
  /** While false, POST /api/away answers 404 (a server without it). */
  awayRoute: boolean;
  /** Agent id → what its disclosure says beyond the defaults. */
  disclosures: Map<string, Rec>;
  /** Person → the agent that catches them up (and gives private answers). */
  catchupDefaults: Map<string, string>;
  /** Private answers and reviews wait for the controls. */
  manual: boolean;
  /** What private answers say instead of each kind's own. */
  answerText: string | null;
  /** Agent answers still to come. */
  timers: Set<ReturnType<typeof setTimeout>>;
  /** Every run, hand-off and away call, for tests to read. */
  calls: Rec[];
}

const byState = new WeakMap<State, CommandExtras>();

function extras(state: State): CommandExtras {
  let x = byState.get(state);
  if (!x) {
    x = {
      catalogues: new Map(),
      workspaceCatchup: new Map(),
      uses: [],
      awayRoute: true,
      disclosures: new Map(),
      catchupDefaults: new Map(),
      manual: false,
      answerText: null,
      timers: new Set(),
      calls: [],
    };
    byState.set(state, x);
  }
  return x;
}

/** Notes a call for the tests (GET /_control/commands/calls). */
export function commandCall(
  state: State,
  kind: string,
  memberId: string,
  body: unknown,
  extra: Rec = {},
): void {
  extras(state).calls.push({ kind, memberId, body: body ?? null, at: now(), ...extra });
}

/** Whether POST /api/away is there (a control takes it away). */
export function commandsAway(state: State): boolean {
  return extras(state).awayRoute;
}

/** The work seed's part: to-dos and projects, catch-up agents, held answers, the call log, private runs. */
export function resetCommandWork(state: State): void {
  const x = extras(state);
  for (const timer of x.timers) clearTimeout(timer);
  x.timers.clear();
  Object.assign(x, { awayRoute: true, manual: false, answerText: null, calls: [] });
  x.catchupDefaults.clear();
  resetTodos(state);
  resetProjects(state);
  resetKnowledge(state);
  const runs = runStore(state);
  runs.runs = runs.runs.filter((run) => run.ephemeral !== true);
}

const now = () => new Date().toISOString();
const TARGET_MAX = 300;
const ANSWER_MS = 300;
const KINDS = ["draft", "tldr", "translate"];
const LANGUAGE = /^\p{L}[\p{L} ()'-]{0,39}$/u;
const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);

function timeOf(value: unknown, what: string): string | null {
  if (value === undefined || value === null || value === "") return null;
  const time = typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(time)) throw new HttpError(400, `${what} must be a time.`);
  return new Date(time).toISOString();
}

const excerpt = (body: string, max: number) => {
  const flat = body.replace(/\s+/g, " ").trim();
  return flat.length > max ? `${flat.slice(0, max - 1).trimEnd()}…` : flat;
};

/** An agent of the viewer's workspace; another person's stand-in is as good as absent. */
export function agentIn(state: State, at: InWorkspace, id: string): MemberRec {
  const agent = state.members.find(
    (m) =>
      m.id === id &&
      m.workspaceId === at.ws.id &&
      m.kind === "agent" &&
      !m.removedAt &&
      seenBy(m, at.me.id),
  );
  if (!agent) throw new HttpError(404, "That agent isn't in this workspace.");
  return agent;
}

/** An agent the viewer may put to work, by its id; 403 when it isn't shared with them. */
export function usableAgent(state: State, at: InWorkspace, id: string): MemberRec {
  const agent = agentIn(state, at, id);
  if (!canUseAgent(agent, at.me) || isStandIn(agent)) {
    throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
  }
  return agent;
}

export class CommandsStandin {
  /** The run engine's runs, for the agents' answers (the engine keeps them per state). */
  private readonly runs: RunsStandin;

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {
    this.runs = new RunsStandin(controls, realtime);
  }

  private get state(): State {
    return this.controls.state;
  }

  private get x(): CommandExtras {
    return extras(this.state);
  }

  /** The seeded catalogue of a workspace: Scout's standup, a relay in #general. */
  private catalogue(workspaceId: string) {
    let found = this.x.catalogues.get(workspaceId);
    if (found) return found;
    const st = this.state;
    const agents = st.members.filter(
      (m) =>
        m.workspaceId === workspaceId &&
        m.kind === "agent" &&
        m.removedAt === null &&
        !isStandIn(m),
    );
    const general = st.conversations.find(
      (c) => c.workspaceId === workspaceId && c.kind === "room" && c.name === "general",
    );
    const first = agents[0];
    const second = agents[1] ?? first;
    found = {
      custom: (first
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
        : []
      ).map((c) => commandOf(c)),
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
    };
    this.x.catalogues.set(workspaceId, found);
    return found;
  }

  /** The catalogue as the controls answer it, skills included. */
  private catalogueView(workspaceId: string) {
    const st = this.state;
    return {
      ...this.catalogue(workspaceId),
      skills: catalogueSkills(st, workspaceId, (a) => toolsOf(st, a.id).skills),
    };
  }

  private record(kind: string, at: InWorkspace, body: unknown, extra: Rec = {}) {
    this.x.calls.push({ kind, memberId: at.me.id, body: body ?? null, at: now(), ...extra });
  }

  private agentIn(at: InWorkspace, id: string): MemberRec {
    return agentIn(this.state, at, id);
  }

  private usable(at: InWorkspace, id: string): MemberRec {
    return usableAgent(this.state, at, id);
  }

  /** The viewer's catch-up agent while they may still use it. */
  private catchupAgent(at: InWorkspace): MemberRec | null {
    const usable = (id: string | undefined) => {
      const agent = id ? this.state.members.find((m) => m.id === id) : undefined;
      if (!agent || agent.removedAt || agent.workspaceId !== at.ws.id) return null;
      return canUseAgent(agent, at.me) && !isStandIn(agent) ? agent : null;
    };
    // The person's own choice first, then the one the workspace's owners chose.
    return (
      usable(this.x.catchupDefaults.get(at.me.id)) ?? usable(this.x.workspaceCatchup.get(at.ws.id))
    );
  }

  /** Whether the command's audience takes in the viewer. */
  private mayUse(at: InWorkspace, command: CustomCommand): boolean {
    if (command.audience === "everyone") return true;
    if (command.audience === "people") return command.audienceMembers.includes(at.me.id);
    return this.state.conversations.some(
      (c) =>
        command.audienceRooms.includes(c.id) &&
        c.workspaceId === at.ws.id &&
        c.memberIds.includes(at.me.id),
    );
  }

  /** A command's fields from a body, checked; `id` is the command being changed. */
  private commandFields(at: InWorkspace, body: unknown, id: string | null): CustomCommand {
    const name = text(body, "name").trim().replace(/^\//, "").toLowerCase();
    if (!/^[a-z][a-z0-9-]{0,31}$/.test(name)) {
      throw new HttpError(400, "Lowercase letters, digits and dashes, starting with a letter.");
    }
    const others = this.catalogue(at.ws.id).custom.filter((c) => c.id !== id);
    if (others.some((c) => c.name === name))
      throw new HttpError(409, `There's already a /${name}.`);
    const template = text(body, "template").trim();
    if (!template) throw new HttpError(400, "Write the instructions.");
    if ([...template].length > 8000)
      throw new HttpError(400, "Keep the instructions to 8,000 characters.");
    const description = text(body, "description").trim();
    if ([...description].length > 200)
      throw new HttpError(400, "Keep the description to 200 characters.");
    const folder = text(body, "folder").trim();
    if (folder && (/^[/\\]|^[A-Za-z]:/.test(folder) || folder.split(/[/\\]/).includes(".."))) {
      throw new HttpError(
        400,
        "The folder is a path inside the agent's working folder, like apps/api.",
      );
    }
    const agent = this.agentIn(at, text(body, "agentId"));
    const audience = text(body, "audience");
    if (!["everyone", "people", "rooms"].includes(audience)) {
      throw new HttpError(400, "audience is everyone, people or rooms.");
    }
    const ids = (key: string) => {
      const v = field(body, key);
      return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
    };
    return commandOf({
      id: id ?? newId(this.state, "cmd"),
      name,
      description,
      template,
      agentId: agent.id,
      folder,
      requiresApproval: field(body, "requiresApproval") === true,
      audience,
      audienceMembers: audience === "people" ? ids("audienceMembers") : [],
      audienceRooms: audience === "rooms" ? ids("audienceRooms") : [],
      enabled: field(body, "enabled") !== false,
    });
  }

  private commandView(command: CustomCommand): Rec {
    return { ...command, uses: this.x.uses.filter((u) => u.commandId === command.id).length };
  }

  /**
   * The agent a catch-up or private answer uses: the one named, else the viewer's catch-up
   * agent (409 `none` without one). In a direct message it must be in it, so it may read it.
   */
  private chosenAgent(at: InWorkspace, room: ConversationRec, body: unknown, none: string) {
    const named = text(body, "agentId");
    const agent = named ? this.usable(at, named) : this.catchupAgent(at);
    if (!agent) throw new HttpError(409, none);
    const inIt =
      room.kind !== "dm" ||
      room.memberIds.includes(agent.id) ||
      (room.agents ?? []).some((a) => a.memberId === agent.id);
    if (!inIt) {
      if (!named) throw new HttpError(409, none);
      throw new HttpError(
        409,
        `${agent.displayName} isn't in this conversation. Bring it in first, so it can read it.`,
      );
    }
    if (field(body, "remember") === true) this.x.catchupDefaults.set(at.me.id, agent.id);
    return agent;
  }

  /** How a conversation is named in the agents' answers. */
  private title(room: ConversationRec, me: MemberRec): string {
    if (room.kind === "room") return `#${room.name ?? "room"}`;
    const st = this.state;
    if (room.kind === "agent") {
      return st.members.find((m) => m.id === room.agentId)?.displayName ?? "your chat";
    }
    const others = room.memberIds
      .filter((id) => id !== me.id)
      .map((id) => st.members.find((m) => m.id === id))
      .filter((m): m is MemberRec => !!m && m.kind === "human")
      .map((m) => m.displayName);
    return others.join(", ") || "your notes";
  }

  /** Runs `answer` a moment later, unless the controls hold the agents' answers back. */
  private later(answer: () => void): void {
    if (this.x.manual) return;
    const x = this.x;
    const timer = setTimeout(() => {
      x.timers.delete(timer);
      answer();
    }, ANSWER_MS);
    timer.unref();
    x.timers.add(timer);
  }

  /** A private answer's own text, by kind. */
  private answerFor(kind: string, target: MessageRec, language: string): string {
    if (this.x.answerText !== null) return this.x.answerText;
    const author = firstName(this.state.members.find((m) => m.id === target.authorMemberId));
    if (kind === "draft") return `Thanks, ${author}! I'll look into it today and get back to you.`;
    if (kind === "tldr") return `**In short:** ${excerpt(target.body, 160)}`;
    return `**${language}:** ${excerpt(target.body, 400)}`;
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
          !m.removedAt &&
          !isStandIn(m) &&
          (m.agent as Rec | undefined)?.ownerMemberId === at.me.id,
      );
      return {
        catchup: {
          defaultAgentId: this.catchupAgent(at)?.id ?? null,
          yourAgentId: mine?.id ?? null,
        },
        skills: catalogueSkills(
          this.state,
          at.ws.id,
          (agent) => toolsOf(this.state, agent.id).skills,
        ),
        custom: c.custom.filter((command) => command.enabled && this.mayUse(at, command)),
        relays: c.relays.map(({ answer: _a, ...rest }) => rest),
      };
    });

    // ---- The workspace's own commands ----

    const owned = (ctx: Ctx) => {
      const at = inWorkspace(this.state, ctx);
      if (at.me.role !== "owner")
        throw new HttpError(403, "Only workspace owners change commands.");
      return at;
    };
    const ownCommand = (at: InWorkspace, id: string | undefined) => {
      const command = this.catalogue(at.ws.id).custom.find((c) => c.id === id);
      if (!command) throw new HttpError(404, "That command isn't here any more.");
      return command;
    };

    r.on("GET", "/api/workspace/commands", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      return {
        commands: this.catalogue(at.ws.id).custom.map((c) => this.commandView(c)),
        catchupAgentId: this.x.workspaceCatchup.get(at.ws.id) ?? null,
      };
    });

    r.on("PUT", "/api/workspace/commands/settings", (ctx) => {
      const at = owned(ctx);
      const id = field(ctx.body, "catchupAgentId");
      if (id === null || id === undefined || id === "") this.x.workspaceCatchup.delete(at.ws.id);
      else this.x.workspaceCatchup.set(at.ws.id, this.agentIn(at, String(id)).id);
      return { catchupAgentId: this.x.workspaceCatchup.get(at.ws.id) ?? null };
    });

    r.on("POST", "/api/workspace/commands", (ctx) => {
      const at = owned(ctx);
      const command = this.commandFields(at, ctx.body, null);
      this.catalogue(at.ws.id).custom.push(command);
      return this.commandView(command);
    });

    r.on("PUT", "/api/workspace/commands/:id", (ctx) => {
      const at = owned(ctx);
      const command = ownCommand(at, ctx.params.id);
      const fields = this.commandFields(at, ctx.body, command.id);
      Object.assign(command, { ...fields, lastUsedAt: command.lastUsedAt });
      return this.commandView(command);
    });

    r.on("DELETE", "/api/workspace/commands/:id", (ctx) => {
      const at = owned(ctx);
      const command = ownCommand(at, ctx.params.id);
      const c = this.catalogue(at.ws.id);
      c.custom = c.custom.filter((x) => x !== command);
      this.x.uses = this.x.uses.filter((u) => u.commandId !== command.id);
      return {};
    });

    r.on("GET", "/api/workspace/commands/:id/uses", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const command = ownCommand(at, ctx.params.id);
      return this.x.uses
        .filter((u) => u.commandId === command.id)
        .map(({ commandId: _c, ...use }) => use)
        .reverse();
    });

    r.on("POST", "/api/commands/custom/:id", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const command = this.catalogue(at.ws.id).custom.find((c) => c.id === ctx.params.id);
      if (!command || !command.enabled)
        throw new HttpError(404, "That command isn't here any more.");
      if (!this.mayUse(at, command)) throw new HttpError(403, `/${command.name} isn't for you.`);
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
      command.lastUsedAt = message.createdAt;
      this.x.uses.push({
        id: newId(st, "use"),
        commandId: command.id,
        memberId: at.me.id,
        roomId: room.id,
        createdAt: message.createdAt,
        input: words,
        run: { status: command.requiresApproval ? "approval" : "queued" },
      });
      return { messageId: message.id, runId: newId(st, "run") };
    });

    r.on("POST", "/api/commands/skill", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const skill = catalogueSkills(st, at.ws.id, (a) => toolsOf(st, a.id).skills).find(
        (s) => s.name === text(ctx.body, "skill"),
      );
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

    // ---- Agents at work ----

    r.on("POST", "/api/commands/catchup", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const room = conversationFor(st, at, text(ctx.body, "roomId"));
      const rootId = text(ctx.body, "threadRootId") || null;
      const root = rootId
        ? st.messages.find((m) => m.id === rootId && m.roomId === room.id && !m.parentId)
        : null;
      if (rootId && !root) throw new HttpError(404, "That thread isn't here.");
      const since = timeOf(field(ctx.body, "since"), "since");
      if (since && Date.parse(since) > Date.now())
        throw new HttpError(400, "That's in the future.");
      const agent = this.chosenAgent(at, room, ctx.body, "Pick an agent to catch you up.");
      this.record("catchup", at, ctx.body, { agentId: agent.id });
      const covers = root ? `a thread in ${this.title(room, at.me)}` : this.title(room, at.me);
      const missed = st.messages
        .filter(
          (m) =>
            m.roomId === room.id &&
            m.kind === "message" &&
            !m.deleted &&
            m.authorMemberId !== at.me.id &&
            (root ? m.id === root.id || m.parentId === root.id : !m.parentId) &&
            (!since || m.createdAt > since),
        )
        .sort((x, y) => x.createdAt.localeCompare(y.createdAt));
      if (!missed.length) {
        const chat = st.conversations.find(
          (c) => c.kind === "agent" && c.agentId === agent.id && c.memberIds.includes(at.me.id),
        );
        return { chatId: chat?.id ?? null, covers, caughtUp: true, agentId: agent.id };
      }
      const name = (m: MessageRec) =>
        st.members.find((x) => x.id === m.authorMemberId)?.displayName ?? "Someone";
      const lines = missed.slice(-5).map((m) => `- **${name(m)}**: ${excerpt(m.body, 140)}`);
      const more = missed.length > 5 ? `\n\n…and ${missed.length - 5} more.` : "";
      const chat = agentWrites(
        st,
        this.realtime,
        at,
        agent,
        `Here's what you missed in ${covers}:\n\n${lines.join("\n")}${more}`,
      );
      return { chatId: chat.id, covers, agentId: agent.id };
    });

    r.on("POST", "/api/commands/ephemeral", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const kind = text(ctx.body, "kind");
      if (!KINDS.includes(kind)) throw new HttpError(400, "kind is draft, tldr or translate.");
      const room = conversationFor(st, at, text(ctx.body, "roomId"));
      const target = st.messages.find(
        (m) => m.id === text(ctx.body, "messageId") && m.roomId === room.id && !m.deleted,
      );
      if (!target) throw new HttpError(400, "There's nothing here to work from yet.");
      const language = text(ctx.body, "language").trim();
      if (kind === "translate" && !LANGUAGE.test(language)) {
        throw new HttpError(400, "Name a language, like french, pt-br or Japanese.");
      }
      const agent = this.chosenAgent(at, room, ctx.body, "Pick an agent to help you with this.");
      const run = this.runs.createRun(agent, target, at.me.id, {
        ephemeral: true,
        kind,
        ...(kind === "translate" ? { language } : {}),
        thread: field(ctx.body, "thread") === true,
        status: "running",
      });
      this.record("ephemeral", at, ctx.body, { agentId: agent.id, runId: run.id });
      this.later(() => {
        if (run.status === "running") {
          this.runs.finish(run, { text: this.answerFor(kind, target, language) });
        }
      });
      return { runId: run.id, agentId: agent.id };
    });

    r.on("POST", "/api/commands/review", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const room = this.postable(ctx, at, text(ctx.body, "roomId"));
      const agent = this.usable(at, text(ctx.body, "agentId"));
      const target = text(ctx.body, "target").trim();
      if ([...target].length > TARGET_MAX)
        throw new HttpError(400, "Keep it under 300 characters.");
      const parentId = text(ctx.body, "parentId") || null;
      const parent = parentId
        ? (st.messages.find((m) => m.id === parentId && m.roomId === room.id && !m.parentId) ??
          null)
        : null;
      if (parentId && !parent) throw new HttpError(404, "That thread isn't here.");
      const words = `/review${target ? ` ${target}` : ""}`;
      const body = room.kind === "agent" ? words : `@${agent.handle} ${words}`;
      const message = postMessage(st, room, at.me, body, parent);
      message.command = { name: "review" };
      this.realtime.tell(room, { type: "message.created", message });
      const run: RunRec = this.runs.createRun(agent, message, at.me.id, {
        kind: "review",
        target: target || null,
      });
      this.record("review", at, ctx.body, { runId: run.id, messageId: message.id });
      const pr = /^#?(\d+)$/.exec(target)?.[1];
      const what = pr ? `PR ${pr}` : target || "the current changes";
      this.later(() => {
        if (!["queued", "running"].includes(run.status)) return;
        this.runs.reply(
          run,
          `I reviewed ${what}, read-only. Nothing blocking:\n\n- One test covers the happy path only.\n- A log line still prints the whole request.`,
        );
      });
      return { messageId: message.id, runId: run.id };
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const workspaceOf = (body: unknown) => text(body, "workspaceId") || "w-atlas";

    // Answers still to come belong to the data being thrown away: they would otherwise land in
    // the fresh seed, whose rooms have the same ids.
    r.on("POST", "/_control/reset", (ctx) => {
      const x = extras(this.state);
      for (const timer of x.timers) clearTimeout(timer);
      x.timers.clear();
      return below.match("POST", "/_control/reset")!.handler(ctx);
    });

    // {workspaceId?, custom?, relays?, skills?}: replaces those parts of the catalogue.
    r.on("PUT", "/_control/commands/catalogue", ({ body }) => {
      const c = this.catalogue(workspaceOf(body));
      const custom = field(body, "custom");
      const relays = field(body, "relays");
      const skills = field(body, "skills");
      if (Array.isArray(custom)) c.custom = custom.filter(isRec).map(commandOf);
      if (Array.isArray(relays)) {
        c.relays = relays.filter(isRec).map((x) => ({
          ...(x as unknown as RelayCommand),
          answer: isRec(x.answer)
            ? { private: x.answer.private === true, text: String(x.answer.text ?? "") }
            : { private: true, text: "" },
        }));
      }
      if (Array.isArray(skills)) replaceSkills(this.state, workspaceOf(body), skills.filter(isRec));
      return this.catalogueView(workspaceOf(body));
    });

    r.on("GET", "/_control/commands/catalogue", (ctx) =>
      this.catalogueView(ctx.query.get("workspaceId") || "w-atlas"),
    );

    // {available: false} makes POST /api/away answer 404; true brings it back.
    r.on("PUT", "/_control/commands/away", ({ body }) => {
      this.x.awayRoute = field(body, "available") !== false;
      return { available: this.x.awayRoute };
    });

    // {agentId, ...fields}: what that agent's disclosure answers over the defaults.
    r.on("PUT", "/_control/commands/disclosure", ({ body }) => {
      const agentId = text(body, "agentId");
      if (!agentId || !isRec(body)) throw new HttpError(400, "agentId is needed.");
      const { agentId: _a, ...fields } = body;
      this.x.disclosures.set(agentId, fields);
      return fields;
    });

    r.on("PUT", "/_control/catchup-default", ({ body }) => {
      const st = this.state;
      const ws = namedWorkspace(st, body);
      const who = person(st, ws, field(body, "memberId"));
      const agentId = field(body, "agentId");
      if (agentId === null || agentId === undefined || agentId === "") {
        this.x.catchupDefaults.delete(who.id);
        return { memberId: who.id, agentId: null };
      }
      const agent = agentNamed(st, ws, agentId);
      this.x.catchupDefaults.set(who.id, agent.id);
      return { memberId: who.id, agentId: agent.id };
    });

    r.on("PUT", "/_control/commands/answers", ({ body }) => {
      if (field(body, "manual") !== undefined) this.x.manual = field(body, "manual") === true;
      const given = field(body, "text");
      if (given !== undefined) this.x.answerText = typeof given === "string" ? given : null;
      return { manual: this.x.manual, text: this.x.answerText };
    });

    r.on("GET", "/_control/commands/calls", () => this.x.calls);
    r.on("GET", "/_control/commands/todos", () => todoStore(this.state).todos);

    return r;
  }
}
