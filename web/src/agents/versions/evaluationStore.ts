// The evaluation of the agent being shown, refetched every 2.5 s while its latest run still
// has answers pending. Closing the view stops it; an answer for an agent no longer shown, or
// older than one already taken, is dropped.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import type { ConfigsClient, Evaluation } from "../clients/configs";
import { evaluationOf } from "../clients/configs";
import { hasPending } from "./cases";

export const REFRESH_MS = 2500;

export interface EvaluationStore {
  /** Starts showing an agent's evaluation (loading it afresh). */
  show(agentId: string): void;
  /** The view closed: nothing more is fetched or taken. */
  close(): void;
  /** Takes an answer the server gave to an action (a review). */
  take(agentId: string, evaluation: Evaluation): void;
  /** Fetches now, after an action that changed it. */
  reload(): void;
  /** Null before the first answer; a failed first load reads as empty. */
  get(): Evaluation | null;
  subscribe(fn: () => void): () => void;
}

export function createEvaluationStore(
  load: (agentId: string) => Promise<Evaluation>,
  interval = REFRESH_MS,
): EvaluationStore {
  let shown: string | null = null;
  let value: Evaluation | null = null;
  let asked = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const listeners = new Set<() => void>();

  const stop = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  const put = (next: Evaluation) => {
    value = next;
    for (const fn of listeners) fn();
    stop();
    if (shown && hasPending(next.runs)) timer = setTimeout(fetchNow, interval);
  };
  async function fetchNow() {
    const agentId = shown;
    if (!agentId) return;
    stop();
    const ask = ++asked;
    try {
      const answer = await load(agentId);
      if (shown === agentId && ask === asked) put(answer);
    } catch {
      if (shown !== agentId || ask !== asked) return;
      // Nothing yet: show it as empty. While polling, a failed round just tries again.
      put(value ?? evaluationOf(null));
    }
  }

  return {
    show(agentId) {
      if (shown === agentId) return;
      shown = agentId;
      value = null;
      for (const fn of listeners) fn();
      void fetchNow();
    },
    close() {
      shown = null;
      asked++;
      stop();
    },
    take(agentId, evaluation) {
      if (shown !== agentId) return;
      asked++;
      put(evaluation);
    },
    reload: () => void fetchNow(),
    get: () => value,
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
  };
}

/** The evaluation of `agentId` while `on`; the store's actions for the view. */
export function useEvaluation(client: ConfigsClient, agentId: string, on: boolean) {
  const store = useMemo(() => createEvaluationStore((id) => client.evals(id)), [client]);
  useEffect(() => {
    if (!on) return;
    store.show(agentId);
    return () => store.close();
  }, [store, agentId, on]);
  const evaluation = useSyncExternalStore(store.subscribe, store.get, store.get);
  return { evaluation: on ? evaluation : null, store };
}
