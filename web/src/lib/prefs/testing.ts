// An in-memory key-value store for tests, in place of the page's local storage.
import type { KeyValueStore } from "./storage";

/** A store over `data`, which the test can read and fill directly. */
export function memoryStorage(data: Map<string, string>): KeyValueStore {
  return {
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
    removeItem: (k) => void data.delete(k),
  };
}
