// The link to a message's thread in a room's main stream: faces, count, last activity.
import { shortStamp } from "../../lib/dates";
import { Avatar, BotAvatar, personAvatar } from "../../ui";
import type { MessageRecord } from "../types";
import type { RowWorld } from "./world";

const FACE = 20;

export function ThreadLink({
  message,
  world,
  open,
  onOpen,
}: {
  message: MessageRecord;
  world: RowWorld;
  open: boolean;
  onOpen?: (message: MessageRecord) => void;
}) {
  const count = message.replyCount ?? 0;
  const replies = `${count} ${count === 1 ? "reply" : "replies"}`;
  const last = message.lastReplyAt ? shortStamp(message.lastReplyAt) : "";
  const authors = (message.replyAuthorIds ?? []).slice(0, 3);
  const label = `Open thread, ${replies}${last ? `, last activity ${last}` : ""}`;
  return (
    <button
      type="button"
      className={`pm-msg__thread${open ? " pm-msg__thread--open" : ""}`}
      aria-label={label}
      onClick={() => onOpen?.(message)}
    >
      <span className="pm-msg__thread-faces" aria-hidden>
        {authors.length === 0 && message.bot ? (
          <BotAvatar name={message.bot.name} kind={message.bot.kind} size={FACE} />
        ) : (
          authors.map((id, i) => {
            const m = world.memberOf(id);
            if (!m || m.hidden) return <span key={`${id}-${i}`} className="pm-msg__thread-blank" />;
            return (
              <Avatar
                key={id}
                {...personAvatar(m)}
                kind={m.kind === "agent" ? "agent" : "human"}
                size={FACE}
              />
            );
          })
        )}
      </span>
      <span className="pm-msg__thread-count">{replies}</span>
      {last && <span className="pm-msg__thread-last">{`last ${last}`}</span>}
      <span className="pm-msg__thread-action">{open ? "Thread open" : "Open thread"}</span>
    </button>
  );
}
