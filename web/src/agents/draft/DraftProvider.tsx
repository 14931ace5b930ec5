// The draft of the shown agent, shared by the sections that edit it.
import {
  createContext,
  useContext,
  useLayoutEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useLive, useWorkspace } from "../../lib/live";
import { useToast } from "../../ui";
import { DraftStore, type DraftDeps } from "./store";
import type { AgentDraft } from "./types";

const DraftContext = createContext<DraftStore | null>(null);

export function AgentDraftProvider({
  agentId,
  children,
}: {
  agentId: string;
  children: ReactNode;
}) {
  const { api, upsertMember } = useWorkspace();
  const toast = useToast();
  const member = useLive((s) => s.members.get(agentId), Object.is, agentId);
  const deps: DraftDeps = useMemo(
    () => ({
      update: (id, body) => api.updateAgent(id, body),
      upsert: upsertMember,
      toast: (text) => toast(text),
    }),
    [api, upsertMember, toast],
  );
  // One draft per shown agent: another agent starts afresh and drops the unsaved changes.
  const [store, setStore] = useState(() => new DraftStore(agentId, member, deps));
  let current = store;
  if (store.agentId !== agentId) {
    current = new DraftStore(agentId, member, deps);
    setStore(current);
  }
  useLayoutEffect(() => {
    current.deps = deps;
  }, [current, deps]);
  useLayoutEffect(() => current.follow(member), [current, member]);
  return <DraftContext.Provider value={current}>{children}</DraftContext.Provider>;
}

/** The shown agent's draft; re-renders on every change of it. */
export function useAgentDraft(): AgentDraft {
  const store = useContext(DraftContext);
  if (!store) throw new Error("useAgentDraft outside AgentDraftProvider");
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  return useMemo(
    () => ({
      agentId: store.agentId,
      ...state,
      set: store.set,
      dirty: store.dirty,
      save: store.save,
      discard: store.discard,
    }),
    [store, state],
  );
}

/** The draft of `agentId`: the surrounding one when it holds that agent, else one of its own. */
export function AgentDraftScope({ agentId, children }: { agentId: string; children: ReactNode }) {
  const store = useContext(DraftContext);
  if (store?.agentId === agentId) return children;
  return <AgentDraftProvider agentId={agentId}>{children}</AgentDraftProvider>;
}
