// One message as the user reads and acts on it: gutter, head, body or special content,
// attachments, notes, footer, thread link, run cards and the hover actions.
import { Fragment, memo, useCallback, useEffect, useRef, useState } from "react";
import type { Api } from "../../lib/api/client";
import { errorText } from "../../lib/api/errors";
import type { Conversation } from "../../lib/live";
import { BODY_REFUSED, validMessageBody } from "../../lib/live/workspace";
import { useToast } from "../../ui";
import { HoverActions } from "../actions";
import { subscribeEditRequests } from "../editRequests";
import { ReactionBar } from "../reactions";
import { RelayNotes } from "../relay";
import { bodyShows, isEditable, rowAuthor } from "../rules";
import { useMessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import { AskLine } from "./AskLine";
import { Attachments } from "./Attachments";
import { InlineEditor } from "./InlineEditor";
import { useKeyboardFocus } from "./keyboardFocus";
import { useRowState } from "./rowState";
import { DeletedBody, MarkdownBody, PollBody, SpecialBody, specialKindOf } from "./RowBody";
import { EditedMark, RowGutter, RowHead } from "./RowHead";
import { StandInNote } from "./StandInNote";
import { ThreadLink } from "./ThreadLink";
import { useRowWorld } from "./world";
import "./row.css";

export interface MessageRowProps {
  message: MessageRecord;
  conversation: Conversation | undefined;
  /** A room's main stream (true) or a thread (false). */
  inRoom: boolean;
  grouped: boolean;
  flash: boolean;
  /** This message's thread is the open one. */
  threadOpen: boolean;
  /** Activity counts it as unread: `data-unread-message` and `ws-message-new`. */
  unread: boolean;
  /** Arrived live while the user was at the bottom: `ws-message-arrived`. */
  arrived: boolean;
  onOpenThread?: (message: MessageRecord) => void;
  onShare?: (message: MessageRecord) => void;
}

/** Opening, saving and closing the inline editor; a request for this message opens it. */
function useInlineEdit(message: MessageRecord, editable: boolean, api: Api) {
  const toast = useToast();
  // Open, the text it started from and what was typed outlive the row's element.
  const [editing, setEditing] = useRowState(message.id, "editing", false);
  const [start, setStart] = useRowState(message.id, "editStart", "");
  const [draft, setDraft] = useRowState<string | null>(message.id, "editDraft", null);
  const [busy, setBusy] = useState(false);
  const body = message.body;
  const open = useCallback(() => {
    setStart(body.trim());
    setDraft(null);
    setEditing(true);
  }, [body, setStart, setDraft, setEditing]);
  const close = useCallback(() => {
    setDraft(null);
    setEditing(false);
  }, [setDraft, setEditing]);

  useEffect(() => {
    if (!editable) return;
    return subscribeEditRequests((id) => {
      if (id === message.id) open();
    });
  }, [editable, message.id, open]);

  const submit = useCallback(
    async (text: string) => {
      if (text.trim() === start) {
        close();
        return;
      }
      const next = validMessageBody(text);
      if (next === null) {
        toast(BODY_REFUSED, { tone: "danger" });
        return;
      }
      setBusy(true);
      try {
        await api.editMessage(message.id, { body: next });
        close();
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
      } finally {
        setBusy(false);
      }
    },
    [api, message.id, toast, start, close],
  );
  // A message that stops being editable (deleted, archived) closes its editor.
  return { editing: editing && editable, busy, draft, setDraft, open, close, submit };
}

function MessageRowView({
  message,
  conversation,
  inRoom,
  grouped,
  flash,
  threadOpen,
  unread,
  arrived,
  onOpenThread,
  onShare,
}: MessageRowProps) {
  const world = useRowWorld();
  const slots = useMessageSlots();
  const rowRef = useRef<HTMLElement>(null);
  const focus = useKeyboardFocus();
  const author = rowAuthor(message, world.memberOf);
  const mine = !!world.myId && message.authorMemberId === world.myId;
  const editable = isEditable(message, {
    features: world.features,
    myId: world.myId,
    conversation,
  });
  const edit = useInlineEdit(message, editable, world.api);
  const relayDms = world.features.includes("relay-dms");
  const deleted = message.deleted === true;
  const agentAuthor = author.kind === "member" && author.member.kind === "agent";
  // A deleted message keeps only "Reply in thread", and that only in a room's stream.
  const hasActions = !edit.editing && (!deleted || inRoom);

  const classes = ["pm-msg"];
  if (grouped) classes.push("pm-msg--grouped");
  if (agentAuthor && !grouped) classes.push("pm-msg--agent");
  if (flash) classes.push("pm-msg--flash");
  if (edit.editing) classes.push("pm-msg--editing");
  if (message.observerNote) classes.push("pm-msg--note");
  if (threadOpen) classes.push("pm-msg--thread-open");
  if (unread) classes.push("ws-message-new");
  if (arrived) classes.push("ws-message-arrived");

  const special = deleted ? null : specialKindOf(message);
  const showsBody = bodyShows(message);
  const editedAfter =
    grouped && message.editedAt && !deleted ? <EditedMark editedAt={message.editedAt} /> : null;

  let content;
  if (edit.editing) {
    content = (
      <InlineEditor
        initial={edit.draft ?? message.body}
        onText={edit.setDraft}
        busy={edit.busy}
        onSubmit={(text) => void edit.submit(text)}
        onCancel={edit.close}
      />
    );
  } else if (deleted) {
    content = <DeletedBody />;
  } else {
    content = (
      <>
        {message.poll && <PollBody message={message} />}
        {special && <SpecialBody message={message} kind={special} />}
        {showsBody && message.body && (
          <MarkdownBody
            body={message.body}
            rooms={message.rooms}
            roomMention={message.roomMention}
            memberCount={world.members.size}
            roomList={world.rooms}
            after={editedAfter}
            messageId={message.id}
          />
        )}
      </>
    );
  }

  const standInPerson = author.kind === "standIn" ? author.member : null;
  return (
    <article
      ref={rowRef}
      id={`message-${message.id}`}
      className={classes.join(" ")}
      tabIndex={hasActions ? 0 : undefined}
      data-keys={focus.keys || undefined}
      data-unread-message={unread ? message.id : undefined}
      onFocus={focus.onFocus}
      onBlur={focus.onBlur}
    >
      <RowGutter message={message} author={author} grouped={grouped} relayDms={relayDms} />
      <div className="pm-msg__main">
        {!grouped && (
          <RowHead message={message} author={author} world={world} relayDms={relayDms} />
        )}
        {!grouped && message.ask && <AskLine ask={message.ask} world={world} />}
        {content}
        {!deleted && !edit.editing && <Attachments message={message} world={world} mine={mine} />}
        {!deleted && standInPerson && message.standIn && (
          <StandInNote
            person={standInPerson}
            kind={message.standIn.kind}
            mine={standInPerson.id === world.myId}
          />
        )}
        {!deleted && (
          <div className="pm-msg__footer">
            {slots.footer?.map((item, i) => (
              <Fragment key={i}>{item(message)}</Fragment>
            ))}
            <ReactionBar message={message} conversation={conversation} />
            <RelayNotes message={message} />
          </div>
        )}
        {inRoom && (message.replyCount ?? 0) > 0 && (
          <ThreadLink message={message} world={world} open={threadOpen} onOpen={onOpenThread} />
        )}
        {inRoom && slots.runCards?.(message, conversation)}
      </div>
      {hasActions && (
        <HoverActions
          message={message}
          conversation={conversation}
          inRoom={inRoom}
          rowRef={rowRef}
          onEdit={editable ? edit.open : undefined}
          onOpenThread={onOpenThread}
          onShare={onShare}
        />
      )}
    </article>
  );
}

/** Memoised: the list passes stable callbacks, so a row renders again only when it changes. */
export const MessageRow = memo(MessageRowView);
