// Automations over REST (automations.ts keeps them and runs them). Without the feature
// "automations" every route answers 404, as an older server.
//
// REST:
// - GET /api/automations[?roomId=]: automations (the room's; else those of the rooms the
//   viewer is in). GET /api/automations/:id: automation.
// - POST /api/automations/preview {definition…, roomId, authoringThreadId, automationId?}:
//   {summary, problems, nextRuns, prompt}.
// - POST /api/automations {definition…, roomId, authoringThreadId, signed, tryOnce,
//   proposalId?}: {automation, secrets, trial}; PATCH /api/automations/:id {definition…,
//   signed?}: {automation, secrets}. A definition with problems is refused (400, the first).
//   `secrets` {url, signingSecret?} is null unless a URL was made; `automation.hook.url` is
//   only in these answers.
// - DELETE /api/automations/:id {}; POST …/:id/run {tryOnce}: run record; POST …/pause and
//   …/resume {}: automation.
// - GET /api/automations/runs?automationId=&status=&trigger=&before=&limit=: {runs, more},
//   newest first, 20 a page (at most 100); GET /api/automations/runs/:runId: run record.
// - GET …/:id/revisions: revisions, newest first; POST …/:id/revisions/:n/restore: automation.
// - POST …/:id/webhook {signed}: {automation, secrets}, a new URL (and secret) replacing the
//   old; DELETE …/:id/webhook: automation, without its webhook.
// - GET …/:id/deliveries?status=held: held calls [{id, receivedAt, preview}], oldest first;
//   POST …/:id/deliveries {action: "replay" | "discard", ids?}: {count}.
// - GET /api/automation-proposals/:id: proposal; POST …/:id/dismiss {}: proposal.
// - POST /api/automation-hooks/:token (the webhook URL; no session): 202 {runRecordId} or
//   {held: true} while paused; 401 for a signed hook's call without the right signature; 404
//   for an unknown or replaced URL.
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { mayRead, nowIso } from "./named.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { updateSystem } from "./systemMessages.ts";
import type { ConversationRec } from "./state.ts";
import {
  RUN_STATUSES,
  TRIGGERS,
  readDefinition,
  review,
  type Definition,
  type Review,
  type RunStatus,
  type Trigger,
} from "./automationsDefinition.ts";
import { HOOK_PATH, hashToken, rawBody, signatureValid } from "./automationsHooks.ts";
import type {
  AutomationRec,
  AutomationsStandin,
  ProposalRec,
  RevisionRec,
  Secrets,
} from "./automations.ts";

type Rec = Record<string, unknown>;

const PAGE = 20;
const PAGE_MAX = 100;
const REPLAY_AT_ONCE = 10;
const PREVIEW_CHARS = 200;

