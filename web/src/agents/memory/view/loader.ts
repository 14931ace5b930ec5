// Loading an agent's memory: the list (with older versions), its numbers, and the
// conversations it learned in.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useWorkspace } from "../../../lib/live";
import { useMemoryClient, type MemoryClient } from "../client";
import type { AgentStats, Episode } from "../types";
import { memoryListsOf, type MemoryListState, type MemoryUpdate } from "./store";

export interface AgentMemories extends MemoryListState {
  setMemories(change: MemoryUpdate): void;
  reload(): void;
}

/** The agent's memories with their older versions; loads again each time a reader mounts. */
export function useAgentMemories(agentId: string): AgentMemories {
  const client = useMemoryClient();
  const lists = memoryListsOf(client);
  const subscribe = useCallback((fn: () => void) => lists.subscribe(agentId, fn), [lists, agentId]);
  const read = useCallback(() => lists.get(agentId), [lists, agentId]);
  const state = useSyncExternalStore(subscribe, read);
  const reload = useCallback(() => void lists.load(agentId), [lists, agentId]);
  useEffect(reload, [reload]);
  const setMemories = useCallback(
    (change: MemoryUpdate) => lists.update(agentId, change),
    [lists, agentId],
  );
  return { ...state, setMemories, reload };
}

/** The statuses of the agent's runs the store knows, as one comparable text. */
export function runStatuses(
  runs: Iterable<{ id: string; agentMemberId: string; status: string }>,
  agentId: string,
): string {
  const mine: string[] = [];
  for (const r of runs) if (r.agentMemberId === agentId) mine.push(`${r.id}:${r.status}`);
  return mine.sort().join("|");
}

export interface StatsState {
  stats: AgentStats | null;
  reload(): void;
}

/** The agent's stats, fetched again whenever one of its runs changes status. */
export function useAgentStats(agentId: string): StatsState {
  const client = useMemoryClient();
  const { state } = useWorkspace();
  const statuses = useMemo(() => runStatuses(state.runs.values(), agentId), [state.runs, agentId]);
  const [stats, setStats] = useState<AgentStats | null>(null);
  const latest = useRef(0);

  const reload = useCallback(() => {
    const ticket = ++latest.current;
    client.stats(agentId).then(
      (answer) => {
        if (ticket === latest.current) setStats(answer ?? {});
      },
      // A failure keeps the numbers shown.
      () => undefined,
    );
  }, [client, agentId]);

  useEffect(reload, [reload, statuses]);
  useEffect(
    () => () => {
      latest.current += 1;
    },
    [],
  );
  return { stats, reload };
}

/** The conversations the agent was in, once per agent; null until they arrive, a failure empty. */
export function useEpisodes(
  client: Pick<MemoryClient, "episodes">,
  agentId: string,
): Episode[] | null {
  const [loaded, setLoaded] = useState<{ agentId: string; episodes: Episode[] } | null>(null);
  useEffect(() => {
    let current = true;
    client.episodes(agentId).then(
      (list) => current && setLoaded({ agentId, episodes: Array.isArray(list) ? list : [] }),
      () => current && setLoaded({ agentId, episodes: [] }),
    );
    return () => {
      current = false;
    };
  }, [client, agentId]);
  return loaded?.agentId === agentId ? loaded.episodes : null;
}
