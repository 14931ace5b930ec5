// An app's records over REST: per environment ("live" for the live release's schema, "preview"
// for the draft's), with saved views and comments. Every change tells those who see the app
// "app.records.changed" {appId, env, entity, ids, change: "created" | "updated" | "deleted" |
// "commented"}.
//
// - GET /api/apps/:id/data: {views, counts: {live: {entity: n}, preview: {entity: n}}}.
// - POST /api/apps/:id/records/search {env, entity, filter, search?, limit?: 100 (at most 500),
//   cursor, sort?: [{field, dir}]}: {records, total, nextCursor}, in the order they were added
//   unless sorted (empty values last).
// - POST /api/apps/:id/records {env, entity, data}: record. PATCH …/records/:recordId {env,
//   data (changed fields)}: record. DELETE …/records/:recordId?env=: {}.
// - GET …/records/:recordId/comments?env=: {record, comments}; POST …/comments {env, body}:
//   comment.
// - POST /api/apps/:id/views {entity, name, kind, config}: view; PUT …/views/:viewId: view;
//   DELETE …/views/:viewId: {}.
//
// The draft's records ("preview") are for the people the app lives with; others reach them only
// while a release waits for a decision (its preview).
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec, nowIso } from "./named.ts";
import type { InWorkspace } from "./rest.ts";
import { newId, type MemberRec } from "./state.ts";
import {
  ENVS,
  newRecord,
  type AppRec,
  type AppsStandin,
  type EntityDef,
  type Env,
  type FieldDef,
  type RecordRec,
  type ViewRec,
} from "./apps.ts";
import { appFor, appsGate, envOf, notArchived } from "./appsApi.ts";

type Rec = Record<string, unknown>;

const PAGE = 100;
const PAGE_MAX = 500;
const COMMENT_MAX = 4_000;
const VIEW_NAME_MAX = 60;
const OPS = ["eq", "ne", "contains", "gt", "lt", "empty", "not_empty"] as const;
type Op = (typeof OPS)[number];
const KINDS = ["table", "board", "calendar"] as const;

interface Filter {
  field: string;
  op: Op;
  value: unknown;
}

const labelOf = (name: string, def: { label?: string }) =>
  def.label || (name.charAt(0).toUpperCase() + name.slice(1)).replace(/_/g, " ");

const isEmpty = (v: unknown) =>
  v === null || v === undefined || v === "" || (Array.isArray(v) && v.length === 0);

/** A value as its field keeps it; 400 with the field's label when it doesn't fit. */
function fieldValue(x: AppsStandin, app: AppRec, name: string, def: FieldDef, value: unknown) {
  if (value === null || value === undefined) return null;
  const label = labelOf(name, def);
  const wrong = (what: string) => new HttpError(400, `${label} ${what}.`);
  switch (def.type) {
    case "number":
      if (typeof value !== "number" || !Number.isFinite(value)) throw wrong("is a number");
      return value;
    case "boolean":
      if (typeof value !== "boolean") throw wrong("is yes or no");
      return value;
    case "select":
      if (typeof value !== "string") throw wrong("is one of its choices");
      if (def.options && !def.options.includes(value)) {
        throw wrong(`is one of: ${def.options.join(", ")}`);
      }
      return value;
    case "multi_select":
      if (!Array.isArray(value) || !value.every((v) => typeof v === "string")) {
        throw wrong("is a list of its choices");
      }
      if (def.options && !value.every((v) => def.options!.includes(v))) {
        throw wrong(`takes only: ${def.options.join(", ")}`);
      }
      return [...new Set(value)];
    case "date": {
      const ok =
        typeof value === "string" &&
        /^\d{4}-\d{2}-\d{2}$/.test(value) &&
        new Date(`${value}T00:00:00Z`).toISOString().startsWith(value);
      if (!ok) throw wrong("is a day like 2025-03-31");
      return value;
    }
    case "datetime":
      if (typeof value !== "string" || Number.isNaN(Date.parse(value))) {
        throw wrong("is a date and time");
      }
      return new Date(value).toISOString();
    case "person": {
      const m = x.state.members.find((y) => y.id === value && y.workspaceId === app.workspaceId);
      if (!m) throw wrong("is someone in this workspace");
      return value;
    }
    case "json":
      return structuredClone(value);
    default:
      if (typeof value !== "string") throw wrong("is text");
      return value;
  }
}

