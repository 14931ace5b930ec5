import { useState } from "react";
import { IconButton, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import type { Conversation } from "../lib/live";
import "./conversation.css";

const OFF_LABEL = "Keep this conversation in the background (no sessions in Claude Desktop)";
const ON_LABEL = "Background conversation: on. Its agents leave no sessions in Claude Desktop.";

export interface BackgroundSwitchProps {
  conversation: Conversation;
  /** Sends the new value; answers the updated conversation. */
  save: (roomId: string, background: boolean) => Promise<Conversation | null | undefined>;
  onSaved: (conversation: Conversation) => void;
}

/** Whether a conversation between agents leaves sessions behind on the agents' computers. */
export function BackgroundSwitch({ conversation, save, onSaved }: BackgroundSwitchProps) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const on = conversation.background === true;
  const toggle = async () => {
    const next = !on;
    setBusy(true);
    try {
      const answer = await save(conversation.id, next);
      onSaved(
        answer && typeof answer === "object" && answer.id
          ? answer
          : { ...conversation, background: next },
      );
      toast(
        next
          ? "Kept in the background: from the next message its agents leave no sessions in Claude Desktop."
          : "Back to normal: its agents keep sessions again, which Claude Desktop lists.",
      );
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <IconButton
      icon="monitor-off"
      label={on ? ON_LABEL : OFF_LABEL}
      aria-pressed={on}
      disabled={busy}
      className="pm-bgswitch"
      onClick={() => void toggle()}
    />
  );
}
