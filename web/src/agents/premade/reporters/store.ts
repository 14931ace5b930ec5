// The list of status reporters the viewer can see: one store per workspace client, shared by
// the switcher, the reporter page and whatever else asks who may be asked.
import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import type { Api } from "../../../lib/api/client";
import { useWorkspace } from "../../../lib/live";
import { reportersClient, type StatusReporter } from "./client";

export interface ReportersStore {
  subscribe(fn: () => void): () => void;
  getSnapshot(): readonly StatusReporter[];
  /** Fetches for this set of agent ids unless it was already fetched for it. */
  need(agentIds: string): void;
  reload(): void;
}

const NONE: readonly StatusReporter[] = [];

export function createReportersStore(api: Pick<Api, "call">): ReportersStore {
  const client = reportersClient(api);
  const listeners = new Set<() => void>();
  let entries = NONE;
  let fetchedFor: string | null = null;
  // Only the latest fetch may set the list: an older answer arriving late is dropped.
  let latest = 0;

  const fetchNow = () => {
    const seq = ++latest;
    client.list().then(
      (answer) => set(seq, answer),
      () => set(seq, NONE),
    );
  };
  const set = (seq: number, next: readonly StatusReporter[]) => {
    if (seq !== latest) return;
    entries = next;
    for (const fn of [...listeners]) fn();
  };

  return {
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    getSnapshot: () => entries,
    need(agentIds) {
      if (fetchedFor === agentIds) return;
      fetchedFor = agentIds;
      fetchNow();
    },
    reload: fetchNow,
  };
}

const stores = new WeakMap<object, ReportersStore>();

/** The shared store of a workspace client. */
export function reportersStoreOf(api: Pick<Api, "call">): ReportersStore {
  let store = stores.get(api);
  if (!store) stores.set(api, (store = createReportersStore(api)));
  return store;
}

export interface Reporters {
  list: readonly StatusReporter[];
  /** That agent's entry, if the viewer can see it. */
  get(agentId: string | null | undefined): StatusReporter | undefined;
  reload(): void;
}

/** The status reporters; fetched on first use and whenever the workspace's agents change. */
export function useReporters(): Reporters {
  const { api, state } = useWorkspace();
  const store = reportersStoreOf(api);
  const list = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const agentIds = useMemo(() => {
    const ids: string[] = [];
    for (const m of state.members.values()) if (m.kind === "agent") ids.push(m.id);
    return ids.sort().join(" ");
  }, [state.members]);
  // Before the members arrive there are no agents to tell apart: wait for them.
  useEffect(() => {
    if (state.ready) store.need(agentIds);
  }, [store, agentIds, state.ready]);
  const get = useCallback(
    (agentId: string | null | undefined) =>
      agentId ? list.find((r) => r.agentId === agentId) : undefined,
    [list],
  );
  return useMemo(() => ({ list, get, reload: store.reload }), [list, get, store]);
}
