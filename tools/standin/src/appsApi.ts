// Apps over REST (apps.ts keeps them). Without the feature "apps" every route answers 404, as an
// older server; the move routes need "app-move" too.
//
// - GET /api/apps[?roomId=][&archived=1]: apps the viewer sees (archived ones only with
//   archived=1), newest change first. GET /api/apps/:id: app.
// - POST /api/apps {roomId, name, icon, template: "dashboard" | "blank"}: app (the draft).
// - PATCH /api/apps/:id {name?, icon?, description?} | {visibility} | {networkAllow}: app.
// - POST /api/apps/:id/archive, /restore {}: app. PUT / DELETE /api/apps/:id/pin: {}.
// - POST /api/apps/:id/launch {draft, versionId}: {url, env}; POST /api/apps/:id/token {env}:
//   {token, expiresAt}.
// - POST /api/apps/:id/publish {note}: app; POST /api/apps/:id/rollback {versionId}: app.
// - POST /api/app-publish-requests/:id/decide {action: "publish" | "decline", standing}: {}.
// - GET /api/apps/:id/move?to=: move preview; POST /api/apps/:id/move {to}: app;
//   POST /api/app-move-requests/:id/decide {action: "confirm" | "cancel"}: {} (the requester).
// - POST /api/apps/:id/grants {agentId, standing: "24h" | "always"}: app;
//   DELETE /api/apps/:id/grants/:grantId: app.
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import type { ConversationRec } from "./state.ts";
import { GLYPHS, TONES, type AppRec, type AppsStandin, type Env } from "./apps.ts";
import { FRAME_PATH } from "./appPage.ts";

const NAME_MAX = 80;
const DESCRIPTION_MAX = 500;
const NOTE_MAX = 4_000;
const ADDRESS_MAX = 200;
const ALLOW_MAX = 20;

/** The workspace of the request, when it has apps; 404 otherwise, as an older server. */
export function appsGate(x: AppsStandin, ctx: Ctx, feature = "apps"): InWorkspace {
  const at = inWorkspace(x.state, ctx);
  if (!at.ws.features.includes("apps") || !at.ws.features.includes(feature)) {
    throw new HttpError(404, "Not found.");
  }
  return at;
}

/** An app the viewer sees; 404 for one they don't, as if it weren't there. */
export function appFor(x: AppsStandin, at: InWorkspace, id: string | undefined): AppRec {
  const app = x.store.apps.find((a) => a.id === id && a.workspaceId === at.ws.id);
  if (!app || !x.canSee(app, at.me)) throw new HttpError(404, "That app isn't here.");
  return app;
}

export function managed(x: AppsStandin, at: InWorkspace, id: string | undefined): AppRec {
  const app = appFor(x, at, id);
  if (!x.canManage(app, at.me)) {
    throw new HttpError(403, `Only the people in ${x.label(x.roomOf(app))} change this app.`);
  }
  return app;
}

export function notArchived(app: AppRec): void {
  if (app.archivedAt) throw new HttpError(409, `${app.name} is archived. Restore it first.`);
}

export function envOf(value: unknown): Env {
  if (value !== "live" && value !== "preview")
    throw new HttpError(400, 'env is "live" or "preview".');
  return value;
}

function appName(value: unknown): string {
  const name = typeof value === "string" ? value.trim() : "";
  if (!name) throw new HttpError(400, "Give the app a name.");
  if ([...name].length > NAME_MAX)
    throw new HttpError(400, `Keep the name to ${NAME_MAX} characters.`);
  return name;
}

/** A glyph id, a glyph and a tone ("chart:plum"), or an emoji. */
export function appIcon(value: unknown): string {
  if (value === undefined || value === null || value === "") return "dashboard";
  if (typeof value !== "string" || [...value].length > 16) {
    throw new HttpError(400, "That isn't an icon.");
  }
  if (/^[a-z]+(:[a-z]+)?$/.test(value)) {
    const [glyph, tone] = value.split(":");
    if (!(GLYPHS as readonly string[]).includes(glyph!) || (tone && !TONES.includes(tone))) {
      throw new HttpError(400, `There's no icon "${value}".`);
    }
  }
  return value;
}

