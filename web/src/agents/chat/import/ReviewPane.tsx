// The review before an import: what is kept where, who sees it, what continuing does, and the
// picked sessions with a way to leave each out.
import type { Member } from "../../../lib/api/types";
import { Banner, IconButton } from "../../../ui";
import {
  continuingTexts,
  reviewHeadline,
  reviewLine,
  sessionKey,
  type PickedSession,
} from "./logic";
import { RuntimeTile } from "./RuntimeTile";

export interface ReviewPaneProps {
  picks: readonly PickedSession[];
  agent: Member;
  computerName: string;
  /** Whether the picks come from the computer the agent runs on. */
  agentsComputer: boolean;
  /** Why the last import was refused, if it was. */
  failure: string | null;
  importing: boolean;
  onLeaveOut(key: string): void;
}

export function ReviewPane({
  picks,
  agent,
  computerName,
  agentsComputer,
  failure,
  importing,
  onLeaveOut,
}: ReviewPaneProps) {
  const agentName = agent.displayName;
  const continuing = continuingTexts(picks, {
    agentName,
    agentRuntime: agent.agent?.runtime,
    computerName,
    agentsComputer,
  });
  const facts: [string, string][] = [
    [
      "What's saved in Pellmora",
      "Your prompts and the replies to them, with each tool call as a one-line step. Secrets such as API keys and tokens are masked first. Up to a session's latest 300 turns; a long message is cut at 8,000 characters (yours) or 12,000 (replies).",
    ],
    [
      `What stays on ${computerName}`,
      "The session files themselves, tool output, images and thinking.",
    ],
    [
      "Who sees it",
      `Only you, in your private chat with ${agentName}. It isn't posted to any room, doesn't start ${agentName}, and you can take an import back out later.`,
    ],
  ];
  return (
    <div className="pm-himport__review" aria-busy={importing || undefined}>
      <h3 className="pm-himport__headline">{reviewHeadline(picks)}</h3>
      <dl className="pm-himport__facts">
        {facts.map(([term, text]) => (
          <div key={term} className="pm-himport__fact">
            <dt>{term}</dt>
            <dd>{text}</dd>
          </div>
        ))}
        <div className="pm-himport__fact">
          <dt>Continuing a conversation</dt>
          {continuing.map((text) => (
            <dd key={text}>{text}</dd>
          ))}
        </div>
      </dl>
      <ul className="pm-himport__picked" aria-label="Picked sessions">
        {picks.map((p) => {
          const key = sessionKey(p.session);
          return (
            <li key={key} className="pm-himport__picked-row">
              <RuntimeTile runtime={p.session.runtime} />
              <span className="pm-himport__text">
                <span className="pm-himport__title">{p.session.title}</span>
                <span className="pm-himport__meta">{reviewLine(p)}</span>
              </span>
              <IconButton
                icon="x"
                size="sm"
                label={`Leave out ${p.session.title}`}
                disabled={importing}
                onClick={() => onLeaveOut(key)}
              />
            </li>
          );
        })}
      </ul>
      {failure && <Banner tone="danger">{failure}</Banner>}
    </div>
  );
}
