// What the live workspace store asks of the server beyond sign-in: runs and the waiting
// lists; and test controls that change the data the way the real server
// would and tell the sockets (messages from anyone, any store event, refusing sockets).
import type { Controls } from "./control.ts";
import { HttpError, Layered, Router, field, text, type Ctx } from "./http.ts";
import { followOnReply } from "./inbox.ts";
import type { Realtime } from "./realtime.ts";
import { userForToken } from "./rest.ts";
import {
  addMessage,
  type GatewayRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";
import { memberOf } from "./views.ts";

type Rec = Record<string, unknown>;

interface Extras {
  runs: Rec[];
  lists: { approvals: Rec[]; permissions: Rec[]; interrupted: Rec[]; held: Rec[] };
}

const LISTS = {
  approvals: { path: "/api/approvals", event: "approvals.changed" },
  permissions: { path: "/api/permissions", event: "permissions.changed" },
  interrupted: { path: "/api/runs/interrupted", event: "interrupted.changed" },
  held: { path: "/api/knowledge/held", event: "knowledge.held" },
} as const;
type ListName = keyof typeof LISTS;

/** Tries its own routes first, then the ones it was given. */
const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);
const list = (v: unknown): Rec[] => (Array.isArray(v) ? v.filter(isRec) : []);

export class LiveStandin {
  private extras = new WeakMap<State, Extras>();
  private refusing = false;

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  /** While set, new realtime sockets are turned away (a server that can't be reached). */
  refusingSockets(): boolean {
    return this.refusing;
  }

  private get state(): State {
    return this.controls.state;
  }

  private get x(): Extras {
    let extras = this.extras.get(this.state);
    if (!extras) {
      extras = {
        runs: [],
        lists: { approvals: [], permissions: [], interrupted: [], held: [] },
      };
      this.extras.set(this.state, extras);
    }
    return extras;
  }

  /** The viewer's member in the workspace the request names; 401 or 404 otherwise. */
  private viewer(ctx: Ctx): MemberRec {
    const header = ctx.req.headers.authorization ?? "";
    const user = userForToken(this.state, /^Bearer (.+)$/.exec(header)?.[1]?.trim() ?? null);
    if (!user) throw new HttpError(401, "Your session has ended. Sign in again.");
    const asked = ctx.req.headers["x-workspace-id"];
    const ws = this.state.workspaces.find((w) => w.id === asked && memberOf(this.state, w, user));
    const me = ws && memberOf(this.state, ws, user);
    if (!me) throw new HttpError(404, "You're not in that workspace.");
    return me;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    r.on("GET", "/api/rooms/:roomId/runs", (ctx) => {
      const me = this.viewer(ctx);
      const room = this.state.conversations.find(
        (c) => c.id === ctx.params.roomId && c.workspaceId === me.workspaceId,
      );
      if (!room) throw new HttpError(404, "That conversation isn't here.");
      return this.x.runs.filter((run) => run.roomId === room.id);
    });
    for (const name of Object.keys(LISTS) as ListName[]) {
      r.on("GET", LISTS[name].path, (ctx) => {
        this.viewer(ctx);
        return this.x.lists[name];
      });
    }
    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);

    r.on("POST", "/_control/reset", async (ctx) => {
      this.refusing = false;
      return below.match("POST", "/_control/reset")!.handler(ctx);
    });

    // {refuse: true} turns new sockets away (and drops the open ones); false lets them in.
    r.on("PUT", "/_control/live/sockets", ({ body }) => {
      this.refusing = field(body, "refuse") === true;
      const dropped = this.refusing ? this.realtime.drop() : 0;
      return { refusing: this.refusing, dropped };
    });

    // A member writes a message, as the real server would take it; {quiet: true} tells nobody.
    r.on("POST", "/_control/live/message", ({ body }) => {
      const st = this.state;
      const author = this.memberFor(body);
      const room = st.conversations.find(
        (c) =>
          c.workspaceId === author.workspaceId &&
          (c.id === text(body, "roomId") || (c.name && c.name === text(body, "roomName"))),
      );
      if (!room) throw new HttpError(404, "No such room in that workspace.");
      const parentId = text(body, "parentId") || null;
      const parent = parentId ? st.messages.find((m) => m.id === parentId) : undefined;
      if (parentId && !parent) throw new HttpError(404, "No such thread.");
      const message = addMessage(st, room, author, text(body, "body"), undefined, parentId);
      if (field(body, "roomMention") === true) Object.assign(message, { roomMention: true });
      if (parent) {
        parent.replyCount += 1;
        parent.lastReplyAt = message.createdAt;
        parent.replyAuthorIds = [
          author.id,
          ...parent.replyAuthorIds.filter((id) => id !== author.id),
        ].slice(0, 3);
        followOnReply(st, parent, message);
      }
      const sent =
        field(body, "quiet") === true
          ? 0
          : this.realtime.tell(room, { type: "message.created", message });
      return { message, sent };
    });

