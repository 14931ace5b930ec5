// People: who is online or away, statuses, the signed-in user's profile and photo. Controls set
// another member's presence, status or profile fields, as their own devices would.
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { huddleMemberIds } from "./huddles.ts";
import { inWorkspace, userForToken } from "./rest.ts";
import {
  addMessage,
  type MemberRec,
  type State,
  type UserRec,
  type WorkspaceRec,
} from "./state.ts";
import { readUpload } from "./uploads.ts";
import { capabilities, meView, memberOf, memberView, workspacesOf } from "./views.ts";

interface Photo {
  contentType: string;
  data: Buffer;
}

interface PeopleExtras {
  /** Workspace id → the presence a test set; absent while the open sockets decide. */
  presence: Map<string, { online: Set<string>; away: Set<string> }>;
  /** Member id → their uploaded photo. */
  photos: Map<string, Photo>;
}

const byState = new WeakMap<State, PeopleExtras>();

function extras(state: State): PeopleExtras {
  let x = byState.get(state);
  if (!x) {
    x = { presence: new Map(), photos: new Map() };
    byState.set(state, x);
  }
  return x;
}

const NAME_MAX = 80;
const TITLE_MAX = 80;
const PRONOUNS_MAX = 40;
const ABOUT_MAX = 500;
const STATUS_TEXT_MAX = 100;
/** Photos are small pictures; anything bigger is refused before it is kept. */
export const PHOTO_MAX_BYTES = 5 * 1024 * 1024;
const PHOTO_TYPES = ["image/png", "image/jpeg", "image/webp", "image/gif"];

