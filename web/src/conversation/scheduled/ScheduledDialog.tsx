// "Scheduled messages": each one with where and when it goes, and Edit, Reschedule,
// Send now and Cancel.
import { useRef, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { schedulePhrase } from "../../lib/dates";
import { conversationTitle, useLive, useLiveWorkspace } from "../../lib/live";
import { plainExcerpt } from "../../lib/markdown";
import { SchedulePopover } from "../../composer";
import { Button, ConfirmButton, Modal, TextArea, useToast } from "../../ui";
import type { ScheduledList } from "./useScheduled";
import type { ScheduledMessage } from "./list";
import "./scheduled.css";

export const SCHEDULED_EMPTY =
  "Nothing scheduled. Use the arrow next to Send to send a message later.";

export interface ScheduledDialogProps {
  list: ScheduledList;
  onClose(): void;
  /** Opens a conversation (the place of an item). */
  onOpenConversation(id: string): void;
  /** For tests: the clock. */
  now?: () => Date;
}

const systemNow = () => new Date();

export function ScheduledDialog({
  list,
  onClose,
  onOpenConversation,
  now = systemNow,
}: ScheduledDialogProps) {
  return (
    <Modal header="Scheduled messages" width={560} onClose={onClose} className="pm-scheduled">
      {list.items.length === 0 ? (
        <p className="pm-scheduled__empty">{SCHEDULED_EMPTY}</p>
      ) : (
        <ul className="pm-scheduled__list">
          {list.items.map((item) => (
            <ScheduledItem
              key={item.id}
              item={item}
              list={list}
              now={now}
              onOpen={(id) => {
                onOpenConversation(id);
                onClose();
              }}
            />
          ))}
        </ul>
      )}
    </Modal>
  );
}

interface ScheduledItemProps {
  item: ScheduledMessage;
  list: ScheduledList;
  now: () => Date;
  onOpen(id: string): void;
}

function ScheduledItem({ item, list, now, onOpen }: ScheduledItemProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const conversation = useLive(
    (s) => s.conversations.get(item.roomId) ?? s.archived.get(item.roomId),
  );
  const members = useLive((s) => s.members);
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const rescheduleRef = useRef<HTMLSpanElement>(null);

  const where = conversation
    ? conversation.kind === "room"
      ? `#${conversation.name ?? ""}`
      : conversationTitle(conversation, members, live.viewer.memberId)
    : "A conversation you're no longer in";
  const failed = item.status === "failed";
  const sending = item.status === "sending";
  const when = failed
    ? "Didn't send"
    : sending
      ? "Sending…"
      : schedulePhrase(new Date(item.sendAt), now());
  const disabled = busy || sending;

  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const save = (body: string) =>
    run(async () => {
      list.apply(await live.api.updateScheduled(item.id, { body }));
      setEditing(null);
      toast("Saved");
    });
  const reschedule = (at: Date) =>
    run(async () => {
      list.apply(await live.api.updateScheduled(item.id, { sendAt: at.toISOString() }));
      toast(`Rescheduled for ${schedulePhrase(at, now())}`);
    });
  const sendNow = () =>
    run(async () => {
      await live.api.sendScheduledNow(item.id);
      list.remove(item.id);
      toast("Sent");
    });
  const cancel = () =>
    run(async () => {
      await live.api.cancelScheduled(item.id);
      list.remove(item.id);
      toast("Cancelled");
    });

  return (
    <li className="pm-scheduled__item" data-status={item.status}>
      <div className="pm-scheduled__meta">
        {conversation ? (
          <button
            type="button"
            className="pm-scheduled__where"
            onClick={() => onOpen(conversation.id)}
          >
            {where}
            {item.parentId && " · in a thread"}
          </button>
        ) : (
          <span className="pm-scheduled__where">
            {where}
            {item.parentId && " · in a thread"}
          </span>
        )}
        <span className="pm-scheduled__when" data-failed={failed ? "1" : undefined}>
          {when}
        </span>
      </div>
      {editing === null ? (
        <p className="pm-scheduled__body">{plainExcerpt(item.body)}</p>
      ) : (
        <div className="pm-scheduled__edit">
          <TextArea
            rows={4}
            aria-label="Message"
            value={editing}
            onChange={(e) => setEditing(e.target.value)}
            autoFocus
          />
          <div className="pm-scheduled__actions">
            <Button variant="ghost" size="sm" disabled={busy} onClick={() => setEditing(null)}>
              Cancel
            </Button>
            <Button
              size="sm"
              disabled={busy || editing.trim() === ""}
              onClick={() => void save(editing)}
            >
              Save
            </Button>
          </div>
        </div>
      )}
      {failed && item.error && <p className="pm-scheduled__error">{item.error}</p>}
      {editing === null && (
        <div className="pm-scheduled__actions">
          <Button
            variant="secondary"
            size="sm"
            disabled={disabled}
            onClick={() => setEditing(item.body)}
          >
            Edit
          </Button>
          <span ref={rescheduleRef} className="pm-scheduled__anchor">
            <Button
              variant="secondary"
              size="sm"
              disabled={disabled}
              onClick={() => setPicking(true)}
            >
              Reschedule
            </Button>
          </span>
          <Button variant="secondary" size="sm" disabled={disabled} onClick={() => void sendNow()}>
            Send now
          </Button>
          <ConfirmButton
            confirmLabel="Cancel it"
            disabled={disabled}
            onConfirm={() => void cancel()}
          >
            Cancel
          </ConfirmButton>
        </div>
      )}
      {picking && (
        <SchedulePopover
          title="Reschedule"
          anchor={rescheduleRef}
          now={now}
          onClose={() => setPicking(false)}
          onPick={(at) => {
            setPicking(false);
            void reschedule(at);
          }}
        />
      )}
    </li>
  );
}
