// Which hover actions and menu entries a message offers, and the room the picker and the menu
// ask for. Pure, so tests call them directly.
import type { Conversation } from "../../lib/live";
import { canDelete, isArchived } from "../rules";
import type { MessageRecord } from "../types";

/** The user only watches the conversation: nothing they do here may reach the others. */
export function onlyWatching(
  conversation: Conversation | undefined,
  myId: string | null | undefined,
): boolean {
  if (!conversation) return false;
  if (conversation.canPost === false) return true;
  return !!myId && (conversation.observerIds ?? []).includes(myId);
}

export interface HoverContext {
  conversation: Conversation | undefined;
  myId: string | null | undefined;
  /** A room's main stream with a thread opener: replies start threads here. */
  threads: boolean;
  editable: boolean;
}

export interface HoverSet {
  /** The quick reactions and "Add reaction". */
  react: boolean;
  replyInThread: boolean;
  edit: boolean;
  /** The to-do and save toggles and "More actions". */
  rest: boolean;
}

export function hoverSet(message: MessageRecord, ctx: HoverContext): HoverSet {
  const reaches = !onlyWatching(ctx.conversation, ctx.myId) && !message.observerNote;
  const replyInThread = reaches && ctx.threads && !message.parentId;
  if (message.deleted) return { react: false, replyInThread, edit: false, rest: false };
  return { react: reaches, replyInThread, edit: ctx.editable, rest: true };
}

export interface MenuContext {
  conversation: Conversation | undefined;
  myId: string | null | undefined;
  features: readonly string[];
  deleteMinutes: number | null | undefined;
  now: number;
}

/** The built-in entries of "More actions" that apply, in menu order. */
export interface MenuPlan {
  /** The task toggle, "Save"/"Remove from Saved". */
  messageActions: boolean;
  sendToYourself: boolean;
  pin: boolean;
  /** The room's name for "Save to knowledge", or null when it isn't offered. */
  knowledgeRoom: string | null;
  copyText: boolean;
  /** The thread root to follow, for a reply or a root with replies. */
  followRoot: string | null;
  relays: boolean;
  delete: boolean;
}

export function menuPlan(message: MessageRecord, ctx: MenuContext): MenuPlan {
  const has = (name: string) => ctx.features.includes(name);
  const c = ctx.conversation;
  const watching = onlyWatching(c, ctx.myId);
  const archived = isArchived(c);
  const hasBody = message.body.trim() !== "";
  const plainRoom = c?.kind === "room" && !archived && !c.private && !c.purpose;
  const knowledge =
    has("message-actions") && has("knowledge") && plainRoom && !message.taskCard && hasBody;
  const replies = (message.replyCount ?? 0) > 0;
  return {
    messageActions: has("message-actions"),
    sendToYourself:
      has("message-actions") && has("notes") && c?.purpose !== "notes" && message.kind !== "system",
    pin: !watching,
    knowledgeRoom: knowledge ? (c?.name ?? "") : null,
    copyText: hasBody,
    followRoot: message.parentId ?? (replies ? message.id : null),
    relays: has("message-actions") && !watching && c?.kind === "room" && !archived,
    delete:
      has("message-delete") &&
      !!c &&
      !archived &&
      canDelete(message, ctx.myId, ctx.deleteMinutes, ctx.now),
  };
}

/**
 * The room the picker needs, and the menu with and without relays' entries, until they are laid
 * out and measured; they are never squeezed below 120 pixels.
 */
export const PICKER_SPACE = 460;
export const MENU_SPACE = 420;
export const MENU_SPACE_PLAIN = 240;
export const MIN_POP_HEIGHT = 120;
