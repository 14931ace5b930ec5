// Relays as the Relays page and the conversations use them: every relay is a member of kind
// "relay" with a record here (made with defaults for relays seeded elsewhere).
//
// REST (all need the feature "bots"; "?understands=message-actions" keeps that permission in
// the answers of the calls marked *, and an update without it keeps a saved one):
// - GET /api/workspace/bots*: owners see every relay of the workspace, others their own.
// - POST /api/workspace/bots {name, description, permissions}: anyone with "relay-dms", else
//   owners. Permissions need "relays" (without it a relay only posts).
// - PATCH /api/workspace/bots/:id* {disabled} | {permissions} | {distributable (owners)}.
// - PUT …/:id/events {eventUrl | null, events} → {bot, secret}: a signing secret is made (and
//   answered, once) the first time an address is set; "message" needs Read, "dm" needs Post.
// - POST …/:id/signing-secret → {bot, secret}; PUT …/:id/commands {commands}; PUT
//   …/:id/message-actions {actions} (at most 5); POST …/:id/token → {bot, secret}; DELETE
//   …/:id/token; PUT …/:id/rooms {roomIds}; POST …/:id/webhooks {roomId, name} → {bot, url};
//   DELETE …/:id/webhooks/:webhookId; GET …/:id/activity (last 30 days, newest first);
//   DELETE …/:id (a shared relay goes from every workspace that installed it).
// - GET /api/workspace/relays/install/:code* (preview) and POST the same {permissions}: owners,
//   with "relays"; the code is the last segment of a shared relay's `installUrl`.
// - GET /api/relays and POST /api/relays/:id/dm: with "relay-dms".
// - POST /api/relay/messages (Bearer: a relay token) {room, threadId?, text, card?}, and POST
//   /api/relay-hooks/:hookId/:secret {text, card?}: the relay posts. Secrets (tokens, webhook
//   addresses, signing secrets) are answered once; only a hash and the last 4 characters stay.
// Controls:
// - PUT /_control/rooms/relay {workspaceId?, name, takesDms?}: a bare relay (made when missing).
// - PUT /_control/relays/relay {workspaceId?, id | name, …record fields}: sets fields the tests
//   need (takesDms, lastUsedAt, disabled, distributable…).
// - GET /_control/relays: every record, hashes left out.
import { createHash, randomBytes, timingSafeEqual } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { isRec, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import {
  addMessage,
  memberRecord,
  newId,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { conversationView, memberView } from "./views.ts";

/** The fixed start of every relay token; nothing else in the stand-in spells it. */
export const RELAY_TOKEN_PREFIX = "rly_";

export const PERMISSIONS = ["post", "read", "react", "commands", "people", "message-actions"];
export const EVENTS = ["dm", "mention", "reply", "message", "reaction"];
/** The permission an event needs, and the feature it comes with. */
const EVENT_NEEDS: Record<string, string> = { message: "read", dm: "post" };
const EVENT_FEATURE: Record<string, string> = { dm: "relay-dms", reply: "relay-dms" };
const PERMISSION_LABEL: Record<string, string> = {
  post: "Post",
  read: "Read",
  react: "React",
  commands: "Commands",
  people: "People",
  "message-actions": "Message actions",
};

const NAME_MAX = 40;
const DESCRIPTION_MAX = 300;
const WEBHOOK_NAME_MAX = 60;
const ACTIONS_MAX = 5;
const ACTION_ID = /^[A-Za-z0-9_.:-]{1,64}$/;
const ACTION_LABEL_MAX = 40;
const COMMAND_NAME = /^[a-z0-9-]{1,32}$/;
const CODE_LENGTH = 12;
const DAY = 86_400_000;

export interface RelayActivity {
  id: string;
  action: string;
  detail: string;
  roomId: string | null;
  via: "token" | "webhook" | "server";
  at: string;
}

export interface RelayRec {
  /** Its member's id. */
  id: string;
  workspaceId: string;
  kind: string;
  description: string;
  disabled: boolean;
  createdBy: string | null;
  /** An installed relay: the relay it was installed from. Its definition is read from there. */
  originId: string | null;
  /** An installed relay: what it asked for and this workspace didn't allow. */
  declined: string[];
  rooms: string[];
  permissions: string[];
  lastUsedAt: string | null;
  token: { hash: string; hint: string; createdAt: string } | null;
  webhooks: {
    id: string;
    name: string;
    roomId: string;
    hash: string;
    hint: string;
    lastUsedAt: string | null;
  }[];
  eventUrl: string | null;
  events: string[];
  signing: { hash: string } | null;
  commands: { name: string; description: string; usage: string }[];
  messageActions: { id: string; label: string }[];
  distributable: boolean;
  installCode: string | null;
  activity: RelayActivity[];
  /** Set by a control: whether it takes direct messages, over what its events say. */
  takesDms?: boolean;
}

const HOOK_PATH = "/api/relay-hooks";

/** A relay webhook's address without its secret, for the record and the log. */
export function withoutRelayHookSecret(path: string): string {
  const m = /^\/api\/relay-hooks\/([^/]+)\/[^/]+$/.exec(path);
  return m ? `${HOOK_PATH}/${m[1]}/…` : path;
}

/** Something kept beside each state, made on first use (a reset state starts without it). */
export function perState<T>(make: () => T): (state: State) => T {
  const kept = new WeakMap<State, T>();
  return (state) => {
    let value = kept.get(state);
    if (value === undefined) {
      value = make();
      kept.set(state, value);
    }
    return value;
  };
}

const store = perState(() => new Map<string, RelayRec>());

const now = () => new Date().toISOString();
const hashOf = (secret: string) => createHash("sha256").update(secret).digest("hex");
const hintOf = (secret: string) => secret.slice(-4);

function sameHash(secret: string, hash: string): boolean {
  const a = Buffer.from(hashOf(secret), "hex");
  const b = Buffer.from(hash, "hex");
  return a.length === b.length && timingSafeEqual(a, b);
}

export const newRelayToken = () => RELAY_TOKEN_PREFIX + randomBytes(24).toString("base64url");

/** A relay's handle: its name lower-cased, other runs as "-", trimmed; "relay" when empty. */
export function relayHandle(name: string): string {
  return (
    name
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "") || "relay"
  );
}

function freeHandle(state: State, workspaceId: string, name: string): string {
  const base = relayHandle(name);
  const taken = (h: string) =>
    state.members.some((m) => m.workspaceId === workspaceId && m.handle === h);
  if (!taken(base)) return base;
  for (let n = 2; ; n++) if (!taken(`${base}-${n}`)) return `${base}-${n}`;
}

function blankRecord(member: MemberRec, fields: Partial<RelayRec> = {}): RelayRec {
  return {
    id: member.id,
    workspaceId: member.workspaceId,
    kind: "custom",
    description: "",
    disabled: false,
    createdBy: null,
    originId: null,
    declined: [],
    rooms: [],
    permissions: ["post"],
    lastUsedAt: null,
    token: null,
    webhooks: [],
    eventUrl: null,
    events: [],
    signing: null,
    commands: [],
    messageActions: [],
    distributable: false,
    installCode: null,
    activity: [],
    ...fields,
  };
}

/** The record of a relay member; a relay seeded without one gets the defaults (it takes DMs). */
export function relayOf(state: State, member: MemberRec): RelayRec {
  const s = store(state);
  let rec = s.get(member.id);
  if (!rec) {
    rec = blankRecord(member, { takesDms: true });
    s.set(member.id, rec);
  }
  return rec;
}

/** Puts a relay's record back to the defaults with these fields. */
export function resetRelay(state: State, member: MemberRec, fields: Partial<RelayRec>): RelayRec {
  const rec = blankRecord(member, fields);
  store(state).set(member.id, rec);
  return rec;
}

/** Makes a relay member and its record. */
export function addRelay(
  state: State,
  ws: WorkspaceRec,
  name: string,
  fields: Partial<RelayRec> & { memberId?: string } = {},
): RelayRec {
  const { memberId, ...rest } = fields;
  const member = memberRecord(state, {
    ...(memberId ? { id: memberId } : {}),
    workspaceId: ws.id,
    kind: "relay",
    displayName: name,
    handle: freeHandle(state, ws.id, name),
    role: "relay",
  });
  state.members.push(member);
  const rec = blankRecord(member, rest);
  store(state).set(member.id, rec);
  return rec;
}

function liveRelays(state: State, workspaceId?: string): { m: MemberRec; rec: RelayRec }[] {
  return state.members
    .filter(
      (m) =>
        m.kind === "relay" &&
        m.removedAt === null &&
        (workspaceId === undefined || m.workspaceId === workspaceId),
    )
    .map((m) => ({ m, rec: relayOf(state, m) }));
}

/** The relay whose definition (name, events, commands…) this one uses: its origin, or itself. */
function definitionOf(state: State, rec: RelayRec): RelayRec {
  return (rec.originId && store(state).get(rec.originId)) || rec;
}

/** What a relay may do here: an installed one never more than its origin now may. */
function allowed(state: State, rec: RelayRec): string[] {
  const def = definitionOf(state, rec);
  return rec.permissions.filter((p) => def === rec || def.permissions.includes(p));
}

function takesDms(state: State, rec: RelayRec): boolean {
  if (rec.takesDms !== undefined) return rec.takesDms;
  const def = definitionOf(state, rec);
  return (
    !rec.disabled &&
    allowed(state, rec).includes("post") &&
    def.events.includes("dm") &&
    def.eventUrl !== null
  );
}

function hasFeature(ws: WorkspaceRec | undefined, feature: string): boolean {
  return !!ws?.features.includes(feature);
}

function needFeature(ws: WorkspaceRec, feature: string, what: string): void {
  if (!hasFeature(ws, feature)) throw new HttpError(403, `${what} isn't turned on here.`);
}

/** Permissions as an answer shows them: "message-actions" only to those who understand it. */
function shownPermissions(list: string[], ws: WorkspaceRec, understands: boolean): string[] {
  const keep = understands && hasFeature(ws, "message-actions");
  return PERMISSIONS.filter((p) => list.includes(p) && (p !== "message-actions" || keep));
}

/** What an installed relay's origin now asks for beyond what this workspace decided on. */
function wantsOf(state: State, rec: RelayRec): string[] {
  const origin = definitionOf(state, rec);
  if (origin === rec) return [];
  return origin.permissions.filter(
    (p) => !rec.permissions.includes(p) && !rec.declined.includes(p),
  );
}

interface ViewOptions {
  understands: boolean;
  base: string;
}

export function installUrl(base: string, code: string): string {
  return `${base}/relays/install/${code}`;
}

function relayView(state: State, rec: RelayRec, opts: ViewOptions) {
  const member = state.members.find((m) => m.id === rec.id)!;
  const ws = state.workspaces.find((w) => w.id === rec.workspaceId)!;
  const def = definitionOf(state, rec);
  const installed = def !== rec;
  const originWs = installed ? state.workspaces.find((w) => w.id === def.workspaceId) : null;
  const show = (list: string[]) => shownPermissions(list, ws, opts.understands);
  return {
    id: rec.id,
    name: member.displayName,
    handle: member.handle,
    kind: def.kind,
    description: def.description,
    disabled: rec.disabled,
    createdBy: rec.createdBy,
    source: installed
      ? { workspaceName: originWs?.name ?? "another workspace", wants: show(wantsOf(state, rec)) }
      : null,
    rooms: rec.rooms.flatMap((id) => {
      const room = state.conversations.find((c) => c.id === id);
      return room ? [{ id: room.id, name: room.name ?? "" }] : [];
    }),
    permissions: show(allowed(state, rec)),
    lastUsedAt: rec.lastUsedAt,
    token:
      !installed && rec.token ? { hint: rec.token.hint, createdAt: rec.token.createdAt } : null,
    webhooks: rec.webhooks.map(({ hash: _h, ...rest }) => rest),
    eventUrl: installed ? null : def.eventUrl,
    events: EVENTS.filter((e) => def.events.includes(e)),
    signing: !installed && def.signing !== null,
    commands: def.commands,
    messageActions: def.messageActions,
    distributable: !installed && rec.distributable,
    installUrl:
      !installed && rec.distributable && rec.installCode
        ? installUrl(opts.base, rec.installCode)
        : null,
    installs: installed ? 0 : installsOf(state, rec).length,
  };
}

function installsOf(state: State, origin: RelayRec): RelayRec[] {
  return liveRelays(state)
    .map((x) => x.rec)
    .filter((r) => r.originId === origin.id);
}

const isOwner = (at: InWorkspace) => at.me.role === "owner";

function parseEventUrl(value: unknown): string | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value !== "string") throw new HttpError(400, "The webhook URL must be text.");
  let url: URL;
  try {
    url = new URL(value.trim());
  } catch {
    throw new HttpError(400, "The webhook URL starts with https://.");
  }
  if (url.protocol !== "https:" && url.protocol !== "http:") {
    throw new HttpError(400, "The webhook URL starts with https://.");
  }
  return url.toString();
}

