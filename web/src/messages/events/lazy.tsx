// The cards come in a chunk of their own, fetched when a message first draws one. Until it
// arrives each holds a box of about the card's height, so the row barely moves.
import { lazyView } from "../../app/lazyView";
import type { PlacedBlock } from "../blocks/logic";
import type { Block, MessageRecord } from "../types";
import "./wait.css";

const views = () => import("./eventCardViews");

function count(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

/** An empty card frame of `lines` text lines. */
function WaitBox({ lines }: { lines: number }) {
  return (
    <div
      className="pm-evwait"
      aria-busy="true"
      style={{ "--wait-lines": Math.min(lines, 12) } as React.CSSProperties}
    />
  );
}

export const EventBlockView = lazyView<{ block: Block }>(
  () => views().then((m) => m.EventBlockView),
  ({ block }) => <WaitBox lines={2 + count(block.items)} />,
);

export const RelayEventCard = lazyView<{ message: MessageRecord; actions: PlacedBlock[] }>(
  () => views().then((m) => m.RelayEventCard),
  ({ message, actions }) => <WaitBox lines={2 + count(message.card?.items) + actions.length} />,
);

export const CardBlock = lazyView<{ block: Block; id: string }>(
  () => views().then((m) => m.CardBlock),
  ({ block }) => <WaitBox lines={2 + count(block.items) + count(block.fields)} />,
);

export const CardBlockView = lazyView<{
  card: NonNullable<MessageRecord["card"]>;
  messageId?: string;
  name: string;
}>(
  () => views().then((m) => m.CardBlockView),
  ({ card }) => <WaitBox lines={2 + count(card.items) + count(card.fields)} />,
);
