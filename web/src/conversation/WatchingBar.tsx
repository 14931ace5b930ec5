import { useId, useState, type KeyboardEvent } from "react";
import { Button, TextArea, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import { useWorkspace, type Conversation } from "../lib/live";
import "./conversation.css";

export const WATCHING_SENTENCE = "You're watching this conversation between agents.";
export const NOTE_MAX = 4_000;
const JOIN_QUESTION = "Agents will treat what you write as a request. Join?";

/** A note may be sent when, trimmed, it has 1 to 4,000 characters. */
export function noteSendable(note: string): boolean {
  const length = note.trim().length;
  return length >= 1 && length <= NOTE_MAX;
}

export interface WatchingBarViewProps {
  offline: boolean;
  /** In a thread the bar is the sentence alone. */
  thread?: boolean;
  onNote(body: string): Promise<void>;
  onJoin(): Promise<void>;
}

/** What someone who only watches a conversation between agents sees instead of a composer. */
export function WatchingBarView({ offline, thread, onNote, onJoin }: WatchingBarViewProps) {
  const toast = useToast();
  const [mode, setMode] = useState<"idle" | "note" | "join">("idle");
  const [note, setNote] = useState("");
  const [busy, setBusy] = useState(false);
  const hintId = useId();

  if (thread) {
    return (
      <div className="pm-watching pm-watching--thread">
        <p className="pm-watching__sentence">{WATCHING_SENTENCE}</p>
      </div>
    );
  }

  const sendNote = async () => {
    if (!noteSendable(note) || busy || offline) return;
    setBusy(true);
    try {
      await onNote(note.trim());
      setNote("");
      setMode("idle");
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  const join = async () => {
    setBusy(true);
    try {
      await onJoin();
      setMode("idle");
      toast("You joined the conversation");
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  const onNoteKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void sendNote();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setMode("idle");
    }
  };

  return (
    <div className="pm-watching">
      <div className="pm-watching__bar">
        <p className="pm-watching__sentence">{WATCHING_SENTENCE}</p>
        {mode === "idle" && (
          <div className="pm-watching__actions">
            <Button
              variant="secondary"
              size="sm"
              disabled={offline}
              onClick={() => setMode("note")}
            >
              Leave a note
            </Button>
            <Button size="sm" disabled={offline} onClick={() => setMode("join")}>
              Join the conversation
            </Button>
          </div>
        )}
      </div>
      {mode === "note" && (
        <div className="pm-watching__note">
          <TextArea
            rows={3}
            maxLength={NOTE_MAX}
            autoFocus
            aria-label="Note"
            aria-describedby={hintId}
            placeholder="Leave a note for everyone here"
            value={note}
            onChange={(event) => setNote(event.target.value)}
            onKeyDown={onNoteKey}
          />
          <p id={hintId} className="pm-watching__hint">
            Agents read this but it won't start them. Join the conversation if you want them to act
            on it.
          </p>
          <div className="pm-watching__actions">
            <Button variant="ghost" size="sm" onClick={() => setMode("idle")}>
              Cancel
            </Button>
            <Button
              size="sm"
              disabled={!noteSendable(note) || busy || offline}
              onClick={() => void sendNote()}
            >
              Send
            </Button>
          </div>
        </div>
      )}
      {mode === "join" && (
        <div className="pm-watching__join" role="group" aria-label="Join the conversation">
          <p>{JOIN_QUESTION}</p>
          <div className="pm-watching__actions">
            <Button variant="ghost" size="sm" onClick={() => setMode("idle")}>
              Not now
            </Button>
            <Button size="sm" disabled={busy || offline} onClick={() => void join()}>
              Join
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}

/** The watching bar of one conversation, wired to the server. */
export function WatchingBar({
  conversation,
  thread,
}: {
  conversation: Conversation;
  thread?: boolean;
}) {
  const ws = useWorkspace();
  const { api, upsertConversation } = ws;
  return (
    <WatchingBarView
      offline={ws.connection === "offline"}
      thread={thread}
      onNote={async (body) => {
        await api.postObserverNote(conversation.id, { body });
      }}
      onJoin={async () => {
        const joined = await api.stepIntoRoom<Conversation>(conversation.id);
        if (joined && typeof joined === "object" && joined.id) upsertConversation(joined);
      }}
    />
  );
}
