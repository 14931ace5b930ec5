// Key-value storage for accounts and the directory: local storage on the page, memory in tests.
import { readStored, removeStored, writeStored } from "../prefs/storage";

export interface KeyValueStore {
  get(key: string): string | null;
  set(key: string, value: string): void;
  remove(key: string): void;
}

/** The page's local storage, through the shared guarded helpers. */
export const localStore: KeyValueStore = {
  get: (key) => readStored(key),
  set: (key, value) => void writeStored(key, value),
  remove: (key) => void removeStored(key),
};

export function readJson(store: KeyValueStore, key: string): unknown {
  const text = store.get(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function writeJson(store: KeyValueStore, key: string, value: unknown): void {
  store.set(key, JSON.stringify(value));
}

/** A store kept in memory; for tests and pages without local storage. */
export function memoryStore(initial: Record<string, string> = {}): KeyValueStore & {
  data: Map<string, string>;
} {
  const data = new Map(Object.entries(initial));
  return {
    data,
    get: (key) => data.get(key) ?? null,
    set: (key, value) => void data.set(key, value),
    remove: (key) => void data.delete(key),
  };
}
