// Held knowledge: the card for the requester and the line in the conversation.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export function HeldLine(_props: { message: MessageRecord }): ReactNode {
  return null;
}

import type { Held } from "../../../lib/live";

/** The card of a held item (Activity, and the conversation for its requester). */
export function HeldCard(_props: { item: Held }): ReactNode {
  return null;
}

/** Puts the held-knowledge rows into Activity; returns the undo. */
export function registerHeldRows(): () => void {
  return () => {};
}
