// The "stand_in_digest" system message: what the viewer's stand-in answered while they were
// away, each with a way back to the message.
import { awayRange, shortStamp } from "../../../lib/dates";
import { firstName, plainText } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { JUMP_EVENT } from "../../../desktop";
import { sendBus } from "../../../shell/bus";
import { Badge, Button, Icon } from "../../../ui";
import { useNameOf } from "../owner";
import { digestBody, digestOf, digestWhere, outcomeBadge, type DigestItem } from "./phrases";
import "./digest.css";

export interface DigestCardProps {
  message: MessageRecord;
  /** The current time, for the range and stamps. */
  now?: () => Date;
}

export function DigestCard({ message, now = () => new Date() }: DigestCardProps) {
  const digest = digestOf(message.system?.digest);
  const body = plainText(message.body ?? "");
  if (!digest) return <p className="pm-digest__plain">{body}</p>;
  const at = now();
  return (
    <section className="pm-digest" aria-label="While you were away">
      <header className="pm-digest__head">
        <Icon name="calendar-clock" size={16} />
        <span className="pm-digest__title">While you were away</span>
        <span className="pm-digest__range">{awayRange(digest.from, digest.to, at)}</span>
      </header>
      {body && <p className="pm-digest__body">{digestBody(body)}</p>}
      {digest.items.length > 0 && (
        <ul className="pm-digest__items">
          {digest.items.map((item, i) => (
            <DigestEntry key={`${item.messageId}-${i}`} item={item} now={at} />
          ))}
        </ul>
      )}
    </section>
  );
}

function DigestEntry({ item, now }: { item: DigestItem; now: Date }) {
  const nameOf = useNameOf();
  const asker = firstName(nameOf(item.askedBy));
  const badge = outcomeBadge(item.outcome);
  const where = digestWhere(item.where, asker);
  return (
    <li className="pm-digest__item">
      <div className="pm-digest__meta">
        <span className="pm-digest__asker">{asker}</span>
        {where && <span>{where}</span>}
        {item.at && <span>· {shortStamp(item.at, now)}</span>}
        <Badge
          tone={badge.look === "outline" ? "neutral" : badge.look}
          className={`pm-digest__badge pm-digest__badge--${badge.look}`}
        >
          {badge.label}
        </Badge>
        {item.roomId && item.messageId && (
          <Button
            variant="link"
            size="sm"
            className="pm-digest__open"
            onClick={() =>
              sendBus(JUMP_EVENT, {
                roomId: item.roomId,
                messageId: item.messageId,
                parentId: item.parentId,
              })
            }
          >
            Open
          </Button>
        )}
      </div>
      {item.question && <p className="pm-digest__question">“{item.question}”</p>}
      {item.answer && <p className="pm-digest__answer">{item.answer}</p>}
    </li>
  );
}
