// The two inline atoms of the editor: @mentions and #room references. Both parse back from the
// markup the message renderer writes, so a draft or an edit opens with them intact.
import { Node, type Editor, type Range } from "@tiptap/core";

export type MentionKind = "human" | "agent" | "room";

// Attributes set by the parse rule alone and written by renderHTML alone.
function own(value: unknown) {
  return { default: value, rendered: false, parseHTML: () => undefined };
}

const HANDLE = /^[a-z0-9][a-z0-9_-]{0,31}$/i;
const ROOM_NAME = /^[a-z0-9][a-z0-9-]{0,39}$/;

function mentionAttrs(element: HTMLElement): Record<string, unknown> | false {
  const shown = (element.textContent ?? "").replace(/^@/, "").trim();
  const handle = (element.getAttribute("data-handle") ?? shown).trim();
  if (!HANDLE.test(handle)) return false;
  const kind: MentionKind = element.classList.contains("pm-mention--agent")
    ? "agent"
    : element.classList.contains("pm-mention--room")
      ? "room"
      : "human";
  const lower = handle.toLowerCase();
  const label = kind === "human" && shown && shown.toLowerCase() !== lower ? shown : null;
  return { handle: lower, kind, label };
}

export const Mention = Node.create({
  name: "mention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: false,

  addAttributes() {
    return {
      handle: own(""),
      kind: own("human"),
      label: own(null),
    };
  },

  parseHTML() {
    return [{ tag: "span.pm-mention", getAttrs: (el) => mentionAttrs(el as HTMLElement) }];
  },

  renderHTML({ node }) {
    const kind = node.attrs.kind as MentionKind;
    const handle = node.attrs.handle as string;
    const label = (node.attrs.label as string | null) ?? handle;
    const attrs: Record<string, string> = {
      class: kind === "human" ? "pm-mention" : `pm-mention pm-mention--${kind}`,
      "data-handle": handle,
      contenteditable: "false",
    };
    if (kind === "room") attrs.title = "Notifies everyone in this room";
    return ["span", attrs, `@${label}`];
  },

  renderText({ node }) {
    return `@${node.attrs.handle as string}`;
  },
});

function roomAttrs(element: HTMLElement): Record<string, unknown> | false {
  const name = (element.textContent ?? "").replace(/^#/, "").trim().toLowerCase();
  if (!ROOM_NAME.test(name)) return false;
  return {
    id: element.getAttribute("data-room-id"),
    name,
    private: element.classList.contains("pm-room-ref--private"),
  };
}

export const RoomMention = Node.create({
  name: "roomMention",
  group: "inline",
  inline: true,
  atom: true,
  selectable: false,

  addAttributes() {
    return {
      id: own(null),
      name: own(""),
      private: own(false),
    };
  },

  parseHTML() {
    return [{ tag: "span.pm-room-ref", getAttrs: (el) => roomAttrs(el as HTMLElement) }];
  },

  renderHTML({ node }) {
    const isPrivate = node.attrs.private === true;
    const name = node.attrs.name as string;
    const attrs: Record<string, string> = {
      class: isPrivate ? "pm-room-ref pm-room-ref--private" : "pm-room-ref",
      contenteditable: "false",
    };
    const id = node.attrs.id as string | null;
    if (id) attrs["data-room-id"] = id;
    if (isPrivate) return ["span", attrs, name];
    return ["span", attrs, ["span", { class: "pm-room-ref__hash" }, "#"], name];
  },

  renderText({ node }) {
    return `#${node.attrs.name as string}`;
  },
});

export interface MentionTarget {
  handle: string;
  kind: MentionKind;
  /** A person's display name; shown when it differs from the handle. */
  name?: string | null;
}

export interface RoomRefTarget {
  id: string;
  name: string;
  private?: boolean;
}

/** Replaces `range` (the typed query) with a mention and a space. */
export function insertMention(editor: Editor, range: Range, member: MentionTarget): boolean {
  const handle = member.handle.toLowerCase();
  const name = member.name?.trim();
  const label = member.kind === "human" && name && name.toLowerCase() !== handle ? name : null;
  return editor
    .chain()
    .focus()
    .insertContentAt(range, [
      { type: "mention", attrs: { handle, kind: member.kind, label } },
      { type: "text", text: " " },
    ])
    .run();
}

/** Replaces `range` (the typed query) with a room reference and a space. */
export function insertRoomRef(editor: Editor, range: Range, room: RoomRefTarget): boolean {
  return editor
    .chain()
    .focus()
    .insertContentAt(range, [
      {
        type: "roomMention",
        attrs: { id: room.id, name: room.name.toLowerCase(), private: room.private === true },
      },
      { type: "text", text: " " },
    ])
    .run();
}
