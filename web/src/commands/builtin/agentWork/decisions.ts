// /stop, /approve and /decline: the runs going here and the decisions waiting here.
import { plainExcerpt } from "../../../lib/markdown";
import type { Approval, PermissionRequest, Run } from "../../../lib/live";
import { mentionOf, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, Outcome, PickOption, RunnerDeps } from "../../types";
import { command, DONE, errorOutcome, errorText, fail, first, nothingAfter, ok } from "../shared";
import { nameOf } from "./common";

const STOP_WHICH = "Stop which agent? /stop, or /stop @scout";

/** Nothing means every agent here; otherwise exactly one agent. */
export function readStop(args: string, env: CommandEnvironment) {
  const tokens = tokenize(args);
  if (tokens.length === 0) return ok<EnvMember | null>(null);
  const reads = tokens.map((t) => mentionOf(t, env));
  const nobody = reads.find((r) => r && !r.ok);
  if (nobody && !nobody.ok) return fail<EnvMember | null>(nobody.error);
  const [only] = reads;
  if (reads.length !== 1 || !only?.ok) return fail<EnvMember | null>(STOP_WHICH);
  if (only.member.kind !== "agent") {
    return fail<EnvMember | null>(`@${only.member.handle} isn't an agent.`);
  }
  return ok<EnvMember | null>(only.member);
}

/** Distinct names in the order first seen, "A and B and C". */
function namesOf(deps: RunnerDeps, runs: readonly Run[]): string {
  const names = [...new Set(runs.map((r) => nameOf(deps, r.agentMemberId, "An agent")))];
  return names.join(" and ");
}

const stop = command<EnvMember | null>({
  name: "stop",
  aliases: [],
  group: "agents",
  description: "Stop an agent working here",
  args: [{ name: "@agent", optional: true }],
  examples: [],
  icon: "circle-stop",
  available: (context) => context.running.length > 0,
  read: readStop,
  run: async (agent, deps) => {
    const runs = deps.context.running.filter((r) => !agent || r.agentMemberId === agent.id);
    if (runs.length === 0) return errorOutcome(`${agent?.name ?? "No agent"} isn't working here.`);
    await Promise.all(runs.map((r) => deps.api.cancelRun(r.id)));
    deps.toast(`Stopped ${namesOf(deps, runs)}.`, {
      action: {
        label: "Retry",
        run: async () => {
          try {
            await Promise.all(runs.map((r) => deps.api.retryRun(r.id)));
          } catch (error) {
            deps.toast(errorText(error), { tone: "danger" });
          }
        },
      },
    });
    return DONE;
  },
});

/** One decision waiting here: a run's approval or a permission request. */
export type Waiting =
  | { kind: "run"; id: string; agentId: string; approval: Approval }
  | { kind: "permission"; id: string; agentId: string; request: PermissionRequest };

const isApproval = (d: unknown): d is Approval =>
  !!d && typeof d === "object" && !!(d as Approval).run && typeof (d as Approval).run === "object";

export function waitingItems(decisions: readonly unknown[]): Waiting[] {
  const out: Waiting[] = [];
  for (const d of decisions) {
    if (isApproval(d)) {
      out.push({ kind: "run", id: d.run.id, agentId: d.run.agentMemberId, approval: d });
    } else if (d && typeof d === "object" && typeof (d as PermissionRequest).id === "string") {
      const request = d as PermissionRequest;
      out.push({
        kind: "permission",
        id: request.id,
        agentId: request.agentMemberId ?? "",
        request,
      });
    }
  }
  return out;
}

/** Runs and permission requests are numbered apart: their ids may meet. */
const keyOf = (item: Waiting) => `${item.kind}:${item.id}`;

function optionOf(item: Waiting, deps: RunnerDeps): PickOption {
  const agent = nameOf(deps, item.agentId, "An agent");
  if (item.kind === "run") {
    const requester = nameOf(deps, item.approval.run.requestedBy, "someone");
    return {
      id: keyOf(item),
      label: `${agent}: ${first(plainExcerpt(item.approval.text ?? ""), 80)}`,
      detail: `Asked by ${requester}`,
      agent: true,
    };
  }
  return {
    id: keyOf(item),
    label: `${agent}: ${first(item.request.summary || item.request.tool || "", 80)}`,
    detail: "A step it wants to take",
    agent: true,
  };
}

async function decide(
  item: Waiting,
  approve: boolean,
  reason: string,
  deps: RunnerDeps,
): Promise<Outcome> {
  if (item.kind === "permission") {
    await deps.api.decidePermission(item.id, { decision: approve ? "allow" : "deny" });
  } else if (approve) {
    await deps.api.approveRun(item.id, {});
  } else {
    const run = item.approval.run;
    await deps.api.declineRun(item.id, {});
    if (reason && run.roomId) {
      // An agent chat has no threads: the reason goes in the conversation.
      const inChat = deps.context.place === "agent";
      const parentId = inChat ? null : (run.threadRootId ?? run.triggerMessageId ?? null);
      await deps.api.postMessage(run.roomId, { body: `Declined: ${reason}`, parentId });
    }
  }
  const agent = nameOf(deps, item.agentId, "the agent");
  deps.toast(approve ? `Approved ${agent}'s request.` : `Declined ${agent}'s request.`);
  return DONE;
}

function decideWaiting(
  approve: boolean,
  reason: string,
  deps: RunnerDeps,
): Outcome | Promise<Outcome> {
  const items = waitingItems(deps.context.decisions);
  const [only] = items;
  if (!only) return errorOutcome("Nothing is waiting for you here.");
  if (items.length === 1) return decide(only, approve, reason, deps);
  return {
    kind: "pick",
    title: approve ? "Approve which?" : "Decline which?",
    options: items.map((item) => optionOf(item, deps)),
    choose: (id) => {
      const item = items.find((i) => keyOf(i) === id);
      return item ? decide(item, approve, reason, deps) : DONE;
    },
  };
}

const waitingHere = (context: { decisions: readonly unknown[] }) => context.decisions.length > 0;

const approve = command<null>({
  name: "approve",
  aliases: [],
  group: "agents",
  description: "Approve what's waiting for you here",
  args: [],
  examples: [],
  icon: "check",
  available: waitingHere,
  read: nothingAfter("approve"),
  run: (_, deps) => decideWaiting(true, "", deps),
});

const decline = command<string>({
  name: "decline",
  aliases: [],
  group: "agents",
  description: "Decline what's waiting for you here",
  args: [{ name: "reason", optional: true }],
  examples: [],
  icon: "x",
  available: waitingHere,
  read: (args) => ok(args.trim()),
  run: (reason, deps) => decideWaiting(false, reason, deps),
});

export const DECISION_COMMANDS = { stop, approve, decline };
