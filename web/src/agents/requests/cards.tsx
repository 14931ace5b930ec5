// The agent cards that stand in conversations, by the system event that carries them.
import type { ComponentType } from "react";
import type { MessageRecord } from "../../messages/types";
import { CapabilityRequestCard } from "./capability";
import { CrossPostLine } from "./crossPost";
import { DigestCard } from "./digest";
import { FollowupLine } from "./followup";
import { GuidelineLine } from "./guideline/GuidelineLine";
import { HeldLine } from "./held";
import { OwnerAskLine } from "./owner/OwnerAskLine";
import { PublicLinkRequestCard } from "./publicLink";
import type { CardEvent } from "./events";

const CARDS: Record<CardEvent, ComponentType<{ message: MessageRecord }>> = {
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

/** The card of a message whose system event is one of the agents' (see `cardEvent`). */
export function SystemCard({ message, event }: { message: MessageRecord; event: CardEvent }) {
  const Card = CARDS[event];
  return <Card message={message} />;
}
