// What the viewer has open or half done in each memory's row, held above the rows: a long list
// mounts only the rows near its view, and a row scrolled out and back finds it as it was.
import { useCallback, useSyncExternalStore } from "react";
import { memoryKind } from "../rules";
import type { MemoryRecord } from "../types";
import type { FixDraft } from "./phrases";

export interface OpenFix extends FixDraft {
  /** When the form opened: its expiry choices read this time. */
  opened: Date;
}

export interface RowState {
  /** The Fix form with what has been typed, while it is open. */
  fix: OpenFix | null;
  menuOpen: boolean;
  olderOpen: boolean;
  /** A change the row sent is still on its way. */
  busy: boolean;
}

export const ROW_AT_REST: RowState = { fix: null, menuOpen: false, olderOpen: false, busy: false };

const atRest = (s: RowState) => !s.fix && !s.menuOpen && !s.olderOpen && !s.busy;

/** The Fix form as it opens: the memory as it is, its expiry kept. */
export function openFix(memory: MemoryRecord): OpenFix {
  return { content: memory.content, kind: memoryKind(memory), expiry: "keep", opened: new Date() };
}

export class RowStates {
  private states = new Map<string, RowState>();
  private listeners = new Map<string, Set<() => void>>();

  get(id: string): RowState {
    return this.states.get(id) ?? ROW_AT_REST;
  }

  update(id: string, change: Partial<RowState>): void {
    const next = { ...this.get(id), ...change };
    // Rows at rest hold nothing, so the map stays as small as what is open.
    if (atRest(next)) this.states.delete(id);
    else this.states.set(id, next);
    for (const fn of [...(this.listeners.get(id) ?? [])]) fn();
  }

  subscribe(id: string, fn: () => void): () => void {
    const set = this.listeners.get(id) ?? new Set<() => void>();
    this.listeners.set(id, set);
    set.add(fn);
    return () => {
      set.delete(fn);
      if (set.size === 0) this.listeners.delete(id);
    };
  }
}

/** One row's state and its setter; only that row renders again when it changes. */
export function useRowState(
  states: RowStates,
  id: string,
): [RowState, (change: Partial<RowState>) => void] {
  const subscribe = useCallback((fn: () => void) => states.subscribe(id, fn), [states, id]);
  const get = useCallback(() => states.get(id), [states, id]);
  const state = useSyncExternalStore(subscribe, get, get);
  const update = useCallback(
    (change: Partial<RowState>) => states.update(id, change),
    [states, id],
  );
  return [state, update];
}