/** Whether the platform knows a time zone name ("" means not set). */
export function knownZone(zone: string): boolean {
  if (!zone) return true;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

type Status = UserRec["status"];

/** A status as sent ({emoji, text, expiresAt} or null); throws on one the server can't keep. */
export function readStatus(value: unknown): Status {
  if (value === null) return null;
  if (!value || typeof value !== "object") throw new HttpError(400, "status must be an object.");
  const emoji = text(value, "emoji").trim();
  const words = text(value, "text").trim();
  if (words.length > STATUS_TEXT_MAX) {
    throw new HttpError(400, "A status is up to 100 characters.");
  }
  if (emoji.length > 64) throw new HttpError(400, "That isn't an emoji this workspace knows.");
  const expires = field(value, "expiresAt");
  let expiresAt: string | null = null;
  if (typeof expires === "string" && expires) {
    const time = Date.parse(expires);
    if (!Number.isFinite(time)) throw new HttpError(400, "expiresAt must be a time.");
    expiresAt = new Date(time).toISOString();
  } else if (expires !== undefined && expires !== null && expires !== "") {
    throw new HttpError(400, "expiresAt must be a time.");
  }
  if (!emoji && !words) return null;
  return { emoji, text: words, expiresAt };
}

export class PeopleStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): PeopleExtras {
    return extras(this.state);
  }

  /** Tells every workspace of a member how they look now. */
  private announce(m: MemberRec): void {
    this.realtime.broadcast(m.workspaceId, { type: "member.updated", member: memberView(m) });
  }

  /** Copies a user's profile onto each of their members and tells those workspaces. */
  private spread(user: UserRec, fields: Partial<MemberRec>): void {
    for (const m of this.state.members) {
      if (m.userId !== user.id) continue;
      Object.assign(m, fields);
      this.announce(m);
    }
  }

  private signedInUser(ctx: Ctx): UserRec {
    const match = /^Bearer (.+)$/.exec(ctx.req.headers.authorization ?? "");
    const user = userForToken(this.state, match?.[1]?.trim() ?? null);
    if (!user) throw new HttpError(401, "Your session has ended. Sign in again.");
    return user;
  }

  private meFor(ctx: Ctx, user: UserRec) {
    const st = this.state;
    const asked = ctx.req.headers["x-workspace-id"];
    const mine = workspacesOf(st, user);
    const ws = mine.find((w) => w.id === asked) ?? mine[0] ?? null;
    return meView(st, user, ws);
  }

  presenceOf(ws: WorkspaceRec) {
    const set = this.x.presence.get(ws.id);
    const huddles = huddleMemberIds(this.state, ws.id);
    if (set) {
      return {
        onlineMemberIds: [...set.online],
        awayMemberIds: [...set.away],
        huddleMemberIds: huddles,
      };
    }
    return {
      onlineMemberIds: [...this.realtime.onlineMemberIds(ws.id)],
      awayMemberIds: [],
      huddleMemberIds: huddles,
    };
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/members/presence", (ctx) => this.presenceOf(inWorkspace(this.state, ctx).ws));

    // {status} or any of {name, title, pronouns, timeZone, about}; answers the user's record.
    r.on("PATCH", "/api/me", (ctx) => {
      const user = this.signedInUser(ctx);
      const body = ctx.body;
      if (!body || typeof body !== "object") throw new HttpError(400, "Send the fields to change.");
      const next: Partial<Pick<UserRec, "name" | "title" | "pronouns" | "timeZone" | "about">> = {};
      const str = (name: string, max: number, what: string) => {
        const value = field(body, name);
        if (value === undefined) return undefined;
        if (typeof value !== "string") throw new HttpError(400, `${name} must be text.`);
        const trimmed = value.trim();
        if (trimmed.length > max) throw new HttpError(400, `${what} is up to ${max} characters.`);
        return trimmed;
      };
      const name = str("name", NAME_MAX, "A name");
      if (name !== undefined) {
        if (!name) throw new HttpError(400, "Enter your name.");
        next.name = name;
      }
      const title = str("title", TITLE_MAX, "What you do");
      if (title !== undefined) next.title = title;
      const pronouns = str("pronouns", PRONOUNS_MAX, "Pronouns");
      if (pronouns !== undefined) next.pronouns = pronouns;
      const about = str("about", ABOUT_MAX, "About");
      if (about !== undefined) next.about = about;
      const zone = str("timeZone", 64, "A time zone");
      if (zone !== undefined) {
        if (!knownZone(zone))
          throw new HttpError(400, `${zone} isn't a time zone this server knows.`);
        next.timeZone = zone;
      }
      const hasStatus = Object.prototype.hasOwnProperty.call(body, "status");
      const status = hasStatus ? readStatus(field(body, "status")) : undefined;
      Object.assign(user, next);
      if (status !== undefined) user.status = status;
      const onMembers: Partial<MemberRec> = {
        ...(next.name !== undefined ? { displayName: next.name } : {}),
        ...(next.title !== undefined ? { title: next.title } : {}),
        ...(next.pronouns !== undefined ? { pronouns: next.pronouns } : {}),
        ...(next.timeZone !== undefined ? { timeZone: next.timeZone } : {}),
        ...(next.about !== undefined ? { about: next.about } : {}),
        ...(status !== undefined ? { status } : {}),
      };
      if (Object.keys(onMembers).length) this.spread(user, onMembers);
      return this.meFor(ctx, user);
    });

    // The photo is per workspace: only this workspace's member changes.
    const upload = async (ctx: Ctx) => {
      const st = this.state;
      let at;
      try {
        at = inWorkspace(st, ctx);
      } catch (error) {
        ctx.req.resume();
        throw error;
      }
      const form = await readUpload(st, at.ws.id, ctx.req, 1, PHOTO_MAX_BYTES);
      if (capabilities(st, at.ws).files !== true) {
        throw new HttpError(400, "Photos need the workspace's file storage, which isn't on.");
      }
      const file = form.file("file");
      if (!file || file.data.length === 0) throw new HttpError(400, "Choose a picture.");
      const type = file.contentType.toLowerCase();
      if (!PHOTO_TYPES.includes(type)) throw new HttpError(400, "Use a PNG, JPEG, WebP or GIF.");
      this.x.photos.set(at.me.id, { contentType: type, data: file.data });
      at.me.photoUrl = `${serverAddress(ctx)}/api/members/${at.me.id}/photo?v=${st.nextId++}`;
      this.announce(at.me);
      return this.meFor(ctx, at.user);
    };
    r.on("PUT", "/api/me/photo", upload, { ownBody: true });
    r.on("POST", "/api/me/photo", upload, { ownBody: true });

    r.on("DELETE", "/api/me/photo", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      this.x.photos.delete(at.me.id);
      at.me.photoUrl = null;
      this.announce(at.me);
      return this.meFor(ctx, at.user);
    });

    // Open like file contents: image tags can't send a token.
    r.on("GET", "/api/members/:memberId/photo", (ctx) => {
      const photo = this.x.photos.get(ctx.params.memberId!);
      if (!photo) throw new HttpError(404, "No photo here.");
      return new RawReply(photo.contentType, photo.data, { "X-Content-Type-Options": "nosniff" });
    });

    return r;
  }

  /** A member named by {memberId} or {email} or {handle}, in {workspaceId} (Atlas by default). */
  private member(body: unknown): MemberRec {
    const st = this.state;
    const workspaceId = text(body, "workspaceId") || "w-atlas";
    const id = text(body, "memberId");
    const email = text(body, "email").toLowerCase();
    const handle = text(body, "handle").toLowerCase();
    const user = email ? st.users.find((u) => u.email === email) : undefined;
    const m = st.members.find(
      (x) =>
        x.workspaceId === workspaceId &&
        ((id && x.id === id) ||
          (user && x.userId === user.id) ||
          (!id && !email && handle && x.handle === handle)),
    );
    if (!m) throw new HttpError(404, "No such member in that workspace.");
    return m;
  }

  private ids(ws: WorkspaceRec, value: unknown): Set<string> {
    const ids = new Set<string>();
    for (const item of Array.isArray(value) ? value : []) {
      const key = String(item).toLowerCase();
      const user = this.state.users.find((u) => u.email === key);
      const m = this.state.members.find(
        (x) =>
          x.workspaceId === ws.id &&
          (x.id === item || x.handle === key || (user !== undefined && x.userId === user.id)),
      );
      if (!m) throw new HttpError(404, `No member ${String(item)} in ${ws.name}.`);
      ids.add(m.id);
    }
    return ids;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // {workspaceId?, online: [...], away: [...]} by email, handle or member id; {clear: true}
    // goes back to the open sockets deciding.
    r.on("PUT", "/_control/people/presence", ({ body }) => {
      const id = text(body, "workspaceId") || "w-atlas";
      const ws = st().workspaces.find((w) => w.id === id);
      if (!ws) throw new HttpError(404, "No such workspace.");
      if (field(body, "clear") === true) this.x.presence.delete(ws.id);
      else {
        this.x.presence.set(ws.id, {
          online: this.ids(ws, field(body, "online")),
          away: this.ids(ws, field(body, "away")),
        });
      }
      return this.presenceOf(ws);
    });

    // {email | memberId | handle, status: {emoji, text, expiresAt} | null, expiresInMinutes?}:
    // that person's status, in every workspace they are in (as their own device would set it).
    r.on("PUT", "/_control/people/status", ({ body }) => {
      const m = this.member(body);
      let status = readStatus(field(body, "status") ?? null);
      const minutes = Number(field(body, "expiresInMinutes"));
      if (status && Number.isFinite(minutes) && minutes > 0) {
        status = { ...status, expiresAt: new Date(Date.now() + minutes * 60_000).toISOString() };
      }
      const user = st().users.find((u) => u.id === m.userId);
      if (user) {
        user.status = status;
        this.spread(user, { status });
      } else {
        m.status = status;
        this.announce(m);
      }
      return memberView(m);
    });

    // {email | memberId | handle, newHandle?, name?, title?, pronouns?, timeZone?, about?}:
    // one member's record, changed as the server would and announced.
    r.on("PUT", "/_control/people/member", ({ body }) => {
      const m = this.member(body);
      const newHandle = text(body, "newHandle").toLowerCase();
      if (newHandle) {
        if (!/^[a-z0-9][a-z0-9._-]{0,39}$/.test(newHandle)) {
          throw new HttpError(400, "A handle is lowercase letters, numbers, dots and dashes.");
        }
        const taken = st().members.some(
          (x) => x !== m && x.workspaceId === m.workspaceId && x.handle === newHandle,
        );
        if (taken) throw new HttpError(409, `@${newHandle} is taken.`);
        m.handle = newHandle;
      }
      const name = text(body, "name").trim();
      if (name) m.displayName = name;
      for (const key of ["title", "pronouns", "timeZone", "about"] as const) {
        const value = field(body, key);
        if (typeof value === "string") m[key] = value;
      }
      this.announce(m);
      return memberView(m);
    });

    // The people the people, search and activity flows are tried against: Nelka answers to
    // @nelka, and a thread in #general has her reply. Answers the ids.
    r.on("POST", "/_control/people/seed", () => {
      const s = st();
      const atlas = s.workspaces.find((w) => w.id === "w-atlas")!;
      const byEmail = (email: string) => {
        const user = s.users.find((u) => u.email === email)!;
        return memberOf(s, atlas, user)!;
      };
      const mira = byEmail("mira@example.com");
      const tomas = byEmail("tomas@example.com");
      const nelka = byEmail("nelka@example.com");
      if (nelka.handle !== "nelka") {
        nelka.handle = "nelka";
        this.announce(nelka);
      }
      const general = s.conversations.find(
        (c) => c.workspaceId === atlas.id && c.name === "general",
      )!;
      const started = Date.now() - 30 * 60_000;
      const root = addMessage(
        s,
        general,
        tomas,
        "Where did we land on the launch checklist?",
        new Date(started).toISOString(),
      );
      const reply = addMessage(
        s,
        general,
        nelka,
        "The launch checklist lives in the design doc, section three.",
        new Date(started + 5 * 60_000).toISOString(),
        root.id,
      );
      root.replyCount = 1;
      root.lastReplyAt = reply.createdAt;
      root.replyAuthorIds = [nelka.id];
      this.realtime.tell(general, { type: "message.created", message: root });
      this.realtime.tell(general, { type: "message.created", message: reply });
      return {
        members: { mira: mira.id, tomas: tomas.id, nelka: nelka.id },
        generalId: general.id,
        rootId: root.id,
        replyId: reply.id,
      };
    });

    r.on("GET", "/_control/people/photos", () =>
      [...this.x.photos].map(([memberId, p]) => ({
        memberId,
        contentType: p.contentType,
        bytes: p.data.length,
      })),
    );

    return r;
  }
}
