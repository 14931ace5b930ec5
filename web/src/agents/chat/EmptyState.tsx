// An agent chat with no messages yet: who answers here, where it runs, and questions to start.
import { Avatar, Button, personAvatar } from "../../ui";
import type { Member } from "../../lib/live";
import { emptyChatText, startersOf, type ChatFacts } from "./logic";

export interface ChatEmptyStateProps {
  agent: Member;
  facts: ChatFacts;
  /** Sends a starter; absent when the viewer can't use the agent. */
  onStarter: ((text: string) => void) | null;
  /** Starters wait (offline, or one is being sent). */
  startersDisabled: boolean;
  /** Opens the history import; absent when importing isn't allowed. */
  onImport: (() => void) | null;
}

export function ChatEmptyState({
  agent,
  facts,
  onStarter,
  startersDisabled,
  onImport,
}: ChatEmptyStateProps) {
  return (
    <section className="pm-chat__empty" aria-label={`Ask ${facts.name} anything.`}>
      <Avatar {...personAvatar(agent, facts.name)} kind="agent" size={72} />
      <h2 className="pm-chat__empty-title">Ask {facts.name} anything.</h2>
      <p className="pm-chat__empty-text">{emptyChatText(facts)}</p>
      {onStarter && (
        <div className="pm-chat__starters">
          {startersOf(facts).map((text) => (
            <Button
              key={text}
              variant="secondary"
              size="sm"
              className="pm-chat__starter"
              disabled={startersDisabled}
              onClick={() => onStarter(text)}
            >
              {text}
            </Button>
          ))}
        </div>
      )}
      {onImport && (
        <Button variant="link" size="sm" icon="download" onClick={onImport}>
          Bring in your Claude Code and Codex sessions
        </Button>
      )}
    </section>
  );
}
