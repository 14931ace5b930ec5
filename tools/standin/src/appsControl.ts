// Test controls for apps, under /_control/apps. People by first name or id, agents by handle,
// rooms by name or id (named.ts); the workspace is Atlas unless `workspaceId` says otherwise.
// - GET /_control/apps: {apps, publishRequests, moveRequests}, apps as their maker sees them
//   (with `workspaceId`).
// - POST /_control/apps {workspaceId?, room?: "general", by?: "scout", name?, icon?,
//   template?: "blank", description?, visibility?, publish?: false}: {app}, made as `by`
//   without checking they may (published at once with publish: true).
// - PATCH /_control/apps/:id {readingAutomations?, visibility?}: {app}.
// - POST /_control/apps/:id/draft {schema?, files?, size?}: {app}, the draft changed by its agent.
// - POST /_control/apps/:id/publish-request {agent?: "scout", note?, hosts?: [], schema?}:
//   {request, message, version}, the agent changes the draft and asks to publish it (a
//   candidate and a card);
//   with a standing grant it publishes at once (request null, a "published" card).
// - POST /_control/apps/:id/move-request {agent?: "scout", requester?: "mira", kind?: "move",
//   to?: room (for a move), why?}: {request, message}, a move or archive card.
// - POST /_control/apps/:id/records {env?: "live", entity, records: [data…], by?: "scout"}:
//   {records}, added as the agent would ("app.records.changed" told).
// - POST /_control/apps/:id/fail-update {status?: 500, error?, times?: 1}: {}, the next record
//   updates of the app fail with that status and error (a board move that doesn't save).
// - POST /_control/apps/:id/records-changed {env?: "live", entity?, ids?: [], change?:
//   "updated"}: {}, the event alone.
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { agentNamed, isRec, person, roomNamed, workspaceOf } from "./named.ts";
import type { AppRec, AppsStandin, Schema } from "./apps.ts";
import { appIcon, envOf } from "./appsApi.ts";
import { addRecords } from "./appsData.ts";

type Rec = Record<string, unknown>;

function schemaOf(value: unknown): Schema | undefined {
  if (value === undefined) return undefined;
  if (!isRec(value) || !isRec(value.entities)) {
    throw new HttpError(400, "schema is {entities: {name: {fields: {…}}}}.");
  }
  for (const [name, e] of Object.entries(value.entities)) {
    if (!isRec(e) || !isRec(e.fields)) throw new HttpError(400, `Entity ${name} needs fields.`);
    if (e.peopleCanEdit === undefined) e.peopleCanEdit = true;
  }
  return structuredClone(value) as unknown as Schema;
}

function strings(value: unknown, what: string): string[] {
  if (value === undefined) return [];
  if (!Array.isArray(value) || !value.every((v) => typeof v === "string")) {
    throw new HttpError(400, `${what} is a list of texts.`);
  }
  return value as string[];
}

