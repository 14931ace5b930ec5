// The look-ups the Markdown renderer uses for mentions and room links. One record for the
// page, replaced by the open workspace whenever its members or rooms change.
import type { RoomEntry } from "./lookups";
import type { Member } from "./types";

export interface RendererLookups {
  /** Kind and display name of the member with this handle (case-insensitive). */
  memberByHandle(handle: string): { kind: Member["kind"]; displayName: string } | undefined;
  viewerHandle: string | null;
  /** A room by id, else by name. */
  room(idOrName: string): RoomEntry | undefined;
}

export const NO_LOOKUPS: RendererLookups = {
  memberByHandle: () => undefined,
  viewerHandle: null,
  room: () => undefined,
};

let current: RendererLookups = NO_LOOKUPS;
const listeners = new Set<() => void>();

export function rendererLookups(): RendererLookups {
  return current;
}

export function setRendererLookups(lookups: RendererLookups): void {
  current = lookups;
  for (const listener of [...listeners]) listener();
}

export function subscribeRendererLookups(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function buildRendererLookups(
  members: Iterable<Member>,
  viewerHandle: string | null,
  rooms: readonly RoomEntry[],
): RendererLookups {
  const byHandle = new Map<string, { kind: Member["kind"]; displayName: string }>();
  for (const m of members) {
    if (m.handle)
      byHandle.set(m.handle.toLowerCase(), { kind: m.kind, displayName: m.displayName });
  }
  const byId = new Map(rooms.map((r) => [r.id, r]));
  const byName = new Map<string, RoomEntry>();
  for (const r of rooms) if (!byName.has(r.name.toLowerCase())) byName.set(r.name.toLowerCase(), r);
  return {
    memberByHandle: (handle) => byHandle.get(handle.replace(/^@/, "").toLowerCase()),
    viewerHandle,
    room: (key) => byId.get(key) ?? byName.get(key.replace(/^#/, "").toLowerCase()),
  };
}
