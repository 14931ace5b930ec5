// Whether the task pane is open wide: one flag for the life of the page, never stored, so the
// next task opens the way the last one was left.
import { useSyncExternalStore } from "react";

let wide = false;
const listeners = new Set<() => void>();

export function setTaskWide(next: boolean): void {
  if (next === wide) return;
  wide = next;
  for (const listener of [...listeners]) listener();
}

export const isTaskWide = (): boolean => wide;

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

export function useTaskWide(): [boolean, (next: boolean) => void] {
  const value = useSyncExternalStore(subscribe, isTaskWide, isTaskWide);
  return [value, setTaskWide];
}
