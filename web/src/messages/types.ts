// The parts of a message record that rows, blocks, reactions and polls read. The live store
// keeps records as they came; these types name the fields this area relies on.
import type { Message } from "../lib/live";

export interface Reaction {
  /** A character sequence, or ":name:" for a custom emoji. */
  emoji: string;
  memberIds: string[];
  relays?: { id: string; name: string }[];
}

export interface PollOption {
  id: string;
  text: string;
  votes: number;
  voterIds: string[];
  addedBy?: string | null;
}

export interface Poll {
  question: string;
  options: PollOption[];
  multiple?: boolean;
  anonymous?: boolean;
  allowAdding?: boolean;
  closesAt?: string | null;
  closedAt?: string | null;
  closedBy?: string | null;
  /** How many people voted. */
  voters?: number;
}

/** A block of a rich message; each type reads its own fields. */
export interface Block {
  type: string;
  block_id?: string;
  [key: string]: unknown;
}

/** An interactive element inside actions, section accessories and forms. */
export interface BlockElement {
  type: string;
  action_id?: string;
  [key: string]: unknown;
}

export type BlockState = Record<string, unknown>;

export interface FormDialogSpec {
  title?: string;
  callback_id?: string;
  blocks?: Block[];
  submit?: string;
}

export interface PrivateAnswer {
  text?: string;
  blocks?: Block[];
}

/** What an action, a change, a submit or a later answer brings back. */
export interface ActionResult {
  error?: string;
  toast?: string;
  private?: PrivateAnswer;
  open?: FormDialogSpec;
  errors?: Record<string, string>;
}

export interface FileRecord {
  id?: string;
  name?: string;
  contentType?: string;
  size?: number;
  url?: string;
  version?: number;
  comments?: number;
  clip?: { kind?: string; durationMs?: number } | null;
  [key: string]: unknown;
}

export interface MessageRecord extends Message {
  reactions?: Reaction[];
  poll?: Poll | null;
  blocks?: Block[] | null;
  blockState?: Record<string, BlockState> | null;
  card?:
    | ({ standalone?: boolean; tone?: string; state?: { tone?: string } } & Record<string, unknown>)
    | null;
  attachments?: FileRecord[];
  filesRemoved?: number;
  rooms?: { id: string; name: string }[];
  standIn?: { forMemberId: string; kind: string } | null;
  formerAuthor?: { handle?: string; displayName?: string; kind?: string } | null;
  observerNote?: boolean | null;
  postedFor?: { requesterId: string; fromLabel?: string } | null;
  via?: string | null;
  command?: { name: string } | null;
  ask?: {
    targetAgentId?: string | null;
    status: "open" | "answered" | "failed" | "refused" | string;
    origin?: { label?: string; roomId?: string | null; todoId?: string | null } | null;
  } | null;
  savedFrom?: {
    roomId?: string | null;
    messageId?: string | null;
    roomName?: string | null;
    authorName?: string | null;
  } | null;
  voiceCall?: unknown;
  huddle?: unknown;
  scheduledHuddle?: unknown;
  taskCard?: unknown;
  voice?: unknown;
  automation?: unknown;
  imported?: unknown;
}
