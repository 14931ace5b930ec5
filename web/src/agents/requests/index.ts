// The agent cards that stand in conversations, by the system event that carries them. The cards
// are fetched with the agents' cards chunk; a row knows at once that it waits for one.
import { createElement, type ReactNode } from "react";
import type { MessageRecord } from "../../messages/types";
import { SystemCard } from "../lazy";
import { cardEvent } from "./events";

/** The card of a message's system event when it is one of these; undefined otherwise. */
export function requestSystemCard(message: MessageRecord): ReactNode | undefined {
  const event = cardEvent(message);
  return event ? createElement(SystemCard, { key: message.id, message, event }) : undefined;
}
