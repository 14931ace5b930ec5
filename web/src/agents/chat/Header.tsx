// The chat's header: the agent's face, name and subtitle, the status pill, and the actions
// the view hands it.
import type { ReactNode, RefObject } from "react";
import { Avatar, Icon, PaneHeader, Spinner, personAvatar } from "../../ui";
import type { Member } from "../../lib/live";
import { STATUS_TEXT, chatStatus, chatSubtitle, type ChatFacts } from "./logic";

export function StatusPill({ facts }: { facts: ChatFacts }) {
  const status = chatStatus(facts);
  return (
    <span className="pm-chat__pill" data-status={status} role="status">
      {status === "working" && (
        <span aria-hidden>
          <Spinner size={10} />
        </span>
      )}
      {STATUS_TEXT[status]}
    </span>
  );
}

export interface ChatHeaderProps {
  agent: Member | undefined;
  facts: ChatFacts;
  compact: boolean;
  actions: ReactNode;
}

export function ChatHeader({ agent, facts, compact, actions }: ChatHeaderProps) {
  const gone = !facts.exists || !facts.computer?.online;
  return (
    <PaneHeader
      glyph={<Avatar {...personAvatar(agent, facts.name)} kind="agent" size={28} offline={gone} />}
      title={
        <>
          {facts.name}
          {facts.handle && (
            <>
              {" "}
              <span className="pm-chat__handle">@{facts.handle}</span>
            </>
          )}
        </>
      }
      subtitle={chatSubtitle(facts, compact)}
      actions={actions}
    />
  );
}

export interface MemoryButtonProps {
  /** "What {agent} remembers here", with what's new from this chat. */
  label: string;
  /** Memories new from this chat, counted on the button. */
  fresh: number;
  open: boolean;
  onToggle(): void;
  button: RefObject<HTMLButtonElement | null>;
  /** The button and its panel, for presses outside both. */
  part: RefObject<HTMLSpanElement | null>;
  /** The panel, shown while open; it drops under the button. */
  children: ReactNode;
}

export function MemoryButton({
  label,
  fresh,
  open,
  onToggle,
  button,
  part,
  children,
}: MemoryButtonProps) {
  return (
    <span ref={part} className="pm-chat__menu">
      <button
        ref={button}
        type="button"
        className="pm-iconbtn pm-iconbtn--md pm-chat__memory-button"
        aria-label={label}
        title={label}
        aria-expanded={open}
        onClick={onToggle}
      >
        <Icon name="brain" size={16} />
        {fresh > 0 && (
          <span className="pm-chat__count" aria-hidden>
            {fresh}
          </span>
        )}
      </button>
      {open && children}
    </span>
  );
}
