// The workspace's record of occurrences that passed without a huddle, kept on this device.
import { passedMeetingsKey, readStored, writeStored } from "../../lib/storageKeys";
import type { Meeting, PassedEntry } from "./types";

const isEntry = (p: unknown): p is PassedEntry => {
  const e = p as Partial<PassedEntry> | null;
  const m = e?.meeting as Partial<Meeting> | undefined;
  return (
    typeof e?.key === "string" &&
    !!e.key &&
    typeof m?.id === "string" &&
    typeof m.startsAt === "string" &&
    typeof m.title === "string"
  );
};

/** The stored list; unreadable storage or text gives an empty one, broken entries are skipped. */
export function readPassed(workspaceId: string | null | undefined): PassedEntry[] {
  if (!workspaceId) return [];
  const text = readStored(passedMeetingsKey(workspaceId));
  if (!text) return [];
  try {
    const list: unknown = JSON.parse(text);
    return Array.isArray(list) ? list.filter(isEntry) : [];
  } catch {
    return [];
  }
}

/** Saves the list; false when storage refused it (the list in memory still holds). */
export function savePassed(workspaceId: string, list: readonly PassedEntry[]): boolean {
  return writeStored(passedMeetingsKey(workspaceId), JSON.stringify(list));
}

/** After a pass, what becomes of meetings long over: reload for their next occurrence, or drop them. */
export function staleAction(stale: readonly Meeting[]): "none" | "reload" | "remove" {
  if (stale.length === 0) return "none";
  return stale.some((m) => m.repeat) ? "reload" : "remove";
}
