// Knowledge pages: the overview, pages with their versions, slugs, search, history and restore,
// page settings and deleting. A project's pages are for its members, a room's for those who may
// read the room, the rest for everyone.
//
// - GET /api/knowledge: {index, pages, proposals, needsYou, dueForYou, settings: {reviewDays,
//   trustedAgentIds}}; pages are summaries the viewer may see.
// - POST /api/knowledge/pages {title, roomId | projectId, tags?, editPolicy?, body?}: {page};
//   a project page needs its members (403), a room page someone who may read the room.
// - GET /api/knowledge/pages/:id: {page, entries, proposals}; 404 when gone or hidden.
// - GET /api/knowledge/slugs/:slug: {page}.
// - PATCH /api/knowledge/pages/:id {title?, tags, body, baseVersion}: {page}; 409 when a newer
//   version than baseVersion exists, 403 for someone who may not edit it.
// - PUT /api/knowledge/pages/:id/settings any of {editPolicy, ownerId, roomId}: {page}.
// - DELETE /api/knowledge/pages/:id: topic pages only.
// - GET .../pages/:id/history: {revisions} newest first; GET .../history/:version: {title,
//   body}; POST .../pages/:id/restore {version}: {page}, a new version.
// - GET /api/knowledge/search?q=&limit=: {results: [{page, snippet}]}, matched words in « ».
// Every change is told as "knowledge.changed" {pageId} to whoever may see the page. Without the
// feature "knowledge" each answers 404. Facts, proposals, bios and settings come from layers
// that add themselves with `extendKnowledge`.
// Controls: GET /_control/knowledge: every page; POST /_control/knowledge/pages {title, body?,
// by? (a handle; the workspace owner by default), roomId?, tags?, editPolicy?}: the page.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import { projectFor, projectIn, roleOf } from "./projects.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type MemberRec, type State } from "./state.ts";

type Rec = Record<string, unknown>;

const TITLE_MAX = 200;
const BODY_MAX = 200_000;
const TAG_MAX = 32;
const TAGS_MAX = 10;
const SEARCH_LIMIT = 20;
const SNIPPET_BEFORE = 40;
const SNIPPET_LENGTH = 160;

export type RevisionVia = "create" | "edit" | "agent" | "proposal" | "restore";

export interface RevisionRec {
  version: number;
  via: RevisionVia;
  restoredVersion: number | null;
  editedBy: string | null;
  createdAt: string;
  note: string | null;
  title: string;
  body: string;
}

export interface PageRec {
  id: string;
  workspaceId: string;
  kind: "index" | "topic" | "bio";
  title: string;
  slug: string;
  body: string;
  tags: string[];
  version: number;
  roomId: string | null;
  projectId: string | null;
  editPolicy: "members" | "owners";
  ownerId: string | null;
  /** The bio's person. */
  memberId: string | null;
  fromMessage: boolean;
  updatedBy: string | null;
  updatedAt: string;
  revisions: RevisionRec[];
}

/** What other layers add to the answers here: facts, proposals, counts and settings. */
export interface KnowledgeExtras {
  page?(state: State, page: PageRec, me: MemberRec): { entries?: unknown[]; proposals?: unknown[] };
  summary?(state: State, page: PageRec, me: MemberRec): Rec;
  overview?(state: State, workspaceId: string, me: MemberRec): Rec;
}

const extras: KnowledgeExtras[] = [];

/** Adds a layer's fields to the knowledge answers; returns how to take them off again. */
export function extendKnowledge(extra: KnowledgeExtras): () => void {
  // Every server in a process builds its routes; a layer counts once.
  if (!extras.includes(extra)) extras.push(extra);
  return () => {
    const at = extras.indexOf(extra);
    if (at >= 0) extras.splice(at, 1);
  };
}

const stores = new WeakMap<State, PageRec[]>();

export function pagesOf(state: State): PageRec[] {
  let pages = stores.get(state);
  if (!pages) {
    pages = [];
    stores.set(state, pages);
  }
  return pages;
}

export function resetKnowledge(state: State): void {
  pagesOf(state).length = 0;
}

