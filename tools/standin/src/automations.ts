// Automations: saved work an agent does for a room, on a schedule, when its webhook is called
// or when someone runs it: what is kept of them, and their runs. Nothing runs on a clock
// here: tests set runs off and end them through the controls (automationsControl.ts).
//
// Who: an automation is seen by those who may read its room; it is changed and run by its
// maker, the room's creator and workspace owners, when they are in the room (403 otherwise).
// A run acts for its maker. It posts a marker (system event "automation_run") in the room (in
// the authoring thread for `authoring`; nothing for `history` and for trials), starts an agent
// run whose trigger message is the marker ("run.updated" as it goes), and its answer goes in
// as a message of the agent carrying `automation` {id, name, runRecordId}.
//
// REST in automationsApi.ts.
import type { Controls } from "./control.ts";
import { automationsApi } from "./automationsApi.ts";
import { automationsControl } from "./automationsControl.ts";
import {
  agentProblem,
  type Definition,
  type PausedReason,
  type RunStatus,
  type Trigger,
} from "./automationsDefinition.ts";
import { hookUrl, makeHook, type HookRec } from "./automationsHooks.ts";
import { nextRuns, PERIOD_WORDS, periodStart, scheduleLabel } from "./automationsSchedule.ts";
import { HttpError, type Router } from "./http.ts";
import { nowIso } from "./named.ts";
import type { Realtime } from "./realtime.ts";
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
const HELD_MAX = 1000;
const HELD_DAYS = 7;

export interface HeldCall {
  id: string;
  receivedAt: string;
  payload: string;
}

export interface RevisionRec {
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

  api(below: Router): Router {
    return automationsApi(this, below);
  }

  control(below: Router): Router {
    return automationsControl(this, below);
  }
}
