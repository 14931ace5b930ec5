// Knowledge, as far as projects use it: the overview and making a page. A project's pages are
// for its members, a room's for those who may read the room, the rest for everyone.
//
// - GET /api/knowledge: {index, pages, proposals, needsYou, dueForYou, settings: {reviewDays,
//   trustedAgentIds}}; pages are summaries the viewer may see.
// - POST /api/knowledge/pages {title, roomId | projectId, tags?, editPolicy?, body?}: {page};
//   a project page needs its members (403), a room page someone who may read the room.
//   Told as "knowledge.changed" {pageId} to whoever may see it.
// Without the feature "knowledge" both answer 404. Controls: GET /_control/knowledge: every
// page, with its workspace.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec } from "./named.ts";
import { projectFor, projectIn, roleOf } from "./projects.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace } from "./rest.ts";
import { newId, type MemberRec, type State } from "./state.ts";

type Rec = Record<string, unknown>;

const TITLE_MAX = 200;
const BODY_MAX = 200_000;
const TAG_MAX = 32;
const TAGS_MAX = 10;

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
  updatedBy: string | null;
  updatedAt: string;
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

function indexOf(state: State, workspaceId: string): PageRec {
  const pages = pagesOf(state);
  let index = pages.find((p) => p.workspaceId === workspaceId && p.kind === "index");
  if (!index) {
    index = {
      id: newId(state, "kp"),
      workspaceId,
      kind: "index",
      title: "Start here",
      slug: "start-here",
      body: "What everyone here should know first.",
      tags: [],
      version: 1,
      roomId: null,
      projectId: null,
      editPolicy: "members",
      ownerId: null,
      updatedBy: null,
      updatedAt: new Date(0).toISOString(),
    };
    pages.push(index);
  }
  return index;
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

const excerpt = (body: string) => {
  const flat = body
    .replace(/[#*_`>[\]]/g, "")
    .replace(/\s+/g, " ")
    .trim();
  return flat.length > 160 ? `${flat.slice(0, 159)}…` : flat;
};

function summaryOf(page: PageRec): Rec {
  return {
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
    memberId: null,
    updatedAt: page.updatedAt,
  };
}

function pageView(page: PageRec, me: MemberRec): Rec {
  const { workspaceId: _w, ...rest } = page;
  const manages = page.ownerId === me.id || me.role === "owner";
  return {
    ...rest,
    fromMessage: false,
    canEdit: page.editPolicy === "members" || manages,
    canManage: manages,
  };
}

export function withKnowledge(state: State, ctx: Ctx) {
  const at = inWorkspace(state, ctx);
  if (!at.ws.features.includes("knowledge")) throw new HttpError(404, "Not found.");
  return at;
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
    return {
      index: summaryOf(index),
      pages: pages.map(summaryOf),
      proposals: [],
      needsYou: 0,
      dueForYou: 0,
      settings: { reviewDays: 90, trustedAgentIds: [] },
    };
  });

  r.on("POST", "/api/knowledge/pages", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const title = text(b, "title").trim();
    if (!title) throw new HttpError(400, "Give the page a title.");
    if ([...title].length > TITLE_MAX)
      throw new HttpError(400, "Keep the title under 200 characters.");
    const body = text(b, "body");
    if (body.length > BODY_MAX) throw new HttpError(400, "That page is too long.");
    const projectId = text(b, "projectId") || null;
    const roomId = text(b, "roomId") || null;
    if (projectId && roomId)
      throw new HttpError(400, "A page is for a room or a project, not both.");
    if (projectId) projectFor(state, at, projectId, "member");
    if (roomId) conversationFor(state, at, roomId);
    const editPolicy = text(b, "editPolicy") || "members";
    if (editPolicy !== "members" && editPolicy !== "owners") {
      throw new HttpError(400, "editPolicy is members or owners.");
    }
    const pages = pagesOf(state);
    indexOf(state, at.ws.id);
    const page: PageRec = {
      id: newId(state, "kp"),
      workspaceId: at.ws.id,
      kind: "topic",
      title,
      slug: slugFor(pages, at.ws.id, title),
      body,
      tags: normaliseTags(field(b, "tags")),
      version: 1,
      roomId,
      projectId,
      editPolicy,
      ownerId: at.me.id,
      updatedBy: at.me.id,
      updatedAt: new Date().toISOString(),
    };
    pages.push(page);
    const readers = state.members
      .filter((m) => m.workspaceId === at.ws.id && m.kind === "human" && !m.removedAt)
      .filter((m) => mayRead(state, page, m))
      .map((m) => m.id);
    realtime.sendTo(at.ws.id, readers, { type: "knowledge.changed", pageId: page.id });
    return { page: pageView(page, at.me) };
  });

  return r;
}

export function knowledgeControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  r.on("GET", "/_control/knowledge", () => pagesOf(controls.state));
  return r;
}