/** Tags as people type them: split at commas and lines, "#" dropped, lower case, once each. */
export function normaliseTags(value: unknown): string[] {
  const raw = Array.isArray(value) ? value.filter((x) => typeof x === "string") : [];
  const out: string[] = [];
  for (const piece of (raw as string[]).flatMap((t) => t.split(/[,\n]/))) {
    const tag = piece
      .trim()
      .replace(/^#+/, "")
      .toLowerCase()
      .replace(/\s+/g, "-")
      .slice(0, TAG_MAX);
    if (tag && !out.includes(tag)) out.push(tag);
  }
  return out.slice(0, TAGS_MAX);
}

export function slugFor(pages: PageRec[], workspaceId: string, title: string): string {
  const base =
    title
      .toLowerCase()
      .normalize("NFKD")
      .replace(/\p{M}/gu, "")
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "")
      .slice(0, 60) || "page";
  let slug = base;
  for (let n = 2; pages.some((p) => p.workspaceId === workspaceId && p.slug === slug); n++) {
    slug = `${base}-${n}`;
  }
  return slug;
}

const nowIso = () => new Date().toISOString();

/** Adds a version to a page after its fields changed. */
export function addRevision(
  page: PageRec,
  via: RevisionVia,
  editedBy: string | null,
  extra: { note?: string | null; restoredVersion?: number | null } = {},
): void {
  page.updatedBy = editedBy;
  page.updatedAt = nowIso();
  page.revisions.push({
    version: page.version,
    via,
    restoredVersion: extra.restoredVersion ?? null,
    editedBy,
    createdAt: page.updatedAt,
    note: extra.note ?? null,
    title: page.title,
    body: page.body,
  });
}

/** Writes a new version of the page's text, kept in its history. */
export function writeVersion(
  page: PageRec,
  text: { title: string; body: string },
  via: RevisionVia,
  by: string | null,
  extra: { note?: string | null; restoredVersion?: number | null } = {},
): void {
  page.title = text.title;
  page.body = text.body;
  page.version += 1;
  addRevision(page, via, by, extra);
}

/** A new page, its first version kept. */
export function makePage(
  state: State,
  fields: Partial<PageRec> & Pick<PageRec, "workspaceId" | "title">,
  by: string | null,
  via: RevisionVia = "create",
): PageRec {
  const pages = pagesOf(state);
  const page: PageRec = {
    id: newId(state, "kp"),
    kind: "topic",
    slug: slugFor(pages, fields.workspaceId, fields.title),
    body: "",
    tags: [],
    version: 1,
    roomId: null,
    projectId: null,
    editPolicy: "members",
    ownerId: by,
    memberId: null,
    fromMessage: false,
    updatedBy: by,
    updatedAt: nowIso(),
    ...fields,
    revisions: [],
  };
  addRevision(page, via, by);
  pages.push(page);
  return page;
}

export function indexOf(state: State, workspaceId: string): PageRec {
  const pages = pagesOf(state);
  const index = pages.find((p) => p.workspaceId === workspaceId && p.kind === "index");
  if (index) return index;
  // Stamped when it's made, like any page: a fresh server's first page is new, not decades old.
  return makePage(
    state,
    {
      workspaceId,
      kind: "index",
      title: "Start here",
      body: "What everyone here should know first.",
      ownerId: null,
    },
    null,
  );
}

/** Whether a person may read the page. */
export function mayRead(state: State, page: PageRec, me: MemberRec): boolean {
  if (page.projectId) {
    const project = projectIn(state, page.workspaceId, page.projectId);
    return !!project && !!roleOf(project, me.id);
  }
  if (page.roomId) {
    const room = state.conversations.find((c) => c.id === page.roomId);
    return !!room && (room.memberIds.includes(me.id) || (room.kind === "room" && !room.private));
  }
  return true;
}

/** Its keeper and workspace owners decide its settings. */
export function mayManage(page: PageRec, me: MemberRec): boolean {
  return page.ownerId === me.id || me.role === "owner";
}

export function mayEdit(state: State, page: PageRec, me: MemberRec): boolean {
  if (page.kind === "bio") return page.memberId === me.id || me.role === "owner";
  return mayRead(state, page, me) && (page.editPolicy === "members" || mayManage(page, me));
}

