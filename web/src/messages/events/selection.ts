// The one card whose details are open, for the whole page: the cards mark themselves expanded
// from it and the layout opens the details panel while it is set.
import { useSyncExternalStore } from "react";

export interface SelectedEvent {
  roomId: string;
  messageId: string;
}

const listeners = new Set<() => void>();
let current: SelectedEvent | null = null;

function same(a: SelectedEvent | null, b: SelectedEvent | null): boolean {
  if (a === null || b === null) return a === b;
  return a.roomId === b.roomId && a.messageId === b.messageId;
}

export function selectedEvent(): SelectedEvent | null {
  return current;
}

/** Selects a card, or clears the selection with null. */
export function selectEvent(sel: SelectedEvent | null): void {
  if (same(current, sel)) return;
  // A copy, so a caller changing its object later can't move the selection behind our back.
  current = sel && { roomId: sel.roomId, messageId: sel.messageId };
  for (const fn of [...listeners]) fn();
}

/** Selecting the card that is already selected clears it. */
export function toggleSelectedEvent(sel: SelectedEvent): void {
  selectEvent(same(current, sel) ? null : sel);
}

export function subscribeSelectedEvent(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}

export function useSelectedEvent(): SelectedEvent | null {
  return useSyncExternalStore(subscribeSelectedEvent, selectedEvent, selectedEvent);
}