function listOf(body: unknown, name: string, what: string): unknown[] {
  const value = field(body, name);
  if (!Array.isArray(value)) throw new HttpError(400, `Send ${what} as a list.`);
  return value;
}

/** Permissions a request asks for: known ones, at least one, each allowed here. */
function parsePermissions(body: unknown, ws: WorkspaceRec): string[] {
  const asked = listOf(body, "permissions", "the permissions").map(String);
  const unknown = asked.find((p) => !PERMISSIONS.includes(p));
  if (unknown) throw new HttpError(400, `"${unknown}" isn't a relay permission.`);
  if (asked.includes("message-actions")) needFeature(ws, "message-actions", "Message actions");
  const list = PERMISSIONS.filter((p) => asked.includes(p));
  if (!list.length) throw new HttpError(400, "Give it at least one permission, or turn it off.");
  return list;
}

/** Events a relay with these permissions can hear, in the table's order; refuses the rest. */
function parseEvents(body: unknown, ws: WorkspaceRec, permissions: string[]): string[] {
  const asked = listOf(body, "events", "the events").map(String);
  for (const e of asked) {
    if (!EVENTS.includes(e)) throw new HttpError(400, `"${e}" isn't an event a relay hears.`);
    const feature = EVENT_FEATURE[e];
    if (feature) needFeature(ws, feature, "Direct messages and thread replies for relays");
    const need = EVENT_NEEDS[e];
    if (need && !permissions.includes(need)) {
      throw new HttpError(400, `Hearing "${e}" needs the ${PERMISSION_LABEL[need]} permission.`);
    }
  }
  return EVENTS.filter((e) => asked.includes(e));
}

