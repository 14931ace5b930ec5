// A relay's card shown as an event card, with the message's own action buttons (link buttons
// left out), the card's other links and its context underneath.
import { useContext } from "react";
import { RenderBlockContext } from "../blocks/env";
import type { PlacedBlock } from "../blocks/logic";
import type { MessageRecord } from "../types";
import { EventCard, useEventSelection } from "./EventCard";
import { eventFromCard, relayExtraLinks } from "./logic";
import { CardFoot } from "./parts";
import { str } from "../blocks/parts";

export function RelayEventCard({
  message,
  actions,
}: {
  message: MessageRecord;
  /** The message's actions blocks, their link buttons already left out. */
  actions: PlacedBlock[];
}) {
  const card = message.card!;
  const { selected, onDetails } = useEventSelection(message);
  // Drawn through the blocks' own renderer, which the rows already hold.
  const render = useContext(RenderBlockContext);
  return (
    <EventCard
      event={eventFromCard(card)}
      selected={selected}
      onDetails={onDetails}
      extra={
        <>
          {actions.map((p) => (
            <div key={p.id} className="pm-blocks__block" data-type="actions">
              {render(p.block, p.id)}
            </div>
          ))}
          <CardFoot links={relayExtraLinks(card)} context={str(card.context)} />
        </>
      }
    />
  );
}
