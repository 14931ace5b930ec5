// Test controls for automations, under /_control/automations and /_control/automation-runs.
// People are named by first name or id, agents by handle, rooms by name (named.ts).
// - GET /_control/automations: {automations, runs, proposals} as kept (automations as their
//   maker sees them, with `workspaceId`).
// - POST /_control/automations {workspaceId?, room?: "general", by?: "mira", agent?: "scout",
//   definition fields…, signed?, authoringThreadId?}: {automation, secrets}, made without
//   review (an agent that can't run it is allowed, to test that).
// - PATCH /_control/automations/:id {paused?, pausedReason?, pausedBy?, consecutiveFailures?}:
//   {automation}.
// - POST /_control/automations/:id/fire {trigger?: "schedule", by?, payload?}: {run}, set off
//   as if it were due (409 while paused).
// - POST /_control/automations/:id/runs {count?: 1, status?: "completed", trigger?: "schedule",
//   output?, error?, skipReason?, durationMs?, costUsd?}: {runs}, ended runs for its history
//   (nothing posted, no agent run), newest last.
// - POST /_control/automations/:id/held {payloads?: [text] | payload?: text}: {held}, webhook
//   calls held as if it had been paused when they came.
// - POST /_control/automation-runs/:id/finish {output?, durationMs?, costUsd?} and …/fail
//   {error?, durationMs?, costUsd?}: {run}, a pending run ends (its answer is posted where it
//   goes; its agent run ends with it).
// - POST /_control/automations/proposals {workspaceId?, room?, agent?, thread?, definition
//   fields…}: {proposal, message}, the agent proposes an automation in a thread (a message id;
//   without one the card starts its own thread).
import {
  RUN_STATUSES,
  TRIGGERS,
  PAUSED_REASONS,
  readDefinition,
  type PausedReason,
  type RunStatus,
  type Trigger,
} from "./automationsDefinition.ts";
import type { AutomationsStandin } from "./automations.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { agentNamed, isRec, nowIso, person, roomNamed, workspaceOf } from "./named.ts";
import { postSystem } from "./systemMessages.ts";
import { newId } from "./state.ts";

type Rec = Record<string, unknown>;

const SAMPLE = {
  name: "Morning digest",
  instructions: "Summarise yesterday's messages in three bullet points.",
};

function choice<T extends string>(value: unknown, values: readonly T[], fallback: T, what: string) {
  if (value === undefined) return fallback;
  if (!values.includes(value as T))
    throw new HttpError(400, `${what} is one of ${values.join(", ")}.`);
  return value as T;
}

function number(value: unknown, what: string): number | undefined {
  if (value === undefined) return undefined;
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0) {
    throw new HttpError(400, `${what} is a number.`);
  }
  return value;
}