/** Drops what a relay can no longer hear once a permission is gone. */
function dropUnheard(rec: RelayRec): void {
  rec.events = rec.events.filter((e) => {
    const need = EVENT_NEEDS[e];
    return !need || rec.permissions.includes(need);
  });
}

export class RelaysStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private opts(ctx: Ctx): ViewOptions {
    return {
      understands: (ctx.query.get("understands") ?? "").split(",").includes("message-actions"),
      base: serverAddress(ctx),
    };
  }

  private view(ctx: Ctx, rec: RelayRec) {
    return relayView(this.state, rec, this.opts(ctx));
  }

  private memberChanged(member: MemberRec): void {
    this.realtime.broadcast(member.workspaceId, {
      type: "member.updated",
      member: memberView(member),
    });
  }

  /** The workspace, with the feature "bots". */
  private at(ctx: Ctx): InWorkspace {
    const at = inWorkspace(this.state, ctx);
    needFeature(at.ws, "bots", "Relays");
    return at;
  }

  /** A relay of the workspace the viewer may manage: their own, or any for owners. */
  private find(ctx: Ctx): { at: InWorkspace; rec: RelayRec; member: MemberRec } {
    const at = this.at(ctx);
    const member = this.state.members.find(
      (m) =>
        m.id === ctx.params.id &&
        m.workspaceId === at.ws.id &&
        m.kind === "relay" &&
        m.removedAt === null,
    );
    const rec = member && relayOf(this.state, member);
    if (!member || !rec || (!isOwner(at) && rec.createdBy !== at.me.id)) {
      throw new HttpError(404, "That relay isn't here.");
    }
    return { at, rec, member };
  }

  /** A relay whose definition belongs here (not one installed from elsewhere). */
  private own(ctx: Ctx) {
    const found = this.find(ctx);
    if (found.rec.originId) {
      throw new HttpError(400, "An installed relay is changed in the workspace that made it.");
    }
    return found;
  }

  /** Forgets a relay: its member leaves, and its conversations lose it. */
  private drop(rec: RelayRec): void {
    const st = this.state;
    const member = st.members.find((m) => m.id === rec.id);
    if (!member) return;
    member.removedAt = now();
    store(st).delete(rec.id);
    for (const c of st.conversations) {
      if (c.relay?.id !== rec.id) continue;
      c.relay = null;
      for (const id of c.memberIds) {
        const viewer = st.members.find((m) => m.id === id);
        if (viewer?.kind !== "human") continue;
        this.realtime.sendTo(c.workspaceId, [id], {
          type: "conversation.updated",
          conversation: conversationView(st, c, viewer),
        });
      }
    }
    this.memberChanged(member);
  }

  private byCode(code: string): RelayRec {
    const found = liveRelays(this.state).find(
      ({ rec }) => rec.installCode === code && rec.distributable && !rec.originId,
    );
    if (!found) throw new HttpError(404, "That link doesn't install anything. Ask for a new one.");
    return found.rec;
  }

  private postAs(rec: RelayRec, room: ConversationRec, body: unknown, via: "token" | "webhook") {
    const st = this.state;
    const member = st.members.find((m) => m.id === rec.id)!;
    const msgText = text(body, "text").trim();
    const card = field(body, "card");
    if (!msgText && !isRec(card)) throw new HttpError(400, "Send a text or a card.");
    if (msgText.length > 4000) throw new HttpError(400, "A message is at most 4,000 characters.");
    const parentId = text(body, "threadId") || null;
    const parent = parentId
      ? st.messages.find((m) => m.id === parentId && m.roomId === room.id)
      : null;
    if (parentId && !parent) throw new HttpError(404, "That thread isn't here.");
    const def = definitionOf(st, rec);
    const message = addMessage(st, room, null, msgText, now(), parent?.id ?? null);
    message.bot = { id: rec.id, name: member.displayName, kind: def.kind };
    if (isRec(card)) message.card = card;
    if (parent) {
      parent.replyCount += 1;
      parent.lastReplyAt = message.createdAt;
    }
    rec.lastUsedAt = message.createdAt;
    rec.activity.push({
      id: newId(st, "ra"),
      action: "post",
      detail: msgText.slice(0, 80),
      roomId: room.id,
      via,
      at: message.createdAt,
    });
    this.realtime.tell(room, { type: "message.created", message });
    return message;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const bots = "/api/workspace/bots";

    r.on("GET", bots, (ctx) => {
      const at = this.at(ctx);
      return liveRelays(this.state, at.ws.id)
        .filter(({ rec }) => isOwner(at) || rec.createdBy === at.me.id)
        .map(({ rec }) => this.view(ctx, rec));
    });

    r.on("POST", bots, (ctx) => {
      const st = this.state;
      const at = this.at(ctx);
      if (!hasFeature(at.ws, "relay-dms") && !isOwner(at)) {
        throw new HttpError(403, "Only workspace owners can make relays here.");
      }
      const name = text(ctx.body, "name").trim();
      if (!name) throw new HttpError(400, "Give the relay a name.");
      if (name.length > NAME_MAX)
        throw new HttpError(400, "A relay's name is at most 40 characters.");
      const description = text(ctx.body, "description").trim();
      if (description.length > DESCRIPTION_MAX) {
        throw new HttpError(400, "What it's for is at most 300 characters.");
      }
      const permissions =
        hasFeature(at.ws, "relays") && field(ctx.body, "permissions") !== undefined
          ? parsePermissions(ctx.body, at.ws)
          : ["post"];
      const rec = addRelay(st, at.ws, name, {
        description,
        createdBy: at.me.id,
        permissions,
      });
      this.memberChanged(st.members.find((m) => m.id === rec.id)!);
      return this.view(ctx, rec);
    });

    r.on("PATCH", `${bots}/:id`, (ctx) => {
      const { at, rec } = this.find(ctx);
      const body = ctx.body;
      const disabled = field(body, "disabled");
      if (typeof disabled === "boolean") rec.disabled = disabled;
      if (field(body, "permissions") !== undefined) {
        needFeature(at.ws, "relays", "Relays' permissions");
        let list = parsePermissions(body, at.ws);
        // A client that doesn't know message actions can't have meant to take them away.
        if (!this.opts(ctx).understands && rec.permissions.includes("message-actions")) {
          list = PERMISSIONS.filter((p) => list.includes(p) || p === "message-actions");
        }
        const origin = definitionOf(this.state, rec);
        if (origin !== rec) {
          const extra = list.find((p) => !origin.permissions.includes(p));
          if (extra) {
            throw new HttpError(
              400,
              `It doesn't ask to ${PERMISSION_LABEL[extra]!.toLowerCase()}.`,
            );
          }
          rec.declined = origin.permissions.filter((p) => !list.includes(p));
        }
        rec.permissions = list;
        if (origin === rec) dropUnheard(rec);
      }
      const distributable = field(body, "distributable");
      if (typeof distributable === "boolean") {
        needFeature(at.ws, "relays", "Sharing relays");
        if (!isOwner(at)) throw new HttpError(403, "Only workspace owners can share a relay.");
        if (rec.originId) throw new HttpError(400, "An installed relay can't be shared again.");
        rec.distributable = distributable;
        if (distributable && !rec.installCode) {
          rec.installCode = randomBytes(9).toString("base64url").slice(0, CODE_LENGTH);
        }
      }
      return this.view(ctx, rec);
    });

    r.on("DELETE", `${bots}/:id`, (ctx) => {
      const { rec } = this.find(ctx);
      if (!rec.originId) for (const copy of installsOf(this.state, rec)) this.drop(copy);
      this.drop(rec);
      return {};
    });

    r.on("PUT", `${bots}/:id/events`, (ctx) => {
      const { at, rec } = this.own(ctx);
      needFeature(at.ws, "relays", "Relay webhooks");
      const eventUrl = parseEventUrl(field(ctx.body, "eventUrl"));
      const events = parseEvents(ctx.body, at.ws, rec.permissions);
      rec.eventUrl = eventUrl;
      rec.events = events;
      delete rec.takesDms;
      let secret: string | null = null;
      if (eventUrl && !rec.signing) {
        secret = randomBytes(32).toString("hex");
        rec.signing = { hash: hashOf(secret) };
      }
      return { bot: this.view(ctx, rec), secret };
    });

    r.on("POST", `${bots}/:id/signing-secret`, (ctx) => {
      const { at, rec } = this.own(ctx);
      needFeature(at.ws, "relays", "Relay webhooks");
      if (!rec.eventUrl) throw new HttpError(400, "Give it a webhook URL first.");
      const secret = randomBytes(32).toString("hex");
      rec.signing = { hash: hashOf(secret) };
      return { bot: this.view(ctx, rec), secret };
    });

    r.on("PUT", `${bots}/:id/commands`, (ctx) => {
      const { at, rec } = this.own(ctx);
      needFeature(at.ws, "relays", "Relay commands");
      const list = listOf(ctx.body, "commands", "the commands");
      if (list.length && !rec.permissions.includes("commands")) {
        throw new HttpError(400, "Give it the Commands permission first.");
      }
      if (list.length && !rec.eventUrl) {
        throw new HttpError(400, "Give it a webhook URL first: that's where commands go.");
      }
      const commands = list.map((c) => {
        const name = text(c, "name").trim().replace(/^\//, "");
        if (!COMMAND_NAME.test(name)) {
          throw new HttpError(400, "A command's name is lower-case letters, digits and -.");
        }
        return {
          name,
          description: text(c, "description").trim().slice(0, 200),
          usage: text(c, "usage").trim().slice(0, 100),
        };
      });
      if (new Set(commands.map((c) => c.name)).size !== commands.length) {
        throw new HttpError(400, "Each command needs its own name.");
      }
      rec.commands = commands;
      return this.view(ctx, rec);
    });

    r.on("PUT", `${bots}/:id/message-actions`, (ctx) => {
      const { at, rec } = this.own(ctx);
      needFeature(at.ws, "relays", "Relay message actions");
      needFeature(at.ws, "message-actions", "Message actions");
      const list = listOf(ctx.body, "actions", "the actions");
      if (list.length > ACTIONS_MAX) {
        throw new HttpError(400, "A relay has at most 5 message actions.");
      }
      if (list.length && !rec.permissions.includes("message-actions")) {
        throw new HttpError(400, "Give it the Message actions permission first.");
      }
      if (list.length && !rec.eventUrl) {
        throw new HttpError(400, "Give it a webhook URL first: that's where they go.");
      }
      const actions = list.map((a) => {
        const id = text(a, "id").trim();
        const label = text(a, "label").trim();
        if (!ACTION_ID.test(id)) {
          throw new HttpError(400, 'An action id is letters, digits, "_", ".", ":" or "-".');
        }
        if (!label || label.length > ACTION_LABEL_MAX) {
          throw new HttpError(400, "What the menu says is 1 to 40 characters.");
        }
        return { id, label };
      });
      if (new Set(actions.map((a) => a.id)).size !== actions.length) {
        throw new HttpError(400, "Each action needs its own id.");
      }
      rec.messageActions = actions;
      return this.view(ctx, rec);
    });

    r.on("POST", `${bots}/:id/token`, (ctx) => {
      const { rec } = this.own(ctx);
      const secret = newRelayToken();
      rec.token = { hash: hashOf(secret), hint: hintOf(secret), createdAt: now() };
      return { bot: this.view(ctx, rec), secret };
    });

    r.on("DELETE", `${bots}/:id/token`, (ctx) => {
      const { rec } = this.own(ctx);
      rec.token = null;
      return this.view(ctx, rec);
    });

    r.on("PUT", `${bots}/:id/rooms`, (ctx) => {
      const st = this.state;
      const { at, rec } = this.find(ctx);
      const ids = [...new Set(listOf(ctx.body, "roomIds", "the rooms").map(String))];
      for (const id of ids) {
        const room = st.conversations.find(
          (c) => c.id === id && c.workspaceId === at.ws.id && c.kind === "room",
        );
        if (!room || room.archivedAt) throw new HttpError(404, "That room isn't here.");
        const adding = !rec.rooms.includes(id);
        if (adding && !isOwner(at) && !room.memberIds.includes(at.me.id)) {
          throw new HttpError(403, `You can only add it to rooms you're in, not #${room.name}.`);
        }
      }
      rec.rooms = ids;
      return this.view(ctx, rec);
    });

    r.on("POST", `${bots}/:id/webhooks`, (ctx) => {
      const st = this.state;
      const { at, rec } = this.find(ctx);
      if (definitionOf(st, rec).kind === "github") {
        throw new HttpError(400, "The GitHub relay posts on its own.");
      }
      if (!allowed(st, rec).includes("post")) {
        throw new HttpError(400, "It needs the Post permission to post.");
      }
      const name = text(ctx.body, "name").trim();
      if (!name || name.length > WEBHOOK_NAME_MAX) {
        throw new HttpError(400, "A webhook's name is 1 to 60 characters.");
      }
      const room = st.conversations.find(
        (c) => c.id === text(ctx.body, "roomId") && c.workspaceId === at.ws.id && c.kind === "room",
      );
      if (!room || room.archivedAt) throw new HttpError(404, "That room isn't here.");
      if (!isOwner(at) && !room.memberIds.includes(at.me.id)) {
        throw new HttpError(403, `You can only make webhooks into rooms you're in.`);
      }
      const id = newId(st, "wh");
      const secret = randomBytes(24).toString("base64url");
      rec.webhooks.push({
        id,
        name,
        roomId: room.id,
        hash: hashOf(secret),
        hint: hintOf(secret),
        lastUsedAt: null,
      });
      return { bot: this.view(ctx, rec), url: `${serverAddress(ctx)}${HOOK_PATH}/${id}/${secret}` };
    });

    r.on("DELETE", `${bots}/:id/webhooks/:webhookId`, (ctx) => {
      const { rec } = this.find(ctx);
      const before = rec.webhooks.length;
      rec.webhooks = rec.webhooks.filter((w) => w.id !== ctx.params.webhookId);
      if (rec.webhooks.length === before) throw new HttpError(404, "That webhook isn't here.");
      return this.view(ctx, rec);
    });

    r.on("GET", `${bots}/:id/activity`, (ctx) => {
      const { rec } = this.find(ctx);
      const since = Date.now() - 30 * DAY;
      return rec.activity
        .filter((a) => Date.parse(a.at) >= since)
        .sort((a, b) => b.at.localeCompare(a.at));
    });

    const install = "/api/workspace/relays/install/:code";
    const installing = (ctx: Ctx) => {
      const at = this.at(ctx);
      needFeature(at.ws, "relays", "Installing relays");
      if (!isOwner(at)) throw new HttpError(403, "Only workspace owners can install a relay.");
      const origin = this.byCode(ctx.params.code!);
      const st = this.state;
      const name = st.members.find((m) => m.id === origin.id)!.displayName;
      if (origin.workspaceId === at.ws.id) {
        throw new HttpError(409, `${name} comes from this workspace.`);
      }
      if (liveRelays(st, at.ws.id).some(({ rec }) => rec.originId === origin.id)) {
        throw new HttpError(409, `${name} is already installed here.`);
      }
      return { at, origin, name };
    };

    r.on("GET", install, (ctx) => {
      const st = this.state;
      const { at, origin, name } = installing(ctx);
      const member = st.members.find((m) => m.id === origin.id)!;
      let eventHost: string | null = null;
      if (origin.eventUrl) eventHost = new URL(origin.eventUrl).host;
      return {
        name,
        handle: member.handle,
        description: origin.description,
        fromWorkspace: st.workspaces.find((w) => w.id === origin.workspaceId)?.name ?? "",
        permissions: shownPermissions(origin.permissions, at.ws, this.opts(ctx).understands),
        commands: origin.commands,
        messageActions: origin.messageActions,
        eventHost,
        events: origin.events,
      };
    });

    r.on("POST", install, (ctx) => {
      const st = this.state;
      const { at, origin, name } = installing(ctx);
      const permissions = parsePermissions(ctx.body, at.ws);
      const extra = permissions.find((p) => !origin.permissions.includes(p));
      if (extra)
        throw new HttpError(400, `It doesn't ask to ${PERMISSION_LABEL[extra]!.toLowerCase()}.`);
      const rec = addRelay(st, at.ws, name, {
        originId: origin.id,
        createdBy: at.me.id,
        permissions,
        declined: origin.permissions.filter((p) => !permissions.includes(p)),
      });
      this.memberChanged(st.members.find((m) => m.id === rec.id)!);
      return this.view(ctx, rec);
    });

    r.on("GET", "/api/relays", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      needFeature(at.ws, "relay-dms", "Direct messages with relays");
      return liveRelays(st, at.ws.id).map(({ m, rec }) => {
        const def = definitionOf(st, rec);
        return {
          id: m.id,
          name: m.displayName,
          handle: m.handle,
          kind: def.kind,
          description: def.description,
          takesDms: takesDms(st, rec),
          createdBy: rec.createdBy,
          fromWorkspace:
            def === rec
              ? null
              : (st.workspaces.find((w) => w.id === def.workspaceId)?.name ?? null),
        };
      });
    });

    r.on("POST", "/api/relays/:relay/dm", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      needFeature(at.ws, "relay-dms", "Direct messages with relays");
      const key = ctx.params.relay!;
      const found = liveRelays(st, at.ws.id).find(({ m }) => m.id === key || m.handle === key);
      if (!found) throw new HttpError(404, "That relay isn't here.");
      const { m: relay, rec } = found;
      if (!takesDms(st, rec)) {
        throw new HttpError(403, `${relay.displayName} doesn't take direct messages.`);
      }
      const existing = st.conversations.find(
        (c) =>
          c.workspaceId === at.ws.id &&
          c.purpose === "relay_dm" &&
          c.memberIds.includes(at.me.id) &&
          c.memberIds.includes(relay.id),
      );
      if (existing) {
        // An archived one comes back with its history rather than starting another.
        if (existing.archivedAt) {
          existing.archivedAt = null;
          this.realtime.sendTo(at.ws.id, [at.me.id], {
            type: "conversation.updated",
            conversation: conversationView(st, existing, at.me),
          });
        }
        return conversationView(st, existing, at.me);
      }
      const dm: ConversationRec = {
        id: newId(st, "d"),
        workspaceId: at.ws.id,
        kind: "dm",
        purpose: "relay_dm",
        topic: "",
        icon: null,
        color: null,
        private: true,
        memberIds: [at.me.id, relay.id],
        observerIds: [],
        archivedAt: null,
        createdBy: at.me.id,
        createdAt: now(),
        reads: {},
        relay: {
          id: relay.id,
          name: relay.displayName,
          handle: relay.handle,
          kind: definitionOf(st, rec).kind,
        },
      };
      st.conversations.push(dm);
      this.realtime.sendTo(at.ws.id, [at.me.id], {
        type: "conversation.updated",
        conversation: conversationView(st, dm, at.me),
      });
      return conversationView(st, dm, at.me);
    });

    // The relay API: its token, in any workspace that has it.
    r.on("POST", "/api/relay/messages", (ctx) => {
      const st = this.state;
      const token = /^Bearer (.+)$/.exec(ctx.req.headers.authorization ?? "")?.[1]?.trim() ?? "";
      const origin = token.startsWith(RELAY_TOKEN_PREFIX)
        ? liveRelays(st).find(({ rec }) => rec.token && sameHash(token, rec.token.hash))?.rec
        : undefined;
      if (!origin) throw new HttpError(401, "That relay token isn't valid.");
      const where = text(ctx.body, "room").trim();
      const candidates = [origin, ...installsOf(st, origin)].filter((r) => !r.disabled);
      for (const rec of candidates) {
        const room = st.conversations.find(
          (c) =>
            c.workspaceId === rec.workspaceId &&
            rec.rooms.includes(c.id) &&
            (c.id === where || `#${c.name}` === where || c.name === where),
        );
        if (!room) continue;
        if (!allowed(st, rec).includes("post")) throw new HttpError(403, "It may not post here.");
        return this.postAs(rec, room, ctx.body, "token");
      }
      throw new HttpError(404, "It isn't in that room.");
    });

    r.on("POST", `${HOOK_PATH}/:hookId/:secret`, (ctx) => {
      const st = this.state;
      const found = liveRelays(st)
        .flatMap(({ rec }) => rec.webhooks.map((hook) => ({ rec, hook })))
        .find(({ hook }) => hook.id === ctx.params.hookId);
      if (!found || !sameHash(ctx.params.secret!, found.hook.hash)) {
        throw new HttpError(404, "That webhook isn't here.");
      }
      const { rec, hook } = found;
      if (rec.disabled) throw new HttpError(403, "That relay is turned off.");
      const room = st.conversations.find((c) => c.id === hook.roomId);
      if (!room || room.archivedAt) throw new HttpError(404, "Its room isn't here any more.");
      hook.lastUsedAt = now();
      const message = this.postAs(rec, room, ctx.body, "webhook");
      return { ok: true, id: message.id };
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const workspace = (body: unknown) => workspaceOf(st(), body);

    // {workspaceId?, name, takesDms?}: a relay in the workspace (made when missing); answers it.
    r.on("PUT", "/_control/rooms/relay", ({ body }) => {
      const s = st();
      const ws = workspace(body);
      const name = text(body, "name").trim();
      if (!name) throw new HttpError(400, "name is needed.");
      let relay = s.members.find(
        (m) => m.workspaceId === ws.id && m.kind === "relay" && m.displayName === name,
      );
      if (!relay) {
        const rec = addRelay(s, ws, name, { takesDms: true });
        relay = s.members.find((m) => m.id === rec.id)!;
        this.memberChanged(relay);
      }
      const rec = relayOf(s, relay);
      const takes = field(body, "takesDms");
      if (typeof takes === "boolean") rec.takesDms = takes;
      return { ...memberView(relay), takesDms: takesDms(s, rec) };
    });

    // {workspaceId?, id | name, takesDms?, disabled?, lastUsedAt?, distributable?, createdBy?}.
    r.on("PUT", "/_control/relays/relay", ({ body }) => {
      const s = st();
      const ws = workspace(body);
      const member = s.members.find(
        (m) =>
          m.workspaceId === ws.id &&
          m.kind === "relay" &&
          m.removedAt === null &&
          (m.id === text(body, "id") || m.displayName === text(body, "name")),
      );
      if (!member) throw new HttpError(404, "No such relay in that workspace.");
      const rec = relayOf(s, member);
      const takes = field(body, "takesDms");
      if (typeof takes === "boolean" || takes === null) {
        if (takes === null) delete rec.takesDms;
        else rec.takesDms = takes;
      }
      for (const key of ["disabled", "distributable"] as const) {
        const v = field(body, key);
        if (typeof v === "boolean") rec[key] = v;
      }
      const used = field(body, "lastUsedAt");
      if (typeof used === "string" || used === null) rec.lastUsedAt = used;
      if (rec.distributable && !rec.installCode) {
        rec.installCode = randomBytes(9).toString("base64url").slice(0, CODE_LENGTH);
      }
      return relayRecordView(rec);
    });

    r.on("GET", "/_control/relays", () =>
      liveRelays(st()).map(({ m, rec }) => ({ name: m.displayName, ...relayRecordView(rec) })),
    );

    return r;
  }
}

/** A record for the controls: everything but the secrets' hashes. */
function relayRecordView(rec: RelayRec) {
  return {
    ...rec,
    token: rec.token ? { hint: rec.token.hint, createdAt: rec.token.createdAt } : null,
    webhooks: rec.webhooks.map(({ hash: _h, ...rest }) => rest),
    signing: rec.signing !== null,
  };
}
