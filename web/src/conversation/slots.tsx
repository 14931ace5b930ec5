// What later areas plug into the conversation view: one typed context beside the messages'
// slots, given by the workspace root and rebuilt in tests. An empty slot leaves its button out.
import { createContext, useContext, type ReactNode } from "react";
import type { Conversation } from "../lib/live";

/** The view's dialogs; the view keeps which one is open. */
export type ConversationDialogKind =
  "editRoom" | "addPeople" | "roomDetails" | "automations" | "serviceFollow";

export interface ConversationDialogRequest {
  kind: ConversationDialogKind;
  /** Room details: the tab to open on. */
  tab?: string;
  /** Service follows: the feed service ("github", …). */
  service?: string;
}

export interface ConversationDialogProps extends ConversationDialogRequest {
  conversation: Conversation;
  onClose: () => void;
}

/** What a header action is given. */
export interface HeaderActionProps {
  conversation: Conversation;
  compact: boolean;
  openDialog: (request: ConversationDialogRequest) => void;
}

export type HeaderAction = (props: HeaderActionProps) => ReactNode;

export interface ConversationTab {
  /** Whether the tab is offered in this conversation (its toggle shows). */
  available: (conversation: Conversation) => boolean;
  render: (conversation: Conversation) => ReactNode;
  /**
   * A hook the view calls every render, for a tab whose answer comes later: it re-renders the
   * view when the answer changes and returns it. Fixed for the program's life.
   */
  useAvailable?: (conversation: Conversation) => boolean;
}

export interface AppsTab extends ConversationTab {
  /** When an app was last opened for this room (epoch ms), to choose the tab at once. */
  openedAt?: (roomId: string) => number | null;
  clearOpened?: (roomId: string) => void;
  /**
   * A hook the view calls every render: how many apps the conversation has, and whether a
   * request there waits for the viewer. Fixed for the program's life.
   */
  useButton?: (conversation: Conversation) => { count: number; waiting: boolean };
}

export interface PrivateRoomCheckInput {
  conversation: Conversation;
  text: string;
  parentId: string | null;
  /** Opens "Bring in an agent" with this brief instead of sending. */
  bringIn: (brief: string) => void;
}

export interface ConversationSlots {
  /** Header actions other areas own, in the order the header shows them. */
  headerActions?: {
    automations?: HeaderAction;
    huddle?: HeaderAction;
    meeting?: HeaderAction;
    search?: HeaderAction;
    /** "Files in this conversation". */
    files?: HeaderAction;
    /** Rooms: the pinned messages, before the participants. */
    pinned?: HeaderAction;
    roomMenu?: HeaderAction;
    /** Direct messages and groups: bring in, remove an agent, guideline, options. */
    dmActions?: HeaderAction;
  };
  tabs?: { apps?: AppsTab; tasks?: ConversationTab };
  dialogs?: Partial<Record<ConversationDialogKind, (props: ConversationDialogProps) => ReactNode>>;
  /** Shown instead of the composer in an archived room or a deleted relay's conversation. */
  archivedBar?: (conversation: Conversation, options?: { thread?: boolean }) => ReactNode;
  /** Run once before a send; false stops the send. Passes when absent. */
  privateRoomCheck?: (input: PrivateRoomCheckInput) => Promise<boolean> | boolean;
  bringInAgent?: (props: {
    conversation: Conversation;
    brief?: string;
    /** True when a brief was posted: the composer it came from starts afresh. */
    onClose: (briefPosted?: boolean) => void;
  }) => ReactNode;
  shareThread?: (props: {
    conversation: Conversation;
    rootId: string;
    onClose: () => void;
  }) => ReactNode;
}

const SlotsContext = createContext<ConversationSlots>({});

export const ConversationSlotsProvider = SlotsContext.Provider;

export function useConversationSlots(): ConversationSlots {
  return useContext(SlotsContext);
}

/** The check before sending: the slot's answer, or a pass when nobody fills it. */
export async function passesPrivateRoomCheck(
  slots: ConversationSlots,
  input: PrivateRoomCheckInput,
): Promise<boolean> {
  return slots.privateRoomCheck ? await slots.privateRoomCheck(input) : true;
}

/** A relay's conversation after the relay was deleted: kept, read-only. */
export function isDeletedRelay(c: Conversation): boolean {
  return c.purpose === "relay_dm" && c.relay === null;
}
