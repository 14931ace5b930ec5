// An agent's correction to the notes, to accept or dismiss.
import { useState } from "react";
import { Button, useToast } from "../../ui";
import { errorText } from "../../lib/api";
import type { NoteLine, NoteSuggestion } from "../types";
import { decisionText, suggestionHead } from "./texts";
import { isolated } from "../../lib/bidi";

export interface SuggestionCardProps {
  suggestion: NoteSuggestion;
  agentName: string;
  /** The decider's first name, when known. */
  decider: string | null;
  line: NoteLine | undefined;
  decide(status: "accepted" | "dismissed"): Promise<void>;
  /** Reads the notes again, after a decision or its failure. */
  reread(): void;
}

export function SuggestionCard({
  suggestion,
  agentName,
  decider,
  line,
  decide,
  reread,
}: SuggestionCardProps) {
  const toast = useToast();
  const [sending, setSending] = useState(false);
  const { status } = suggestion;
  const send = async (choice: "accepted" | "dismissed") => {
    setSending(true);
    try {
      await decide(choice);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setSending(false);
      reread();
    }
  };
  return (
    <article className="hn-card" data-status={status}>
      <p className="hn-card__head">
        <strong>{agentName}</strong> {suggestionHead(status)}
        {status !== "open" && (
          <span className="hn-card__decision"> · {decisionText(status, decider)}</span>
        )}
      </p>
      <p className="hn-card__about">
        {line
          ? isolated`${line.speakerName} said “${line.text}”`
          : `About ${suggestion.about ?? ""}`.trim()}
      </p>
      <p className="hn-card__correction">
        {status === "dismissed" ? <s>{suggestion.correction}</s> : suggestion.correction}
      </p>
      {suggestion.why && <p className="hn-card__why">{suggestion.why}</p>}
      {status === "open" && (
        <div className="hn-card__actions">
          <Button size="sm" disabled={sending} onClick={() => void send("accepted")}>
            Accept
          </Button>
          <Button
            size="sm"
            variant="ghost"
            disabled={sending}
            onClick={() => void send("dismissed")}
          >
            Dismiss
          </Button>
        </div>
      )}
    </article>
  );
}
