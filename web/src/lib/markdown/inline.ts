// The workspace's own inline syntax: people, bare links, mentions, room references, custom
// emoji and @room. Each tokenizer matches at the current position; the start hints tell the
// text tokenizer where one may begin.
import type { Token, TokenizerAndRendererExtension } from "marked";
import { getRenderContext } from "./context";
import { BARE_LINK, BARE_LINK_AFTER, BARE_LINK_START, cleanLink, normaliseLink } from "./links";
import { element, escapeHtml, render } from "./markup";

type Extension = TokenizerAndRendererExtension;

/** Whether the token before this position ends in one of these characters. */
function follows(tokens: Token[], chars: RegExp): boolean {
  const last = tokens.at(-1);
  return !!last && chars.test(last.raw.slice(-1));
}

function startOf(src: string, pattern: RegExp): number | undefined {
  const at = src.search(pattern);
  return at < 0 ? undefined : at;
}

const PERSON = /^\[((?:\\[^\n]|[^\\\]\n]){1,80})\]\(member:([a-z0-9][a-z0-9_-]{0,31})\)/i;
const PERSON_START = /\[(?:\\[^\n]|[^\\\]\n]){1,80}\]\(member:/i;

const person: Extension = {
  name: "pmPerson",
  level: "inline",
  start: (src) => startOf(src, PERSON_START),
  tokenizer(src) {
    const m = PERSON.exec(src);
    if (!m) return undefined;
    return { type: "pmPerson", raw: m[0], name: m[1]!, handle: m[2]!.toLowerCase() };
  },
  renderer(token) {
    const handle = token.handle as string;
    const context = getRenderContext();
    const written = (token.name as string).replace(/\\(.)/g, "$1").replace(/\u200b/g, "");
    const name = escapeHtml(context.nameOf?.(handle) ?? written);
    if (context.kindOf(handle) !== "human") return element("span", { class: "pm-person" }, name);
    const self = handle === context.meHandle ? " pm-mention--self" : "";
    return element(
      "span",
      {
        class: `pm-mention pm-mention--person${self}`,
        "data-handle": handle,
        "data-profile-handle": handle,
        role: "button",
        tabindex: "0",
      },
      name,
    );
  },
};

const bareLink: Extension = {
  name: "pmLink",
  level: "inline",
  start: (src) => startOf(src, BARE_LINK_START),
  tokenizer(src, tokens) {
    // A link's own text is never linked again.
    if (this.lexer.state.inLink || follows(tokens, BARE_LINK_AFTER)) return undefined;
    const m = BARE_LINK.exec(src);
    if (!m) return undefined;
    const text = cleanLink(m[0]);
    const href = normaliseLink(text);
    if (!href) return undefined;
    return { type: "pmLink", raw: text, text, href };
  },
  renderer(token) {
    return `<a href="${escapeHtml(token.href as string)}">${escapeHtml(token.text as string)}</a>`;
  },
};

const MENTION = /^@([a-z0-9][a-z0-9_-]{0,31})/i;
const MENTION_START = /(?<![a-z0-9_@])@[a-z0-9]/i;

const mention: Extension = {
  name: "pmMention",
  level: "inline",
  start: (src) => startOf(src, MENTION_START),
  tokenizer(src, tokens) {
    if (follows(tokens, /[a-z0-9_@]/i)) return undefined;
    const m = MENTION.exec(src);
    if (!m) return undefined;
    const handle = m[1]!.toLowerCase();
    const kind = getRenderContext().kindOf(handle);
    if (!kind) return undefined;
    return { type: "pmMention", raw: m[0], handle, kind };
  },
  renderer(token) {
    const handle = token.handle as string;
    if (token.kind === "agent") {
      return element(
        "span",
        { class: "pm-mention pm-mention--agent", "data-handle": handle },
        `@${escapeHtml(handle)}`,
      );
    }
    const context = getRenderContext();
    const me = handle === context.meHandle;
    return element(
      "span",
      {
        class: me ? "pm-mention pm-mention--me" : "pm-mention",
        "data-handle": handle,
        "data-profile-handle": handle,
      },
      `@${escapeHtml(context.nameOf?.(handle) ?? handle)}`,
    );
  },
};

const ROOM = /^#([a-z0-9][a-z0-9-]{0,39})(?![a-z0-9_-])/i;
const ROOM_START = /(?<![a-z0-9_#&/=?])#[a-z0-9]/i;
const ROOM_AFTER = /[a-z0-9_#&/=?]/i;

const roomRef: Extension = {
  name: "pmRoom",
  level: "inline",
  start: (src) => startOf(src, ROOM_START),
  tokenizer(src, tokens) {
    if (follows(tokens, ROOM_AFTER)) return undefined;
    const m = ROOM.exec(src);
    if (!m) return undefined;
    const name = m[1]!.toLowerCase();
    const room = getRenderContext().room?.({ id: render.rooms.get(name), name });
    if (!room) return undefined;
    return {
      type: "pmRoom",
      raw: m[0],
      id: room.id,
      name: room.name,
      private: room.private,
      joined: room.joined,
    };
  },
  renderer(token) {
    const name = token.name as string;
    const label =
      `${token.private ? "Private room" : "Room"} ${name}` + (token.joined ? "" : ", not joined");
    const hash = token.private ? "" : element("span", { class: "pm-room-ref__hash" }, "#");
    return element(
      "span",
      {
        class: token.private ? "pm-room-ref pm-room-ref--private" : "pm-room-ref",
        "data-room-id": token.id as string,
        role: "link",
        tabindex: "0",
        "aria-label": label,
      },
      hash + escapeHtml(name),
    );
  },
};

const EMOJI = /^:([a-z0-9_-]{2,32}):/;
const EMOJI_START = /:[a-z0-9_-]{2,32}:/;

const customEmoji: Extension = {
  name: "pmEmoji",
  level: "inline",
  start: (src) => startOf(src, EMOJI_START),
  tokenizer(src) {
    const m = EMOJI.exec(src);
    return m ? { type: "pmEmoji", raw: m[0], name: m[1]! } : undefined;
  },
  renderer(token) {
    const name = token.name as string;
    return element(
      "span",
      { class: "pm-emoji-custom", "data-emoji": name, title: `:${name}:` },
      `:${escapeHtml(name)}:`,
    );
  },
};

const AT_ROOM = /^@(room|channel|all|everyone|here)(?![a-z0-9_-])/i;
const AT_ROOM_START = /(?<![a-z0-9_@])@(?:room|channel|all|everyone|here)(?![a-z0-9_-])/i;
const AT_ROOM_AFTER = /[a-z0-9_@/.+-]/i;

const atRoom: Extension = {
  name: "pmAtRoom",
  level: "inline",
  start: (src) => (render.roomMention ? startOf(src, AT_ROOM_START) : undefined),
  tokenizer(src, tokens) {
    if (!render.roomMention || follows(tokens, AT_ROOM_AFTER)) return undefined;
    const m = AT_ROOM.exec(src);
    return m ? { type: "pmAtRoom", raw: m[0], word: m[1]! } : undefined;
  },
  renderer(token) {
    const word = (token.word as string).toLowerCase();
    return element(
      "span",
      {
        class: "pm-mention pm-mention--room",
        "data-handle": word,
        title: "Notifies everyone in this room",
        "aria-label": `@${word}: notifies everyone in this room`,
      },
      `@${escapeHtml(token.word as string)}`,
    );
  },
};

/** In the order they are tried at each position. */
export const INLINE_EXTENSIONS: readonly Extension[] = [
  person,
  bareLink,
  mention,
  roomRef,
  customEmoji,
  atRoom,
];
