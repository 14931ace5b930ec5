// A card block, or the card of a message that isn't a relay's: compact with content, else classic.
import { useContext } from "react";
import { BlocksContext } from "../blocks/env";
import type { Block, MessageRecord } from "../types";
import { ClassicCard } from "./ClassicCard";
import { CompactCard } from "./CompactCard";
import { cardHasContent } from "../rules";
import { cardShows } from "./logic";

export function CardBlockView({
  card,
  messageId,
  name,
}: {
  card: NonNullable<MessageRecord["card"]>;
  messageId?: string;
  name: string;
}) {
  if (!cardShows(card)) return null;
  return cardHasContent(card) ? (
    <CompactCard card={card} messageId={messageId} name={name} />
  ) : (
    <ClassicCard card={card} />
  );
}

/** A card block among a message's blocks. */
export function CardBlock({ block, id }: { block: Block; id: string }) {
  const env = useContext(BlocksContext);
  return <CardBlockView card={block} messageId={env?.message?.id} name={id} />;
}