    // Any store event: applied to the data where it names a record, then sent to the sockets.
    r.on("POST", "/_control/live/event", ({ body }) => {
      const event = field(body, "event");
      if (!isRec(event) || typeof event.type !== "string") {
        throw new HttpError(400, "event must be an object with a type.");
      }
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      this.apply(workspaceId, event);
      const sent = field(body, "quiet") === true ? 0 : this.realtime.broadcast(workspaceId, event);
      return { sent };
    });

    // The waiting lists; each one given is stored and its change event sent.
    r.on("PUT", "/_control/live/lists", ({ body }) => {
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      const changed: string[] = [];
      for (const name of Object.keys(LISTS) as ListName[]) {
        const value = field(body, name);
        if (!Array.isArray(value)) continue;
        this.x.lists[name] = list(value);
        this.realtime.broadcast(workspaceId, { type: LISTS[name].event });
        changed.push(name);
      }
      return { changed };
    });

    return r;
  }

  private memberFor(body: unknown): MemberRec {
    const st = this.state;
    const memberId = text(body, "memberId");
    const email = text(body, "email").toLowerCase();
    const workspaceId = text(body, "workspaceId") || "w-atlas";
    const member = memberId
      ? st.members.find((m) => m.id === memberId)
      : st.members.find(
          (m) =>
            m.workspaceId === workspaceId &&
            st.users.some((u) => u.id === m.userId && u.email === email),
        );
    if (!member) throw new HttpError(404, "No such member.");
    return member;
  }

  private apply(workspaceId: string, event: Rec): void {
    const st = this.state;
    const byId = <T extends { id: string }>(items: T[], id: unknown) =>
      items.find((item) => item.id === id);
    const merge = (target: object | undefined, fields: unknown) => {
      if (target && isRec(fields)) Object.assign(target, fields);
    };
    switch (event.type) {
      case "message.updated":
        if (isRec(event.message)) merge(byId(st.messages, event.message.id), event.message);
        break;
      case "message.deleted":
        st.messages = st.messages.filter((m) => m.id !== event.messageId);
        break;
      case "pin.changed": {
        const m: MessageRec | undefined = byId(st.messages, event.messageId);
        if (m) m.pinned = event.pinned === true;
        break;
      }
      case "conversation.updated":
        if (isRec(event.conversation)) {
          const { unread: _u, mentions: _m, canPost: _c, ...fields } = event.conversation;
          merge(byId(st.conversations, event.conversation.id), fields);
        }
        break;
      case "conversation.removed":
        st.conversations = st.conversations.filter((c) => c.id !== event.conversationId);
        break;
      case "run.updated":
        if (isRec(event.run)) {
          const runs = this.x.runs;
          const at = runs.findIndex((run) => run.id === (event.run as Rec).id);
          if (at >= 0) runs[at] = event.run;
          else runs.push(event.run);
        }
        break;
      case "member.updated":
        if (isRec(event.member)) merge(byId(st.members, event.member.id), event.member);
        break;
      case "member.removed": {
        const m = byId(st.members, event.memberId);
        if (m) m.removedAt = new Date().toISOString();
        break;
      }
      case "gateway.updated":
        if (isRec(event.gateway)) {
          const known = byId(st.gateways, event.gateway.id);
          if (known) merge(known, event.gateway);
          else st.gateways.push({ ...(event.gateway as unknown as GatewayRec), workspaceId });
        }
        break;
      case "gateway.removed":
        st.gateways = st.gateways.filter((g) => g.id !== event.gatewayId);
        break;
      case "workspace.updated":
        if (isRec(event.workspace) && typeof event.workspace.name === "string") {
          const ws = byId(st.workspaces, workspaceId);
          if (ws) ws.name = event.workspace.name;
        }
        break;
    }
  }
}
