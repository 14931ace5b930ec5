// The row's gutter (portrait or clock time) and head (name, badges, time and notes on how the
// message was posted).
import { longStamp, editedStamp, usTime, toDate } from "../../lib/dates";
import { firstName } from "../../lib/live";
import { Avatar, BotAvatar, Icon, personAvatar } from "../../ui";
import type { RowAuthor } from "../rules";
import { useMessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import type { RowWorld } from "./world";
import { isolated } from "../../lib/bidi";

const PORTRAIT = 32;

function clock(value: string): string {
  const d = toDate(value);
  return d ? usTime(d) : "";
}

function fullDate(value: string): string {
  return longStamp(value);
}

export function authorName(author: RowAuthor): string {
  switch (author.kind) {
    case "standIn":
    case "member":
      return author.member.displayName || author.member.handle || "Someone";
    default:
      return author.name;
  }
}

interface GutterProps {
  message: MessageRecord;
  author: RowAuthor;
  grouped: boolean;
  relayDms: boolean;
}

export function RowGutter({ message, author, grouped, relayDms }: GutterProps) {
  const slots = useMessageSlots();
  if (grouped) {
    return (
      <div className="pm-msg__gutter pm-msg__gutter--time">
        <time
          className="pm-msg__clock"
          dateTime={message.createdAt}
          title={fullDate(message.createdAt)}
        >
          {clock(message.createdAt)}
        </time>
      </div>
    );
  }
  let face;
  switch (author.kind) {
    case "standIn":
    case "member": {
      const m = author.member;
      const agent = m.kind === "agent";
      const portrait = (
        <Avatar
          {...personAvatar(m)}
          kind={agent ? "agent" : "human"}
          size={PORTRAIT}
          working={agent && (slots.working?.(m.id) ?? false)}
        />
      );
      face = m.handle ? (
        <button
          type="button"
          className="pm-msg__face"
          data-profile-handle={m.handle}
          aria-label={`${authorName(author)}'s profile`}
        >
          {portrait}
        </button>
      ) : (
        <span className="pm-msg__face">{portrait}</span>
      );
      if (author.kind === "standIn") {
        face = (
          <span className="pm-msg__standin-face">
            {face}
            <span className="pm-msg__standin-mark" title="Posted by their stand-in">
              <Icon name="coffee" size={11} />
            </span>
          </span>
        );
      }
      break;
    }
    case "former":
      face = (
        <span className="pm-msg__face">
          <Avatar
            name={author.name}
            handle={author.handle}
            kind={author.memberKind === "agent" ? "agent" : "human"}
            size={PORTRAIT}
          />
        </span>
      );
      break;
    case "relay": {
      const avatar = <BotAvatar name={author.name} kind={author.relayKind} size={PORTRAIT} />;
      face =
        relayDms && author.id ? (
          <button
            type="button"
            className="pm-msg__face"
            data-relay-id={author.id}
            aria-haspopup="dialog"
            aria-label={`${author.name}, relay`}
          >
            {avatar}
          </button>
        ) : (
          <span className="pm-msg__face">{avatar}</span>
        );
      break;
    }
    default:
      face = (
        <span className="pm-msg__face">
          <Avatar name={author.name} size={PORTRAIT} />
        </span>
      );
  }
  return <div className="pm-msg__gutter">{face}</div>;
}

/** "edited" with its pencil; in a grouped row it follows the body. */
export function EditedMark({ editedAt }: { editedAt: string }) {
  return (
    <span className="pm-msg__edited" title={editedStamp(editedAt)}>
      <Icon name="pencil" size={11} />
      edited
    </span>
  );
}

interface HeadProps {
  message: MessageRecord;
  author: RowAuthor;
  world: RowWorld;
  relayDms: boolean;
}

export function RowHead({ message, author, world, relayDms }: HeadProps) {
  const slots = useMessageSlots();
  const name = authorName(author);
  const note = message.observerNote === true;
  let nameEl;
  if ((author.kind === "member" || author.kind === "standIn") && author.member.handle) {
    nameEl = (
      <button
        type="button"
        className="pm-msg__name"
        data-profile-handle={author.member.handle}
        aria-label={note ? undefined : `${name}'s profile`}
      >
        {note ? isolated`${firstName(name)}'s note` : name}
      </button>
    );
  } else if (author.kind === "relay" && relayDms && author.id) {
    nameEl = (
      <button
        type="button"
        className="pm-msg__name"
        data-relay-id={author.id}
        aria-haspopup="dialog"
      >
        {name}
      </button>
    );
  } else {
    nameEl = <span className="pm-msg__name">{note ? `${firstName(name)}'s note` : name}</span>;
  }

  const member = author.kind === "member" || author.kind === "standIn" ? author.member : null;
  const postedFor = message.postedFor;
  const forName = postedFor ? firstName(world.memberOf(postedFor.requesterId)?.displayName) : "";
  const forText = postedFor
    ? `for ${forName}${postedFor.fromLabel ? ` · from ${postedFor.fromLabel}` : ""}`
    : "";
  return (
    <div className="pm-msg__head">
      {nameEl}
      {member && slots.statusBadge?.(member.id)}
      {note && <span className="pm-msg__tag">watching</span>}
      {author.kind === "member" && member?.kind === "agent" && (
        <span className="pm-msg__tag pm-msg__tag--agent">Agent</span>
      )}
      {author.kind === "relay" && <span className="pm-msg__tag">relay</span>}
      {author.kind === "former" && (
        <span
          className="pm-msg__tag"
          title="They aren't in this workspace. Their name stays on what they wrote."
        >
          former member
        </span>
      )}
      {author.kind === "standIn" && (
        <span
          className="pm-msg__tag"
          title={`${firstName(name)} is away. Their stand-in replied for them.`}
        >
          {`Stand-in for ${firstName(name)}`}
        </span>
      )}
      <time
        className="pm-msg__time"
        dateTime={message.createdAt}
        title={fullDate(message.createdAt)}
      >
        {clock(message.createdAt)}
      </time>
      {message.editedAt && !message.deleted && <EditedMark editedAt={message.editedAt} />}
      {message.command?.name && (
        <span className="pm-msg__meta" title={`Posted with /${message.command.name}`}>
          {`/${message.command.name}`}
        </span>
      )}
      {message.via && (
        <span className="pm-msg__meta" title={`Sent from ${message.via}, through the Pellmora API`}>
          {`via ${message.via}`}
        </span>
      )}
      {postedFor && (
        <span className="pm-msg__meta" title={`Posted ${forText}, when they asked`}>
          {forText}
        </span>
      )}
    </div>
  );
}
