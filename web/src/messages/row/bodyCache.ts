// Rendered bodies kept across mounts: reopening a conversation with thousands of loaded rows
// would otherwise run the Markdown renderer and its sanitiser again for every one of them.
import { getRenderContext, renderBody, type BodyOptions } from "../../lib/markdown";

type Render = (body: string, options: BodyOptions) => string;

/** The most recently used bodies, up to `limit`, valid for one render context. */
export class BodyCache {
  private entries = new Map<string, string>();
  private context: unknown = null;

  constructor(
    private limit: number,
    private render: Render = renderBody,
    private currentContext: () => unknown = getRenderContext,
  ) {}

  html(body: string, options: BodyOptions = {}): string {
    // Mentions and room links read the workspace's look-ups: new ones make every entry stale.
    const context = this.currentContext();
    if (context !== this.context) {
      this.entries.clear();
      this.context = context;
    }
    const rooms = options.rooms?.length ? JSON.stringify(options.rooms) : "";
    // JSON never holds a raw NUL, so the key splits one way only.
    const key = `${options.roomMention ? 1 : 0}${rooms}\u0000${body}`;
    const found = this.entries.get(key);
    if (found !== undefined) {
      // Most recently used goes last; the first in the map is the one to drop.
      this.entries.delete(key);
      this.entries.set(key, found);
      return found;
    }
    const html = this.render(body, options);
    this.entries.set(key, html);
    if (this.entries.size > this.limit) {
      const oldest = this.entries.keys().next().value;
      if (oldest !== undefined) this.entries.delete(oldest);
    }
    return html;
  }
}

/** Room for every row of a long conversation and a few others besides. */
export const bodies = new BodyCache(5_000);
