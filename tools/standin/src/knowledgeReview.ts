// Knowledge kept checked and decided on: facts with their reviews, bios, proposals (agents' and
// the ones "Save to knowledge" keeps in messages.ts), and the workspace's Knowledge settings.
// It sits above knowledge.ts and adds to its answers what they carry of these.
//
// - GET /api/knowledge: the pages' `dueEntries` and `pendingProposals`; the open proposals the
//   viewer may decide, `needsYou`, `dueForYou` (the viewer's due facts) and `settings`.
// - GET /api/knowledge/pages/:id: with `entries` (facts not removed) and `proposals`.
// - POST /api/knowledge/pages/:id/entries {text, ownerId}; PATCH /api/knowledge/entries/:id
//   {text, ownerId}: page editors only; editing doesn't count as checking.
// - POST /api/knowledge/entries/:id/review {action, evidence, text?}: editors and the keeper;
//   GET .../reviews: newest first.
// - GET/PUT /api/knowledge/bios/:memberId: the person and workspace owners write it; a stale
//   `baseVersion` is 409. Each save is a version of the bio page.
// - POST /api/knowledge/proposals/:id/approve {} | {body, title}: {pageId}, a version "proposal";
//   .../reject {note}.
// - PUT /api/knowledge/settings {reviewDays} | {trustedAgentIds}: workspace owners.
// A fact is due once it wasn't checked for the workspace's review period. Changes are told as
// "knowledge.changed" {pageId} to whoever may read the page ({pageId: null} for settings).
//
// Controls: POST /_control/knowledge/proposals {agent, for?, page?, title?, body, summary?}:
// an agent's proposal (applied at once, as a version "agent", for a trusted agent when the
// person may edit the page);
// POST /_control/knowledge/facts {page, text, owner?, context?, addedBy?}: a fact as an agent or
// person added it; POST /_control/knowledge/due {page?, fact?}: facts fall due now;
// GET /_control/knowledge/review: everything kept here.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import {
  extendKnowledge,
  makePage,
  mayEdit,
  mayRead,
  pagesOf,
  readablePage,
  tellChanged,
  withKnowledge,
  writeVersion,
  type KnowledgeExtras,
  type PageRec,
} from "./knowledge.ts";
import { messageExtras } from "./messages.ts";
import { agentNamed, isRec, person, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { newId, type MemberRec, type State, type WorkspaceRec } from "./state.ts";

type Rec = Record<string, unknown>;

const DAY = 86_400_000;
const FACT_MAX = 2000;
const EVIDENCE_MAX = 2000;
const NOTE_MAX = 2000;
const BIO_MAX = 20_000;
const TITLE_MAX = 120;
const BODY_MAX = 200_000;
const DEFAULT_REVIEW_DAYS = 90;

interface FactRec {
  id: string;
  pageId: string;
  text: string;
  ownerId: string | null;
  validatedAt: string;
  validatedBy: string | null;
  evidence: string;
  createdAt: string;
  updatedAt: string;
  context: Rec | null;
  removed: boolean;
}

interface ReviewRec {
  id: string;
  factId: string;
  action: "confirm" | "update" | "remove";
  reviewedBy: string;
  createdAt: string;
  evidence: string;
  beforeText: string | null;
  afterText: string | null;
}

interface ProposalRec {
  id: string;
  workspaceId: string;
  pageId: string | null;
  title: string;
  body: string;
  summary: string;
  /** The page's version when it was proposed: a newer one makes it stale. */
  baseVersion: number;
  requestedBy: string | null;
  agentId: string | null;
  sourceMessageId: string | null;
  /** Where a new page from a message goes. */
  roomId: string | null;
  createdAt: string;
  state: "open" | "approved" | "rejected";
  note: string;
}

interface Settings {
  reviewDays: number;
  trustedAgentIds: string[];
}

interface Store {
  facts: FactRec[];
  reviews: ReviewRec[];
  proposals: ProposalRec[];
  settings: Map<string, Settings>;
  /** Bio page id → the three parts it is written from. */
  bios: Map<string, BioParts>;
}

interface BioParts {
  responsibilities: string;
  goals: string;
  more: string;
}

const stores = new WeakMap<State, Store>();

function storeOf(state: State): Store {
  let store = stores.get(state);
  if (!store) {
    store = {
      facts: [],
      reviews: [],
      proposals: [],
      settings: new Map(),
      bios: new Map(),
    };
    stores.set(state, store);
  }
  return store;
}

const nowIso = () => new Date().toISOString();

function settingsOf(store: Store, workspaceId: string): Settings {
  let settings = store.settings.get(workspaceId);
  if (!settings) {
    settings = { reviewDays: DEFAULT_REVIEW_DAYS, trustedAgentIds: [] };
    store.settings.set(workspaceId, settings);
  }
  return settings;
}

function pageOf(state: State, workspaceId: string, id: string): PageRec | undefined {
  return pagesOf(state).find((p) => p.id === id && p.workspaceId === workspaceId);
}

function isDue(fact: FactRec, settings: Settings, now = Date.now()): boolean {
  return !fact.removed && now - Date.parse(fact.validatedAt) >= settings.reviewDays * DAY;
}

function factView(fact: FactRec, settings: Settings): Rec {
  const { pageId: _p, removed: _r, ...rest } = fact;
  return {
    ...rest,
    review: isDue(fact, settings) ? "due" : null,
    dueAt: new Date(Date.parse(fact.validatedAt) + settings.reviewDays * DAY).toISOString(),
  };
}

/** The room a new page from a message goes to, as a page record would hold it. */
function roomPage(workspaceId: string, roomId: string | null): PageRec {
  return { workspaceId, roomId, projectId: null, kind: "topic" } as PageRec;
}

/** "Save to knowledge" keeps only the message and who asked: each becomes a proposal once. */
function takeMessageProposals(state: State): void {
  const store = storeOf(state);
  for (const saved of messageExtras(state).proposals) {
    if (store.proposals.some((p) => p.id === saved.id)) continue;
    const message = state.messages.find((m) => m.id === saved.messageId);
    const room = state.conversations.find((c) => c.id === message?.roomId);
    if (!message || !room) continue;
    const firstLine =
      message.body
        .split("\n")
        .map((l) => l.replace(/[#*_`>]/g, "").trim())
        .find(Boolean) ?? "From a message";
    store.proposals.push({
      id: saved.id,
      workspaceId: room.workspaceId,
      pageId: null,
      title: [...firstLine].slice(0, TITLE_MAX).join(""),
      body: message.body,
      summary: "",
      baseVersion: 0,
      requestedBy: saved.memberId,
      agentId: null,
      sourceMessageId: message.id,
      roomId: room.id,
      createdAt: nowIso(),
      state: "open",
      note: "",
    });
  }
}

function proposalPage(state: State, p: ProposalRec): PageRec | null {
  return p.pageId ? (pageOf(state, p.workspaceId, p.pageId) ?? null) : null;
}

function maySee(state: State, p: ProposalRec, me: MemberRec): boolean {
  const page = proposalPage(state, p);
  if (p.pageId) return !!page && mayRead(state, page, me);
  return mayRead(state, roomPage(p.workspaceId, p.roomId), me);
}

function mayDecide(state: State, p: ProposalRec, me: MemberRec): boolean {
  if (me.kind !== "human") return false;
  const page = proposalPage(state, p);
  if (p.pageId) return !!page && mayEdit(state, page, me);
  return maySee(state, p, me);
}

function proposalView(state: State, p: ProposalRec, me: MemberRec): Rec {
  const page = proposalPage(state, p);
  const canDecide = mayDecide(state, p, me);
  return {
    id: p.id,
    pageId: p.pageId,
    title: p.title,
    body: p.body,
    summary: p.summary,
    current: page ? { title: page.title, body: page.body, version: page.version } : null,
    stale: !!page && page.version > p.baseVersion,
    requestedBy: p.requestedBy,
    agentId: p.agentId,
    sourceMessageId: p.sourceMessageId,
    createdAt: p.createdAt,
    needsYou: canDecide,
    canDecide,
  };
}

function openProposals(state: State, workspaceId: string): ProposalRec[] {
  takeMessageProposals(state);
  return storeOf(state).proposals.filter(
    (p) => p.workspaceId === workspaceId && p.state === "open",
  );
}

function bioBody(parts: BioParts): string {
  return [
    ["Responsibilities", parts.responsibilities],
    ["Current goals", parts.goals],
    ["Anything else", parts.more],
  ]
    .filter(([, t]) => t!.trim())
    .map(([head, t]) => `## ${head}\n\n${t!.trim()}`)
    .join("\n\n");
}

function bioPageOf(state: State, workspaceId: string, memberId: string): PageRec | undefined {
  return pagesOf(state).find(
    (p) => p.workspaceId === workspaceId && p.kind === "bio" && p.memberId === memberId,
  );
}

function keeperIn(state: State, ws: WorkspaceRec, value: unknown): string | null {
  if (value === null || value === undefined || value === "") return null;
  const keeper = state.members.find(
    (m) => m.id === value && m.workspaceId === ws.id && m.kind === "human" && !m.removedAt,
  );
  if (!keeper) throw new HttpError(400, "Choose someone in the workspace to look after it.");
  return keeper.id;
}

function factText(body: unknown, name = "text"): string {
  const value = text(body, name).trim();
  if (!value) throw new HttpError(400, "Write the fact.");
  if (value.length > FACT_MAX) throw new HttpError(400, "Keep a fact under 2,000 characters.");
  return value;
}

/** What the overview, its summaries and a page's answer carry of facts and proposals. */
const reviewExtras: KnowledgeExtras = {
  summary(state, page) {
    const store = storeOf(state);
    const settings = settingsOf(store, page.workspaceId);
    return {
      dueEntries: store.facts.filter((f) => f.pageId === page.id && isDue(f, settings)).length,
      pendingProposals: openProposals(state, page.workspaceId).filter((p) => p.pageId === page.id)
        .length,
    };
  },
  overview(state, workspaceId, me) {
    const store = storeOf(state);
    const settings = settingsOf(store, workspaceId);
    const waiting = openProposals(state, workspaceId).filter(
      (p) => maySee(state, p, me) && mayDecide(state, p, me),
    );
    const mine = store.facts.filter(
      (f) => f.ownerId === me.id && !!pageOf(state, workspaceId, f.pageId) && isDue(f, settings),
    );
    return {
      proposals: waiting.map((p) => proposalView(state, p, me)),
      needsYou: waiting.length,
      dueForYou: mine.length,
      settings: { ...settings },
    };
  },
  page(state, page, me) {
    const store = storeOf(state);
    const settings = settingsOf(store, page.workspaceId);
    return {
      entries: store.facts
        .filter((f) => f.pageId === page.id && !f.removed)
        .map((f) => factView(f, settings)),
      proposals: openProposals(state, page.workspaceId)
        .filter((p) => p.pageId === page.id)
        .map((p) => proposalView(state, p, me)),
    };
  },
};

export function knowledgeReviewApi(controls: Controls, realtime: Realtime, below: Router): Router {
  extendKnowledge(reviewExtras);
  const r = new Layered(below);
  const st = () => controls.state;
  const tell = (page: PageRec) => tellChanged(st(), realtime, page);

  r.on("POST", "/api/knowledge/pages/:id/entries", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const page = readablePage(state, at, ctx.params.id!);
    if (!mayEdit(state, page, at.me)) throw new HttpError(403, "Only its editors add facts here.");
    const at0 = nowIso();
    const fact: FactRec = {
      id: newId(state, "kf"),
      pageId: page.id,
      text: factText(ctx.body),
      ownerId: keeperIn(state, at.ws, field(ctx.body, "ownerId")),
      validatedAt: at0,
      validatedBy: at.me.id,
      evidence: "Added",
      createdAt: at0,
      updatedAt: at0,
      context: null,
      removed: false,
    };
    storeOf(state).facts.push(fact);
    tell(page);
    return { entry: factView(fact, settingsOf(storeOf(state), at.ws.id)) };
  });

  /** A fact the viewer may see, with its page. */
  const factFor = (ctx: Ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const fact = storeOf(state).facts.find((f) => f.id === ctx.params.id && !f.removed);
    const page = fact && pageOf(state, at.ws.id, fact.pageId);
    if (!fact || !page || !mayRead(state, page, at.me)) {
      throw new HttpError(404, "That fact was removed, or isn't one you can see.");
    }
    return { state, at, fact, page };
  };

  r.on("PATCH", "/api/knowledge/entries/:id", (ctx) => {
    const { state, at, fact, page } = factFor(ctx);
    if (!mayEdit(state, page, at.me)) throw new HttpError(403, "Only its editors change a fact.");
    Object.assign(fact, {
      text: factText(ctx.body),
      ownerId: keeperIn(state, at.ws, field(ctx.body, "ownerId")),
      updatedAt: nowIso(),
    });
    tell(page);
    return { entry: factView(fact, settingsOf(storeOf(state), at.ws.id)) };
  });

  r.on("POST", "/api/knowledge/entries/:id/review", (ctx) => {
    const { state, at, fact, page } = factFor(ctx);
    if (!mayEdit(state, page, at.me) && fact.ownerId !== at.me.id) {
      throw new HttpError(403, "Only its editors and the person who looks after it review it.");
    }
    const action = text(ctx.body, "action");
    if (action !== "confirm" && action !== "update" && action !== "remove") {
      throw new HttpError(400, "action is confirm, update or remove.");
    }
    const evidence = text(ctx.body, "evidence").trim();
    if (!evidence) throw new HttpError(400, "Say what you checked.");
    if (evidence.length > EVIDENCE_MAX) {
      throw new HttpError(400, "Keep the evidence under 2,000 characters.");
    }
    const before = fact.text;
    let after: string | null = null;
    if (action === "update") {
      after = factText(ctx.body);
      if (after === before) throw new HttpError(400, "The new text is the same as the old.");
    }
    const at0 = nowIso();
    if (action === "remove") fact.removed = true;
    else {
      Object.assign(fact, {
        text: after ?? fact.text,
        validatedAt: at0,
        validatedBy: at.me.id,
        evidence,
        updatedAt: at0,
      });
      // A person checking it makes it the project's behaviour, not a guess.
      if (fact.context) fact.context = { ...fact.context, status: "established", staleHead: null };
    }
    storeOf(state).reviews.push({
      id: newId(state, "kr"),
      factId: fact.id,
      action,
      reviewedBy: at.me.id,
      createdAt: at0,
      evidence,
      beforeText: action === "update" ? before : null,
      afterText: after,
    });
    tell(page);
    return action === "remove"
      ? {}
      : { entry: factView(fact, settingsOf(storeOf(state), at.ws.id)) };
  });

  r.on("GET", "/api/knowledge/entries/:id/reviews", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const store = storeOf(state);
    // Reviews stay readable after a removal.
    const fact = store.facts.find((f) => f.id === ctx.params.id);
    const page = fact && pageOf(state, at.ws.id, fact.pageId);
    if (!fact || !page || !mayRead(state, page, at.me)) {
      throw new HttpError(404, "That fact isn't one you can see.");
    }
    const reviews = store.reviews.filter((x) => x.factId === fact.id).reverse();
    return { reviews: reviews.map(({ factId: _f, ...rest }) => rest) };
  });

  const memberFor = (state: State, ws: WorkspaceRec, id: string) => {
    const m = state.members.find((x) => x.id === id && x.workspaceId === ws.id);
    if (!m || m.kind !== "human") throw new HttpError(404, "No such person in this workspace.");
    return m;
  };

  r.on("GET", "/api/knowledge/bios/:memberId", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const m = memberFor(state, at.ws, ctx.params.memberId!);
    const page = bioPageOf(state, at.ws.id, m.id);
    const parts = page ? storeOf(state).bios.get(page.id) : undefined;
    return {
      responsibilities: parts?.responsibilities ?? "",
      goals: parts?.goals ?? "",
      more: parts?.more ?? "",
      page: page ? { id: page.id, version: page.version, updatedAt: page.updatedAt } : null,
      canEdit: !m.removedAt && (m.id === at.me.id || at.me.role === "owner"),
    };
  });

  r.on("PUT", "/api/knowledge/bios/:memberId", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const m = memberFor(state, at.ws, ctx.params.memberId!);
    if (m.removedAt) throw new HttpError(404, "This person isn't in the workspace any more.");
    if (m.id !== at.me.id && at.me.role !== "owner") {
      throw new HttpError(403, "Only they and workspace owners write their bio.");
    }
    const parts: BioParts = {
      responsibilities: text(ctx.body, "responsibilities"),
      goals: text(ctx.body, "goals"),
      more: text(ctx.body, "more"),
    };
    if (Object.values(parts).some((t) => t.length > BIO_MAX)) {
      throw new HttpError(400, "Keep each part under 20,000 characters.");
    }
    const store = storeOf(state);
    let page = bioPageOf(state, at.ws.id, m.id);
    if (page) {
      const base = field(ctx.body, "baseVersion");
      if (base !== undefined && base !== page.version) {
        throw new HttpError(
          409,
          "Someone saved this bio since you opened it. Reload it to see theirs.",
        );
      }
      writeVersion(page, { title: page.title, body: bioBody(parts) }, "edit", at.me.id);
    } else {
      page = makePage(
        state,
        {
          workspaceId: at.ws.id,
          kind: "bio",
          title: m.displayName,
          body: bioBody(parts),
          editPolicy: "owners",
          ownerId: m.id,
          memberId: m.id,
        },
        at.me.id,
      );
    }
    store.bios.set(page.id, parts);
    tell(page);
    return { page: { id: page.id, version: page.version, updatedAt: page.updatedAt } };
  });

  const openProposal = (ctx: Ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    const p = openProposals(state, at.ws.id).find((x) => x.id === ctx.params.id);
    if (!p || !maySee(state, p, at.me)) {
      throw new HttpError(404, "That proposal was decided already, or isn't one you can see.");
    }
    if (!mayDecide(state, p, at.me)) {
      throw new HttpError(403, "Only people who can edit this page decide.");
    }
    return { state, at, p };
  };

  r.on("POST", "/api/knowledge/proposals/:id/approve", (ctx) => {
    const { state, at, p } = openProposal(ctx);
    const edited = field(ctx.body, "body");
    const body = typeof edited === "string" ? edited : p.body;
    if (!body.trim()) throw new HttpError(400, "The page can't be empty.");
    if (body.length > BODY_MAX) throw new HttpError(400, "That page is too long.");
    const title = [...(text(ctx.body, "title").trim() || p.title)].slice(0, TITLE_MAX).join("");
    let page = proposalPage(state, p);
    if (p.pageId && !page) {
      throw new HttpError(409, "That page was deleted, so the proposal can't be applied.");
    }
    if (page) writeVersion(page, { title, body }, "proposal", at.me.id);
    else {
      page = makePage(
        state,
        {
          workspaceId: p.workspaceId,
          title,
          body,
          roomId: p.roomId,
          ownerId: p.requestedBy,
          fromMessage: !!p.sourceMessageId,
        },
        at.me.id,
        "proposal",
      );
    }
    p.state = "approved";
    tell(page);
    return { pageId: page.id };
  });

  r.on("POST", "/api/knowledge/proposals/:id/reject", (ctx) => {
    const { state, p } = openProposal(ctx);
    const note = text(ctx.body, "note").trim();
    if (note.length > NOTE_MAX) throw new HttpError(400, "Keep the note under 2,000 characters.");
    Object.assign(p, { state: "rejected", note });
    const page = proposalPage(state, p);
    if (page) tell(page);
    return {};
  });

  r.on("PUT", "/api/knowledge/settings", (ctx) => {
    const state = st();
    const at = withKnowledge(state, ctx);
    if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners change these.");
    const settings = settingsOf(storeOf(state), at.ws.id);
    const days = field(ctx.body, "reviewDays");
    const trusted = field(ctx.body, "trustedAgentIds");
    if (days !== undefined) {
      if (!Number.isInteger(days) || (days as number) < 1 || (days as number) > 3650) {
        throw new HttpError(400, "reviewDays is a whole number of days, from 1 to 3650.");
      }
      settings.reviewDays = days as number;
    } else if (Array.isArray(trusted)) {
      const agents = trusted.map((id) =>
        state.members.find((m) => m.id === id && m.workspaceId === at.ws.id && m.kind === "agent"),
      );
      if (agents.some((a) => !a)) throw new HttpError(400, "Those aren't all agents here.");
      settings.trustedAgentIds = [...new Set(agents.map((a) => a!.id))];
    } else throw new HttpError(400, "Send reviewDays or trustedAgentIds.");
    realtime.broadcast(at.ws.id, { type: "knowledge.changed", pageId: null });
    return { ...settings };
  });

  return r;
}

