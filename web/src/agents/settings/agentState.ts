// How an agent is doing, as the agent page's header, status line and switcher say it.
import type { Member } from "../../lib/api/types";
import { firstName, type WorkspaceValue } from "../../lib/live";
import { agentRecord } from "../admin/types";
import { runtimeName } from "../runsOn/options";

/** Working on a run, ready on an online computer, its computer offline, or no computer. */
export type AgentState = "working" | "ready" | "offline" | "none";

export const STATE_LABELS: Record<AgentState, string> = {
  working: "Working",
  ready: "Ready",
  offline: "Computer offline",
  none: "No computer",
};

/** What the header, status line and switcher rows read of one agent. */
export interface AgentFacts {
  id: string;
  name: string;
  handle: string;
  purpose: string;
  job: string | null;
  /** The viewer owns it. */
  mine: boolean;
  /** The owner's first name; null for the viewer's own agent. */
  owner: string | null;
  runtime: string;
  /** Its computer's name; null when it has none or the computer isn't known. */
  computer: string | null;
  state: AgentState;
}

export function agentStateOf(running: boolean, hasComputer: boolean, online: boolean): AgentState {
  if (running) return "working";
  if (!hasComputer) return "none";
  return online ? "ready" : "offline";
}

export function agentFacts(
  ws: Pick<WorkspaceValue, "me" | "member" | "agentGateway" | "agentRunning">,
  agent: Member,
): AgentFacts {
  const record = agentRecord(agent);
  const gateway = ws.agentGateway(agent.id);
  const mine = !!ws.me && record.ownerMemberId === ws.me.id;
  const ownerName = record.ownerMemberId ? ws.member(record.ownerMemberId)?.displayName : null;
  return {
    id: agent.id,
    name: agent.displayName,
    handle: agent.handle ?? "",
    purpose: record.purpose.trim(),
    job: record.job,
    mine,
    owner: mine ? null : firstName(ownerName),
    runtime: runtimeName(record.runtime, record.acp),
    computer: gateway?.name ?? null,
    state: agentStateOf(!!ws.agentRunning(agent.id), !!record.gatewayId, gateway?.online === true),
  };
}

/** The line under the agent page's header: state, where, runtime, purpose and whose. */
export function statusLine(
  facts: Pick<AgentFacts, "state" | "computer" | "runtime" | "purpose" | "owner">,
): string {
  const { state, computer } = facts;
  const parts = [
    state === "working"
      ? "Working now"
      : state === "ready"
        ? "Ready"
        : state === "offline"
          ? `${computer ?? "Its computer"} is offline`
          : "No computer yet",
  ];
  if ((state === "working" || state === "ready") && computer) parts.push(`on ${computer}`);
  parts.push(facts.runtime);
  if (facts.purpose) parts.push(facts.purpose);
  if (facts.owner) parts.push(`${facts.owner}'s`);
  return parts.join(" · ");
}