/** Checked data for an entity: known fields only, and the required ones filled when asked. */
function checkedData(
  x: AppsStandin,
  app: AppRec,
  entityName: string,
  entity: EntityDef,
  data: unknown,
  whole: boolean,
): Rec {
  if (!isRec(data)) throw new HttpError(400, "data is an object of fields.");
  const out: Rec = {};
  for (const [name, value] of Object.entries(data)) {
    const def = entity.fields[name];
    if (!def) throw new HttpError(400, `${labelOf(entityName, entity)} has no field "${name}".`);
    out[name] = fieldValue(x, app, name, def, value);
  }
  for (const [name, def] of Object.entries(entity.fields)) {
    const given = name in out;
    if (def.required && (whole || given) && isEmpty(out[name])) {
      throw new HttpError(400, `${labelOf(name, def)} is required.`);
    }
  }
  return out;
}

function entityOf(x: AppsStandin, app: AppRec, env: Env, name: string): EntityDef {
  const entity = name ? x.schemaFor(app, env).entities[name] : undefined;
  if (!entity) {
    throw new HttpError(
      404,
      `${env === "live" ? "The live release" : "The draft"} keeps no "${name}" records.`,
    );
  }
  return entity;
}

export function recordView(r: RecordRec): Rec {
  return {
    id: r.id,
    key: r.key,
    data: r.data,
    comments: r.comments.length,
    createdBy: r.createdBy,
    createdAt: r.createdAt,
    updatedBy: r.updatedBy,
    updatedAt: r.updatedAt,
  };
}

/** Records an agent adds (the controls): checked like a person's, whoever may edit. */
export function addRecords(
  x: AppsStandin,
  app: AppRec,
  env: Env,
  entityName: string,
  list: Rec[],
  by: MemberRec,
): Rec[] {
  const entity = entityOf(x, app, env, entityName);
  const checked = list.map((data) => checkedData(x, app, entityName, entity, data, true));
  const made = checked.map((data) => {
    const r = newRecord(x.state, entityName, data, by, nowIso());
    app.records[env].push(r);
    return r;
  });
  x.recordsChanged(
    app,
    env,
    entityName,
    made.map((r) => r.id),
    "created",
  );
  return made.map(recordView);
}

function readFilters(entity: EntityDef, value: unknown): Filter[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new HttpError(400, "filter is a list.");
  return value.map((f) => {
    if (!isRec(f) || typeof f.field !== "string" || !(OPS as readonly unknown[]).includes(f.op)) {
      throw new HttpError(400, `A filter is {field, op (${OPS.join(", ")}), value}.`);
    }
    if (!entity.fields[f.field]) throw new HttpError(400, `There's no field "${f.field}".`);
    return { field: f.field, op: f.op as Op, value: f.value };
  });
}

function same(v: unknown, wanted: unknown): boolean {
  if (Array.isArray(v)) return v.some((item) => same(item, wanted));
  if (typeof v === "number") return v === Number(wanted);
  if (typeof v === "boolean") return v === (wanted === true || wanted === "true");
  if (isRec(v)) return JSON.stringify(v) === JSON.stringify(wanted);
  return String(v ?? "") === String(wanted ?? "");
}

const asText = (v: unknown): string =>
  Array.isArray(v) ? v.map(asText).join(" ") : isRec(v) ? JSON.stringify(v) : String(v ?? "");

/** Orders two values of a field: numbers by size, the rest as text. */
function compare(a: unknown, b: unknown): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  return asText(a).localeCompare(asText(b));
}

function passes(r: RecordRec, f: Filter, def: FieldDef): boolean {
  const v = r.data[f.field];
  switch (f.op) {
    case "empty":
      return isEmpty(v);
    case "not_empty":
      return !isEmpty(v);
    case "eq":
      return !isEmpty(v) && same(v, f.value);
    case "ne":
      return isEmpty(v) || !same(v, f.value);
    case "contains":
      return asText(v).toLowerCase().includes(asText(f.value).toLowerCase());
    case "gt":
    case "lt": {
      if (isEmpty(v) || isEmpty(f.value)) return false;
      const wanted = def.type === "number" ? Number(f.value) : f.value;
      const order = compare(v, wanted);
      return f.op === "gt" ? order > 0 : order < 0;
    }
  }
}

function readSort(entity: EntityDef, value: unknown): { field: string; dir: 1 | -1 }[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new HttpError(400, "sort is a list of {field, dir}.");
  return value.map((s) => {
    if (!isRec(s) || typeof s.field !== "string" || !entity.fields[s.field]) {
      throw new HttpError(400, "sort names fields of the entity.");
    }
    if (s.dir !== undefined && s.dir !== "asc" && s.dir !== "desc") {
      throw new HttpError(400, 'dir is "asc" or "desc".');
    }
    return { field: s.field, dir: s.dir === "desc" ? -1 : 1 };
  });
}

