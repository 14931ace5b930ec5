// Writing the renderer's own markup, and what one render knows about the message it renders.

const ENTITIES: Record<string, string> = {
  "&": "&#38;",
  "<": "&#60;",
  ">": "&#62;",
  '"': "&#34;",
  "'": "&#39;",
};

/** Text made safe for markup and attribute values. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ENTITIES[c]!);
}

/** Set for the length of one render and reset afterwards, even when the render fails. */
export const render = {
  /** The attribute name that tells the sanitiser an element is the renderer's own. */
  mark: "",
  /** Room names of the message, lower-cased, to the ids the server resolved them to. */
  rooms: new Map<string, string>(),
  /** Whether this message's @room words notify. */
  roomMention: false,
};

export function resetRender(): void {
  render.mark = "";
  render.rooms = new Map();
  render.roomMention = false;
}

type Attributes = Record<string, string | null | undefined>;

/** An opening tag of the renderer's own markup; null and undefined attributes are left out. */
export function openTag(tag: string, attributes: Attributes = {}): string {
  let out = `<${tag} ${render.mark}=""`;
  for (const [name, value] of Object.entries(attributes)) {
    if (value !== null && value !== undefined) out += ` ${name}="${escapeHtml(value)}"`;
  }
  return `${out}>`;
}

/** One element of the renderer's own markup around already safe inner markup. */
export function element(tag: string, attributes: Attributes, inner: string): string {
  return `${openTag(tag, attributes)}${inner}</${tag}>`;
}
