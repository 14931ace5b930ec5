// Which messages the user saved for later, as far as this page knows: set when saving from a
// row or the menu, per workspace, so both toggles read the same answer.
import { useCallback, useSyncExternalStore } from "react";

const saved = new Set<string>();
const listeners = new Set<() => void>();

const keyOf = (scope: string, messageId: string) => `${scope}\n${messageId}`;

function subscribe(fn: () => void): () => void {
  listeners.add(fn);
  return () => {
    listeners.delete(fn);
  };
}

export function isSaved(scope: string, messageId: string): boolean {
  return saved.has(keyOf(scope, messageId));
}

export function markSaved(scope: string, messageId: string, on: boolean): void {
  const key = keyOf(scope, messageId);
  if (saved.has(key) === on) return;
  if (on) saved.add(key);
  else saved.delete(key);
  for (const fn of [...listeners]) fn();
}

export function useSaved(scope: string, messageId: string): boolean {
  const read = useCallback(() => isSaved(scope, messageId), [scope, messageId]);
  return useSyncExternalStore(subscribe, read, read);
}

export function clearSavedForTests(): void {
  saved.clear();
}
