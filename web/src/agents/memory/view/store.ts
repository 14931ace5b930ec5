// An agent's memory list, held per workspace client so that the settings section's mark and
// the memory view read and change the same list.
import type { MemoryClient } from "../client";
import type { MemoryRecord } from "../types";

export interface MemoryListState {
  /** With the replaced ones; null until the first load arrives. */
  memories: MemoryRecord[] | null;
  /** The last load's failure, while there is no list. */
  error: unknown;
}

export type MemoryUpdate = (memories: MemoryRecord[]) => MemoryRecord[];

const EMPTY: MemoryListState = { memories: null, error: null };

interface Entry {
  state: MemoryListState;
  listeners: Set<() => void>;
  loading: Promise<void> | null;
  /** Bumped by every local change, so a load begun before one doesn't undo it. */
  version: number;
}

export class MemoryLists {
  private entries = new Map<string, Entry>();

  constructor(private client: Pick<MemoryClient, "memories">) {}

  private entry(agentId: string): Entry {
    let e = this.entries.get(agentId);
    if (!e) {
      e = { state: EMPTY, listeners: new Set(), loading: null, version: 0 };
      this.entries.set(agentId, e);
    }
    return e;
  }

  get(agentId: string): MemoryListState {
    return this.entries.get(agentId)?.state ?? EMPTY;
  }

  subscribe(agentId: string, fn: () => void): () => void {
    const e = this.entry(agentId);
    e.listeners.add(fn);
    return () => e.listeners.delete(fn);
  }

  /** Fetches the list with its older versions; readers mounting together share one request. */
  load(agentId: string): Promise<void> {
    const e = this.entry(agentId);
    if (e.loading) return e.loading;
    const version = e.version;
    e.loading = this.client.memories(agentId, true).then(
      (list) => {
        e.loading = null;
        if (e.version !== version && e.state.memories) return;
        this.publish(e, { memories: Array.isArray(list) ? list : [], error: null });
      },
      (error: unknown) => {
        e.loading = null;
        // A list already shown stays; only a first load shows the failure.
        if (!e.state.memories) this.publish(e, { memories: null, error });
      },
    );
    return e.loading;
  }

  update(agentId: string, change: MemoryUpdate): void {
    const e = this.entry(agentId);
    e.version += 1;
    this.publish(e, { memories: change(e.state.memories ?? []), error: null });
  }

  private publish(e: Entry, state: MemoryListState): void {
    e.state = state;
    for (const fn of [...e.listeners]) fn();
  }
}

const lists = new WeakMap<object, MemoryLists>();

/** The lists of one workspace client (a new client, a new set). */
export function memoryListsOf(client: Pick<MemoryClient, "memories">): MemoryLists {
  let found = lists.get(client);
  if (!found) lists.set(client, (found = new MemoryLists(client)));
  return found;
}
