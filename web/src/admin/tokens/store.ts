// The viewer's own tokens, shared by "API tokens" and "Connect your AI tools" so a token made in
// one shows in the other. One list per connection to a server.
import { useEffect, useSyncExternalStore } from "react";
import type { Api } from "../../lib/api/client";
import { errorText } from "../../lib/api";
import { createTokensClient, type TokenList, type TokensClient } from "./client";

export interface MineState {
  list: TokenList | null;
  error: string | null;
  loading: boolean;
}

export interface MineStore {
  client: TokensClient;
  get(): MineState;
  subscribe(fn: () => void): () => void;
  load(): Promise<void>;
}

export function createMineStore(client: TokensClient): MineStore {
  let state: MineState = { list: null, error: null, loading: false };
  const listeners = new Set<() => void>();
  const set = (next: Partial<MineState>) => {
    state = { ...state, ...next };
    for (const fn of listeners) fn();
  };
  let round = 0;
  return {
    client,
    get: () => state,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    async load() {
      const mine = ++round;
      set({ loading: true });
      try {
        const list = await client.mine();
        if (mine === round) set({ list, error: null, loading: false });
      } catch (e) {
        // The last list stays; the error shows beside it.
        if (mine === round) set({ error: errorText(e), loading: false });
      }
    },
  };
}

const stores = new WeakMap<Pick<Api, "call">, MineStore>();

export function mineStoreFor(api: Pick<Api, "call">): MineStore {
  let store = stores.get(api);
  if (!store) {
    store = createMineStore(createTokensClient(api));
    stores.set(api, store);
  }
  return store;
}

/** The viewer's tokens, loaded when a part showing them mounts. */
export function useMine(api: Pick<Api, "call">): MineState & { store: MineStore } {
  const store = mineStoreFor(api);
  const state = useSyncExternalStore(store.subscribe, store.get, store.get);
  useEffect(() => {
    void store.load();
  }, [store]);
  return { ...state, store };
}
