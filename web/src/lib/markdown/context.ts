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

export function getRenderContext(): RenderContext {
  if (override) return override;
  const lookups = rendererLookups();
  if (fromLive?.lookups !== lookups) fromLive = { lookups, context: contextFromLookups(lookups) };
  return fromLive.context;
}
