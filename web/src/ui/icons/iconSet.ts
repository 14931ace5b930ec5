// The icon drawings live in a chunk of their own, fetched on first use (or early, through
// preloadIcons at start-up). Until it arrives an icon keeps its box, so nothing shifts.
import { useEffect, useSyncExternalStore } from "react";
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

export interface IconSet {
  LUCIDE: Record<string, LucideIcon>;
  DUOTONE: Record<string, ReactNode>;
  BRANDS: Record<string, ReactNode>;
}

let loaded: IconSet | null = null;
let pending: Promise<IconSet> | null = null;
const listeners = new Set<() => void>();

/** Fetches the icon drawings once; later calls share the same promise. */
export function preloadIcons(): Promise<IconSet> {
  pending ??= import("./icons").then((m) => {
    loaded = { LUCIDE: m.LUCIDE, DUOTONE: m.DUOTONE, BRANDS: m.BRANDS };
    for (const fn of listeners) fn();
    return loaded;
  });
  return pending;
}

/** Resolves once a load that has started is done; tests wait for it before teardown. */
export function iconsSettled(): Promise<unknown> {
  return pending ? pending.catch(() => undefined) : Promise.resolve();
}

function subscribe(fn: () => void) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

const snapshot = () => loaded;

/** The icon drawings, or null while they load (loading starts on first use). */
export function useIconSet(): IconSet | null {
  const set = useSyncExternalStore(subscribe, snapshot, snapshot);
  useEffect(() => {
    if (!set) void preloadIcons();
  }, [set]);
  return set;
}
