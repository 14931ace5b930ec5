// The chat's memory panel: what the agent learned here, what it keeps for the viewer, teaching
// it something, forgetting, and checking what a run here would recall.
import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import type { Conversation, Member } from "../../../lib/api/types";
import { useWorkspace } from "../../../lib/live";
import type { PageEnv } from "../../../lib/live/page";
import { openSettings } from "../../../shell/bus";
import { Button, IconButton, TextArea, Isolate } from "../../../ui";
import { MemoryRow } from "./MemoryRow";
import { FOR_YOU_SHOWN, REMEMBER_MAX, type SourceNames } from "./phrases";
import { RecallCheck } from "./RecallCheck";
import type { ChatMemory } from "./useChatMemory";
import "./chatMemory.css";
import { isolated } from "../../../lib/bidi";

export interface ChatMemoryPanelProps {
  chat: Conversation;
  agent: Member;
  memory: ChatMemory;
  onClose(): void;
  page?: PageEnv;
}

export function ChatMemoryPanel({ chat, agent, memory, onClose, page }: ChatMemoryPanelProps) {
  const ws = useWorkspace();
  const viewerId = ws.me?.id ?? "";
  const name = agent.displayName;
  const title = isolated`What ${name} remembers here`;
  const titleId = useId();
  const panel = useRef<HTMLElement>(null);
  // "New" marks what was fresh when the panel opened; opening marks it all seen.
  const [newIds] = useState(() => new Set(memory.fresh.map((m) => m.id)));
  const { markSeen } = memory;
  useEffect(() => {
    markSeen();
    panel.current?.focus();
  }, [markSeen]);
  const [checking, setChecking] = useState(false);

  const names: SourceNames = {
    agentName: name,
    viewerId,
    nameOf: (id) => ws.member(id)?.displayName,
  };
  const row = (m: ChatMemory["here"][number]) => (
    <MemoryRow
      key={m.id}
      memory={m}
      names={names}
      isNew={newIds.has(m.id)}
      onForget={memory.forget}
    />
  );
  const moreForYou = memory.forYou.length - FOR_YOU_SHOWN;

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };

  return (
    <section
      ref={panel}
      className="pm-chat-memory"
      role="dialog"
      aria-labelledby={titleId}
      tabIndex={-1}
      onKeyDown={onKeyDown}
    >
      <header className="pm-chat-memory__head">
        <div>
          <h2 className="pm-chat-memory__title" id={titleId}>
            {title}
          </h2>
          <p className="pm-chat-memory__lead">
            Only you can read this chat, so what it learns here is recalled only for you.
          </p>
        </div>
        <IconButton icon="x" size="sm" label="Close" onClick={onClose} />
      </header>

      <div className="pm-chat-memory__body">
        <section aria-label="From this chat">
          <h3 className="pm-chat-memory__heading">
            From this chat
            {!memory.loading && <span className="pm-chat-memory__count">{memory.here.length}</span>}
          </h3>
          {memory.loading ? (
            <p className="pm-chat-memory__hint" role="status">
              Loading…
            </p>
          ) : memory.error ? (
            <p className="pm-chat-memory__warning" role="alert">
              {memory.error}
            </p>
          ) : memory.here.length > 0 ? (
            <ul className="pm-chat-memory__list">{memory.here.map(row)}</ul>
          ) : (
            <p className="pm-chat-memory__hint">
              Nothing yet. <Isolate>{name}</Isolate> learns from this chat once it's been quiet for
              a while, and keeps what you ask it to remember.
            </p>
          )}
        </section>

        {memory.forYou.length > 0 && (
          <section aria-label="Kept for you">
            <h3 className="pm-chat-memory__heading">
              Kept for you
              <span className="pm-chat-memory__count">{memory.forYou.length}</span>
            </h3>
            <ul className="pm-chat-memory__list">
              {memory.forYou.slice(0, FOR_YOU_SHOWN).map(row)}
            </ul>
            {moreForYou > 0 && (
              <p className="pm-chat-memory__hint">{moreForYou} more in its memory panel</p>
            )}
          </section>
        )}

        <RememberForm isOwner={memory.isOwner} agentName={name} remember={memory.remember} />

        {checking ? (
          <RecallCheck
            agentId={agent.id}
            agentName={name}
            chatId={chat.id}
            viewerId={viewerId}
            page={page}
          />
        ) : (
          <Button variant="link" icon="scan-search" onClick={() => setChecking(true)}>
            Check what it would recall for a question
          </Button>
        )}
      </div>

      <footer className="pm-chat-memory__foot">
        <Button
          variant="ghost"
          size="sm"
          iconRight="arrow-right"
          onClick={() => {
            onClose();
            openSettings({ tab: "agents", agentId: agent.id, agentTab: "memory" });
          }}
        >
          All of <Isolate>{name}</Isolate>'s memory
        </Button>
      </footer>
    </section>
  );
}

interface RememberFormProps {
  isOwner: boolean;
  agentName: string;
  remember(content: string): Promise<boolean>;
}

function RememberForm({ isOwner, agentName, remember }: RememberFormProps) {
  const id = useId();
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const ready = text.trim().length > 0 && text.length <= REMEMBER_MAX && !busy;

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!ready) return;
    setBusy(true);
    const kept = await remember(text);
    setBusy(false);
    if (kept) setText("");
  };

  return (
    <form className="pm-chat-memory__remember" onSubmit={submit}>
      <label className="pm-chat-memory__heading" htmlFor={id}>
        Remember something
      </label>
      <TextArea
        id={id}
        rows={2}
        maxLength={REMEMBER_MAX}
        placeholder="I'm off on Fridays"
        aria-describedby={`${id}-hint`}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
            e.preventDefault();
            void submit();
          }
        }}
      />
      <div className="pm-chat-memory__remember-foot">
        <p className="pm-chat-memory__hint" id={`${id}-hint`}>
          {isOwner
            ? isolated`For your requests, wherever you ask ${agentName}.`
            : "For you, in this chat."}
        </p>
        <Button type="submit" size="sm" disabled={!ready}>
          Remember
        </Button>
      </div>
    </form>
  );
}
