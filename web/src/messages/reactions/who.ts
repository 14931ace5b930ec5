// Who reacted, as a phrase and as the list the card shows, and where that card goes.
import type { Reaction } from "../types";
import { isolateText, isolated } from "../../lib/bidi";

export interface Reactor {
  key: string;
  name: string;
  me: boolean;
  tag: "agent" | "relay" | null;
}

export interface ReactorLookups {
  viewerId: string;
  nameOf: (memberId: string) => string;
  isAgent: (memberId: string) => boolean;
}

/** Everyone who reacted: the viewer first as "You", then the other members, then relays. */
export function reactors(reaction: Reaction, look: ReactorLookups): Reactor[] {
  const memberIds = reaction.memberIds ?? [];
  const out: Reactor[] = [];
  if (reactedBy(reaction, look.viewerId)) {
    out.push({ key: `m:${look.viewerId}`, name: "You", me: true, tag: null });
  }
  for (const id of memberIds) {
    if (id === look.viewerId) continue;
    out.push({
      key: `m:${id}`,
      name: look.nameOf(id),
      me: false,
      tag: look.isAgent(id) ? "agent" : null,
    });
  }
  for (const relay of reaction.relays ?? []) {
    out.push({ key: `r:${relay.id}`, name: relay.name, me: false, tag: "relay" });
  }
  return out;
}

/** Whether the viewer is among the reaction's members. */
export function reactedBy(reaction: Reaction, viewerId: string): boolean {
  return !!viewerId && (reaction.memberIds ?? []).includes(viewerId);
}

/** The members and relays behind a reaction. */
export function reactionCount(reaction: Reaction): number {
  return (reaction.memberIds?.length ?? 0) + (reaction.relays?.length ?? 0);
}

/** "No one yet", "You", "You and Rina", "You, Rina and 2 others". */
export function whoPhrase(names: readonly string[]): string {
  const [a, b] = names;
  if (a === undefined) return "No one yet";
  if (b === undefined) return isolateText(a);
  if (names.length === 2) return isolated`${a} and ${b}`;
  const rest = names.length - 2;
  return isolated`${a}, ${b} and ${rest} ${rest === 1 ? "other" : "others"}`;
}

/** The reaction button's accessible name. */
export function reactionLabel(emoji: string, count: number, who: string): string {
  return `${emoji} ${count}, ${who}`;
}

/** How many people the card lists before "and {n} more". */
export const CARD_PEOPLE = 8;

export interface Box {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface CardPlacement {
  top: number;
  left: number;
  /** The arrow's centre, from the card's left edge. */
  arrow: number;
  above: boolean;
}

const GAP = 10;
const MARGIN = 8;
const ARROW_INSET = 14;

/**
 * Above the button when the card fits there with room to spare, else below; centred on the
 * button and kept inside the window, the arrow still pointing at the button's centre.
 */
export function placeCard(
  button: Box,
  card: { width: number; height: number },
  view: { width: number; height: number },
): CardPlacement {
  const aboveTop = button.top - GAP - card.height;
  const above = aboveTop >= MARGIN;
  const top = above
    ? aboveTop
    : Math.max(MARGIN, Math.min(button.bottom + GAP, view.height - MARGIN - card.height));
  const centre = button.left + button.width / 2;
  const left = Math.max(
    MARGIN,
    Math.min(centre - card.width / 2, view.width - MARGIN - card.width),
  );
  const arrow = Math.max(ARROW_INSET, Math.min(centre - left, card.width - ARROW_INSET));
  return { top, left, arrow, above };
}
