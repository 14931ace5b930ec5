import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { EmojiGlyph, displayCode, isCustomCode, lookupEmoji, useEmojiList } from "../../emoji";
import { usePopoutDocument } from "../../ui";
import { CARD_PEOPLE, placeCard, whoPhrase, type CardPlacement, type Reactor } from "./who";

export interface WhoCardProps {
  id: string;
  emoji: string;
  people: readonly Reactor[];
  anchor: HTMLElement;
  mine: boolean;
  readOnly: boolean;
}

/** The first short code of a standard emoji; its list loads on first need. */
function StandardCode({ emoji }: { emoji: string }) {
  const { list, failed } = useEmojiList();
  const entry = list ? lookupEmoji(emoji) : undefined;
  return <>{entry ? displayCode(entry) : list || failed ? "Reaction" : ""}</>;
}

/** Who reacted with one emoji, shown over (or under) its button. */
export function WhoCard({ id, emoji, people, anchor, mine, readOnly }: WhoCardProps) {
  const { doc, win } = usePopoutDocument();
  const card = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<CardPlacement | null>(null);
  const shown = people.slice(0, CARD_PEOPLE);
  const more = people.length - shown.length;

  useLayoutEffect(() => {
    const el = card.current;
    if (!el) return;
    const measure = () =>
      setPlace(
        placeCard(
          anchor.getBoundingClientRect(),
          { width: el.offsetWidth, height: el.offsetHeight },
          { width: win.innerWidth, height: win.innerHeight },
        ),
      );
    measure();
    // The short code arrives after the emoji list loads and may widen the card.
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [anchor, win, people.length]);

  return createPortal(
    <div
      ref={card}
      id={id}
      role="tooltip"
      className={`pm-reaction-card${place && !place.above ? " pm-reaction-card--below" : ""}`}
      style={
        place ? { top: place.top, left: place.left } : { top: 0, left: 0, visibility: "hidden" }
      }
    >
      <span className="pm-reaction-card__arrow" style={{ left: place?.arrow ?? 0 }} />
      <div className="pm-reaction-card__head">
        <EmojiGlyph emoji={emoji} className="pm-reaction-card__glyph" />
        <div className="pm-reaction-card__what">
          <span className="pm-reaction-card__code">
            {isCustomCode(emoji) ? emoji : <StandardCode emoji={emoji} />}
          </span>
          <span className="pm-reaction-card__who">{whoPhrase(people.map((p) => p.name))}</span>
        </div>
      </div>
      {shown.length > 0 && (
        <ul className="pm-reaction-card__people">
          {shown.map((p) => (
            <li key={p.key}>
              <span className="pm-reaction-card__name">{p.name}</span>
              {p.tag && <span className="pm-reaction-card__tag">{p.tag}</span>}
            </li>
          ))}
        </ul>
      )}
      {more > 0 && <p className="pm-reaction-card__more">{`and ${more} more`}</p>}
      {!readOnly && (
        <p className="pm-reaction-card__hint">
          {mine ? "Click to take yours back" : "Click to add yours"}
        </p>
      )}
    </div>,
    doc.body,
  );
}
