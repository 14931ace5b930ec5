// How a system event reads. Pure: the row hands in the look-ups and the current time.
import { countOf, dayHeading, nameList, toDate, usTime } from "../../lib/dates";
import { firstName, type Member } from "../../lib/live";
import type { MessageRecord } from "../types";

/** Events whose cards other areas draw (through the `systemCard` slot). */
export const CARD_EVENTS = new Set([
  "capability_request",
  "guideline_updated",
  "responder_changed",
  "followup",
  "owner_ask",
  "cross_post",
  "knowledge_held",
  "stand_in_digest",
  "public_link_request",
  "automation_run",
  "automation_proposal",
]);

const PEOPLE_EVENTS = new Set(["people_added", "people_removed", "person_joined", "person_left"]);

export interface SystemLookups {
  memberOf(id: string | null | undefined): Member | undefined;
  myId: string | null | undefined;
  /** The conversation's kind: agents come into "the room" or "the conversation". */
  conversationKind: string | undefined;
  /** The agent of an agent chat, for chat events without their own. */
  chatAgentId?: string | null;
  /** For the date phrase ("Today", "Yesterday", …). */
  now?: Date;
}

export type SystemView =
  | { kind: "card"; event: string }
  | { kind: "centred"; text: string; title: string }
  | { kind: "paused"; time: string }
  | { kind: "people"; text: string }
  | { kind: "agent"; text: string; time: string; scope: string | null };

const str = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

function caseCount(value: unknown): number {
  if (Array.isArray(value)) return value.length;
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

export function systemView(message: MessageRecord, lookups: SystemLookups): SystemView {
  const system = message.system ?? {};
  const event = str(system.event) ?? "";
  const created = toDate(message.createdAt);
  const time = created ? usTime(created) : "";
  const actorId = str(system.actorId);
  const agentId = str(system.agentId) ?? lookups.chatAgentId ?? undefined;
  const actor = (id: string | undefined, capital: boolean) => {
    if (id && id === lookups.myId) return capital ? "You" : "you";
    return firstName(lookups.memberOf(id)?.displayName);
  };
  const agentName = lookups.memberOf(agentId)?.displayName || "An agent";

  if (CARD_EVENTS.has(event)) return { kind: "card", event };
  switch (event) {
    case "agent_eval":
      return {
        kind: "centred",
        text: `${actor(actorId, true)} evaluated ${agentName} · ${countOf(caseCount(system.evalCases), "case")} · ${time}`,
        title: `Answers to ${agentName}'s evaluation cases aren't posted here: see its settings, under Versions.`,
      };
    case "chat_reset":
      return {
        kind: "centred",
        text: `New conversation · ${time}`,
        title: `${agentName} starts a fresh session from here. Everything above stays readable.`,
      };
    case "chat_switch":
      return {
        kind: "centred",
        text: `Picked up again · ${created ? dayHeading(created, lookups.now) : ""}, ${time}`,
        title: `Picked up again: ${agentName} continues this conversation's session.`,
      };
    case "chat_paused":
      return { kind: "paused", time };
    default:
      break;
  }
  if (PEOPLE_EVENTS.has(event)) {
    const ids = Array.isArray(system.memberIds)
      ? system.memberIds.filter((id): id is string => typeof id === "string")
      : [];
    const names = nameList(ids.map((id) => actor(id, false)));
    switch (event) {
      case "people_added":
        return { kind: "people", text: `${actor(actorId, true)} added ${names}` };
      case "people_removed":
        return { kind: "people", text: `${actor(actorId, true)} removed ${names}` };
      case "person_joined":
        return { kind: "people", text: `${actor(actorId ?? ids[0], true)} joined` };
      default:
        return { kind: "people", text: `${actor(actorId ?? ids[0], true)} left` };
    }
  }

  const where = lookups.conversationKind === "room" ? "the room" : "the conversation";
  const who = actor(actorId, true);
  if (event === "agent_left") {
    return { kind: "agent", text: `${who} removed ${agentName} from ${where}`, time, scope: null };
  }
  const scopeLabel = str(system.scopeLabel);
  let scope: string | null = null;
  if (scopeLabel) {
    const ownerId = lookups.memberOf(agentId)?.agent?.ownerMemberId;
    const owner = ownerId ? lookups.memberOf(ownerId) : undefined;
    scope =
      owner && ownerId !== lookups.myId
        ? `${scopeLabel} · runs on ${firstName(owner.displayName)}'s computer`
        : scopeLabel;
  }
  return { kind: "agent", text: `${who} brought ${agentName} into ${where}`, time, scope };
}