function readView(x: AppsStandin, app: AppRec, body: unknown): Omit<ViewRec, "id"> {
  const entity = text(body, "entity");
  if (!ENVS.some((env) => entity in x.schemaFor(app, env).entities)) {
    throw new HttpError(400, `This app keeps no "${entity}" records.`);
  }
  const name = text(body, "name").trim();
  if (!name) throw new HttpError(400, "Give the view a name.");
  if ([...name].length > VIEW_NAME_MAX) {
    throw new HttpError(400, `Keep the name to ${VIEW_NAME_MAX} characters.`);
  }
  const kind = field(body, "kind");
  if (!(KINDS as readonly unknown[]).includes(kind)) {
    throw new HttpError(400, `kind is one of ${KINDS.join(", ")}.`);
  }
  const config = field(body, "config") ?? {};
  if (!isRec(config)) throw new HttpError(400, "config is an object.");
  const filter = config.filter ?? [];
  if (!Array.isArray(filter) || !filter.every(isRec)) {
    throw new HttpError(400, "config.filter is a list of filters.");
  }
  const optional = (v: unknown, what: string) => {
    if (v !== undefined && v !== null && typeof v !== "string") {
      throw new HttpError(400, `${what} is a field name.`);
    }
    return typeof v === "string" ? v : undefined;
  };
  const groupBy = optional(config.groupBy, "config.groupBy");
  const dateField = optional(config.dateField, "config.dateField");
  return {
    entity,
    name,
    kind: kind as ViewRec["kind"],
    config: {
      filter: structuredClone(filter),
      ...(groupBy ? { groupBy } : {}),
      ...(dateField ? { dateField } : {}),
    },
  };
}

