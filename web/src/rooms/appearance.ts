// Edit room's rules: which glyphs are offered, moving through the icon grid, what Save sends.
import { BASIC_GLYPH_COUNT, ROOM_GLYPHS } from "../ui";
import { paletteName } from "./tile";

/** The icon grid's column count; arrow keys move by a row of this many. */
export const GRID_COLUMNS = 9;

export interface Appearance {
  icons: boolean;
  colours: boolean;
}

/** Every glyph with "room-appearance", else the basic set before "door"; none without icons. */
export function offeredGlyphs(a: Appearance): readonly (readonly [string, string, string])[] {
  if (!a.icons) return [];
  return a.colours ? ROOM_GLYPHS : ROOM_GLYPHS.slice(0, BASIC_GLYPH_COUNT);
}

/** The cell an arrow key moves to; null for other keys. The grid doesn't wrap. */
export function gridStep(
  index: number,
  key: string,
  count: number,
  columns: number,
): number | null {
  let next: number;
  if (key === "ArrowRight") next = index + 1;
  else if (key === "ArrowLeft") next = index - 1;
  else if (key === "ArrowDown") next = index + columns;
  else if (key === "ArrowUp") next = index - columns;
  else return null;
  return next >= 0 && next < count ? next : index;
}

/** A stored icon key as the grid knows it: an unknown one is "hash". */
export function knownIcon(icon: unknown): string {
  return typeof icon === "string" && ROOM_GLYPHS.some(([key]) => key === icon) ? icon : "hash";
}

export interface RoomDraft {
  name: string;
  topic: string;
  icon: string;
  /** A palette name, or null for the automatic colour. */
  color: string | null;
}

/** The room as the dialog starts from it. */
export function draftOf(room: {
  name?: string;
  topic?: unknown;
  icon?: unknown;
  color?: unknown;
}): RoomDraft {
  return {
    name: room.name ?? "",
    topic: typeof room.topic === "string" ? room.topic : "",
    icon: knownIcon(room.icon),
    color: paletteName(room.color),
  };
}

/** Name and topic always; icon and colour only when changed and the server takes them. */
export function updateFields(
  start: RoomDraft,
  draft: RoomDraft,
  a: Appearance,
): { name: string; topic: string; icon?: string; color?: string | null } {
  const fields: { name: string; topic: string; icon?: string; color?: string | null } = {
    name: draft.name.trim(),
    topic: draft.topic.trim(),
  };
  if (a.icons && draft.icon !== start.icon) fields.icon = draft.icon;
  if (a.colours && draft.color !== start.color) fields.color = draft.color;
  return fields;
}

/** "Reset to default" has nothing to do when the visible choices are already the defaults. */
export function isDefaultLook(draft: RoomDraft, a: Appearance): boolean {
  return draft.icon === "hash" && (!a.colours || draft.color === null);
}