export function appsControl(x: AppsStandin, below: Router): Router {
  const r = new Layered(below);
  const st = () => x.state;
  const base = "/_control/apps";
  const find = (id: string | undefined): AppRec => {
    const app = x.store.apps.find((a) => a.id === id);
    if (!app) throw new HttpError(404, `No app ${String(id)}.`);
    return app;
  };
  const viewed = (app: AppRec) => {
    const maker = x.member(app.createdBy);
    if (!maker) throw new HttpError(409, "Its maker is gone.");
    return { ...x.view(app, maker), workspaceId: app.workspaceId };
  };
  const wsOf = (app: AppRec) => workspaceOf(st(), { workspaceId: app.workspaceId });

  r.on("GET", base, () => ({
    apps: x.store.apps.map(viewed),
    publishRequests: x.store.publishRequests,
    moveRequests: x.store.moveRequests,
  }));

  r.on("POST", base, ({ body }) => {
    const given: Rec = isRec(body) ? body : {};
    const ws = workspaceOf(st(), given);
    const room = roomNamed(st(), ws, given.room ?? "general");
    const by = person(st(), ws, given.by ?? "scout", "member");
    const template = given.template ?? "blank";
    if (template !== "blank" && template !== "dashboard") {
      throw new HttpError(400, 'template is "dashboard" or "blank".');
    }
    const app = x.create(room, by, {
      name: text(given, "name") || "Test app",
      icon: appIcon(given.icon),
      template,
      description: text(given, "description"),
    });
    if (given.visibility === "workspace") app.visibility = "workspace";
    if (given.publish === true) x.publishDraft(app, by, text(given, "note"));
    return { app: viewed(app) };
  });

  r.on("PATCH", `${base}/:id`, ({ params, body }) => {
    const app = find(params.id);
    const before = x.audience(app);
    const reading = field(body, "readingAutomations");
    if (reading !== undefined) {
      if (typeof reading !== "number" || !Number.isInteger(reading) || reading < 0) {
        throw new HttpError(400, "readingAutomations is a whole number.");
      }
      app.readingAutomations = reading;
    }
    const visibility = field(body, "visibility");
    if (visibility === "room" || visibility === "workspace") app.visibility = visibility;
    else if (visibility !== undefined)
      throw new HttpError(400, 'visibility is "room" or "workspace".');
    x.changed(app, before);
    return { app: viewed(app) };
  });

  r.on("POST", `${base}/:id/draft`, ({ params, body }) => {
    const app = find(params.id);
    const files = field(body, "files");
    const size = field(body, "size");
    x.editDraft(app, {
      schema: schemaOf(field(body, "schema")),
      files: typeof files === "number" ? files : undefined,
      size: typeof size === "number" ? size : undefined,
    });
    x.changed(app);
    return { app: viewed(app) };
  });

  r.on("POST", `${base}/:id/publish-request`, ({ params, body }) => {
    const app = find(params.id);
    const agent = agentNamed(st(), wsOf(app), field(body, "agent") ?? "scout");
    // The agent's new work goes into the draft first.
    x.editDraft(app, { schema: schemaOf(field(body, "schema")) });
    const made = x.askToPublish(
      app,
      agent,
      text(body, "note") || "A new version.\nNothing else changed.",
      strings(field(body, "hosts"), "hosts"),
    );
    return {
      request: made.request,
      message: made.message,
      version: x.versionView(made.version),
    };
  });

  r.on("POST", `${base}/:id/move-request`, ({ params, body }) => {
    const app = find(params.id);
    const ws = wsOf(app);
    const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
    const requester = person(st(), ws, field(body, "requester") ?? "mira");
    const kind = field(body, "kind") ?? "move";
    if (kind !== "move" && kind !== "archive") {
      throw new HttpError(400, 'kind is "move" or "archive".');
    }
    const to = kind === "move" ? roomNamed(st(), ws, field(body, "to") ?? "general") : null;
    if (to && to.id === app.roomId) throw new HttpError(400, "It's already there.");
    const made = x.askToMove(app, agent, requester, kind, to, text(body, "why"));
    return made;
  });

  r.on("POST", `${base}/:id/records`, ({ params, body }) => {
    const app = find(params.id);
    const by = agentNamed(st(), wsOf(app), field(body, "by") ?? "scout");
    const env = envOf(field(body, "env") ?? "live");
    const list = field(body, "records");
    if (!Array.isArray(list) || !list.every(isRec)) {
      throw new HttpError(400, "records is a list of objects.");
    }
    return { records: addRecords(x, app, env, text(body, "entity"), list, by) };
  });

  r.on("POST", `${base}/:id/fail-update`, ({ params, body }) => {
    const app = find(params.id);
    const status = field(body, "status") ?? 500;
    const times = field(body, "times") ?? 1;
    if (typeof status !== "number" || status < 400 || status > 599) {
      throw new HttpError(400, "status is an error status (400 to 599).");
    }
    if (typeof times !== "number" || !Number.isInteger(times) || times < 1) {
      throw new HttpError(400, "times is a whole number from 1.");
    }
    x.store.failUpdates.set(app.id, {
      status,
      error: text(body, "error") || "The record couldn't be saved.",
      times,
    });
    return {};
  });

  r.on("POST", `${base}/:id/records-changed`, ({ params, body }) => {
    const app = find(params.id);
    x.recordsChanged(
      app,
      envOf(field(body, "env") ?? "live"),
      text(body, "entity") || Object.keys(x.schemaFor(app, "live").entities)[0] || "items",
      strings(field(body, "ids"), "ids"),
      text(body, "change") || "updated",
    );
    return {};
  });

  return r;
}
