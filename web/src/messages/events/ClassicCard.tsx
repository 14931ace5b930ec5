// A card without content: its title, fields (short ones side by side), links and context.
import { str } from "../blocks/parts";
import { FieldPairs, type CardViewProps } from "./CompactCard";
import { cardLinks, cardTone, toneStyle, webUrl } from "./logic";
import { CardFoot, CardTitle } from "./parts";
import "./events.css";

export function ClassicCard({ card }: Pick<CardViewProps, "card">) {
  const title = str(card.title);
  return (
    <div className="pm-evcard pm-evcard--classic" data-style={toneStyle(cardTone(card))}>
      {title && (
        <CardTitle title={title} source="" url={webUrl(card.url)} className="pm-evcard__title" />
      )}
      <FieldPairs card={card} />
      <CardFoot links={cardLinks(card)} context={str(card.context)} />
    </div>
  );
}
