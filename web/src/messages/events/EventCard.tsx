// The event card: one line with the icon, title, state and time, one with the source, the meta
// chips and "View details", then the items. Body, files and log belong to the details panel.
import { useContext, type ReactNode } from "react";
import { toDate, usTime } from "../../lib/dates";
import { Icon } from "../../ui";
import { BlocksContext } from "../blocks/env";
import type { Block, MessageRecord } from "../types";
import { eventFromBlock, eventIcon, toneStyle, type EventInfo } from "./logic";
import { CardTitle, ItemList, MetaChips, StatePill } from "./parts";
import { toggleSelectedEvent, useSelectedEvent } from "./selection";
import "./events.css";

export interface EventCardProps {
  event: EventInfo;
  /** This card's details are open. */
  selected: boolean;
  /** Offered as "View details" when given. */
  onDetails?: () => void;
  /** Drawn at the bottom of the card. */
  extra?: ReactNode;
}

function EventTime({ time }: { time: string }) {
  const at = toDate(time);
  if (!at) return null;
  return (
    <time className="pm-evcard__time" dateTime={at.toISOString()}>
      {usTime(at)}
    </time>
  );
}

export function EventCard({ event, selected, onDetails, extra }: EventCardProps) {
  return (
    <div
      className="pm-evcard"
      data-style={toneStyle(event.tone)}
      data-selected={selected || undefined}
    >
      <div className="pm-evcard__line">
        <Icon name={eventIcon(event.icon)} size={16} className="pm-evcard__icon" />
        <CardTitle
          title={event.title}
          source={event.source}
          url={event.url}
          className="pm-evcard__title"
        />
        <StatePill status={event.status} />
        <EventTime time={event.time} />
      </div>
      <div className="pm-evcard__line pm-evcard__line--sub">
        {event.source && <span className="pm-evcard__source">{event.source}</span>}
        <MetaChips meta={event.meta} />
        {onDetails && (
          <button
            type="button"
            className="pm-evcard__details"
            aria-expanded={selected}
            onClick={onDetails}
          >
            View details
          </button>
        )}
      </div>
      <ItemList items={event.items} />
      {extra}
    </div>
  );
}

/** Whether a message's card is the selected one, and the toggle of its details. */
export function useEventSelection(message: MessageRecord | null | undefined) {
  const selection = useSelectedEvent();
  if (!message) return { selected: false, onDetails: undefined };
  const selected = selection?.roomId === message.roomId && selection.messageId === message.id;
  return {
    selected,
    onDetails: () => toggleSelectedEvent({ roomId: message.roomId, messageId: message.id }),
  };
}

/** An event block of a message. Without a message (a private answer) there are no details. */
export function EventBlockView({ block }: { block: Block }) {
  const env = useContext(BlocksContext);
  const message = env && !env.readOnly ? env.message : null;
  const { selected, onDetails } = useEventSelection(message);
  return <EventCard event={eventFromBlock(block)} selected={selected} onDetails={onDetails} />;
}
