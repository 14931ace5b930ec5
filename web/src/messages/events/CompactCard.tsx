// A card with content that isn't a relay's event: head, clamped title, meta, clamped body,
// items, the last lines of its code, fields, and links and context in the foot.
import { Icon } from "../../ui";
import { Md, str } from "../blocks/parts";
import type { MessageRecord } from "../types";
import { Clamp, TailClamp } from "./Clamp";
import { cardFields, cardLinks, cardTone, eventFromCard, eventIcon, toneStyle } from "./logic";
import { CardFoot, CardTitle, ItemList, MetaChips, StatePill } from "./parts";
import "./events.css";

type Card = NonNullable<MessageRecord["card"]>;

export interface CardViewProps {
  card: Card;
  /** Keeps open clamps open when the row is drawn again. */
  messageId?: string;
  /** Tells this card's clamps from another card's in the same message. */
  name: string;
}

export function FieldPairs({ card }: { card: Card }) {
  const fields = cardFields(card);
  if (!fields.length) return null;
  return (
    <dl className="pm-evcard__fields">
      {fields.map((f, i) => (
        <div key={i} className="pm-evcard__field" data-short={f.short || undefined}>
          <dt>{f.title}</dt>
          <dd>
            <Md text={f.value} />
          </dd>
        </div>
      ))}
    </dl>
  );
}

export function CompactCard({ card, messageId, name }: CardViewProps) {
  const event = eventFromCard(card);
  const eyebrow = str(card.eyebrow);
  return (
    <div className="pm-evcard pm-evcard--compact" data-style={toneStyle(cardTone(card))}>
      <div className="pm-evcard__line">
        <Icon name={eventIcon(card.icon)} size={16} className="pm-evcard__icon" />
        {eyebrow && <span className="pm-evcard__source">{eyebrow}</span>}
        <StatePill status={event.status} />
      </div>
      {str(card.title) && (
        <Clamp lines={2} name={`${name}/title`} messageId={messageId}>
          <CardTitle
            title={str(card.title)}
            source=""
            url={event.url}
            className="pm-evcard__title"
          />
        </Clamp>
      )}
      {event.meta.length > 0 && (
        <div className="pm-evcard__line pm-evcard__line--sub">
          <MetaChips meta={event.meta} />
        </div>
      )}
      {event.body && (
        <Clamp lines={3} name={`${name}/body`} messageId={messageId}>
          <Md text={event.body} className="pm-evcard__body" />
        </Clamp>
      )}
      <ItemList items={event.items} />
      {event.log && (
        <TailClamp code={event.log} lines={6} name={`${name}/code`} messageId={messageId} />
      )}
      <FieldPairs card={card} />
      <CardFoot links={cardLinks(card)} context={str(card.context)} />
    </div>
  );
}
