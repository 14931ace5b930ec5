// The settings every composer takes: the conversation view, the thread panel, agent chats and
// a message's inline edit each fill in what they need.
import type { SlashSetup } from "../commands/types";
import type { PollDraft } from "../commands/types";

export interface MentionMember {
  id: string;
  name: string;
  handle: string;
  kind: "human" | "agent";
  offline?: boolean;
}

/** Who @room reaches here, and whether its aliases count. */
export interface RoomMentionAllowance {
  people: number;
  aliases: boolean;
}

/** Files already in the workspace, and whether to share them wider than they are. */
export interface ExistingFilesOption {
  fileIds: string[];
  confirmWider?: boolean;
}

/** What a send answers: false keeps the text (and the files) in the box. */
export type SendResult = boolean | void;

export interface AnsweringAgent {
  name: string;
  handle: string;
  /** Why it won't answer for this user (not shared), else absent. */
  note?: string;
}

export interface ComposerProps {
  placeholder?: string;
  members?: readonly MentionMember[];
  roomMention?: RoomMentionAllowance | null;
  onSend?: (text: string) => Promise<SendResult> | SendResult;
  onSendFiles?: (
    files: File[],
    text: string,
    onProgress: (fraction: number) => void,
    existing: ExistingFilesOption | null,
  ) => Promise<SendResult> | SendResult;
  onTyping?: (typing: boolean) => void;
  onSchedule?: (text: string, at: Date) => Promise<SendResult> | SendResult;
  /** Files shared into a composer with this id arrive through `pellmora:share-files`. */
  shareTargetId?: string | null;
  roomId?: string | null;
  /** The agent the message will wake (agent chats). */
  wakesAgentId?: string | null;
  wakesName?: string | null;
  allowAttach?: boolean;
  /** 0 means no limit. */
  maxUploadBytes?: number;
  showHints?: boolean;
  /** Edits open with this text instead of a draft. */
  defaultText?: string;
  draftKey?: string | null;
  disabled?: boolean;
  autoFocus?: boolean;
  focusKey?: string | number;
  answeringAgent?: AnsweringAgent | null;
  slash?: SlashSetup | null;
  onCreatePoll?: ((draft: PollDraft) => void) | null;
  edit?: { onCancel: () => void } | null;
  /** Answers whether a message of the user's was found to edit. */
  onEditLast?: (() => boolean) | null;
  /** Extra class on the outer box. */
  className?: string;
}