export function appsDataApi(x: AppsStandin, below: Router): Router {
  const r = new Layered(below);

  /** The app and the environment asked for, when the viewer may read that environment. */
  function reading(ctx: Ctx, envValue: unknown): { at: InWorkspace; app: AppRec; env: Env } {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    const env = envOf(envValue);
    if (env === "preview" && !x.mayPreview(app, at.me)) {
      throw new HttpError(
        403,
        `Only the people in ${x.label(x.roomOf(app))} see the draft's data.`,
      );
    }
    return { at, app, env };
  }

  function editable(app: AppRec, env: Env, entityName: string): EntityDef {
    notArchived(app);
    const entity = entityOf(x, app, env, entityName);
    if (entity.peopleCanEdit === false) {
      throw new HttpError(403, "Agents keep these records: people read them here.");
    }
    return entity;
  }

  function recordIn(app: AppRec, env: Env, id: string | undefined): RecordRec {
    const rec = app.records[env].find((y) => y.id === id);
    if (!rec) throw new HttpError(404, "That record isn't here.");
    return rec;
  }

  r.on("GET", "/api/apps/:id/data", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    const counts = (env: Env) => {
      const out: Record<string, number> = {};
      for (const name of Object.keys(x.schemaFor(app, env).entities)) out[name] = 0;
      for (const rec of app.records[env]) if (rec.entity in out) out[rec.entity]! += 1;
      return out;
    };
    return {
      views: app.views.map((v) => structuredClone(v)),
      counts: {
        live: counts("live"),
        preview: x.mayPreview(app, at.me) ? counts("preview") : {},
      },
    };
  });

  r.on("POST", "/api/apps/:id/records/search", (ctx) => {
    const { app, env } = reading(ctx, field(ctx.body, "env"));
    const entityName = text(ctx.body, "entity");
    const entity = entityOf(x, app, env, entityName);
    const filters = readFilters(entity, field(ctx.body, "filter"));
    const sort = readSort(entity, field(ctx.body, "sort"));
    const search = text(ctx.body, "search").trim().toLowerCase();
    const limit = field(ctx.body, "limit") ?? PAGE;
    if (typeof limit !== "number" || !Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX) {
      throw new HttpError(400, `limit is 1 to ${PAGE_MAX}.`);
    }
    const cursor = field(ctx.body, "cursor") ?? null;
    const from = cursor === null ? 0 : Number(cursor);
    if (cursor !== null && (typeof cursor !== "string" || !/^\d+$/.test(cursor))) {
      throw new HttpError(400, "That cursor isn't one this server gave.");
    }
    // People are found by name, as the list shows them.
    const shown = (name: string, v: unknown) =>
      entity.fields[name]?.type === "person"
        ? (x.member(typeof v === "string" ? v : null)?.displayName ?? "")
        : asText(v);
    const haystack = (rec: RecordRec) =>
      [rec.key ?? "", ...Object.entries(rec.data).map(([k, v]) => shown(k, v))]
        .join(" ")
        .toLowerCase();
    const found = app.records[env].filter(
      (rec) =>
        rec.entity === entityName &&
        filters.every((f) => passes(rec, f, entity.fields[f.field]!)) &&
        (!search || haystack(rec).includes(search)),
    );
    if (sort.length) {
      found.sort((a, b) => {
        for (const s of sort) {
          const [va, vb] = [a.data[s.field], b.data[s.field]];
          // Empty values go last either way.
          if (isEmpty(va) !== isEmpty(vb)) return isEmpty(va) ? 1 : -1;
          const order = isEmpty(va) ? 0 : compare(va, vb) * s.dir;
          if (order) return order;
        }
        return 0;
      });
    }
    const page = found.slice(from, from + limit);
    return {
      records: page.map(recordView),
      total: found.length,
      nextCursor: from + limit < found.length ? String(from + limit) : null,
    };
  });

  r.on("POST", "/api/apps/:id/records", (ctx) => {
    const { at, app, env } = reading(ctx, field(ctx.body, "env"));
    const entityName = text(ctx.body, "entity");
    editable(app, env, entityName);
    return addRecords(x, app, env, entityName, [field(ctx.body, "data") as Rec], at.me)[0];
  });

  r.on("PATCH", "/api/apps/:id/records/:recordId", (ctx) => {
    const { at, app, env } = reading(ctx, field(ctx.body, "env"));
    const rec = recordIn(app, env, ctx.params.recordId);
    const entity = editable(app, env, rec.entity);
    const failure = x.store.failUpdates.get(app.id);
    if (failure) {
      failure.times -= 1;
      if (failure.times <= 0) x.store.failUpdates.delete(app.id);
      throw new HttpError(failure.status, failure.error);
    }
    const changes = checkedData(x, app, rec.entity, entity, field(ctx.body, "data"), false);
    Object.assign(rec.data, changes);
    rec.updatedBy = at.me.id;
    rec.updatedAt = nowIso();
    x.recordsChanged(app, env, rec.entity, [rec.id], "updated");
    return recordView(rec);
  });

  r.on("DELETE", "/api/apps/:id/records/:recordId", (ctx) => {
    const { app, env } = reading(ctx, ctx.query.get("env"));
    const rec = recordIn(app, env, ctx.params.recordId);
    editable(app, env, rec.entity);
    app.records[env] = app.records[env].filter((y) => y !== rec);
    x.recordsChanged(app, env, rec.entity, [rec.id], "deleted");
    return {};
  });

  r.on("GET", "/api/apps/:id/records/:recordId/comments", (ctx) => {
    const { app, env } = reading(ctx, ctx.query.get("env"));
    const rec = recordIn(app, env, ctx.params.recordId);
    return { record: recordView(rec), comments: rec.comments.map((c) => ({ ...c })) };
  });

  r.on("POST", "/api/apps/:id/records/:recordId/comments", (ctx) => {
    const { at, app, env } = reading(ctx, field(ctx.body, "env"));
    notArchived(app);
    const rec = recordIn(app, env, ctx.params.recordId);
    const body = text(ctx.body, "body").trim();
    if (!body) throw new HttpError(400, "Write a comment first.");
    if ([...body].length > COMMENT_MAX) {
      throw new HttpError(400, `Keep a comment to ${COMMENT_MAX.toLocaleString("en")} characters.`);
    }
    const comment = { id: newId(x.state, "cmt"), authorId: at.me.id, body, createdAt: nowIso() };
    rec.comments.push(comment);
    x.recordsChanged(app, env, rec.entity, [rec.id], "commented");
    return { ...comment };
  });

  r.on("POST", "/api/apps/:id/views", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    notArchived(app);
    const view: ViewRec = { id: newId(x.state, "view"), ...readView(x, app, ctx.body) };
    app.views.push(view);
    return structuredClone(view);
  });

  r.on("PUT", "/api/apps/:id/views/:viewId", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    notArchived(app);
    const view = app.views.find((v) => v.id === ctx.params.viewId);
    if (!view) throw new HttpError(404, "That view isn't here.");
    Object.assign(view, readView(x, app, ctx.body));
    return structuredClone(view);
  });

  r.on("DELETE", "/api/apps/:id/views/:viewId", (ctx) => {
    const at = appsGate(x, ctx);
    const app = appFor(x, at, ctx.params.id);
    const before = app.views.length;
    app.views = app.views.filter((v) => v.id !== ctx.params.viewId);
    if (app.views.length === before) throw new HttpError(404, "That view isn't here.");
    return {};
  });

  return r;
}
