// The agent cards that stand in conversations, by the system event that carries them.
import { createElement, type ComponentType, type ReactNode } from "react";
import type { MessageRecord } from "../../messages/types";
import { CapabilityRequestCard } from "./capability";
import { CrossPostLine } from "./crossPost";
import { DigestCard } from "./digest";
import { FollowupLine } from "./followup";
import { GuidelineLine } from "./guideline";
import { HeldLine } from "./held";
import { OwnerAskLine } from "./owner";
import { PublicLinkRequestCard } from "./publicLink";

const CARDS: Record<string, ComponentType<{ message: MessageRecord }>> = {
  capability_request: CapabilityRequestCard,
  guideline_updated: GuidelineLine,
  responder_changed: GuidelineLine,
  followup: FollowupLine,
  stand_in_digest: DigestCard,
  public_link_request: PublicLinkRequestCard,
  owner_ask: OwnerAskLine,
  cross_post: CrossPostLine,
  knowledge_held: HeldLine,
};

/** The card of a message's system event when it is one of these; undefined otherwise. */
export function requestSystemCard(message: MessageRecord): ReactNode | undefined {
  const event = message.system?.event;
  const Card = typeof event === "string" ? CARDS[event] : undefined;
  return Card ? createElement(Card, { key: message.id, message }) : undefined;
}
