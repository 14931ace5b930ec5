// The workspace's command catalogue, cached for the whole page per server and workspace for
// a minute. Until it loads, and after a failed read, the last one known (or an empty one)
// stands, so the built-ins are always offered.
import { useCallback, useEffect, useSyncExternalStore } from "react";
import type { Commands } from "../lib/api/commands";
import { useCommands } from "../messages/polls/useCommands";
import { EMPTY_CATALOGUE, type Catalogue } from "./types";

export const CATALOGUE_LIFETIME_MS = 60_000;

type CatalogueSource = Pick<Commands, "server" | "workspaceId" | "catalog">;

interface Entry {
  value: Catalogue;
  /** When the value was read; null when it must be read again. */
  loadedAt: number | null;
  loading: Promise<void> | null;
  /** Only the latest read may store its answer. */
  generation: number;
  listeners: Set<() => void>;
}

const entries = new Map<string, Entry>();

export function catalogueKey(source: Pick<Commands, "server" | "workspaceId">): string {
  return `${source.server}|${source.workspaceId ?? ""}`;
}

function entryOf(key: string): Entry {
  let entry = entries.get(key);
  if (!entry) {
    entry = {
      value: EMPTY_CATALOGUE,
      loadedAt: null,
      loading: null,
      generation: 0,
      listeners: new Set(),
    };
    entries.set(key, entry);
  }
  return entry;
}

function load(source: CatalogueSource, entry: Entry): Promise<void> {
  const generation = ++entry.generation;
  const loading = (async () => {
    try {
      const value = await source.catalog();
      if (generation !== entry.generation) return;
      entry.value = { ...EMPTY_CATALOGUE, ...value };
      entry.loadedAt = Date.now();
      entry.listeners.forEach((fn) => fn());
    } catch {
      // The last catalogue known stays; the next use tries again.
    } finally {
      if (generation === entry.generation) entry.loading = null;
    }
  })();
  entry.loading = loading;
  return loading;
}

/** Reads the catalogue when it was never read or is older than a minute. */
export function ensureCatalogue(source: CatalogueSource): Promise<void> {
  const entry = entryOf(catalogueKey(source));
  if (entry.loading) return entry.loading;
  const fresh = entry.loadedAt !== null && Date.now() - entry.loadedAt < CATALOGUE_LIFETIME_MS;
  return fresh ? Promise.resolve() : load(source, entry);
}

/** For commands that remember a choice: the cached answer is stale now, read it again. */
export function reloadCatalogue(source: CatalogueSource): Promise<void> {
  const entry = entryOf(catalogueKey(source));
  entry.loadedAt = null;
  return load(source, entry);
}

export function readCatalogue(key: string): Catalogue {
  return entries.get(key)?.value ?? EMPTY_CATALOGUE;
}

export function subscribeCatalogue(key: string, listener: () => void): () => void {
  const entry = entryOf(key);
  entry.listeners.add(listener);
  return () => entry.listeners.delete(listener);
}

/** Forgets every cached catalogue (tests). */
export function resetCatalogues(): void {
  entries.clear();
}

/** The catalogue of a commands client, read again when `refreshKey` changes and it is stale. */
export function useCatalogueOf(source: CatalogueSource, refreshKey?: string): Catalogue {
  const key = catalogueKey(source);
  const subscribe = useCallback((fn: () => void) => subscribeCatalogue(key, fn), [key]);
  const read = () => readCatalogue(key);
  const value = useSyncExternalStore(subscribe, read, read);
  useEffect(() => {
    void ensureCatalogue(source);
  }, [source, refreshKey]);
  return value;
}

/** The open workspace's catalogue. */
export function useCatalogue(refreshKey?: string): Catalogue {
  return useCatalogueOf(useCommands(), refreshKey);
}
