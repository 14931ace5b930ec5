// Photos that the profile-card layer registers for handles, so any avatar of that person
// can show it without being handed the address.
import { useSyncExternalStore } from "react";

const byHandle = new Map<string, string>();
const listeners = new Set<() => void>();
let version = 0;

export function registerHandlePhoto(handle: string, url: string | null): void {
  if (url) byHandle.set(handle, url);
  else byHandle.delete(handle);
  version++;
  for (const fn of listeners) fn();
}

export function handlePhoto(handle: string | null | undefined): string | undefined {
  return handle ? byHandle.get(handle) : undefined;
}

function subscribe(fn: () => void) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function useHandlePhoto(handle: string | null | undefined): string | undefined {
  useSyncExternalStore(
    subscribe,
    () => version,
    () => version,
  );
  return handlePhoto(handle);
}