export function automationsControl(x: AutomationsStandin, below: Router): Router {
  const r = new Layered(below);
  const st = () => x.state;
  const base = "/_control/automations";
  const automation = (id: string | undefined) => {
    const a = x.store.automations.find((y) => y.id === id);
    if (!a) throw new HttpError(404, `No automation ${String(id)}.`);
    x.refresh(a);
    return a;
  };
  const asMaker = (a: { createdBy: string }) => {
    const maker = x.member(a.createdBy);
    if (!maker) throw new HttpError(409, "Its maker is gone.");
    return maker;
  };
  const viewed = (a: ReturnType<typeof automation>, url?: string) => ({
    ...x.view(a, asMaker(a), url),
    workspaceId: a.workspaceId,
  });

  r.on("GET", base, () => ({
    automations: x.store.automations.map((a) => viewed(a)),
    runs: x.store.runs.map((run) => x.runView(run)),
    proposals: x.store.proposals.map((p) => x.proposalView(p)),
  }));

  r.on("POST", base, (ctx) => {
    const body: Rec = isRec(ctx.body) ? ctx.body : {};
    const ws = workspaceOf(st(), body);
    const room = roomNamed(st(), ws, body.room ?? "general");
    const by = person(st(), ws, body.by ?? "mira");
    const agent = agentNamed(st(), ws, body.agent ?? "scout");
    const d = readDefinition({ ...SAMPLE, ...body, agentId: agent.id });
    const thread = text(body, "authoringThreadId") || null;
    const a = x.create(ws, room, by, d, thread);
    const secrets = d.webhook ? x.giveHook(a, body.signed === true, serverAddress(ctx)) : null;
    return { automation: viewed(a, secrets?.url), secrets };
  });

  r.on("PATCH", `${base}/:id`, ({ params, body }) => {
    const a = automation(params.id);
    const paused = field(body, "paused");
    if (paused === false) x.unpause(a);
    if (paused === true || field(body, "pausedReason") !== undefined) {
      const reason = choice<PausedReason>(
        field(body, "pausedReason"),
        PAUSED_REASONS,
        "manual",
        "pausedReason",
      );
      const who = field(body, "pausedBy");
      const ws = workspaceOf(st(), { workspaceId: a.workspaceId });
      x.pause(a, reason, who ? person(st(), ws, who).id : null);
    }
    const failures = number(field(body, "consecutiveFailures"), "consecutiveFailures");
    if (failures !== undefined) a.consecutiveFailures = Math.floor(failures);
    return { automation: viewed(a) };
  });

  r.on("POST", `${base}/:id/fire`, ({ params, body }) => {
    const a = automation(params.id);
    if (a.paused) throw new HttpError(409, "It's paused: nothing sets it off.");
    const trigger = choice<Trigger>(field(body, "trigger"), TRIGGERS, "schedule", "trigger");
    const who = field(body, "by");
    const ws = workspaceOf(st(), { workspaceId: a.workspaceId });
    const payload = field(body, "payload");
    const run = x.start(
      a,
      trigger,
      who ? person(st(), ws, who).id : null,
      payload === undefined || payload === null
        ? null
        : typeof payload === "string"
          ? payload
          : JSON.stringify(payload),
    );
    return { run: x.runView(run) };
  });

  r.on("POST", `${base}/:id/runs`, ({ params, body }) => {
    const a = automation(params.id);
    const count = number(field(body, "count"), "count") ?? 1;
    if (!Number.isInteger(count) || count > 1000) throw new HttpError(400, "count is 1 to 1,000.");
    const ended = RUN_STATUSES.filter((s) => s !== "pending");
    const status = choice<RunStatus>(field(body, "status"), ended, "completed", "status");
    const trigger = choice<Trigger>(field(body, "trigger"), TRIGGERS, "schedule", "trigger");
    const durationMs = number(field(body, "durationMs"), "durationMs") ?? 42_000;
    const costUsd = number(field(body, "costUsd"), "costUsd") ?? 0.12;
    const made = [];
    for (let i = 0; i < count; i++) {
      const run = x.recordRun(a, trigger, null, null);
      Object.assign(run, {
        status,
        finishedAt: nowIso(),
        durationMs: status === "skipped" ? null : durationMs,
        costUsd: status === "skipped" ? null : costUsd,
        output: status === "completed" ? text(body, "output") || `Run ${i + 1}: all quiet.` : null,
        error:
          status === "failed" ? text(body, "error") || "The agent's computer went away." : null,
        skipReason: status === "skipped" ? text(body, "skipReason") || "It was paused." : null,
      });
      made.push(x.runView(run));
    }
    return { runs: made };
  });

  r.on("POST", `${base}/:id/held`, ({ params, body }) => {
    const a = automation(params.id);
    if (!a.hook) throw new HttpError(409, "It has no webhook.");
    const given = field(body, "payloads") ?? [field(body, "payload") ?? ""];
    if (!Array.isArray(given)) throw new HttpError(400, "payloads is a list of texts.");
    for (const p of given) x.hold(a, typeof p === "string" ? p : JSON.stringify(p));
    return { held: a.held.length };
  });

  const ending = (how: "finish" | "fail") =>
    r.on("POST", `/_control/automation-runs/:id/${how}`, ({ params, body }) => {
      const run = x.store.runs.find((y) => y.id === params.id);
      if (!run) throw new HttpError(404, `No automation run ${String(params.id)}.`);
      const facts = {
        durationMs: number(field(body, "durationMs"), "durationMs"),
        costUsd: number(field(body, "costUsd"), "costUsd"),
      };
      x.end(
        run,
        how === "fail"
          ? { error: text(body, "error") || "It didn't finish." }
          : { output: text(body, "output") || null },
        facts,
      );
      return { run: x.runView(run) };
    });
  ending("finish");
  ending("fail");

  r.on("POST", `${base}/proposals`, ({ body }) => {
    const given: Rec = isRec(body) ? body : {};
    const ws = workspaceOf(st(), given);
    const room = roomNamed(st(), ws, given.room ?? "general");
    const agent = agentNamed(st(), ws, given.agent ?? "scout");
    const definition = readDefinition({
      ...SAMPLE,
      destination: "authoring",
      ...given,
      agentId: agent.id,
    });
    const threadId = text(given, "thread");
    const root = threadId
      ? st().messages.find((m) => m.id === threadId && m.roomId === room.id)
      : null;
    if (threadId && !root) throw new HttpError(404, `No message ${threadId} in that room.`);
    const id = newId(st(), "prop");
    const message = postSystem(
      st(),
      x.realtime,
      room,
      { event: "automation_proposal", proposalId: id, proposalStatus: "open" },
      { authorId: agent.id, parentId: root ? (root.parentId ?? root.id) : null },
    );
    const proposal = {
      id,
      workspaceId: ws.id,
      roomId: room.id,
      agentId: agent.id,
      authoringThreadId: message.parentId ?? message.id,
      messageId: message.id,
      definition: { ...definition },
      status: "open" as const,
      decidedBy: null,
      decidedAt: null,
      automationId: null,
      createdAt: message.createdAt,
    };
    x.store.proposals.push(proposal);
    return { proposal: x.proposalView(proposal), message };
  });

  return r;
}
