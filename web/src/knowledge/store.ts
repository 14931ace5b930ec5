// The knowledge overview, shared by every view of one account and workspace.
import { useEffect, useSyncExternalStore } from "react";
import type { Api } from "../lib/api/client";
import { useLiveEvents, useWorkspace } from "../lib/live";
import { knowledgeClient, type KnowledgeOverview } from "./client";

export const CHANGE_DEBOUNCE_MS = 250;

export interface OverviewSnapshot {
  overview: KnowledgeOverview | null;
  error: unknown;
  loading: boolean;
}

export type OverviewStore = ReturnType<typeof createOverviewStore>;

export function createOverviewStore(load: () => Promise<KnowledgeOverview>) {
  let snapshot: OverviewSnapshot = { overview: null, error: null, loading: false };
  const listeners = new Set<() => void>();
  let running: Promise<void> | null = null;
  let again = false;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const set = (next: Partial<OverviewSnapshot>) => {
    snapshot = { ...snapshot, ...next };
    for (const listener of [...listeners]) listener();
  };

  // A load asked for while one runs is folded into one more after it, so the answer is fresh.
  const refresh = (): Promise<void> => {
    if (running) {
      again = true;
      return running;
    }
    set({ loading: true });
    running = (async () => {
      do {
        again = false;
        try {
          set({ overview: await load(), error: null });
        } catch (error) {
          set({ error });
        }
      } while (again);
      running = null;
      set({ loading: false });
    })();
    return running;
  };

  return {
    getSnapshot: () => snapshot,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && timer) {
          clearTimeout(timer);
          timer = null;
        }
      };
    },
    refresh,
    /** Views call this on mount: the first one loads it. */
    ensure(): void {
      if (!snapshot.overview && !running) void refresh();
    },
    /** A change on the server; only watched while someone looks. */
    changed(): void {
      if (listeners.size === 0) return;
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        void refresh();
      }, CHANGE_DEBOUNCE_MS);
    },
  };
}

const stores = new WeakMap<object, OverviewStore>();

/** The store of an account and workspace: one per API client, which is one per token. */
export function overviewStoreFor(api: Pick<Api, "call">): OverviewStore {
  let store = stores.get(api);
  if (!store) {
    const client = knowledgeClient(api);
    store = createOverviewStore(client.overview);
    stores.set(api, store);
  }
  return store;
}

/**
 * The shared overview, loaded once when empty and kept fresh while mounted. With `load` false
 * (the workspace has no Knowledge) it only reads what is there.
 */
export function useKnowledgeOverview(
  load = true,
): OverviewSnapshot & { refresh: () => Promise<void> } {
  const { api } = useWorkspace();
  const store = overviewStoreFor(api);
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  useEffect(() => {
    if (load) store.ensure();
  }, [store, load]);
  useLiveEvents("accepted", (event) => {
    if (event.type === "knowledge.changed") store.changed();
  });
  return { ...snapshot, refresh: store.refresh };
}
