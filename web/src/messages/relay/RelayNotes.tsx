// What relays answered only this viewer: notes under a message, and the one form dialog.
import { useCallback, useEffect, useRef } from "react";
import { errorText } from "../../lib/api/errors";
import { useLive, useLiveEvents, useLiveWorkspace } from "../../lib/live";
import { Button, IconButton, useToast } from "../../ui";
import { FormDialog, PrivateAnswerView } from "../blocks";
import type { MessageRecord } from "../types";
import {
  closeForm,
  dismissAnswer,
  dismissWaitingForm,
  dropRoom,
  handleActionResult,
  openWaitingForm,
  readActionResult,
  readRelay,
  relayQueue,
  updateForm,
} from "./queue";
import { useMessageNotes, useRelayQueue } from "./useRelayQueue";
import "./relay.css";
import { isolated } from "../../lib/bidi";

/** Waiting forms and private answers of relays under one message, for this viewer. */
export function RelayNotes({ message }: { message: MessageRecord }) {
  const live = useLiveWorkspace();
  const viewerId = live.viewer.memberId;
  const { waiting: forms, answers: notes } = useMessageNotes(viewerId, message.id);
  if (!forms.length && !notes.length) return null;
  return (
    <div className="pm-relay-notes">
      {forms.map((w) => (
        <div key={w.key} className="pm-relay-note">
          <span className="pm-relay-note__text">
            {isolated`${w.relay.name} has a form for you · only you can see this`}
          </span>
          <Button variant="secondary" size="sm" onClick={() => openWaitingForm(w.key)}>
            {w.dialog.title ? isolated`Open “${w.dialog.title}”` : "Open"}
          </Button>
          <IconButton
            icon="x"
            size="sm"
            label="Dismiss"
            onClick={() => dismissWaitingForm(w.key)}
          />
        </div>
      ))}
      {notes.map((a) => (
        <PrivateAnswerView
          key={a.key}
          answer={a.answer}
          label={`${a.relay.name} · only you can see this`}
          onDismiss={() => dismissAnswer(a.key)}
        />
      ))}
    </div>
  );
}

/**
 * The one form dialog of relay actions, mounted at the workspace root. It also takes the
 * relays' later answers and drops a room's notes when the user moves to another conversation.
 */
export function RelayFormHost() {
  const live = useLiveWorkspace();
  const toast = useToast();
  const { form } = useRelayQueue();
  const active = useLive((s) => s.activeConversationId);

  const left = useRef(active);
  useEffect(() => {
    const before = left.current;
    left.current = active;
    if (before && before !== active) dropRoom(before);
  }, [active]);

  useLiveEvents("accepted", (event) => {
    if (event.type !== "message_action.answer") return;
    const relay = readRelay(event.relay);
    const messageId = typeof event.messageId === "string" ? event.messageId : "";
    const roomId = typeof event.roomId === "string" ? event.roomId : "";
    if (!relay || !messageId) return;
    const origin = { viewerId: live.viewer.memberId, messageId, roomId, relay };
    handleActionResult(event.result, origin, "later", toast);
  });

  const submit = useCallback(
    async (values: Record<string, unknown>) => {
      const open = relayQueue().form;
      if (!open || open.busy) return;
      updateForm(open.key, { busy: true, errors: {} });
      let result: unknown;
      try {
        result = await live.api.messageActions.submit(open.messageId, open.relay.id, {
          callbackId: open.dialog.callback_id ?? "",
          values,
        });
      } catch (error) {
        updateForm(open.key, { busy: false });
        toast(errorText(error), { tone: "danger" });
        return;
      }
      const read = readActionResult(result);
      if (read.error || read.errors) updateForm(open.key, { busy: false });
      else closeForm(open.key);
      const { viewerId, messageId, roomId, relay } = open;
      handleActionResult(read, { viewerId, messageId, roomId, relay }, "click", toast);
    },
    [live, toast],
  );

  if (!form) return null;
  return (
    <FormDialog
      key={form.key}
      dialog={form.dialog}
      sentTo={form.relay.name}
      errors={form.errors}
      busy={form.busy}
      onClose={() => closeForm(form.key)}
      onSubmit={(values) => void submit(values)}
    />
  );
}
