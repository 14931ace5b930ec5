// Which card view a message draws, decided before the cards' chunk is fetched: kept small, as
// it loads with the rows.
import { webUrl } from "../../lib/markdown/links";
import { isRelayMessage } from "../blocks/logic";
import { cardHasContent } from "../rules";
import type { Block, MessageRecord } from "../types";

export { webUrl };

type Card = NonNullable<MessageRecord["card"]>;

export function eventBlockOf(message: MessageRecord): Block | null {
  const blocks = Array.isArray(message.blocks) ? message.blocks : [];
  return blocks.find((b) => !!b && typeof b === "object" && b.type === "event") ?? null;
}

/** Whether a message shows its card as an event: a relay's card with content, no event block. */
export function showsCardAsEvent(message: MessageRecord, authorKind?: string): boolean {
  return (
    isRelayMessage(message, authorKind) &&
    !eventBlockOf(message) &&
    !!message.card &&
    typeof message.card === "object" &&
    cardHasContent(message.card)
  );
}

const filled = (v: unknown) => (typeof v === "string" && v !== "") || typeof v === "number";

/**
 * Whether a card that isn't read as an event draws anything: with content it is compact, else
 * the classic layout needs a title, a field, a web link or a context.
 */
export function cardShows(card: Card): boolean {
  if (cardHasContent(card) || filled(card.title) || filled(card.context)) return true;
  const list = (v: unknown): Record<string, unknown>[] =>
    Array.isArray(v)
      ? v.filter((x): x is Record<string, unknown> => !!x && typeof x === "object")
      : [];
  return (
    list(card.fields).some((f) => filled(f.title) || filled(f.value)) ||
    list(card.links).some((l) => webUrl(l.url) !== null)
  );
}
