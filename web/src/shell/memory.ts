// Which conversation a workspace opens with, and the stored memory of the last ones.
import { readStored, workspaceMemoryKey, writeStored } from "../lib/storageKeys";

export const RECENT_LIMIT = 6;

export interface WorkspaceMemory {
  last: string | null;
  recent: string[];
}

export function readMemory(server: string, workspaceId: string): WorkspaceMemory {
  try {
    const raw = JSON.parse(readStored(workspaceMemoryKey(server, workspaceId)) ?? "null") as {
      last?: unknown;
      recent?: unknown;
    } | null;
    const last = typeof raw?.last === "string" ? raw.last : null;
    const recent = Array.isArray(raw?.recent)
      ? raw.recent.filter((id): id is string => typeof id === "string").slice(0, RECENT_LIMIT)
      : [];
    return { last, recent };
  } catch {
    return { last: null, recent: [] };
  }
}

/** The conversation becomes `last` and moves to the front of `recent`, without duplicates. */
export function remember(memory: WorkspaceMemory, id: string): WorkspaceMemory {
  return {
    last: id,
    recent: [id, ...memory.recent.filter((r) => r !== id)].slice(0, RECENT_LIMIT),
  };
}

export function writeMemory(server: string, workspaceId: string, memory: WorkspaceMemory): void {
  writeStored(workspaceMemoryKey(server, workspaceId), JSON.stringify(memory));
}

interface Openable {
  id: string;
  kind: string;
  name?: string;
}

/**
 * The conversation the layout shows: the one chosen, else, once the workspace has loaded, where
 * it starts. Worked out while drawing, so the first frame of a loaded workspace already shows
 * its start; `remembered` is read only when a start is needed.
 */
export function openingConversation(input: {
  chosen: string | null;
  ready: boolean;
  conversations: ReadonlyMap<string, Openable>;
  remembered: () => string | null;
}): string | null {
  if (input.chosen) return input.chosen;
  if (!input.ready) return null;
  return startingConversation(input.remembered(), [...input.conversations.values()]);
}

/**
 * The remembered conversation when it still exists; else the room named "general", else the
 * first room by name, else any conversation; null when there are none.
 */
export function startingConversation(
  remembered: string | null,
  conversations: readonly Openable[],
): string | null {
  if (remembered && conversations.some((c) => c.id === remembered)) return remembered;
  const rooms = conversations
    .filter((c) => c.kind === "room")
    .sort((a, b) => (a.name ?? "").localeCompare(b.name ?? ""));
  return (
    rooms.find((r) => r.name === "general")?.id ?? rooms[0]?.id ?? conversations[0]?.id ?? null
  );
}
