// A system event in the stream: a card another area draws, or a quiet line saying what
// happened.
import { memo, useMemo, type ReactNode } from "react";
import { longStamp } from "../../lib/dates";
import { plainExcerpt, renderBody, MarkdownSurface } from "../../lib/markdown";
import { useLive, useLiveWorkspace, type Conversation } from "../../lib/live";
import { Icon } from "../../ui";
import { useMessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import { systemView } from "./systemText";
import "./system.css";

export interface SystemRowProps {
  message: MessageRecord;
  conversation: Conversation | undefined;
  flash?: boolean;
  unread?: boolean;
  arrived?: boolean;
}

/** A card's stand-in while its area isn't there: the server's own sentence, never raw data. */
const CARD_FALLBACK = "A workspace update";

function SystemRowView({ message, conversation, flash, unread, arrived }: SystemRowProps) {
  const live = useLiveWorkspace();
  const members = useLive((s) => s.members);
  const slots = useMessageSlots();
  const view = systemView(message, {
    memberOf: (id) => (id ? members.get(id) : undefined),
    myId: live.viewer.memberId,
    conversationKind: conversation?.kind,
    chatAgentId: conversation?.agentId,
  });
  const body = message.body;
  const pausedHtml = useMemo(
    () => (view.kind === "paused" ? renderBody(body) : ""),
    [view.kind, body],
  );

  const classes = ["pm-sysmsg", `pm-sysmsg--${view.kind}`];
  if (flash) classes.push("pm-msg--flash");
  if (unread) classes.push("ws-message-new");
  if (arrived) classes.push("ws-message-arrived");

  let inner: ReactNode;
  switch (view.kind) {
    case "card": {
      const card = slots.systemCard?.(message);
      inner =
        card !== undefined && card !== null ? (
          card
        ) : (
          <p className="pm-sysmsg__line">{plainExcerpt(body) || CARD_FALLBACK}</p>
        );
      break;
    }
    case "centred":
      inner = (
        <p className="pm-sysmsg__line" title={view.title}>
          {view.text}
        </p>
      );
      break;
    case "paused":
      inner = (
        <div className="pm-sysmsg__paused">
          <Icon name="circle-alert" size={16} />
          <MarkdownSurface html={pausedHtml} className="pm-sysmsg__body" />
          <time dateTime={message.createdAt} title={longStamp(message.createdAt)}>
            {view.time}
          </time>
        </div>
      );
      break;
    case "people":
      inner = <p className="pm-sysmsg__line">{view.text}</p>;
      break;
    case "agent":
      inner = (
        <>
          <p className="pm-sysmsg__line">
            {view.text}
            <time dateTime={message.createdAt} title={longStamp(message.createdAt)}>
              {view.time}
            </time>
          </p>
          {view.scope && (
            <p className="pm-sysmsg__scope">
              <Icon name="eye" size={13} />
              {view.scope}
            </p>
          )}
        </>
      );
      break;
  }
  return (
    <div
      id={`message-${message.id}`}
      className={classes.join(" ")}
      data-unread-message={unread ? message.id : undefined}
    >
      {inner}
    </div>
  );
}

export const SystemRow = memo(SystemRowView);
