// Scheduled messages: each person's own list, changes told only to them, a timer that sends
// the due ones while the server runs, and controls that send or fail one at once.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace } from "./rest.ts";
import { addMessage, newId, type MemberRec, type MessageRec, type State } from "./state.ts";

export interface ScheduledRec {
  id: string;
  workspaceId: string;
  authorId: string;
  roomId: string;
  parentId: string | null;
  body: string;
  sendAt: string;
  /** "scheduled", "sending", "failed", then "sent" or "cancelled". */
  status: string;
  error: string | null;
  createdAt: string;
}

const byState = new WeakMap<State, ScheduledRec[]>();

export function scheduledOf(state: State): ScheduledRec[] {
  let list = byState.get(state);
  if (!list) {
    list = [];
    byState.set(state, list);
  }
  return list;
}

const LISTED = ["scheduled", "sending", "failed"];
const BODY_MAX = 4000;
/** How often the timer looks for due messages. */
const DUE_EVERY_MS = 5_000;

export function scheduledView(s: ScheduledRec) {
  const { workspaceId: _w, authorId: _a, ...rest } = s;
  return rest;
}

function sendAtOf(value: unknown): string {
  const time = typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(time)) throw new HttpError(400, "Pick when it should be sent.");
  if (time <= Date.now()) throw new HttpError(400, "Pick a time later than now.");
  return new Date(time).toISOString();
}

function bodyOf(value: unknown): string {
  const body = typeof value === "string" ? value.trim() : "";
  if (!body || body.length > BODY_MAX)
    throw new HttpError(400, "A message is 1 to 4,000 characters.");
  return body;
}

export class ScheduledStandin {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get list(): ScheduledRec[] {
    return scheduledOf(this.state);
  }

  private changed(s: ScheduledRec): void {
    this.realtime.sendTo(s.workspaceId, [s.authorId], {
      type: "scheduled.changed",
      scheduled: scheduledView(s),
    });
  }

  private own(id: string, me: MemberRec): ScheduledRec {
    const s = this.list.find((x) => x.id === id && x.authorId === me.id);
    if (!s || !LISTED.includes(s.status)) {
      throw new HttpError(404, "That scheduled message isn't here any more.");
    }
    return s;
  }

  /** Posts it as its author would; a room it can't go to any more fails it with the reason. */
  deliver(s: ScheduledRec): MessageRec | null {
    const st = this.state;
    const room = st.conversations.find((c) => c.id === s.roomId);
    const author = st.members.find((m) => m.id === s.authorId);
    const reason = !room
      ? "The conversation is gone."
      : room.archivedAt
        ? "The conversation is archived."
        : !author || author.removedAt || !room.memberIds.includes(author.id)
          ? "You're no longer in that conversation."
          : s.parentId && !st.messages.some((m) => m.id === s.parentId)
            ? "The thread is gone."
            : null;
    if (reason || !room || !author) {
      this.fail(s, reason ?? "It couldn't be sent.");
      return null;
    }
    const message = addMessage(st, room, author, s.body, new Date().toISOString(), s.parentId);
    const parent = s.parentId ? st.messages.find((m) => m.id === s.parentId) : undefined;
    if (parent) {
      parent.replyCount += 1;
      parent.lastReplyAt = message.createdAt;
      parent.replyAuthorIds = [
        author.id,
        ...parent.replyAuthorIds.filter((id) => id !== author.id),
      ].slice(0, 3);
    }
    this.realtime.tell(room, { type: "message.created", message });
    s.status = "sent";
    s.error = null;
    this.changed(s);
    return message;
  }

  fail(s: ScheduledRec, error: string): void {
    s.status = "failed";
    s.error = error;
    this.changed(s);
  }

  /** Sends every message whose time has come (up to `now`). */
  sendDue(now = Date.now()): number {
    let sent = 0;
    for (const s of this.list) {
      if (s.status === "scheduled" && Date.parse(s.sendAt) <= now) {
        if (this.deliver(s)) sent += 1;
      }
    }
    return sent;
  }

  /** Starts the timer that sends due messages (for people trying the program by hand). */
  startTimer(everyMs = DUE_EVERY_MS): void {
    this.stopTimer();
    this.timer = setInterval(() => this.sendDue(), everyMs);
    this.timer.unref();
  }

