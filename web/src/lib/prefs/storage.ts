// Guarded access to this device's local storage. Any access may throw (private modes,
// disabled storage, quota), so every read and write here swallows failures.

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

let override: KeyValueStore | null = null;

/** Replaces the backing store; tests use it to simulate storage that throws. */
export function setStorageForTests(store: KeyValueStore | null): void {
  override = store;
}

function backing(): KeyValueStore | null {
  if (override) return override;
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The stored text, or null when absent or when storage cannot be read. */
export function readStored(key: string): string | null {
  try {
    return backing()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; returns false when storage refused it. */
export function writeStored(key: string, value: string): boolean {
  try {
    const store = backing();
    if (!store) return false;
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeStored(key: string): boolean {
  try {
    const store = backing();
    if (!store) return false;
    store.removeItem(key);
    return true;
  } catch {
    return false;
  }
}
