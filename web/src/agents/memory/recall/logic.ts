// The recall test's choices and what it says about an answer.
import { countOf } from "../../../lib/dates";
import type { Conversation } from "../../../lib/api/types";
import type { SelectOption } from "../../../ui";
import type { Episode, RecallAnswer, RecallGroup } from "../types";
import type { MemoryPerson, MemoryPlace } from "../view/context";

/** A changed message is asked about after this much quiet. */
export const MESSAGE_QUIET_MS = 350;

/** "Asked by": the viewer first as "{name} (you)", then everyone else by name. */
export function askerOptions(
  people: readonly MemoryPerson[],
  viewerId: string,
  viewerName: string,
): SelectOption[] {
  const others = people
    .filter((p) => p.id !== viewerId)
    .sort((a, b) => a.name.localeCompare(b.name))
    .map((p) => ({ value: p.id, label: p.name }));
  return [{ value: viewerId, label: `${viewerName} (you)` }, ...others];
}

export interface RecallPlace extends MemoryPlace {
  id: string;
}

function agentIsIn(c: Conversation, agentId: string): boolean {
  const agents = c.agents as { memberId: string }[] | undefined;
  return (
    c.agentId === agentId ||
    !!c.memberIds?.includes(agentId) ||
    !!agents?.some((a) => a.memberId === agentId)
  );
}

/**
 * "In": the viewer's conversations, where the agent was most recently first, then those the
 * agent is in, then by place name.
 */
export function recallPlaces(
  conversations: Iterable<Conversation>,
  agentId: string,
  episodes: readonly Pick<Episode, "roomId" | "lastActivityAt">[],
  place: (roomId: string) => MemoryPlace,
): RecallPlace[] {
  const lastSeen = new Map<string, number>();
  for (const e of episodes) {
    if (!e.roomId) continue;
    const at = Date.parse(e.lastActivityAt) || 0;
    lastSeen.set(e.roomId, Math.max(lastSeen.get(e.roomId) ?? 0, at));
  }
  const rows = [...conversations].map((c) => ({
    ...place(c.id),
    id: c.id,
    seen: lastSeen.get(c.id),
    agentIn: agentIsIn(c, agentId),
  }));
  rows.sort((a, b) => {
    if (a.seen !== undefined || b.seen !== undefined) {
      if (a.seen === undefined) return 1;
      if (b.seen === undefined) return -1;
      if (a.seen !== b.seen) return b.seen - a.seen;
    }
    if (a.agentIn !== b.agentIn) return a.agentIn ? -1 : 1;
    return a.label.localeCompare(b.label);
  });
  return rows.map(({ id, label, private: isPrivate }) => ({ id, label, private: isPrivate }));
}

/** A group's count, the memories the viewer can't see included. */
export function groupCount(group: RecallGroup | null | undefined): number {
  return (group?.items.length ?? 0) + (group?.unseen ?? 0);
}

export function unseenLine(n: number): string {
  return `${countOf(n, "memory", "memories")} you can't see`;
}

export function coreHeading(answer: RecallAnswer): string {
  return `${groupCount(answer.core)}, always given`;
}

export function matchedHeading(answer: RecallAnswer): string {
  const n = groupCount(answer.matched);
  if (answer.all) {
    return `${n}, of ${countOf(answer.total ?? 0, "memory", "memories")} it may have`;
  }
  let text = String(n);
  if ((answer.matchedTotal ?? 0) > n) text += ` of ${answer.matchedTotal}`;
  if ((answer.unmatched ?? 0) > 0)
    text += ` · ${answer.unmatched} more it may have weren't matched`;
  return text;
}

export function alsoGivenHeading(answer: RecallAnswer): string {
  const n = groupCount(answer.alsoGiven);
  return answer.all ? `${n}: few enough that it gets every one` : `${n}, the newest, to make up 12`;
}

/** The note under "Left out, though they match"; `place` is where the test asks. */
export function leftOutNote(agentName: string, place: MemoryPlace | null): string {
  const like = place && !place.private ? `, like ${place.label}` : "";
  return (
    "Core memories are left out too when the person asking may not have them. A memory from a " +
    `private conversation is marked private when the run is somewhere wider${like}, so ` +
    `${agentName} repeats only what was asked for.`
  );
}
