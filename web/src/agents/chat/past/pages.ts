// Reading a whole conversation through the server's pages: newest page first, each older one
// asked for with `before` = the oldest `createdAt` held. Pages are merged by message id so a
// message the server repeats at a page boundary is held once.
import type { Message } from "../../../lib/api/types";

/** Messages per page the server answers; a shorter page is the last. */
export const PAGE_SIZE = 60;

/** One page, oldest first; `before` is null for the newest. */
export type FetchPage<M extends Message = Message> = (before: string | null) => Promise<M[]>;

export interface LoadPagesOptions<M extends Message> {
  /** Stop once this many are held; the newest `max` are kept. */
  max: number;
  /** Called with everything held so far after each page. */
  onPage?: (held: M[]) => void;
}

/** The conversation's messages, oldest first, at most `max` of the newest. */
export async function loadPages<M extends Message>(
  fetchPage: FetchPage<M>,
  { max, onPage }: LoadPagesOptions<M>,
): Promise<M[]> {
  let held: M[] = [];
  const seen = new Set<string>();
  let before: string | null = null;
  for (;;) {
    const page = await fetchPage(before);
    const fresh = page.filter((m) => {
      if (seen.has(m.id)) return false;
      seen.add(m.id);
      return true;
    });
    held = [...fresh, ...held];
    onPage?.(held.length > max ? held.slice(-max) : held);
    // A page with nothing new would ask for the same page again: the server is done.
    if (page.length < PAGE_SIZE || fresh.length === 0 || held.length >= max) break;
    before = oldestCreatedAt(held);
    if (before === null) break;
  }
  return held.length > max ? held.slice(-max) : held;
}

function oldestCreatedAt(messages: readonly Message[]): string | null {
  let oldest: string | null = null;
  let oldestAt = Infinity;
  for (const m of messages) {
    const at = Date.parse(m.createdAt);
    if (Number.isFinite(at) && at < oldestAt) {
      oldestAt = at;
      oldest = m.createdAt;
    }
  }
  return oldest;
}
