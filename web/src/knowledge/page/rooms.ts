// The rooms a page can be kept to: "Who it's for" in New page and Page settings.
import type { Conversation } from "../../lib/live";
import { sortKey } from "../list";

export interface RoomChoice {
  /** "" for the whole workspace. */
  value: string;
  label: string;
}

export const EVERYONE = "Everyone in the workspace";
export const EVERYONE_HINT = "Every person and agent in the workspace can read it.";
export const ROOM_HINT = "Only the room's members see it, and agents working there or for them.";

/**
 * The workspace, then the viewer's open rooms by name; a page's current room the viewer can't
 * see is kept as "Its room" so the choice still shows where the page is.
 */
export function roomChoices(
  conversations: Iterable<Conversation>,
  viewerId: string | null,
  current: string | null = null,
): RoomChoice[] {
  const rooms = [...conversations]
    .filter(
      (c) => c.kind === "room" && !c.archivedAt && !!viewerId && !!c.memberIds?.includes(viewerId),
    )
    .map((c) => ({ key: sortKey(c.name ?? ""), choice: roomChoice(c) }))
    .sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0))
    .map((r) => r.choice);
  const out: RoomChoice[] = [{ value: "", label: EVERYONE }, ...rooms];
  if (current && !out.some((c) => c.value === current)) {
    out.push({ value: current, label: "Its room" });
  }
  return out;
}

function roomChoice(c: Conversation): RoomChoice {
  return { value: c.id, label: `Only #${c.name ?? ""}${c.private ? " (private)" : ""}` };
}