/** An address an app may reach, as the settings store it: "https://api.example.com". */
export function allowedAddress(value: unknown): string {
  let address = typeof value === "string" ? value.trim().toLowerCase().replace(/\/+$/, "") : "";
  if (address && !/^https?:\/\//.test(address)) address = `https://${address}`;
  let url: URL | null = null;
  try {
    url = new URL(address);
  } catch {
    url = null;
  }
  if (!url || !url.hostname || address.length > ADDRESS_MAX || /[\s"'<>]/.test(address)) {
    throw new HttpError(400, `"${String(value).slice(0, 60)}" isn't a web address.`);
  }
  return address;
}

/** Conversations an app can live in: those the viewer is in, agent chats aside. */
function placeFor(x: AppsStandin, at: InWorkspace, id: string, what: string): ConversationRec {
  if (!id) throw new HttpError(400, `Pick the conversation ${what}.`);
  const room = conversationFor(x.state, at, id);
  if (room.kind === "agent") throw new HttpError(400, "Apps don't live in private agent chats.");
  if (!room.memberIds.includes(at.me.id)) {
    throw new HttpError(403, `Join ${x.label(room, at.me)} to put an app there.`);
  }
  if (room.archivedAt) throw new HttpError(409, `${x.label(room, at.me)} is archived.`);
  return room;
}

export function appsApi(x: AppsStandin, below: Router): Router {
  const r = new Layered(below);
  const st = () => x.state;

  r.on("GET", "/api/apps", (ctx) => {
    const at = appsGate(x, ctx);
    const roomId = ctx.query.get("roomId");
    const archived = ctx.query.get("archived") === "1";
    return x.store.apps
      .filter(
        (a) =>
          a.workspaceId === at.ws.id &&
          x.canSee(a, at.me) &&
          (!roomId || a.roomId === roomId) &&
          !!a.archivedAt === archived,
      )
      .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt))
      .map((a) => x.view(a, at.me));
  });

  r.on("GET", "/api/apps/:id", (ctx) => {
    const at = appsGate(x, ctx);
    return x.view(appFor(x, at, ctx.params.id), at.me);
  });

  r.on("POST", "/api/apps", (ctx) => {
    const at = appsGate(x, ctx);
    const room = placeFor(x, at, text(ctx.body, "roomId"), "it lives in");
    const template = field(ctx.body, "template") ?? "blank";
    if (template !== "dashboard" && template !== "blank") {
      throw new HttpError(400, 'template is "dashboard" or "blank".');
    }
    const app = x.create(room, at.me, {
      name: appName(field(ctx.body, "name")),
      icon: appIcon(field(ctx.body, "icon")),
      template,
    });
    return x.view(app, at.me);
  });

  r.on("PATCH", "/api/apps/:id", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    const body = ctx.body;
    const before = x.audience(app);
    const name = field(body, "name");
    const icon = field(body, "icon");
    const description = field(body, "description");
    const visibility = field(body, "visibility");
    const allow = field(body, "networkAllow");
    // Check everything before changing anything: a bad field changes nothing.
    const next = {
      name: name === undefined ? app.name : appName(name),
      icon: icon === undefined ? app.icon : appIcon(icon),
      description: app.description,
    };
    if (description !== undefined) {
      if (typeof description !== "string") throw new HttpError(400, "description is text.");
      if ([...description].length > DESCRIPTION_MAX) {
        throw new HttpError(400, `Keep the description to ${DESCRIPTION_MAX} characters.`);
      }
      next.description = description.trim();
    }
    if (visibility !== undefined && visibility !== "room" && visibility !== "workspace") {
      throw new HttpError(400, 'visibility is "room" or "workspace".');
    }
    if (visibility === "workspace" && x.roomOf(app).kind !== "room") {
      throw new HttpError(400, "Only an app in a room can be shared with the whole workspace.");
    }
    let addresses: string[] | undefined;
    if (allow !== undefined) {
      if (!Array.isArray(allow)) throw new HttpError(400, "networkAllow is a list of addresses.");
      addresses = [...new Set(allow.map(allowedAddress))];
      if (addresses.length > ALLOW_MAX) {
        throw new HttpError(400, `An app may reach at most ${ALLOW_MAX} addresses.`);
      }
    }
    const renamed = next.name !== app.name || next.icon !== app.icon;
    const changes: string[] = [];
    if (renamed || next.description !== app.description) changes.push("changed its details");
    Object.assign(app, next);
    if (visibility !== undefined && visibility !== app.visibility) {
      app.visibility = visibility;
      changes.push(
        visibility === "workspace"
          ? "shared it with the whole workspace"
          : `showed it only to ${x.label(x.roomOf(app))}`,
      );
    }
    if (addresses) {
      for (const a of addresses.filter((y) => !app.networkAllow.includes(y))) {
        changes.push(`allowed ${a}`);
      }
      for (const a of app.networkAllow.filter((y) => !addresses.includes(y))) {
        changes.push(`stopped allowing ${a}`);
      }
      app.networkAllow = addresses;
    }
    for (const c of changes) x.note(app, at.me.id, c);
    if (renamed) x.refreshCards(app);
    x.changed(app, before);
    return x.view(app, at.me);
  });

  r.on("POST", "/api/apps/:id/archive", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    if (!app.archivedAt) x.archive(app, at.me);
    return x.view(app, at.me);
  });

  r.on("POST", "/api/apps/:id/restore", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    if (app.archivedAt) x.restore(app, at.me);
    return x.view(app, at.me);
  });

  const pin = (on: boolean) => (ctx: Ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    app.pinnedBy = app.pinnedBy.filter((id) => id !== at.me.id);
    if (on) app.pinnedBy.push(at.me.id);
    x.realtime.sendTo(at.ws.id, [at.me.id], { type: "app.changed", appId: app.id });
    return {};
  };
  r.on("PUT", "/api/apps/:id/pin", pin(true));
  r.on("DELETE", "/api/apps/:id/pin", pin(false));

  r.on("POST", "/api/apps/:id/launch", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    notArchived(app);
    const versionId = text(ctx.body, "versionId") || null;
    const manages = x.canManage(app, at.me);
    let env: Env;
    if (versionId) {
      const v = app.versions.find((y) => y.id === versionId);
      if (!v || (!manages && v.status === "withdrawn")) {
        throw new HttpError(404, "That version isn't here.");
      }
      if (v.status === "declined" || v.status === "withdrawn") {
        throw new HttpError(409, "That version wasn't published: it can't be opened.");
      }
      // Earlier releases show today's live data; what waits shows the preview's.
      env = v.status === "candidate" ? "preview" : "live";
    } else if (field(ctx.body, "draft") === true || !x.live(app)) {
      if (!manages) {
        throw new HttpError(
          403,
          `${app.name} isn't published yet: nobody outside ${x.label(x.roomOf(app))} sees it.`,
        );
      }
      env = "preview";
    } else env = "live";
    const launch = x.launch(app, at.me, env, versionId);
    return { url: `${serverAddress(ctx)}${FRAME_PATH}/${launch.id}`, env };
  });

  r.on("POST", "/api/apps/:id/token", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    notArchived(app);
    const env = envOf(field(ctx.body, "env"));
    if (env === "preview" && !x.mayPreview(app, at.me)) {
      throw new HttpError(403, "Only the people the app lives with see its preview.");
    }
    const t = x.token(app, at.me, env);
    return { token: t.token, expiresAt: t.expiresAt };
  });

  r.on("POST", "/api/apps/:id/publish", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    notArchived(app);
    const note = text(ctx.body, "note").trim();
    if (note.length > NOTE_MAX)
      throw new HttpError(400, `Keep the note to ${NOTE_MAX} characters.`);
    const live = x.live(app);
    if (live && live.fromRev === app.draft.rev) {
      throw new HttpError(409, "The draft has no changes to publish.");
    }
    x.publishDraft(app, at.me, note);
    return x.view(app, at.me);
  });

  r.on("POST", "/api/apps/:id/rollback", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    notArchived(app);
    const v = app.versions.find((y) => y.id === text(ctx.body, "versionId"));
    if (!v) throw new HttpError(404, "That version isn't here.");
    if (v.status !== "retired") {
      throw new HttpError(409, "Only an earlier release can be brought back.");
    }
    x.rollback(app, v, at.me);
    return x.view(app, at.me);
  });

  r.on("POST", "/api/app-publish-requests/:id/decide", (ctx) => {
    const at = appsGate(x, ctx);
    const req = x.store.publishRequests.find((y) => y.id === ctx.params.id);
    const app = req && x.store.apps.find((a) => a.id === req.appId && a.workspaceId === at.ws.id);
    if (!req || !app || !x.canSee(app, at.me)) {
      throw new HttpError(404, "That request isn't here.");
    }
    managed(x, at, app.id);
    notArchived(app);
    if (req.status !== "open") {
      throw new HttpError(
        409,
        req.status === "withdrawn"
          ? "A newer version replaced that one."
          : `That version was already ${req.status}.`,
      );
    }
    const action = field(ctx.body, "action");
    if (action !== "publish" && action !== "decline") {
      throw new HttpError(400, 'action is "publish" or "decline".');
    }
    const standing = field(ctx.body, "standing") ?? null;
    if (standing !== null && standing !== "24h" && standing !== "always") {
      throw new HttpError(400, 'standing is null, "24h" or "always".');
    }
    const agent = x.member(req.agentId);
    if (action === "publish" && standing && agent) x.grant(app, agent, standing, at.me);
    x.decide(req, app, at.me, action === "publish");
    return {};
  });

  r.on("GET", "/api/apps/:id/move", (ctx) => {
    const at = appsGate(x, ctx, "app-move");
    const app = managed(x, at, ctx.params.id);
    const to = placeFor(x, at, ctx.query.get("to") ?? "", "to move it to");
    return movePreview(x, app, to, at);
  });

  r.on("POST", "/api/apps/:id/move", (ctx) => {
    const at = appsGate(x, ctx, "app-move");
    const app = managed(x, at, ctx.params.id);
    notArchived(app);
    const to = placeFor(x, at, text(ctx.body, "to"), "to move it to");
    if (to.id === app.roomId) throw new HttpError(400, `${app.name} is already there.`);
    x.move(app, to, at.me);
    return x.view(app, at.me);
  });

  r.on("POST", "/api/app-move-requests/:id/decide", (ctx) => {
    const at = appsGate(x, ctx, "app-move");
    const req = x.store.moveRequests.find((y) => y.id === ctx.params.id);
    const app = req && x.store.apps.find((a) => a.id === req.appId && a.workspaceId === at.ws.id);
    if (!req || !app || !x.canSee(app, at.me)) {
      throw new HttpError(404, "That request isn't here.");
    }
    if (req.requesterId !== at.me.id) {
      throw new HttpError(403, "Only the person who asked for it decides this.");
    }
    if (req.status !== "open") throw new HttpError(409, "That request was already settled.");
    const action = field(ctx.body, "action");
    if (action !== "confirm" && action !== "cancel") {
      throw new HttpError(400, 'action is "confirm" or "cancel".');
    }
    if (action === "cancel") {
      req.status = "cancelled";
      x.updateMoveCard(req);
      return {};
    }
    managed(x, at, app.id);
    if (req.kind === "archive") {
      x.archive(app, at.me);
      return {};
    }
    notArchived(app);
    const to = st().conversations.find((c) => c.id === req.toRoomId);
    if (!to || to.archivedAt) throw new HttpError(409, "That conversation is gone.");
    if (!to.memberIds.includes(at.me.id)) {
      throw new HttpError(403, `Join ${x.label(to, at.me)} to move it there.`);
    }
    req.status = "done";
    x.updateMoveCard(req);
    x.move(app, to, at.me);
    return {};
  });

  r.on("POST", "/api/apps/:id/grants", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    const agent = st().members.find(
      (m) =>
        m.id === text(ctx.body, "agentId") &&
        m.workspaceId === at.ws.id &&
        m.kind === "agent" &&
        !m.hidden &&
        !m.removedAt,
    );
    if (!agent) throw new HttpError(400, "Choose an agent.");
    const standing = field(ctx.body, "standing");
    if (standing !== "24h" && standing !== "always") {
      throw new HttpError(400, 'standing is "24h" or "always".');
    }
    x.grant(app, agent, standing, at.me);
    x.changed(app);
    return x.view(app, at.me);
  });

  r.on("DELETE", "/api/apps/:id/grants/:grantId", (ctx) => {
    const at = appsGate(x, ctx);
    const app = managed(x, at, ctx.params.id);
    const grant = app.grants.find((g) => g.id === ctx.params.grantId);
    if (!grant) throw new HttpError(404, "That permission isn't here.");
    app.grants = app.grants.filter((g) => g !== grant);
    x.note(
      app,
      at.me.id,
      `stopped @${x.member(grant.agentId)?.handle ?? "agent"} publishing without asking`,
    );
    x.changed(app);
    return x.view(app, at.me);
  });

  return r;
}

/** Who gains and loses the app by a move, what it carries, and what pauses. */
export function movePreview(x: AppsStandin, app: AppRec, to: ConversationRec, at: InWorkspace) {
  const from = x.roomOf(app);
  const visibilityAfter = x.visibilityAfter(app, to);
  const now = x.peopleSeeing(from, app.visibility);
  const after = x.peopleSeeing(to, visibilityAfter);
  const name = (m: { id: string; displayName: string }) => ({ id: m.id, name: m.displayName });
  return {
    to: { id: to.id, label: x.label(to, at.me) },
    gain: after.filter((m) => !now.some((n) => n.id === m.id)).map(name),
    lose: now.filter((m) => !after.some((n) => n.id === m.id)).map(name),
    records: app.records.live.length,
    visibilityAfter,
    pausesAutomations: to.id === app.roomId ? 0 : app.readingAutomations,
  };
}
