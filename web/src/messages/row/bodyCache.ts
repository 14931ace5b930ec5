// Rendered bodies kept across mounts: reopening a conversation with thousands of loaded rows
// would otherwise run the Markdown renderer and its sanitiser again for every one of them.
import {
  contextReads,
  getRenderContext,
  renderBody,
  type BodyOptions,
  type ContextRead,
  type ContextReads,
} from "../../lib/markdown";

type Render = (body: string, options: BodyOptions) => string;

interface Entry {
  html: string;
  /** The context it was rendered or last checked against. */
  context: unknown;
  /** The look-ups the render made; null when they aren't known. */
  reads: readonly ContextRead[] | null;
}

/**
 * The most recently used bodies, up to `limit`. Mentions and room links read the workspace's
 * look-ups, which are replaced whenever a member or room changes; with `reads` a body is
 * rendered again only when one of the look-ups it made answers differently, so a status
 * change doesn't render every row of the conversation again. Without it, any new context
 * makes every entry stale.
 */
export class BodyCache {
  private entries = new Map<string, Entry>();

  constructor(
    private limit: number,
    private render: Render = renderBody,
    private currentContext: () => unknown = getRenderContext,
    private reads: Pick<ContextReads, "during" | "hold"> | null = null,
  ) {}

  html(body: string, options: BodyOptions = {}): string {
    const context = this.currentContext();
    const rooms = options.rooms?.length ? JSON.stringify(options.rooms) : "";
    // JSON never holds a raw NUL, so the key splits one way only.
    const key = `${options.roomMention ? 1 : 0}${rooms}\u0000${body}`;
    const found = this.entries.get(key);
    if (found !== undefined) this.entries.delete(key);
    if (found !== undefined && this.current(found, context)) {
      // Most recently used goes last; the first in the map is the one to drop.
      this.entries.set(key, found);
      return found.html;
    }
    const [html, reads] = this.reads
      ? this.reads.during(() => this.render(body, options))
      : [this.render(body, options), null];
    this.entries.set(key, { html, context, reads });
    if (this.entries.size > this.limit) {
      const oldest = this.entries.keys().next().value;
      if (oldest !== undefined) this.entries.delete(oldest);
    }
    return html;
  }

  private current(entry: Entry, context: unknown): boolean {
    if (entry.context === context) return true;
    if (!entry.reads || !this.reads?.hold(entry.reads)) return false;
    entry.context = context;
    return true;
  }
}

/** Room for every row of a long conversation and a few others besides. */
export const bodies = new BodyCache(5_000, renderBody, getRenderContext, contextReads);
