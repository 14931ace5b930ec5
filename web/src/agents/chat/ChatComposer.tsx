// The bottom of the chat: the note saying why the agent can't answer, and the composer.
import { useSlashSetup } from "../../commands";
import { Composer } from "../../composer";
import { useComposerActions } from "../../conversation";
import { useWorkspace, type Conversation } from "../../lib/live";
import type { MessageRecord } from "../../messages";
import { Icon } from "../../ui";
import type { ChatNote as Note } from "./logic";

// Nobody else is in the chat: there is no one to mention.
const NO_MEMBERS: never[] = [];

export function ChatNote({ note }: { note: Note }) {
  return (
    <div className="pm-chat__note" role="note" data-kind={note.kind}>
      <Icon name={note.kind === "locked" ? "lock" : "monitor-off"} size={14} />
      <span>{note.text}</span>
    </div>
  );
}

/** "chat:{chatId}:{composer key}". */
export function chatDraftKey(chatId: string, composerKey: string | number | undefined): string {
  return `chat:${chatId}:${composerKey ?? "main"}`;
}

export interface ChatComposerProps {
  chat: Conversation;
  /** The agent each message starts; null when nobody answers. */
  agent: { id: string; name: string } | null;
  placeholder: string;
  disabled: boolean;
  /** Scheduling is for the current conversation only. */
  canSchedule: boolean;
  compact: boolean;
  composerKey?: string | number;
  focusKey?: string | number;
  /** The current conversation's messages, for Arrow Up's edit. */
  messages: readonly MessageRecord[] | undefined;
  /** Opens the chat's Past conversations, for /resume. */
  onOpenPast?: () => void;
}

export function ChatComposer({
  chat,
  agent,
  placeholder,
  disabled,
  canSchedule,
  compact,
  composerKey,
  focusKey,
  messages,
  onOpenPast,
}: ChatComposerProps) {
  const ws = useWorkspace();
  const slash = useSlashSetup(chat, null, { openPastConversations: onOpenPast });

  const { onSend, onSendFiles, onSchedule, onEditLast } = useComposerActions({
    conversation: chat,
    messages,
  });

  return (
    <Composer
      placeholder={placeholder}
      members={NO_MEMBERS}
      onSend={onSend}
      onSendFiles={onSendFiles}
      onSchedule={canSchedule ? onSchedule : undefined}
      shareTargetId={chat.id}
      roomId={chat.id}
      wakesAgentId={agent?.id ?? null}
      wakesName={agent?.name ?? null}
      allowAttach={ws.capabilities.files === true}
      maxUploadBytes={ws.capabilities.maxUploadBytes ?? 0}
      showHints={!compact}
      draftKey={chatDraftKey(chat.id, composerKey)}
      disabled={disabled}
      autoFocus
      focusKey={focusKey}
      slash={slash}
      onEditLast={onEditLast}
    />
  );
}
