// An agent's run statistics and check-backs, held per workspace client so that the Activity
// section and its mark read one fetch, fetched again when one of the agent's runs changes
// status.
import { useCallback, useEffect, useMemo, useSyncExternalStore } from "react";
import type { Api } from "../../../lib/api/client";
import { useWorkspace } from "../../../lib/live";
import type { AgentStats, Followup } from "../../admin/types";
import { guidelinesClient } from "../../clients/guidelines";
import { runStatuses } from "../../memory/view/loader";

export interface ActivityState {
  /** Null until the first answer, and after a failure with nothing shown yet. */
  stats: AgentStats | null;
  /** Null until the first answer; a failure reads as none. */
  followups: Followup[] | null;
}

const EMPTY: ActivityState = { stats: null, followups: null };

type Part = "stats" | "followups";

interface Entry {
  state: ActivityState;
  listeners: Set<() => void>;
  /** The run statuses each part was last fetched for, and the latest request of each. */
  fetchedFor: Record<Part, string | null>;
  ticket: Record<Part, number>;
  loading: Record<Part, boolean>;
}

export interface ActivityClient {
  stats(agentId: string): Promise<unknown>;
  followups(agentId: string): Promise<unknown>;
}

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

/** The statistics as the section reads them; whatever is missing is unknown. */
export function statsOf(answer: unknown): AgentStats {
  const a = (answer && typeof answer === "object" ? answer : {}) as Record<string, unknown>;
  const rate = num(a.successRate);
  return {
    runsThisWeek: num(a.runsThisWeek) ?? 0,
    averageSeconds: num(a.averageSeconds),
    successRate: rate === null ? null : Math.min(1, Math.max(0, rate)),
    recent: Array.isArray(a.recent)
      ? (a.recent as AgentStats["recent"]).filter(
          (r) => !!r && typeof r.runId === "string" && typeof r.status === "string",
        )
      : [],
  };
}

export class ActivityStore {
  private entries = new Map<string, Entry>();

  constructor(private client: ActivityClient) {}

  private entry(agentId: string): Entry {
    let e = this.entries.get(agentId);
    if (!e) {
      e = {
        state: EMPTY,
        listeners: new Set(),
        fetchedFor: { stats: null, followups: null },
        ticket: { stats: 0, followups: 0 },
        loading: { stats: false, followups: false },
      };
      this.entries.set(agentId, e);
    }
    return e;
  }

  get(agentId: string): ActivityState {
    return this.entries.get(agentId)?.state ?? EMPTY;
  }

  subscribe(agentId: string, fn: () => void): () => void {
    const e = this.entry(agentId);
    e.listeners.add(fn);
    return () => e.listeners.delete(fn);
  }

  /**
   * Fetches a part for these run statuses. Readers asking for the same statuses share one
   * request; `again` fetches even when that answer is already here (a section opening).
   */
  load(agentId: string, part: Part, statuses: string, again = false): void {
    const e = this.entry(agentId);
    if (e.fetchedFor[part] === statuses && (e.loading[part] || !again)) return;
    e.fetchedFor[part] = statuses;
    e.loading[part] = true;
    const ticket = ++e.ticket[part];
    const request = part === "stats" ? this.client.stats(agentId) : this.client.followups(agentId);
    request.then(
      (answer) => {
        if (ticket !== e.ticket[part]) return;
        e.loading[part] = false;
        this.publish(
          e,
          part === "stats"
            ? { ...e.state, stats: statsOf(answer) }
            : { ...e.state, followups: Array.isArray(answer) ? (answer as Followup[]) : [] },
        );
      },
      () => {
        if (ticket !== e.ticket[part]) return;
        e.loading[part] = false;
        // Numbers already shown stay; check-backs that can't be read show as none.
        if (part === "followups" && !e.state.followups) {
          this.publish(e, { ...e.state, followups: [] });
        }
      },
    );
  }

  /** Changes the check-backs in place (a cancel) until the next fetch. */
  updateFollowups(agentId: string, change: (list: Followup[]) => Followup[]): void {
    const e = this.entry(agentId);
    this.publish(e, { ...e.state, followups: change(e.state.followups ?? []) });
  }

  private publish(e: Entry, state: ActivityState): void {
    e.state = state;
    for (const fn of [...e.listeners]) fn();
  }
}

const stores = new WeakMap<object, ActivityStore>();

/** The store of a workspace client. */
export function activityStoreOf(api: Pick<Api, "agentStats" | "call">): ActivityStore {
  let store = stores.get(api);
  if (!store) {
    const guidelines = guidelinesClient(api);
    store = new ActivityStore({
      stats: (agentId) => api.agentStats<unknown>(agentId),
      followups: (agentId) => guidelines.agentFollowups(agentId),
    });
    stores.set(api, store);
  }
  return store;
}

export interface AgentActivity extends ActivityState {
  store: ActivityStore;
}

/**
 * The agent's statistics (and with `followups`, its check-backs), fetched again when one of
 * its runs changes status. `opening` fetches once more on mount (the section itself).
 */
export function useAgentActivity(
  agentId: string,
  { followups = false, opening = false }: { followups?: boolean; opening?: boolean } = {},
): AgentActivity {
  const { api, state } = useWorkspace();
  const store = activityStoreOf(api);
  const subscribe = useCallback((fn: () => void) => store.subscribe(agentId, fn), [store, agentId]);
  const read = useCallback(() => store.get(agentId), [store, agentId]);
  const value = useSyncExternalStore(subscribe, read, read);
  const statuses = useMemo(() => runStatuses(state.runs.values(), agentId), [state.runs, agentId]);
  // Only a change of agent or of run statuses fetches again; `opening` counts on mount.
  useEffect(() => {
    store.load(agentId, "stats", statuses, opening);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [store, agentId, statuses]);
  useEffect(() => {
    if (followups) store.load(agentId, "followups", statuses, opening);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [store, agentId, statuses, followups]);
  return { ...value, store };
}
