// Builds what `useMemory` gives: the lists, the look-ups of names and places, and the
// actions, each of which replaces the memory with the server's answer.
import { useCallback, useEffect, useMemo, useRef } from "react";
import type { Member } from "../../../lib/api/types";
import { conversationTitle, displayName, useWorkspace, type Conversation } from "../../../lib/live";
import { useToast } from "../../../ui";
import type { MemoryClient } from "../client";
import { useForget } from "../forget";
import { isLive, placeOf, replacedChains } from "../rules";
import type { AgentStats, Episode, MemoryRecord, MemoryReview, MemoryScope } from "../types";
import type { MemoryActions, MemoryContextValue, MemoryPerson } from "./context";
import type { MemoryUpdate } from "./store";
import { FAILED, flagResult, pinResult, reviewResult, shareResult, type Namer } from "./phrases";

/** The failure's own message, or "That didn't work.". */
export function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : FAILED;
}

/**
 * The server's answer in place of the old record; the old `canChange` stays when the answer
 * lacks it, and an answer that isn't a memory leaves `local` (the change as sent) in its place.
 */
export function replaceMemory(
  list: readonly MemoryRecord[],
  old: MemoryRecord,
  answer: unknown,
  local: Partial<MemoryRecord>,
): MemoryRecord[] {
  const record =
    answer && typeof answer === "object" && "id" in answer
      ? (answer as MemoryRecord)
      : { ...old, ...local };
  const next = { ...record, canChange: record.canChange ?? old.canChange };
  return list.map((m) => (m.id === old.id ? next : m));
}

/** What the local record becomes for a review the server answered without a memory. */
function reviewedLocally(change: MemoryReview): Partial<MemoryRecord> {
  const { reviewed, ...rest } = change;
  return reviewed ? { ...rest, needsReview: false, flaggedBy: null } : rest;
}

export interface MemoryValueInput {
  agent: Member;
  memories: readonly MemoryRecord[];
  setMemories(change: MemoryUpdate): void;
  stats: AgentStats | null;
  episodes: Episode[];
  client: MemoryClient;
  openEpisode(id: string): void;
  showMemory(id: string): void;
  openConversation(roomId: string, messageId?: string | null): void;
  /** A change moved the numbers (a pin, a forget). */
  onNumbersChanged?(): void;
}

export function useMemoryValue(input: MemoryValueInput): {
  value: MemoryContextValue;
  namer: Namer;
} {
  const ws = useWorkspace();
  const toast = useToast();
  const { agent, memories, stats, episodes, client } = input;
  const { openEpisode, showMemory, openConversation } = input;
  const latest = useRef(input);
  useEffect(() => {
    latest.current = input;
  });

  const viewerId = ws.me?.id ?? "";
  const ownerId = (agent.agent?.ownerMemberId as string | null | undefined) ?? null;
  const isOwner = !!viewerId && ownerId === viewerId;
  const agentName = agent.displayName;
  const { members, conversations, archived } = ws.state;
  const ownerName = displayName(members, ownerId);

  const forgetting = useForget({
    agentId: agent.id,
    agentName,
    client,
    failText: FAILED,
    onForgotten: (id) => {
      latest.current.setMemories((list) => list.filter((m) => m.id !== id));
      latest.current.onNumbersChanged?.();
    },
  });
  const hidden = forgetting.hidden;

  const lookups = useMemo(() => {
    const name = (id: string | null | undefined) => displayName(members, id);
    const who = (id: string | null | undefined) => (id && id === viewerId ? "you" : name(id));
    const member = (id: string | null | undefined) => (id ? members.get(id) : undefined);
    const place = (roomId: string | null | undefined, label?: string | null) =>
      placeOf(roomId, label, {
        conversation: (id) => conversations.get(id) ?? archived.get(id),
        memberName: (id) => members.get(id)?.displayName,
        viewerId,
        // Only the store's own conversations come back here.
        title: (c) => conversationTitle(c as Conversation, members, viewerId),
      });
    return { name, who, member, place };
  }, [members, conversations, archived, viewerId]);

  const people = useMemo<MemoryPerson[]>(
    () =>
      [...members.values()]
        .filter((m) => m.id !== agent.id && !m.removedAt)
        .map((m) => ({ id: m.id, name: m.displayName })),
    [members, agent.id],
  );

  const all = useMemo(() => memories.filter((m) => !hidden.has(m.id)), [memories, hidden]);
  const live = useMemo(() => all.filter(isLive), [all]);
  const replaced = useMemo(() => replacedChains(all), [all]);

  // Sends one change; the answer replaces the memory, a refusal is told and thrown.
  const change = useCallback(
    async (
      m: MemoryRecord,
      send: () => Promise<unknown>,
      local: Partial<MemoryRecord>,
      done: string,
      moved = false,
    ) => {
      let answer: unknown;
      try {
        answer = await send();
      } catch (error) {
        toast(failureText(error), { tone: "danger" });
        throw error;
      }
      latest.current.setMemories((list) => replaceMemory(list, m, answer, local));
      if (moved) latest.current.onNumbersChanged?.();
      toast(done);
    },
    [toast],
  );

  const { forget } = forgetting;
  const actions = useMemo<MemoryActions>(
    () => ({
      pin: (m, pinned) =>
        change(
          m,
          () => client.review(agent.id, m.id, { pinned }),
          { pinned },
          pinResult(pinned),
          true,
        ),
      review: (m, review) =>
        change(
          m,
          () => client.review(agent.id, m.id, review),
          reviewedLocally(review),
          reviewResult(review),
          review.pinned !== undefined,
        ),
      share: (m, scope: MemoryScope) =>
        change(
          m,
          () => client.scope(agent.id, m.id, scope),
          { scope },
          shareResult(scope === "workspace", ownerName),
        ),
      flag: (m) =>
        change(
          m,
          () => client.flag(agent.id, m.id),
          { flaggedBy: viewerId },
          flagResult(isOwner, ownerName),
        ),
      forget: (m) => forget(m.id),
    }),
    [change, client, agent.id, ownerName, viewerId, isOwner, forget],
  );

  const value = useMemo<MemoryContextValue>(
    () => ({
      agent,
      viewerId,
      isOwner,
      ownerName,
      all,
      live,
      replaced,
      episodes,
      numbers: stats?.memory ?? null,
      people,
      name: lookups.name,
      who: lookups.who,
      member: lookups.member,
      place: lookups.place,
      actions,
      openEpisode,
      showMemory,
      openConversation,
    }),
    [
      agent,
      viewerId,
      isOwner,
      ownerName,
      all,
      live,
      replaced,
      episodes,
      stats,
      people,
      lookups,
      actions,
      openEpisode,
      showMemory,
      openConversation,
    ],
  );

  const namer = useMemo<Namer>(
    () => ({
      agentName,
      ownerName,
      ownerId,
      viewerId,
      isOwner,
      who: lookups.who,
      place: lookups.place,
    }),
    [agentName, ownerName, ownerId, viewerId, isOwner, lookups],
  );
  return { value, namer };
}