  stopTimer(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/scheduled", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const roomId = ctx.query.get("roomId");
      return this.list
        .filter(
          (s) =>
            s.authorId === at.me.id &&
            s.workspaceId === at.ws.id &&
            LISTED.includes(s.status) &&
            (!roomId || s.roomId === roomId),
        )
        .sort((a, b) => a.sendAt.localeCompare(b.sendAt))
        .map(scheduledView);
    });

    r.on("POST", "/api/scheduled", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const room = conversationFor(st, at, text(ctx.body, "roomId"));
      if (!room.memberIds.includes(at.me.id)) throw new HttpError(403, "You can't post here.");
      if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
      const parentId = text(ctx.body, "parentId") || null;
      if (parentId && !st.messages.some((m) => m.id === parentId && m.roomId === room.id)) {
        throw new HttpError(404, "That thread isn't here.");
      }
      const s: ScheduledRec = {
        id: newId(st, "sch"),
        workspaceId: at.ws.id,
        authorId: at.me.id,
        roomId: room.id,
        parentId,
        body: bodyOf(field(ctx.body, "body")),
        sendAt: sendAtOf(field(ctx.body, "sendAt")),
        status: "scheduled",
        error: null,
        createdAt: new Date().toISOString(),
      };
      this.list.push(s);
      this.changed(s);
      return scheduledView(s);
    });

    r.on("PATCH", "/api/scheduled/:id", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const s = this.own(ctx.params.id!, at.me);
      if (s.status === "sending") throw new HttpError(409, "It's being sent right now.");
      const body = field(ctx.body, "body");
      const sendAt = field(ctx.body, "sendAt");
      if (body === undefined && sendAt === undefined) {
        throw new HttpError(400, "Change the text or the time.");
      }
      if (body !== undefined) s.body = bodyOf(body);
      if (sendAt !== undefined) {
        s.sendAt = sendAtOf(sendAt);
        // A new time gives a failed message another go.
        s.status = "scheduled";
        s.error = null;
      }
      this.changed(s);
      return scheduledView(s);
    });

    r.on("DELETE", "/api/scheduled/:id", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const s = this.own(ctx.params.id!, at.me);
      if (s.status === "sending") throw new HttpError(409, "It's being sent right now.");
      s.status = "cancelled";
      this.changed(s);
      return {};
    });

    r.on("POST", "/api/scheduled/:id/send", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const s = this.own(ctx.params.id!, at.me);
      if (s.status === "sending") throw new HttpError(409, "It's being sent right now.");
      if (!this.deliver(s)) throw new HttpError(409, s.error ?? "It couldn't be sent.");
      return {};
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const find = (body: unknown) => {
      const id = text(body, "id");
      const s = id
        ? this.list.find((x) => x.id === id)
        : this.list.filter((x) => LISTED.includes(x.status)).at(-1);
      if (!s) throw new HttpError(404, "No such scheduled message.");
      return s;
    };

    r.on("GET", "/_control/scheduled", () => this.list);

    // {email, roomId or roomName, body, sendAt, parentId?, workspaceId?}: scheduled as that person.
    r.on("POST", "/_control/scheduled", ({ body }) => {
      const st = this.state;
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      const user = st.users.find((u) => u.email === text(body, "email").toLowerCase());
      const me = st.members.find((m) => m.workspaceId === workspaceId && m.userId === user?.id);
      if (!me) throw new HttpError(404, "No such member.");
      const room = st.conversations.find(
        (c) =>
          c.workspaceId === workspaceId &&
          (c.id === text(body, "roomId") || (!!c.name && c.name === text(body, "roomName"))),
      );
      if (!room) throw new HttpError(404, "No such room in that workspace.");
      const sendAt = text(body, "sendAt");
      const s: ScheduledRec = {
        id: newId(st, "sch"),
        workspaceId,
        authorId: me.id,
        roomId: room.id,
        parentId: text(body, "parentId") || null,
        body: bodyOf(field(body, "body")),
        sendAt: sendAt ? new Date(Date.parse(sendAt)).toISOString() : sendAtOf(undefined),
        status: "scheduled",
        error: null,
        createdAt: new Date().toISOString(),
      };
      this.list.push(s);
      this.changed(s);
      return s;
    });

    // {id?}: sends it now, as the timer would (the newest listed one without an id).
    r.on("POST", "/_control/scheduled/deliver", ({ body }) => {
      const s = find(body);
      const message = this.deliver(s);
      return { scheduled: s, message };
    });

    // {id?, error?}: it fails with that reason.
    r.on("POST", "/_control/scheduled/fail", ({ body }) => {
      const s = find(body);
      this.fail(s, text(body, "error") || "The server couldn't post it.");
      return s;
    });

    // {id?}: it is being sent (actions on it wait).
    r.on("POST", "/_control/scheduled/sending", ({ body }) => {
      const s = find(body);
      s.status = "sending";
      this.changed(s);
      return s;
    });

    // {now?}: sends every message due by then (ISO; default now).
    r.on("POST", "/_control/scheduled/due", ({ body }) => {
      const now = text(body, "now");
      return { sent: this.sendDue(now ? Date.parse(now) : Date.now()) };
    });

    // {running: false} stops the due timer, true starts it again.
    r.on("PUT", "/_control/scheduled/timer", ({ body }) => {
      const running = field(body, "running") !== false;
      if (running) this.startTimer();
      else this.stopTimer();
      return { running };
    });

    return r;
  }
}
