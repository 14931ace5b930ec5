// What changed between two reads of the workspace, as the whole-record events that would have
// told of it. The channel is opened with the first read but may be subscribed only after the
// server answered it: a second read once subscribed, laid over the first as these events,
// brings in what happened in between and leaves alone every record that didn't change (an
// open room keeps its read state and rows).
import { sameRecord } from "./roomMemory";
import type { Loaded } from "./store";
import type { Conversation, LiveEvent } from "./types";

interface Keyed {
  id: string;
}

/** Records of `after` that are new or differ from `before`'s, and the ids `after` lacks. */
function changes<T extends Keyed>(before: readonly T[], after: readonly T[]) {
  const old = new Map(before.map((r) => [r.id, r] as const));
  const ids = new Set(after.map((r) => r.id));
  return {
    changed: after.filter((r) => !sameRecord(old.get(r.id), r)),
    gone: before.filter((r) => !ids.has(r.id)).map((r) => r.id),
  };
}

export interface CatchUp {
  /** Whole-record events for the workspace, members, computers and rooms gone. */
  events: LiveEvent[];
  /** Rooms new or changed, to be placed as a read places them. */
  conversations: Conversation[];
}

export function catchUp(before: Loaded, after: Loaded): CatchUp {
  const events: LiveEvent[] = [];
  if (!sameRecord(before.workspace, after.workspace)) {
    events.push({ type: "workspace.updated", workspace: after.workspace });
  }
  const members = changes(before.members, after.members);
  for (const member of members.changed) events.push({ type: "member.updated", member });
  for (const memberId of members.gone) events.push({ type: "member.removed", memberId });
  const gateways = changes(before.gateways, after.gateways);
  for (const gateway of gateways.changed) events.push({ type: "gateway.updated", gateway });
  for (const gatewayId of gateways.gone) events.push({ type: "gateway.removed", gatewayId });
  // A room archived or brought back moves between the two lists: one record either way.
  const conversations = changes(
    [...before.conversations, ...before.archived],
    [...after.conversations, ...after.archived],
  );
  for (const conversationId of conversations.gone) {
    events.push({ type: "conversation.removed", conversationId });
  }
  return { events, conversations: conversations.changed };
}
