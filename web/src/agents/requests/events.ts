// The system events the agents' cards draw. Known here, outside the cards' chunk, so a row can
// tell at once whether it waits for a card.
import type { MessageRecord } from "../../messages/types";

const EVENTS = [
  "capability_request",
  "guideline_updated",
  "responder_changed",
  "followup",
  "stand_in_digest",
  "public_link_request",
  "owner_ask",
  "cross_post",
  "knowledge_held",
] as const;

export type CardEvent = (typeof EVENTS)[number];

const KNOWN: ReadonlySet<string> = new Set(EVENTS);

/** The message's event when one of the agents' cards draws it; null otherwise. */
export function cardEvent(message: MessageRecord): CardEvent | null {
  const event = message.system?.event;
  return typeof event === "string" && KNOWN.has(event) ? (event as CardEvent) : null;
}
