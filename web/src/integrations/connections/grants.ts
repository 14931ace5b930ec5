// Who a connection may be granted to, what the grant form warns about, and what it toasts.
import type { Member } from "../../lib/api/types";
import { connectionTarget } from "./rules";
import type { Ask, Connection } from "./types";

export interface AgentChoice {
  id: string;
  name: string;
  /** "Scout · yours", "Scout · Mira's". */
  label: string;
  /** The owner's first name when the agent is someone else's. */
  otherOwner: string | null;
  codex: boolean;
}

/** Who the agent belongs to, for the viewer. */
function ownerOf(agent: Member, meId: string | undefined, firstNameOf: (id: string) => string) {
  const ownerId = agent.agent?.ownerMemberId;
  if (!ownerId) return { mine: false, other: null };
  if (ownerId === meId) return { mine: true, other: null };
  return { mine: false, other: firstNameOf(ownerId) };
}

export function agentChoice(
  agent: Member,
  meId: string | undefined,
  firstNameOf: (id: string) => string,
): AgentChoice {
  const { mine, other } = ownerOf(agent, meId, firstNameOf);
  const whose = mine ? "yours" : other ? `${other}'s` : "";
  return {
    id: agent.id,
    name: agent.displayName,
    label: whose ? `${agent.displayName} · ${whose}` : agent.displayName,
    otherOwner: other,
    codex: agent.agent?.runtime === "codex",
  };
}

/** Agents neither hidden, removed nor with a job, that don't have the connection yet. */
export function eligibleAgents(
  agents: readonly Member[],
  connection: Pick<Connection, "grants">,
  meId: string | undefined,
  firstNameOf: (id: string) => string,
): AgentChoice[] {
  const granted = new Set(connection.grants.map((g) => g.agentId));
  return agents
    .filter((a) => a.kind === "agent" && !a.hidden && !a.removedAt && !a.agent?.job)
    .filter((a) => !granted.has(a.id))
    .map((a) => agentChoice(a, meId, firstNameOf));
}

type Granted = Pick<Connection, "kind" | "transport" | "command" | "args" | "url" | "name">;

/** The grant form's notes for this connection and agent. */
export function grantNotes(connection: Granted, agent: AgentChoice): string[] {
  const notes: string[] = [];
  if (connection.kind === "mcp" && agent.otherOwner) {
    notes.push(
      connection.transport === "stdio"
        ? `It runs ${connectionTarget(connection)} on ${agent.otherOwner}'s computer, so it waits for them to allow it.`
        : `Its keys reach ${agent.otherOwner}'s computer with each run, in a file only they can read.`,
    );
  }
  if (agent.codex && connection.kind === "mcp" && connection.transport === "sse")
    notes.push(`Codex can't use SSE servers: ${agent.name} won't get it.`);
  return notes;
}

/** A command waits for someone else's agent's owner; anything else is there from the next run. */
export function grantToast(connection: Granted, agent: AgentChoice): string {
  if (connection.kind === "mcp" && connection.transport === "stdio" && agent.otherOwner)
    return `Granted. ${agent.otherOwner} allows it on their computer first.`;
  return `${agent.name} has ${connection.name} from its next run`;
}

/** "Scout asks for linear", or "Mira asks for linear for Scout". */
export function askTitle(ask: Ask, agentName: string, personFirstName: string): string {
  if (ask.requestedBy === ask.agentId) return `${agentName} asks for ${ask.connectionName}`;
  return `${personFirstName} asks for ${ask.connectionName} for ${agentName}`;
}

/** "In #eng · " or "From its settings · ", before the time. */
export const askPlace = (ask: Pick<Ask, "place">) =>
  ask.place ? `In ${ask.place} · ` : "From its settings · ";
