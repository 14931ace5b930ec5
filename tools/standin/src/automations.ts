// Automations: saved work an agent does for a room, on a schedule, when its webhook is called
// or when someone runs it. Without the feature "automations" every route answers 404, as an
// older server. Nothing runs on a clock here: tests set runs off and end them through the
// controls (automationsControl.ts).
//
// Who: an automation is seen by those who may read its room; it is changed and run by its
// maker, the room's creator and workspace owners, when they are in the room (403 otherwise).
// A run acts for its maker. It posts a marker (system event "automation_run") in the room (in
// the authoring thread for `authoring`; nothing for `history` and for trials), starts an agent
// run whose trigger message is the marker ("run.updated" as it goes), and its answer goes in
// as a message of the agent carrying `automation` {id, name, runRecordId}.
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
import type { Controls } from "./control.ts";
import { automationsControl } from "./automationsControl.ts";
import {
  RUN_STATUSES,
  TRIGGERS,
  agentProblem,
  readDefinition,
  review,
  type Definition,
  type PausedReason,
  type Review,
  type RunStatus,
  type Trigger,
} from "./automationsDefinition.ts";
import {
  HOOK_PATH,
  hashToken,
  hookUrl,
  makeHook,
  rawBody,
  signatureValid,
  type HookRec,
} from "./automationsHooks.ts";
import { nextRuns, PERIOD_WORDS, periodStart, scheduleLabel } from "./automationsSchedule.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { mayRead, nowIso } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { postMessage, runStore, type RunRec, type RunsStandin } from "./runs.ts";
import { postSystem, updateSystem } from "./systemMessages.ts";
import {
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";

type Rec = Record<string, unknown>;

/** Agent run states that end an automation's run. */
const AGENT_ENDED = ["succeeded", "failed", "cancelled", "declined"];
const PAGE = 20;
const PAGE_MAX = 100;
const HELD_MAX = 1000;
const HELD_DAYS = 7;
const REPLAY_AT_ONCE = 10;
const PREVIEW_CHARS = 200;

export interface HeldCall {
  id: string;
  receivedAt: string;
  payload: string;
}

interface RevisionRec {
  revision: number;
  note: string | null;
  createdBy: string;
  createdAt: string;
  definition: Definition;
}

export interface AutomationRec {
  id: string;
  workspaceId: string;
  roomId: string;
  authoringThreadId: string | null;
  definition: Definition;
  hook: HookRec | null;
  held: HeldCall[];
  paused: boolean;
  pausedReason: PausedReason | null;
  pausedBy: string | null;
  pausedAt: string | null;
  consecutiveFailures: number;
  revision: number;
  revisions: RevisionRec[];
  createdBy: string;
  createdAt: string;
}

export interface RunRecord {
  id: string;
  automationId: string;
  workspaceId: string;
  roomId: string;
  status: RunStatus;
  trigger: Trigger;
  triggeredBy: string | null;
  createdAt: string;
  finishedAt: string | null;
  durationMs: number | null;
  costUsd: number | null;
  revision: number;
  /** The agent run; null for a run that never started one (skipped, or failed before). */
  agentRunId: string | null;
  skipReason: string | null;
  error: string | null;
  output: string | null;
  payload: string | null;
  replyMessageId: string | null;
  threadRootId: string | null;
  markerId: string | null;
}

export interface ProposalRec {
  id: string;
  workspaceId: string;
  roomId: string;
  agentId: string;
  authoringThreadId: string;
  messageId: string;
  definition: Rec;
  status: "open" | "saved" | "dismissed";
  decidedBy: string | null;
  decidedAt: string | null;
  automationId: string | null;
  createdAt: string;
}

interface Store {
  automations: AutomationRec[];
  runs: RunRecord[];
  proposals: ProposalRec[];
  /** The last run's creation time (ms): each is later, so paging by time loses none. */
  lastStamp: number;
}

const stores = new WeakMap<State, Store>();

export function automationStore(state: State): Store {
  let s = stores.get(state);
  if (!s) {
    s = { automations: [], runs: [], proposals: [], lastStamp: 0 };
    stores.set(state, s);
  }
  return s;
}

export interface Secrets {
  url: string;
  signingSecret?: string;
}

/** What ends a run: its answer (maybe empty) or its failure. */
export type RunEnd = { output: string | null } | { error: string };

export class AutomationsStandin {
  constructor(
    private readonly controls: Controls,
    readonly realtime: Realtime,
    private readonly runs: RunsStandin,
  ) {}

  get state(): State {
    return this.controls.state;
  }

  get store(): Store {
    return automationStore(this.state);
  }

  member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  roomOf(a: { roomId: string }): ConversationRec {
    const room = this.state.conversations.find((c) => c.id === a.roomId);
    if (!room) throw new HttpError(404, "Its room is gone.");
    return room;
  }

  private agentRun(r: RunRecord): RunRec | undefined {
    return r.agentRunId ? runStore(this.state).runs.find((x) => x.id === r.agentRunId) : undefined;
  }

  // ---- Who may do what ----

  canEdit(a: AutomationRec, me: MemberRec): boolean {
    const room = this.roomOf(a);
    if (!room.memberIds.includes(me.id)) return false;
    return a.createdBy === me.id || room.createdBy === me.id || me.role === "owner";
  }

  /** The workspace of the request, when it has automations; 404 otherwise, as an older server. */
  gate(ctx: Ctx): InWorkspace {
    const at = inWorkspace(this.state, ctx);
    if (!at.ws.features.includes("automations")) throw new HttpError(404, "Not found.");
    return at;
  }

  private find(at: InWorkspace, id: string | undefined): AutomationRec {
    const a = this.store.automations.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!a || !mayRead(this.roomOf(a), at.me.id)) {
      throw new HttpError(404, "That automation isn't here.");
    }
    this.refresh(a);
    return a;
  }

  private editable(at: InWorkspace, id: string | undefined): AutomationRec {
    const a = this.find(at, id);
    if (!this.canEdit(a, at.me)) {
      throw new HttpError(
        403,
        "Only its maker, the room's creator and workspace owners in the room can change it.",
      );
    }
    return a;
  }

  // ---- State that follows from elsewhere ----

  /**
   * Brings an automation up to date with what changed around it: its room archived or
   * restored, a new budget period, held calls grown old, agent runs ended by other means.
   */
  refresh(a: AutomationRec): void {
    const room = this.roomOf(a);
    if (room.archivedAt && !a.paused) this.pause(a, "room_archived", null);
    if (!room.archivedAt && a.pausedReason === "room_archived") this.unpause(a);
    if (a.pausedReason === "budget" && this.budgetUse(a).state !== "over") this.unpause(a);
    const oldest = Date.now() - HELD_DAYS * 86_400_000;
    a.held = a.held.filter((h) => Date.parse(h.receivedAt) >= oldest);
    for (const r of this.store.runs) {
      if (r.automationId !== a.id || r.status !== "pending") continue;
      const run = this.agentRun(r);
      if (!run || !AGENT_ENDED.includes(run.status)) continue;
      this.end(
        r,
        run.status === "succeeded"
          ? { output: typeof run.outcome === "string" ? run.outcome : null }
          : { error: typeof run.error === "string" && run.error ? run.error : "It didn't finish." },
        { replyMessageId: typeof run.replyMessageId === "string" ? run.replyMessageId : null },
      );
    }
  }

  pause(a: AutomationRec, reason: PausedReason, by: string | null): void {
    Object.assign(a, { paused: true, pausedReason: reason, pausedBy: by, pausedAt: nowIso() });
  }

  unpause(a: AutomationRec): void {
    if (a.pausedReason === "failures") a.consecutiveFailures = 0;
    Object.assign(a, { paused: false, pausedReason: null, pausedBy: null, pausedAt: null });
  }

  /** Runs and minutes used in the budget's current period. */
  budgetUse(a: AutomationRec): { state: "none" | "ok" | "over"; runs: number; minutes: number } {
    const budget = a.definition.budget;
    const since = periodStart(budget?.period ?? "week", a.definition.timeZone, Date.now());
    let runs = 0;
    let ms = 0;
    for (const r of this.store.runs) {
      if (r.automationId !== a.id || r.status === "skipped" || Date.parse(r.createdAt) < since) {
        continue;
      }
      runs += 1;
      ms += r.durationMs ?? 0;
    }
    const minutes = Math.ceil(ms / 60_000);
    if (!budget) return { state: "none", runs, minutes };
    const over =
      (budget.runs !== null && runs >= budget.runs) ||
      (budget.minutes !== null && minutes >= budget.minutes);
    return { state: over ? "over" : "ok", runs, minutes };
  }

  /** Over a budget that pauses: runs are skipped (webhook calls held) until the next period. */
  stoppedByBudget(a: AutomationRec): boolean {
    return a.definition.budget?.action === "pause" && this.budgetUse(a).state === "over";
  }

  // ---- Views ----

  view(a: AutomationRec, me: MemberRec, url?: string): Rec {
    const d = a.definition;
    const next =
      d.schedule && !a.paused ? nextRuns(d.schedule, d.timeZone, Date.now(), 1)[0] : null;
    const last = this.store.runs.filter((r) => r.automationId === a.id).at(-1);
    return {
      ...structuredClone(d),
      id: a.id,
      roomId: a.roomId,
      authoringThreadId: a.authoringThreadId,
      scheduleLabel: d.schedule ? scheduleLabel(d.schedule) : null,
      nextRunAt: next ? new Date(next).toISOString() : null,
      hook: a.hook && {
        ...(url ? { url } : {}),
        hint: a.hook.hint,
        signed: a.hook.signingSecret !== null,
        held: a.held.length,
      },
      paused: a.paused,
      pausedReason: a.pausedReason,
      pausedBy: a.pausedBy,
      pausedAt: a.pausedAt,
      consecutiveFailures: a.consecutiveFailures,
      budgetUse: this.budgetUse(a),
      lastRun: last
        ? { id: last.id, runId: last.agentRunId, status: last.status, createdAt: last.createdAt }
        : null,
      revision: a.revision,
      createdBy: a.createdBy,
      createdAt: a.createdAt,
      canEdit: this.canEdit(a, me),
    };
  }

  runView(r: RunRecord): Rec {
    const run = r.status === "pending" ? this.agentRun(r) : undefined;
    const status = run?.status;
    return {
      id: r.id,
      automationId: r.automationId,
      status: r.status,
      runStatus:
        r.status !== "pending"
          ? null
          : status === "approval" || status === "running"
            ? status
            : "queued",
      trigger: r.trigger,
      triggeredBy: r.triggeredBy,
      createdAt: r.createdAt,
      durationMs: r.durationMs,
      costUsd: r.costUsd,
      revision: r.revision,
      runId: r.agentRunId,
      skipReason: r.skipReason,
      error: r.error,
      output: r.output,
      payload: r.payload,
      replyMessageId: r.replyMessageId,
      roomId: r.roomId,
      threadRootId: r.threadRootId,
    };
  }

  proposalView(p: ProposalRec): Rec {
    const { workspaceId: _w, ...rest } = p;
    return structuredClone(rest);
  }

  private revisionView(v: RevisionRec): Rec {
    return {
      revision: v.revision,
      note: v.note,
      createdBy: v.createdBy,
      createdAt: v.createdAt,
      definition: { name: v.definition.name, instructions: v.definition.instructions },
    };
  }

  // ---- Making and changing ----

  /** A new URL (and signing secret) for its webhook; the old URL stops working. */
  giveHook(a: AutomationRec, signed: boolean, origin: string): Secrets {
    const made = makeHook(signed);
    a.hook = made.hook;
    const url = hookUrl(origin, made.token);
    return made.hook.signingSecret ? { url, signingSecret: made.hook.signingSecret } : { url };
  }

  create(
    ws: { id: string },
    room: ConversationRec,
    by: MemberRec,
    definition: Definition,
    authoringThreadId: string | null,
  ): AutomationRec {
    const createdAt = nowIso();
    const a: AutomationRec = {
      id: newId(this.state, "auto"),
      workspaceId: ws.id,
      roomId: room.id,
      authoringThreadId,
      definition,
      hook: null,
      held: [],
      paused: false,
      pausedReason: null,
      pausedBy: null,
      pausedAt: null,
      consecutiveFailures: 0,
      revision: 1,
      revisions: [
        {
          revision: 1,
          note: null,
          createdBy: by.id,
          createdAt,
          definition: structuredClone(definition),
        },
      ],
      createdBy: by.id,
      createdAt,
    };
    this.store.automations.push(a);
    return a;
  }

  /** Takes a new definition; a change makes a new revision. */
  redefine(a: AutomationRec, d: Definition, by: MemberRec, note: string | null = null): void {
    const changed = JSON.stringify(d) !== JSON.stringify(a.definition);
    a.definition = d;
    if (!changed) return;
    a.revision += 1;
    a.revisions.push({
      revision: a.revision,
      note,
      createdBy: by.id,
      createdAt: nowIso(),
      definition: structuredClone(d),
    });
  }

  private reviewFor(
    at: InWorkspace,
    d: Definition,
    room: ConversationRec,
    a: AutomationRec | null,
    authoringThreadId: string | null,
  ): Review {
    return review(d, {
      room,
      agent: this.member(d.agentId),
      runsFor: (a && this.member(a.createdBy)) || at.me,
      viewerId: at.me.id,
      authoringThreadId,
      now: Date.now(),
    });
  }

  private threadIn(room: ConversationRec, id: unknown): string | null {
    if (typeof id !== "string" || !id) return null;
    const root = this.state.messages.find((m) => m.id === id && m.roomId === room.id);
    if (!root) throw new HttpError(400, "That thread isn't in this room.");
    return root.parentId ?? root.id;
  }

  // ---- Runs ----

  /** A new run, pending, after every run before it. */
  recordRun(
    a: AutomationRec,
    trigger: Trigger,
    triggeredBy: string | null,
    payload: string | null,
  ): RunRecord {
    const s = this.store;
    s.lastStamp = Math.max(Date.now(), s.lastStamp + 1);
    const r: RunRecord = {
      id: newId(this.state, "arun"),
      automationId: a.id,
      workspaceId: a.workspaceId,
      roomId: a.roomId,
      status: "pending",
      trigger,
      triggeredBy,
      createdAt: new Date(s.lastStamp).toISOString(),
      finishedAt: null,
      durationMs: null,
      costUsd: null,
      revision: a.revision,
      agentRunId: null,
      skipReason: null,
      error: null,
      output: null,
      payload,
      replyMessageId: null,
      threadRootId: null,
      markerId: null,
    };
    s.runs.push(r);
    return r;
  }

  /** Sets a run off: skipped over a budget that pauses, failed without a usable agent. */
  start(
    a: AutomationRec,
    trigger: Trigger,
    triggeredBy: string | null,
    payload: string | null,
  ): RunRecord {
    const room = this.roomOf(a);
    const previous = this.store.runs.filter((x) => x.automationId === a.id).at(-1);
    const budget = a.definition.budget;
    // A trial is someone trying it by hand: it runs whatever the budget says.
    const stopped = trigger !== "trial" && this.stoppedByBudget(a);
    const r = this.recordRun(a, trigger, triggeredBy, payload);
    if (stopped && budget) {
      this.pause(a, "budget", null);
      Object.assign(r, {
        status: "skipped",
        skipReason: `Its budget for ${PERIOD_WORDS[budget.period]} is used up.`,
        finishedAt: nowIso(),
      });
      return r;
    }
    const agent = this.member(a.definition.agentId);
    const maker = this.member(a.createdBy);
    const problem = maker
      ? agentProblem(agent, room, maker, "")
      : "Whoever made it is no longer here.";
    if (problem || !agent || !maker) {
      this.end(r, { error: problem ?? "Its agent was removed." });
      return r;
    }
    const d = a.definition;
    const posts = trigger !== "trial" && d.destination !== "history";
    let marker: MessageRec | null = null;
    if (posts) {
      const parentId =
        d.destination === "authoring" &&
        this.state.messages.some((m) => m.id === a.authoringThreadId && !m.deleted)
          ? a.authoringThreadId
          : null;
      marker = postSystem(
        this.state,
        this.realtime,
        room,
        {
          event: "automation_run",
          automationId: a.id,
          name: d.name,
          runRecordId: r.id,
          trigger,
          triggeredBy,
          agentId: agent.id,
          status: "pending",
        },
        { authorId: agent.id, parentId },
      );
      r.markerId = marker.id;
      r.threadRootId =
        d.destination === "thread" ? marker.id : d.destination === "authoring" ? parentId : null;
    }
    const session = d.keepSession ? (this.agentRun(previous ?? r)?.session ?? null) : null;
    // Runs that post nothing have no message that set them off.
    const setOff =
      marker ?? ({ id: null, roomId: room.id, parentId: null } as unknown as MessageRec);
    const run = this.runs.createRun(agent, setOff, maker.id, {
      automationId: a.id,
      automationRunId: r.id,
      ...(marker ? {} : { triggerMessageId: null, threadRootId: null }),
      ...(session ? { session } : {}),
    });
    r.agentRunId = run.id;
    return r;
  }

  /**
   * Ends a pending run: posts its answer where it goes, ends its agent run when that still
   * goes, counts a failure (pausing at the limit) or clears the count.
   */
  end(
    r: RunRecord,
    how: RunEnd,
    facts: { durationMs?: number; costUsd?: number; replyMessageId?: string | null } = {},
  ): void {
    if (r.status !== "pending") throw new HttpError(409, "That run has already ended.");
    const a = this.store.automations.find((x) => x.id === r.automationId);
    const finishedAt = Date.now();
    r.finishedAt = new Date(finishedAt).toISOString();
    r.durationMs = facts.durationMs ?? Math.max(1000, finishedAt - Date.parse(r.createdAt));
    r.costUsd = facts.costUsd ?? 0;
    if ("error" in how) {
      Object.assign(r, { status: "failed", error: how.error });
      if (a) {
        a.consecutiveFailures += 1;
        if (a.consecutiveFailures >= a.definition.failureLimit && !a.paused) {
          this.pause(a, "failures", null);
        }
      }
    } else {
      Object.assign(r, { status: "completed", output: how.output || null });
      if (a) a.consecutiveFailures = 0;
      r.replyMessageId = facts.replyMessageId ?? (a ? this.postAnswer(a, r) : null);
    }
    const run = this.agentRun(r);
    if (run && !AGENT_ENDED.includes(run.status)) {
      run.replyMessageId = r.replyMessageId;
      this.runs.finish(run, "error" in how ? { error: how.error } : { text: how.output ?? "" });
    }
    updateSystem(this.state, this.realtime, r.markerId, { status: r.status, error: r.error });
  }

  /** The agent's answer where its automation sends it; null when it isn't posted. */
  private postAnswer(a: AutomationRec, r: RunRecord): string | null {
    const agent = this.member(a.definition.agentId);
    if (!r.output || !r.markerId || !agent) return null;
    const room = this.roomOf(a);
    const parent = r.threadRootId
      ? (this.state.messages.find((m) => m.id === r.threadRootId) ?? null)
      : null;
    const message = postMessage(this.state, room, agent, r.output, parent);
    message.automation = { id: a.id, name: a.definition.name, runRecordId: r.id };
    this.realtime.tell(room, { type: "message.created", message });
    return message.id;
  }

  /** A webhook call kept while the automation is paused; the oldest go past the limit. */
  hold(a: AutomationRec, payload: string): HeldCall {
    const call = { id: newId(this.state, "held"), receivedAt: nowIso(), payload };
    a.held.push(call);
    a.held.splice(0, Math.max(0, a.held.length - HELD_MAX));
    return call;
  }

  // ---- REST ----

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const s = () => this.store;

    r.on("GET", "/api/automations", (ctx) => {
      const at = this.gate(ctx);
      const roomId = ctx.query.get("roomId");
      const room = roomId ? conversationFor(st(), at, roomId) : null;
      return s()
        .automations.filter((a) => a.workspaceId === at.ws.id)
        .filter((a) => (room ? a.roomId === room.id : this.roomOf(a).memberIds.includes(at.me.id)))
        .map((a) => {
          this.refresh(a);
          return this.view(a, at.me);
        });
    });

    r.on("POST", "/api/automations/preview", (ctx) => {
      const at = this.gate(ctx);
      const id = text(ctx.body, "automationId");
      const a = id ? this.editable(at, id) : null;
      const room = a ? this.roomOf(a) : this.roomToMake(at, ctx.body);
      const d = readDefinition(ctx.body, a?.definition);
      const thread = a
        ? a.authoringThreadId
        : this.threadIn(room, field(ctx.body, "authoringThreadId"));
      return this.reviewFor(at, d, room, a, thread);
    });

    r.on("POST", "/api/automations", (ctx) => {
      const at = this.gate(ctx);
      const room = this.roomToMake(at, ctx.body);
      const proposal = this.openProposal(at, room, text(ctx.body, "proposalId"));
      const d = readDefinition(ctx.body);
      const thread =
        this.threadIn(room, field(ctx.body, "authoringThreadId")) ??
        proposal?.authoringThreadId ??
        null;
      const { problems } = this.reviewFor(at, d, room, null, thread);
      if (problems.length) throw new HttpError(400, problems[0]!);
      const a = this.create(at.ws, room, at.me, d, thread);
      const secrets = d.webhook
        ? this.giveHook(a, field(ctx.body, "signed") === true, serverAddress(ctx))
        : null;
      if (proposal) {
        Object.assign(proposal, {
          status: "saved",
          decidedBy: at.me.id,
          decidedAt: nowIso(),
          automationId: a.id,
        });
        updateSystem(st(), this.realtime, proposal.messageId, { proposalStatus: "saved" });
      }
      const trial =
        field(ctx.body, "tryOnce") === true ? this.start(a, "trial", at.me.id, null) : null;
      return {
        automation: this.view(a, at.me, secrets?.url),
        secrets,
        trial: trial && this.runView(trial),
      };
    });

    // Before ":id": these words aren't automation ids.
    r.on("GET", "/api/automations/runs", (ctx) => this.runsPage(ctx));

    r.on("GET", "/api/automations/runs/:runId", (ctx) => {
      const at = this.gate(ctx);
      const run = s().runs.find((x) => x.id === ctx.params.runId && x.workspaceId === at.ws.id);
      if (!run) throw new HttpError(404, "That run isn't here.");
      this.find(at, run.automationId);
      return this.runView(run);
    });

    r.on("GET", "/api/automations/:id", (ctx) => {
      const at = this.gate(ctx);
      return this.view(this.find(at, ctx.params.id), at.me);
    });

    r.on("PATCH", "/api/automations/:id", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      const d = readDefinition(ctx.body, a.definition);
      const { problems } = this.reviewFor(at, d, this.roomOf(a), a, a.authoringThreadId);
      if (problems.length) throw new HttpError(400, problems[0]!);
      const signed = field(ctx.body, "signed");
      let secrets: Secrets | null = null;
      if (!d.webhook) {
        a.hook = null;
        a.held = [];
      } else if (!a.hook || (signed === true && !a.hook.signingSecret)) {
        // Signing is turned on with a new URL too: the old one could be called unsigned.
        secrets = this.giveHook(a, signed === true, serverAddress(ctx));
      } else if (signed === false) {
        a.hook.signingSecret = null;
      }
      this.redefine(a, d, at.me);
      return { automation: this.view(a, at.me, secrets?.url), secrets };
    });

    r.on("DELETE", "/api/automations/:id", (ctx) => {
      const a = this.editable(this.gate(ctx), ctx.params.id);
      s().automations = s().automations.filter((x) => x !== a);
      s().runs = s().runs.filter((x) => x.automationId !== a.id);
      return {};
    });

    r.on("POST", "/api/automations/:id/run", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      const trial = field(ctx.body, "tryOnce") === true;
      if (!trial && a.paused) throw new HttpError(409, "Resume it first.");
      return this.runView(this.start(a, trial ? "trial" : "manual", at.me.id, null));
    });

    r.on("POST", "/api/automations/:id/pause", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      if (!a.paused) this.pause(a, "manual", at.me.id);
      return this.view(a, at.me);
    });

    r.on("POST", "/api/automations/:id/resume", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      if (this.roomOf(a).archivedAt) {
        throw new HttpError(409, "Its room is archived: restore the room first.");
      }
      this.unpause(a);
      return this.view(a, at.me);
    });

    r.on("GET", "/api/automations/:id/revisions", (ctx) => {
      const a = this.find(this.gate(ctx), ctx.params.id);
      return [...a.revisions].reverse().map((v) => this.revisionView(v));
    });

    r.on("POST", "/api/automations/:id/revisions/:n/restore", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      const n = Number(ctx.params.n);
      const old = a.revisions.find((v) => v.revision === n);
      if (!old) throw new HttpError(404, `It has no revision ${ctx.params.n}.`);
      if (n === a.revision) throw new HttpError(409, "That's the revision it uses now.");
      // Its webhook stays as it is: a URL can't be brought back.
      const d = { ...structuredClone(old.definition), webhook: a.definition.webhook };
      const { problems } = this.reviewFor(at, d, this.roomOf(a), a, a.authoringThreadId);
      if (problems.length) throw new HttpError(400, problems[0]!);
      this.redefine(a, d, at.me, `Restored revision ${n}`);
      return this.view(a, at.me);
    });

    r.on("POST", "/api/automations/:id/webhook", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      if (!a.hook) {
        throw new HttpError(409, "It has no webhook: edit it and turn its webhook on first.");
      }
      const given = field(ctx.body, "signed");
      const signed = typeof given === "boolean" ? given : a.hook.signingSecret !== null;
      const secrets = this.giveHook(a, signed, serverAddress(ctx));
      return { automation: this.view(a, at.me, secrets.url), secrets };
    });

    r.on("DELETE", "/api/automations/:id/webhook", (ctx) => {
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
      a.hook = null;
      a.held = [];
      a.definition = { ...a.definition, webhook: false };
      return this.view(a, at.me);
    });

    r.on("GET", "/api/automations/:id/deliveries", (ctx) => {
      const a = this.editable(this.gate(ctx), ctx.params.id);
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
      const at = this.gate(ctx);
      const a = this.editable(at, ctx.params.id);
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
        this.start(a, "replay", at.me.id, call.payload);
        count += 1;
      }
      return { count };
    });

    r.on("GET", "/api/automation-proposals/:id", (ctx) => {
      const at = this.gate(ctx);
      return this.proposalView(this.proposal(at, ctx.params.id));
    });

    r.on("POST", "/api/automation-proposals/:id/dismiss", (ctx) => {
      const at = this.gate(ctx);
      const p = this.proposal(at, ctx.params.id);
      if (!this.roomOf(p).memberIds.includes(at.me.id)) {
        throw new HttpError(403, "You're not in the room it's for.");
      }
      if (p.status !== "open") throw new HttpError(409, `It was already ${p.status}.`);
      Object.assign(p, { status: "dismissed", decidedBy: at.me.id, decidedAt: nowIso() });
      updateSystem(st(), this.realtime, p.messageId, { proposalStatus: "dismissed" });
      return this.proposalView(p);
    });

    r.on("POST", `${HOOK_PATH}/:token`, (ctx) => this.called(ctx), { ownBody: true });

    return r;
  }

  /** The room a new automation is for: one the viewer is in. */
  private roomToMake(at: InWorkspace, body: unknown): ConversationRec {
    const id = text(body, "roomId");
    if (!id) throw new HttpError(400, "Pick its room.");
    const room = conversationFor(this.state, at, id);
    if (room.kind !== "room") throw new HttpError(400, "Automations work in rooms.");
    if (!room.memberIds.includes(at.me.id)) {
      throw new HttpError(403, `Join #${room.name ?? "the room"} to make an automation there.`);
    }
    return room;
  }

  private proposal(at: InWorkspace, id: string | undefined): ProposalRec {
    const p = this.store.proposals.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!p || !mayRead(this.roomOf(p), at.me.id)) {
      throw new HttpError(404, "That proposal isn't here.");
    }
    return p;
  }

  private openProposal(at: InWorkspace, room: ConversationRec, id: string): ProposalRec | null {
    if (!id) return null;
    const p = this.proposal(at, id);
    if (p.roomId !== room.id) throw new HttpError(400, "That proposal is for another room.");
    if (p.status !== "open") throw new HttpError(409, `That proposal was already ${p.status}.`);
    return p;
  }

  private runsPage(ctx: Ctx): Rec {
    const at = this.gate(ctx);
    const q = ctx.query;
    const one = q.get("automationId");
    const pool = one
      ? [this.find(at, one)]
      : this.store.automations.filter(
          (a) => a.workspaceId === at.ws.id && this.roomOf(a).memberIds.includes(at.me.id),
        );
    for (const a of pool) this.refresh(a);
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
    const found = this.store.runs
      .filter(
        (r) =>
          ids.has(r.automationId) &&
          (!status || r.status === status) &&
          (!trigger || r.trigger === trigger) &&
          Date.parse(r.createdAt) < cut,
      )
      .sort((x, y) => Date.parse(y.createdAt) - Date.parse(x.createdAt));
    return { runs: found.slice(0, limit).map((r) => this.runView(r)), more: found.length > limit };
  }

  /** A call to a webhook URL: no session, the URL (and a signed hook's signature) is the key. */
  private async called(ctx: Ctx): Promise<RawReply> {
    const body = await rawBody(ctx.req);
    const hash = hashToken(ctx.params.token ?? "");
    const a = this.store.automations.find((x) => x.hook?.tokenHash === hash);
    const ws = a && this.state.workspaces.find((w) => w.id === a.workspaceId);
    if (!a?.hook || !ws?.features.includes("automations")) throw new HttpError(404, "Not found.");
    const secret = a.hook.signingSecret;
    if (secret && !signatureValid(ctx.req, secret, body)) {
      throw new HttpError(401, "That call isn't signed with this webhook's signing secret.");
    }
    this.refresh(a);
    const payload = body.toString("utf8");
    if (!a.paused && this.stoppedByBudget(a)) this.pause(a, "budget", null);
    let answer: Rec;
    if (a.paused) {
      this.hold(a, payload);
      answer = { held: true };
    } else {
      answer = { runRecordId: this.start(a, "webhook", null, payload).id };
    }
    return new RawReply(
      "application/json; charset=utf-8",
      Buffer.from(JSON.stringify(answer)),
      {},
      202,
    );
  }

  control(below: Router): Router {
    return automationsControl(this, below);
  }
}
