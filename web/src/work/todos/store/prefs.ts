// This device's to-do notification groups, kept in local storage.
import { TODO_NOTIFY_KEY, readStored, writeStored } from "../../../lib/storageKeys";
import type { TodoNotifyPrefs } from "./types";

export const DEFAULT_NOTIFY: TodoNotifyPrefs = {
  reminders: true,
  agents: true,
  assignments: true,
  comments: true,
};

/** Stored groups over the defaults; anything unreadable leaves the default. */
export function readNotifyPrefs(): TodoNotifyPrefs {
  let stored: unknown;
  try {
    stored = JSON.parse(readStored(TODO_NOTIFY_KEY) ?? "null");
  } catch {
    return { ...DEFAULT_NOTIFY };
  }
  const prefs = { ...DEFAULT_NOTIFY };
  if (stored && typeof stored === "object") {
    for (const key of Object.keys(prefs) as (keyof TodoNotifyPrefs)[]) {
      const value = (stored as Record<string, unknown>)[key];
      if (typeof value === "boolean") prefs[key] = value;
    }
  }
  return prefs;
}

/** A refused write keeps the choice for this session only. */
export function writeNotifyPrefs(prefs: TodoNotifyPrefs): void {
  writeStored(TODO_NOTIFY_KEY, JSON.stringify(prefs));
}
