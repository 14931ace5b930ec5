// A conversation's guideline for agents, its default answering agent, and their lines.
import type { ReactNode } from "react";
import type { Conversation } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";

/** The guideline card of a room (room details' About). */
export function GuidelineCard(_props: { room: Conversation }): ReactNode {
  return null;
}

/** "How agents respond" in a room's details. */
export function HowAgentsRespond(_props: { room: Conversation }): ReactNode {
  return null;
}

/** The lines of "guideline_updated" and "responder_changed". */
export function GuidelineLine(_props: { message: MessageRecord }): ReactNode {
  return null;
}

/** Mounted once in the workspace root: the guideline dialog opened by `openGuidelineDialog`. */
export function GuidelineDialogHost(): ReactNode {
  return null;
}

/** Opens the guideline dialog of a conversation (the direct-message header's button). */
export function openGuidelineDialog(_conversation: Conversation): void {}
