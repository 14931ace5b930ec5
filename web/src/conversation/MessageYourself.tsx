import { useEffect, useState, type KeyboardEvent } from "react";
import { Button, Modal, TextArea, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import { hasFeature } from "../lib/api/features";
import { useWorkspace, type Conversation } from "../lib/live";
import { desktop } from "../desktop";
import { sendBus } from "../shell/bus";
import { shellShortcut } from "../shell/shortcuts";
import "./conversation.css";

export interface MessageYourselfProps {
  mac: boolean;
  /** Posts the trimmed text to the notes conversation; answers its id. */
  send: (text: string) => Promise<string>;
  onClose: () => void;
}

/** The small dialog that sends a note to yourself without leaving where you are. */
export function MessageYourself({ mac, send, onClose }: MessageYourselfProps) {
  const toast = useToast();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const ready = text.trim().length > 0 && !busy;

  const submit = async () => {
    if (!ready) return;
    setBusy(true);
    try {
      const id = await send(text.trim());
      onClose();
      toast("Sent to yourself", {
        action: "Open",
        onAction: () => sendBus("pellmora:open-conversation", { id }),
      });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };
  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    // An input method still composing owns the Enter.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    void submit();
  };
  return (
    <Modal
      width={480}
      header="Message yourself"
      onClose={onClose}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ready} onClick={() => void submit()}>
            Send
          </Button>
        </>
      }
    >
      <TextArea
        rows={4}
        autoFocus
        aria-label="Message to yourself"
        placeholder="A link, a to-do, something to come back to…"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKey}
      />
      <p className="pm-note-self__hint">
        Only you can see it · Enter sends · {mac ? "⌘" : "Ctrl"} ⇧ N anywhere
      </p>
    </Modal>
  );
}

/** Opens "Message yourself" on Ctrl or ⌘ + ⇧ + N while the workspace has notes. */
export function MessageYourselfHost() {
  const ws = useWorkspace();
  const [open, setOpen] = useState(false);
  const notes = hasFeature(ws.state.workspace, "notes");
  const mac = desktop.platform === "macos";
  useEffect(() => {
    if (!notes) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (shellShortcut(event, mac)?.kind !== "new-note") return;
      event.preventDefault();
      setOpen(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [notes, mac]);
  if (!open || !notes) return null;
  const { api, state, upsertConversation } = ws;
  const send = async (text: string) => {
    let conversation: Conversation | undefined = [...state.conversations.values()].find(
      (c) => c.purpose === "notes",
    );
    if (!conversation) {
      conversation = (await api.openNotes()) as Conversation;
      upsertConversation(conversation);
    }
    await ws.send(conversation.id, text, null);
    return conversation.id;
  };
  return <MessageYourself mac={mac} send={send} onClose={() => setOpen(false)} />;
}