export function knowledgeReviewControl(
  controls: Controls,
  realtime: Realtime,
  below: Router,
): Router {
  const r = new Layered(below);
  const st = () => controls.state;
  const pageNamed = (state: State, ws: WorkspaceRec, name: unknown): PageRec => {
    const page = pagesOf(state).find(
      (p) => p.workspaceId === ws.id && (p.id === name || p.title === name || p.slug === name),
    );
    if (!page) throw new HttpError(404, `No page "${String(name)}" in ${ws.name}.`);
    return page;
  };
  const tell = (state: State, page: PageRec) => tellChanged(state, realtime, page);

  r.on("POST", "/_control/knowledge/proposals", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, field(body, "agent"));
    const forName = field(body, "for");
    const asker = forName === undefined ? null : person(state, ws, forName);
    const pageName = field(body, "page");
    const page =
      pageName === undefined || pageName === null ? null : pageNamed(state, ws, pageName);
    const proposed = text(body, "body");
    const title = text(body, "title").trim() || page?.title || "Untitled";
    const settings = settingsOf(storeOf(state), ws.id);
    // A trusted agent's edit applies at once where the person it works for could make it.
    if (
      page &&
      asker &&
      settings.trustedAgentIds.includes(agent.id) &&
      mayEdit(state, page, asker)
    ) {
      writeVersion(page, { title, body: proposed }, "agent", agent.id);
      tell(state, page);
      return { applied: true, pageId: page.id };
    }
    const p: ProposalRec = {
      id: newId(state, "kq"),
      workspaceId: ws.id,
      pageId: page?.id ?? null,
      title,
      body: proposed,
      summary: text(body, "summary"),
      // A stale one was read before the last version.
      baseVersion: (page?.version ?? 0) - (field(body, "stale") === true ? 1 : 0),
      requestedBy: asker?.id ?? null,
      agentId: agent.id,
      sourceMessageId: null,
      roomId: page?.roomId ?? null,
      createdAt: nowIso(),
      state: "open",
      note: "",
    };
    storeOf(state).proposals.push(p);
    if (page) tell(state, page);
    else realtime.broadcast(ws.id, { type: "knowledge.changed", pageId: null });
    return { id: p.id };
  });

  r.on("POST", "/_control/knowledge/facts", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const page = pageNamed(state, ws, field(body, "page"));
    const owner = field(body, "owner");
    const added = field(body, "addedBy");
    const context = field(body, "context");
    const at0 = nowIso();
    const fact: FactRec = {
      id: newId(state, "kf"),
      pageId: page.id,
      text: factText(body),
      ownerId: owner === undefined ? null : person(state, ws, owner).id,
      validatedAt: at0,
      validatedBy: added === undefined ? null : person(state, ws, added).id,
      evidence: "Added",
      createdAt: at0,
      updatedAt: at0,
      context: isRec(context) ? { kind: "fact", status: "established", ...context } : null,
      removed: false,
    };
    storeOf(state).facts.push(fact);
    tell(state, page);
    return { id: fact.id };
  });

  r.on("POST", "/_control/knowledge/due", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const store = storeOf(state);
    const pageName = field(body, "page");
    const page = pageName === undefined ? null : pageNamed(state, ws, pageName);
    const factId = field(body, "fact");
    const back = new Date(Date.now() - (settingsOf(store, ws.id).reviewDays + 1) * DAY);
    const facts = store.facts.filter(
      (f) =>
        !f.removed &&
        !!pageOf(state, ws.id, f.pageId) &&
        (!page || f.pageId === page.id) &&
        (factId === undefined || f.id === factId),
    );
    for (const f of facts) f.validatedAt = back.toISOString();
    for (const pageId of new Set(facts.map((f) => f.pageId)))
      tell(state, pageOf(state, ws.id, pageId)!);
    return { due: facts.length };
  });

  r.on("GET", "/_control/knowledge/review", () => {
    const state = st();
    takeMessageProposals(state);
    const store = storeOf(state);
    return {
      facts: store.facts,
      reviews: store.reviews,
      proposals: store.proposals,
      settings: Object.fromEntries(store.settings),
      bios: Object.fromEntries(store.bios),
    };
  });

  return r;
}
