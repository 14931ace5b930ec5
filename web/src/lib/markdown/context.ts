// What the renderer knows about the workspace: member kinds and names for mentions, the viewer's
// handle, and rooms for room references. One record for the page.
import { rendererLookups, type RendererLookups } from "../live/rendererLookups";
import type { RoomEntry } from "../live/lookups";

export interface RenderContext {
  /** The kind of the member with this handle ("human", "agent", ...), or null when unknown. */
  kindOf(handle: string): string | null;
  /** The member's display name, or null. Onboarding's reduced context leaves it out. */
  nameOf?(handle: string): string | null;
  meHandle: string | null;
  /** A room by id first, then by name, among the viewer's rooms and public ones not joined. */
  room?(ref: { id?: string; name: string }): RoomEntry | null;
}

/** The renderer's view of the live workspace's look-ups. */
export function contextFromLookups(lookups: RendererLookups): RenderContext {
  return {
    kindOf: (handle) => lookups.memberByHandle(handle)?.kind ?? null,
    nameOf: (handle) => lookups.memberByHandle(handle)?.displayName ?? null,
    meHandle: lookups.viewerHandle?.toLowerCase() ?? null,
    room: ({ id, name }) => (id ? lookups.room(id) : undefined) ?? lookups.room(name) ?? null,
  };
}

let override: RenderContext | null = null;
let fromLive: { lookups: RendererLookups; context: RenderContext } | null = null;

/**
 * Replaces the context (onboarding sets a reduced one); null goes back to the live workspace's
 * look-ups, which the live store keeps current.
 */
export function setRenderContext(context: RenderContext | null): void {
  override = context;
}

function currentContext(): RenderContext {
  if (override) return override;
  const lookups = rendererLookups();
  if (fromLive?.lookups !== lookups) fromLive = { lookups, context: contextFromLookups(lookups) };
  return fromLive.context;
}

/** One answer the renderer had from the context. */
export type ContextRead =
  | { ask: "kind" | "name"; handle: string; answer: string | null }
  | { ask: "me"; answer: string | null }
  | { ask: "room"; id: string | undefined; name: string; answer: string };

function roomAnswer(room: RoomEntry | null | undefined): string {
  return room ? JSON.stringify([room.id, room.name, room.private, room.joined]) : "";
}

function answerOf(context: RenderContext, read: ContextRead): string | null {
  switch (read.ask) {
    case "kind":
      return context.kindOf(read.handle);
    case "name":
      return context.nameOf?.(read.handle) ?? null;
    case "me":
      return context.meHandle;
    case "room":
      return roomAnswer(context.room?.({ id: read.id, name: read.name }));
  }
}

/** The context as the renderer sees it while its reads are noted down. */
function noting(context: RenderContext, reads: ContextRead[]): RenderContext {
  const note = (read: ContextRead) => reads.push(read);
  return {
    kindOf(handle) {
      const answer = context.kindOf(handle);
      note({ ask: "kind", handle, answer });
      return answer;
    },
    nameOf(handle) {
      const answer = context.nameOf?.(handle) ?? null;
      note({ ask: "name", handle, answer });
      return answer;
    },
    get meHandle() {
      note({ ask: "me", answer: context.meHandle });
      return context.meHandle;
    },
    room(ref) {
      const room = context.room?.(ref) ?? null;
      note({ ask: "room", id: ref.id, name: ref.name, answer: roomAnswer(room) });
      return room;
    },
  };
}

let reading: ContextRead[] | null = null;

export function getRenderContext(): RenderContext {
  const context = currentContext();
  return reading ? noting(context, reading) : context;
}

/**
 * What a render read from the context, so that a result can outlive a change of look-ups that
 * it never asked about (a member's status, a room it doesn't name).
 */
export const contextReads = {
  /** Runs `render`, noting every look-up it makes. */
  during<T>(render: () => T): [T, readonly ContextRead[]] {
    const outer = reading;
    const reads: ContextRead[] = [];
    reading = reads;
    try {
      return [render(), reads];
    } finally {
      reading = outer;
    }
  },
  /** Whether the current context still answers every one of them alike. */
  hold(reads: readonly ContextRead[]): boolean {
    const context = currentContext();
    return reads.every((read) => answerOf(context, read) === read.answer);
  },
};

export type ContextReads = typeof contextReads;