/** Text without Markdown's marks, on one line. */
const plain = (body: string) =>
  body
    .replace(/[#*_`>[\]]/g, "")
    .replace(/\s+/g, " ")
    .trim();

const excerpt = (body: string) => {
  const flat = plain(body);
  return flat.length > 160 ? `${flat.slice(0, 159)}…` : flat;
};

export function summaryOf(state: State, page: PageRec, me: MemberRec): Rec {
  let out: Rec = {
    id: page.id,
    kind: page.kind,
    title: page.title,
    slug: page.slug,
    excerpt: excerpt(page.body),
    roomId: page.roomId,
    projectId: page.projectId,
    tags: page.tags,
    dueEntries: 0,
    pendingProposals: 0,
    memberId: page.memberId,
    updatedAt: page.updatedAt,
  };
  for (const extra of extras)
    if (extra.summary) out = { ...out, ...extra.summary(state, page, me) };
  return out;
}

export function pageView(state: State, page: PageRec, me: MemberRec): Rec {
  const { workspaceId: _w, revisions: _r, memberId: _m, ...rest } = page;
  return {
    ...rest,
    canEdit: mayEdit(state, page, me),
    canManage: mayManage(page, me),
  };
}

/** Tells everyone who may see the page that it changed. */
export function tellChanged(state: State, realtime: Realtime, page: PageRec): void {
  const readers = state.members
    .filter((m) => m.workspaceId === page.workspaceId && m.kind === "human" && !m.removedAt)
    .filter((m) => mayRead(state, page, m))
    .map((m) => m.id);
  realtime.sendTo(page.workspaceId, readers, { type: "knowledge.changed", pageId: page.id });
}

export function withKnowledge(state: State, ctx: Ctx): InWorkspace {
  const at = inWorkspace(state, ctx);
  if (!at.ws.features.includes("knowledge")) throw new HttpError(404, "Not found.");
  return at;
}

/** The page by id for someone who may read it; 404 otherwise, as if it weren't there. */
export function readablePage(state: State, at: InWorkspace, id: string): PageRec {
  indexOf(state, at.ws.id);
  const page = pagesOf(state).find((p) => p.id === id && p.workspaceId === at.ws.id);
  if (!page || !mayRead(state, page, at.me)) {
    throw new HttpError(404, "This page was deleted, or isn't one you can see any more.");
  }
  return page;
}

function checkedTitle(value: string): string {
  const title = value.trim();
  if (!title) throw new HttpError(400, "Give the page a title.");
  if ([...title].length > TITLE_MAX) {
    throw new HttpError(400, "Keep the title under 200 characters.");
  }
  return title;
}

function checkedBody(value: string): string {
  if (value.length > BODY_MAX) throw new HttpError(400, "That page is too long.");
  return value;
}

function checkedPolicy(value: string): "members" | "owners" {
  if (value !== "members" && value !== "owners") {
    throw new HttpError(400, "editPolicy is members or owners.");
  }
  return value;
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The words of a query, lower-cased, each once. */
export function queryWords(q: string): string[] {
  return [...new Set(q.toLowerCase().split(/\s+/).filter(Boolean))];
}

/** A stretch of the text around the first matched word, every matched word in « ». */
export function snippetOf(text: string, words: readonly string[]): string {
  const flat = plain(text);
  const lower = flat.toLowerCase();
  const first = Math.min(...words.map((w) => lower.indexOf(w)).filter((i) => i >= 0));
  const start = Number.isFinite(first) ? Math.max(0, first - SNIPPET_BEFORE) : 0;
  const end = Math.min(flat.length, start + SNIPPET_LENGTH);
  const cut = flat.slice(start, end).replace(/[«»]/g, "");
  const pattern = new RegExp(words.map(escapeRegExp).join("|"), "gi");
  const marked = cut.replace(pattern, (m) => `«${m}»`);
  return `${start > 0 ? "…" : ""}${marked}${end < flat.length ? "…" : ""}`;
}

export function knowledgeApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = () => controls.state;

  r.on("GET", "/api/knowledge", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const index = indexOf(state, at.ws.id);
    const pages = pagesOf(state).filter(
      (p) => p.workspaceId === at.ws.id && p !== index && mayRead(state, p, at.me),
    );
    let out: Rec = {
      index: summaryOf(state, index, at.me),
      pages: pages.map((p) => summaryOf(state, p, at.me)),
      proposals: [],
      needsYou: 0,
      dueForYou: 0,
      settings: { reviewDays: 90, trustedAgentIds: [] },
    };
    for (const extra of extras) {
      if (extra.overview) out = { ...out, ...extra.overview(state, at.ws.id, at.me) };
    }
    return out;
  });

  r.on("GET", "/api/knowledge/search", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const words = queryWords(ctx.query.get("q") ?? "");
    const limit = Math.max(1, Math.min(Number(ctx.query.get("limit")) || SEARCH_LIMIT, 100));
    if (words.length === 0) return { results: [] };
    indexOf(state, at.ws.id);
    const results: Rec[] = [];
    for (const page of pagesOf(state)) {
      if (page.workspaceId !== at.ws.id || !mayRead(state, page, at.me)) continue;
      const haystack = `${page.title}\n${page.tags.join(" ")}\n${page.body}`.toLowerCase();
      if (!words.every((w) => haystack.includes(w))) continue;
      const inBody = words.some((w) => page.body.toLowerCase().includes(w));
      results.push({
        page: summaryOf(state, page, at.me),
        snippet: snippetOf(inBody ? page.body : page.title, words),
      });
      if (results.length >= limit) break;
    }
    return { results };
  });

  r.on("POST", "/api/knowledge/pages", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const title = checkedTitle(text(b, "title"));
    const body = checkedBody(text(b, "body"));
    const projectId = text(b, "projectId") || null;
    const roomId = text(b, "roomId") || null;
    if (projectId && roomId)
      throw new HttpError(400, "A page is for a room or a project, not both.");
    if (projectId) projectFor(state, at, projectId, "member");
    if (roomId) conversationFor(state, at, roomId);
    const editPolicy = checkedPolicy(text(b, "editPolicy") || "members");
    indexOf(state, at.ws.id);
    const page = makePage(
      state,
      {
        workspaceId: at.ws.id,
        title,
        body,
        tags: normaliseTags(field(b, "tags")),
        roomId,
        projectId,
        editPolicy,
      },
      at.me.id,
    );
    tellChanged(state, realtime, page);
    return { page: pageView(state, page, at.me) };
  });

  r.on("GET", "/api/knowledge/pages/:id", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    let out: Rec = { page: pageView(state, page, at.me), entries: [], proposals: [] };
    for (const extra of extras) if (extra.page) out = { ...out, ...extra.page(state, page, at.me) };
    return out;
  });

  r.on("GET", "/api/knowledge/slugs/:slug", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    indexOf(state, at.ws.id);
    const slug = ctx.params.slug!.trim().toLowerCase();
    const page = pagesOf(state).find(
      (p) => p.workspaceId === at.ws.id && p.slug === slug && mayRead(state, p, at.me),
    );
    if (!page) throw new HttpError(404, "No page has that name.");
    return { page: pageView(state, page, at.me) };
  });

  r.on("PATCH", "/api/knowledge/pages/:id", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    if (!mayEdit(state, page, at.me)) {
      throw new HttpError(403, "Only its owner and workspace owners edit this page.");
    }
    const b = isRec(ctx.body) ? ctx.body : {};
    const base = field(b, "baseVersion");
    if (typeof base !== "number") throw new HttpError(400, "Say which version you edited.");
    if (base !== page.version) {
      throw new HttpError(
        409,
        `Someone saved this page while you were editing (now version ${page.version}). Your text isn't saved.`,
      );
    }
    const title = field(b, "title") === undefined ? page.title : checkedTitle(text(b, "title"));
    if (page.kind === "bio" && title !== page.title) {
      throw new HttpError(400, "A bio keeps its person's name.");
    }
    const body = checkedBody(text(b, "body"));
    if (field(b, "tags") !== undefined) page.tags = normaliseTags(field(b, "tags"));
    writeVersion(page, { title, body }, "edit", at.me.id);
    tellChanged(state, realtime, page);
    return { page: pageView(state, page, at.me) };
  });

  r.on("PUT", "/api/knowledge/pages/:id/settings", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    if (!mayManage(page, at.me)) {
      throw new HttpError(403, "Only its keeper and workspace owners change its settings.");
    }
    const b = isRec(ctx.body) ? ctx.body : {};
    const before = { ...page };
    if (field(b, "editPolicy") !== undefined)
      page.editPolicy = checkedPolicy(text(b, "editPolicy"));
    if (field(b, "ownerId") !== undefined) {
      const ownerId = text(b, "ownerId") || null;
      const keeper = ownerId && state.members.find((m) => m.id === ownerId);
      if (ownerId && (!keeper || keeper.workspaceId !== at.ws.id || keeper.kind !== "human")) {
        throw new HttpError(400, "That person isn't in the workspace.");
      }
      page.ownerId = ownerId;
    }
    if (field(b, "roomId") !== undefined) {
      const roomId = text(b, "roomId") || null;
      if (roomId !== page.roomId) {
        if (page.projectId || page.kind !== "topic") {
          throw new HttpError(400, "This page's readers are fixed.");
        }
        if (page.fromMessage) {
          throw new HttpError(400, "It was saved from a message, so it stays with that room.");
        }
        if (roomId) conversationFor(state, at, roomId);
      }
      page.roomId = roomId;
    }
    page.updatedAt = nowIso();
    // Those who lost sight of it hear of it too.
    const watchers = { ...before } as PageRec;
    tellChanged(state, realtime, watchers);
    if (before.roomId !== page.roomId) tellChanged(state, realtime, page);
    return { page: pageView(state, page, at.me) };
  });

  r.on("DELETE", "/api/knowledge/pages/:id", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    if (page.kind !== "topic") throw new HttpError(400, "Only ordinary pages can be deleted.");
    if (!mayManage(page, at.me)) {
      throw new HttpError(403, "Only its keeper and workspace owners delete this page.");
    }
    const pages = pagesOf(state);
    pages.splice(pages.indexOf(page), 1);
    tellChanged(state, realtime, page);
    return {};
  });

  r.on("GET", "/api/knowledge/pages/:id/history", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    const revisions = [...page.revisions]
      .reverse()
      .map(({ title: _t, body: _b, ...revision }) => revision);
    return { revisions };
  });

  r.on("GET", "/api/knowledge/pages/:id/history/:version", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    const revision = page.revisions.find((x) => String(x.version) === ctx.params.version);
    if (!revision) throw new HttpError(404, "That version isn't kept.");
    return { title: revision.title, body: revision.body };
  });

  r.on("POST", "/api/knowledge/pages/:id/restore", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    if (!mayEdit(state, page, at.me)) {
      throw new HttpError(403, "Only people who can edit this page restore a version.");
    }
    const version = field(ctx.body, "version");
    const revision = page.revisions.find((x) => x.version === version);
    if (!revision) throw new HttpError(404, "That version isn't kept.");
    if (revision.version === page.version) throw new HttpError(400, "That's the page now.");
    writeVersion(page, revision, "restore", at.me.id, { restoredVersion: revision.version });
    tellChanged(state, realtime, page);
    return { page: pageView(state, page, at.me) };
  });

  return r;
}

export function knowledgeControl(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  r.on("GET", "/_control/knowledge", () =>
    pagesOf(controls.state).map(({ revisions: _r, ...page }) => page),
  );
  r.on("POST", "/_control/knowledge/pages", (ctx) => {
    const state = controls.state;
    const b = isRec(ctx.body) ? ctx.body : {};
    const workspaceId = text(b, "workspaceId") || "w-atlas";
    const by = text(b, "by");
    const author = state.members.find(
      (m) =>
        m.workspaceId === workspaceId &&
        (by ? m.handle === by : m.role === "owner" && m.kind === "human"),
    );
    if (!author) throw new HttpError(400, "No such person in that workspace.");
    indexOf(state, workspaceId);
    const page = makePage(
      state,
      {
        workspaceId,
        title: checkedTitle(text(b, "title")),
        body: checkedBody(text(b, "body")),
        tags: normaliseTags(field(b, "tags")),
        roomId: text(b, "roomId") || null,
        editPolicy: checkedPolicy(text(b, "editPolicy") || "members"),
      },
      author.id,
    );
    tellChanged(state, realtime, page);
    return page;
  });
  return r;
}