export function automationsApi(x: AutomationsStandin, below: Router): Router {
  const st = () => x.state;
  const s = () => x.store;

  /** The workspace of the request, when it has automations; 404 otherwise, as an older server. */
  function gate(ctx: Ctx): InWorkspace {
    const at = inWorkspace(x.state, ctx);
    if (!at.ws.features.includes("automations")) throw new HttpError(404, "Not found.");
    return at;
  }

  function find(at: InWorkspace, id: string | undefined): AutomationRec {
    const a = x.store.automations.find((y) => y.id === id && y.workspaceId === at.ws.id);
    if (!a || !mayRead(x.roomOf(a), at.me.id)) {
      throw new HttpError(404, "That automation isn't here.");
    }
    x.refresh(a);
    return a;
  }

  function editable(at: InWorkspace, id: string | undefined): AutomationRec {
    const a = find(at, id);
    if (!x.canEdit(a, at.me)) {
      throw new HttpError(
        403,
        "Only its maker, the room's creator and workspace owners in the room can change it.",
      );
    }
    return a;
  }

  function revisionView(v: RevisionRec): Rec {
    return {
      revision: v.revision,
      note: v.note,
      createdBy: v.createdBy,
      createdAt: v.createdAt,
      definition: { name: v.definition.name, instructions: v.definition.instructions },
    };
  }

  function reviewFor(
    at: InWorkspace,
    d: Definition,
    room: ConversationRec,
    a: AutomationRec | null,
    authoringThreadId: string | null,
  ): Review {
    return review(d, {
      room,
      agent: x.member(d.agentId),
      runsFor: (a && x.member(a.createdBy)) || at.me,
      viewerId: at.me.id,
      authoringThreadId,
      now: Date.now(),
    });
  }

  function threadIn(room: ConversationRec, id: unknown): string | null {
    if (typeof id !== "string" || !id) return null;
    const root = x.state.messages.find((m) => m.id === id && m.roomId === room.id);
    if (!root) throw new HttpError(400, "That thread isn't in this room.");
    return root.parentId ?? root.id;
  }

  /** The room a new automation is for: one the viewer is in. */
  function roomToMake(at: InWorkspace, body: unknown): ConversationRec {
    const id = text(body, "roomId");
    if (!id) throw new HttpError(400, "Pick its room.");
    const room = conversationFor(x.state, at, id);
    if (room.kind !== "room") throw new HttpError(400, "Automations work in rooms.");
    if (!room.memberIds.includes(at.me.id)) {
      throw new HttpError(403, `Join #${room.name ?? "the room"} to make an automation there.`);
    }
    return room;
  }

  function proposal(at: InWorkspace, id: string | undefined): ProposalRec {
    const p = x.store.proposals.find((y) => y.id === id && y.workspaceId === at.ws.id);
    if (!p || !mayRead(x.roomOf(p), at.me.id)) {
      throw new HttpError(404, "That proposal isn't here.");
    }
    return p;
  }

  function openProposal(at: InWorkspace, room: ConversationRec, id: string): ProposalRec | null {
    if (!id) return null;
    const p = proposal(at, id);
    if (p.roomId !== room.id) throw new HttpError(400, "That proposal is for another room.");
    if (p.status !== "open") throw new HttpError(409, `That proposal was already ${p.status}.`);
    return p;
  }

  function runsPage(ctx: Ctx): Rec {
    const at = gate(ctx);
    const q = ctx.query;
    const one = q.get("automationId");
    const pool = one
      ? [find(at, one)]
      : x.store.automations.filter(
          (a) => a.workspaceId === at.ws.id && x.roomOf(a).memberIds.includes(at.me.id),
        );
    for (const a of pool) x.refresh(a);
    const status = q.get("status");
    if (status && !RUN_STATUSES.includes(status as RunStatus)) {
      throw new HttpError(400, `status is one of ${RUN_STATUSES.join(", ")}.`);
    }
    const trigger = q.get("trigger");
    if (trigger && !TRIGGERS.includes(trigger as Trigger)) {
      throw new HttpError(400, `trigger is one of ${TRIGGERS.join(", ")}.`);
    }
    const before = q.get("before");
    const cut = before ? Date.parse(before) : Infinity;
    if (Number.isNaN(cut)) throw new HttpError(400, "before is a time.");
    const limit = q.has("limit") ? Number(q.get("limit")) : PAGE;
    if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX) {
      throw new HttpError(400, `limit is 1 to ${PAGE_MAX}.`);
    }
    const ids = new Set(pool.map((a) => a.id));
    const found = x.store.runs
      .filter(
        (r) =>
          ids.has(r.automationId) &&
          (!status || r.status === status) &&
          (!trigger || r.trigger === trigger) &&
          Date.parse(r.createdAt) < cut,
      )
      .sort((m, n) => Date.parse(n.createdAt) - Date.parse(m.createdAt));
    return { runs: found.slice(0, limit).map((r) => x.runView(r)), more: found.length > limit };
  }

  /** A call to a webhook URL: no session, the URL (and a signed hook's signature) is the key. */
  async function called(ctx: Ctx): Promise<RawReply> {
    const body = await rawBody(ctx.req);
    const hash = hashToken(ctx.params.token ?? "");
    const a = x.store.automations.find((y) => y.hook?.tokenHash === hash);
    const ws = a && x.state.workspaces.find((w) => w.id === a.workspaceId);
    if (!a?.hook || !ws?.features.includes("automations")) throw new HttpError(404, "Not found.");
    const secret = a.hook.signingSecret;
    if (secret && !signatureValid(ctx.req, secret, body)) {
      throw new HttpError(401, "That call isn't signed with this webhook's signing secret.");
    }
    x.refresh(a);
    const payload = body.toString("utf8");
    if (!a.paused && x.stoppedByBudget(a)) x.pause(a, "budget", null);
    let answer: Rec;
    if (a.paused) {
      x.hold(a, payload);
      answer = { held: true };
    } else {
      answer = { runRecordId: x.start(a, "webhook", null, payload).id };
    }
    return new RawReply(
      "application/json; charset=utf-8",
      Buffer.from(JSON.stringify(answer)),
      {},
      202,
    );
  }

  const r = new Layered(below);

  r.on("GET", "/api/automations", (ctx) => {
    const at = gate(ctx);
    const roomId = ctx.query.get("roomId");
    const room = roomId ? conversationFor(st(), at, roomId) : null;
    return s()
      .automations.filter((a) => a.workspaceId === at.ws.id)
      .filter((a) => (room ? a.roomId === room.id : x.roomOf(a).memberIds.includes(at.me.id)))
      .map((a) => {
        x.refresh(a);
        return x.view(a, at.me);
      });
  });

  r.on("POST", "/api/automations/preview", (ctx) => {
    const at = gate(ctx);
    const id = text(ctx.body, "automationId");
    const a = id ? editable(at, id) : null;
    const room = a ? x.roomOf(a) : roomToMake(at, ctx.body);
    const d = readDefinition(ctx.body, a?.definition);
    const thread = a ? a.authoringThreadId : threadIn(room, field(ctx.body, "authoringThreadId"));
    return reviewFor(at, d, room, a, thread);
  });

  r.on("POST", "/api/automations", (ctx) => {
    const at = gate(ctx);
    const room = roomToMake(at, ctx.body);
    const proposed = openProposal(at, room, text(ctx.body, "proposalId"));
    const d = readDefinition(ctx.body);
    const thread =
      threadIn(room, field(ctx.body, "authoringThreadId")) ?? proposed?.authoringThreadId ?? null;
    const { problems } = reviewFor(at, d, room, null, thread);
    if (problems.length) throw new HttpError(400, problems[0]!);
    const a = x.create(at.ws, room, at.me, d, thread);
    const secrets = d.webhook
      ? x.giveHook(a, field(ctx.body, "signed") === true, serverAddress(ctx))
      : null;
    if (proposed) {
      Object.assign(proposed, {
        status: "saved",
        decidedBy: at.me.id,
        decidedAt: nowIso(),
        automationId: a.id,
      });
      updateSystem(st(), x.realtime, proposed.messageId, { proposalStatus: "saved" });
    }
    const trial = field(ctx.body, "tryOnce") === true ? x.start(a, "trial", at.me.id, null) : null;
    return {
      automation: x.view(a, at.me, secrets?.url),
      secrets,
      trial: trial && x.runView(trial),
    };
  });

  // Before ":id": these words aren't automation ids.
  r.on("GET", "/api/automations/runs", (ctx) => runsPage(ctx));

  r.on("GET", "/api/automations/runs/:runId", (ctx) => {
    const at = gate(ctx);
    const run = s().runs.find((y) => y.id === ctx.params.runId && y.workspaceId === at.ws.id);
    if (!run) throw new HttpError(404, "That run isn't here.");
    find(at, run.automationId);
    return x.runView(run);
  });

  r.on("GET", "/api/automations/:id", (ctx) => {
    const at = gate(ctx);
    return x.view(find(at, ctx.params.id), at.me);
  });

  r.on("PATCH", "/api/automations/:id", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    const d = readDefinition(ctx.body, a.definition);
    const { problems } = reviewFor(at, d, x.roomOf(a), a, a.authoringThreadId);
    if (problems.length) throw new HttpError(400, problems[0]!);
    const signed = field(ctx.body, "signed");
    let secrets: Secrets | null = null;
    if (!d.webhook) {
      a.hook = null;
      a.held = [];
    } else if (!a.hook || (signed === true && !a.hook.signingSecret)) {
      // Signing is turned on with a new URL too: the old one could be called unsigned.
      secrets = x.giveHook(a, signed === true, serverAddress(ctx));
    } else if (signed === false) {
      a.hook.signingSecret = null;
    }
    x.redefine(a, d, at.me);
    return { automation: x.view(a, at.me, secrets?.url), secrets };
  });

  r.on("DELETE", "/api/automations/:id", (ctx) => {
    const a = editable(gate(ctx), ctx.params.id);
    s().automations = s().automations.filter((y) => y !== a);
    s().runs = s().runs.filter((y) => y.automationId !== a.id);
    return {};
  });

  r.on("POST", "/api/automations/:id/run", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    const trial = field(ctx.body, "tryOnce") === true;
    if (!trial && a.paused) throw new HttpError(409, "Resume it first.");
    return x.runView(x.start(a, trial ? "trial" : "manual", at.me.id, null));
  });

  r.on("POST", "/api/automations/:id/pause", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    if (!a.paused) x.pause(a, "manual", at.me.id);
    return x.view(a, at.me);
  });

  r.on("POST", "/api/automations/:id/resume", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    if (x.roomOf(a).archivedAt) {
      throw new HttpError(409, "Its room is archived: restore the room first.");
    }
    x.unpause(a);
    return x.view(a, at.me);
  });

  r.on("GET", "/api/automations/:id/revisions", (ctx) => {
    const a = find(gate(ctx), ctx.params.id);
    return [...a.revisions].reverse().map((v) => revisionView(v));
  });

  r.on("POST", "/api/automations/:id/revisions/:n/restore", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    const n = Number(ctx.params.n);
    const old = a.revisions.find((v) => v.revision === n);
    if (!old) throw new HttpError(404, `It has no revision ${ctx.params.n}.`);
    if (n === a.revision) throw new HttpError(409, "That's the revision it uses now.");
    // Its webhook stays as it is: a URL can't be brought back.
    const d = { ...structuredClone(old.definition), webhook: a.definition.webhook };
    const { problems } = reviewFor(at, d, x.roomOf(a), a, a.authoringThreadId);
    if (problems.length) throw new HttpError(400, problems[0]!);
    x.redefine(a, d, at.me, `Restored revision ${n}`);
    return x.view(a, at.me);
  });

  r.on("POST", "/api/automations/:id/webhook", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    if (!a.hook) {
      throw new HttpError(409, "It has no webhook: edit it and turn its webhook on first.");
    }
    const given = field(ctx.body, "signed");
    const signed = typeof given === "boolean" ? given : a.hook.signingSecret !== null;
    const secrets = x.giveHook(a, signed, serverAddress(ctx));
    return { automation: x.view(a, at.me, secrets.url), secrets };
  });

  r.on("DELETE", "/api/automations/:id/webhook", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    a.hook = null;
    a.held = [];
    a.definition = { ...a.definition, webhook: false };
    return x.view(a, at.me);
  });

  r.on("GET", "/api/automations/:id/deliveries", (ctx) => {
    const a = editable(gate(ctx), ctx.params.id);
    const status = ctx.query.get("status");
    // Only held calls are kept.
    if (status && status !== "held") return [];
    return a.held.map((h) => ({
      id: h.id,
      receivedAt: h.receivedAt,
      preview: h.payload.replace(/\s+/g, " ").trim().slice(0, PREVIEW_CHARS),
    }));
  });

  r.on("POST", "/api/automations/:id/deliveries", (ctx) => {
    const at = gate(ctx);
    const a = editable(at, ctx.params.id);
    const action = field(ctx.body, "action");
    if (action !== "replay" && action !== "discard") {
      throw new HttpError(400, "action is replay or discard.");
    }
    const ids = field(ctx.body, "ids");
    if (ids !== undefined && ids !== null && !Array.isArray(ids)) {
      throw new HttpError(400, "ids is a list of held calls.");
    }
    const named = Array.isArray(ids) ? a.held.filter((h) => ids.includes(h.id)) : null;
    if (action === "discard") {
      const gone = named ?? a.held;
      a.held = a.held.filter((h) => !gone.includes(h));
      return { count: gone.length };
    }
    if (a.paused) throw new HttpError(409, "Resume it first.");
    let count = 0;
    for (const call of (named ?? a.held).slice(0, REPLAY_AT_ONCE)) {
      // A budget can pause it part way: the rest stay held.
      if (a.paused) break;
      a.held = a.held.filter((h) => h !== call);
      x.start(a, "replay", at.me.id, call.payload);
      count += 1;
    }
    return { count };
  });

  r.on("GET", "/api/automation-proposals/:id", (ctx) => {
    const at = gate(ctx);
    return x.proposalView(proposal(at, ctx.params.id));
  });

  r.on("POST", "/api/automation-proposals/:id/dismiss", (ctx) => {
    const at = gate(ctx);
    const p = proposal(at, ctx.params.id);
    if (!x.roomOf(p).memberIds.includes(at.me.id)) {
      throw new HttpError(403, "You're not in the room it's for.");
    }
    if (p.status !== "open") throw new HttpError(409, `It was already ${p.status}.`);
    Object.assign(p, { status: "dismissed", decidedBy: at.me.id, decidedAt: nowIso() });
    updateSystem(st(), x.realtime, p.messageId, { proposalStatus: "dismissed" });
    return x.proposalView(p);
  });

  r.on("POST", `${HOOK_PATH}/:token`, (ctx) => called(ctx), { ownBody: true });

  return r;
}
