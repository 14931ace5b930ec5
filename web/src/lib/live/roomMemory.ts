// Rooms and threads opened before show at once from what the store holds; the live events
// keep them current. The store keeps the last ones opened, bounded by count and by rows; a
// fresh page is merged into what is held, keeping the older pages and every record that
// didn't change, so rows drawn from them are not drawn again.
import { PAGE_SIZE, type LiveStore } from "./store";
import type { Message } from "./types";

/** Rooms held after the user moved on; the one in view is always held. */
export const HELD_ROOMS = 20;
/** Threads held after their panel closed. */
export const HELD_THREADS = 20;
/** Rows held across the rooms kept besides the one opened last. */
export const HELD_ROWS = 20_000;

/** Whether two records from the server say the same thing. */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  const keysB = Object.keys(b);
  if (keysA.length !== keysB.length) return false;
  for (const key of keysA) {
    if (!Object.prototype.hasOwnProperty.call(b, key)) return false;
    if (!sameRecord((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key])) {
      return false;
    }
  }
  return true;
}

/** The fresh records, each replaced by the held one it equals; null when nothing changed. */
export function keepUnchanged(
  held: readonly Message[],
  fresh: readonly Message[],
): readonly Message[] | null {
  const byId = new Map(held.map((m) => [m.id, m] as const));
  let changed = held.length !== fresh.length;
  const out = fresh.map((m, i) => {
    const old = byId.get(m.id);
    if (old && sameRecord(old, m)) {
      if (held[i] !== old) changed = true;
      return old;
    }
    changed = true;
    return m;
  });
  return changed ? out : null;
}

export interface Merged {
  messages: readonly Message[];
  /** The older pages held were kept: the room's completeness stays what it was. */
  keptOlder: boolean;
}

/**
 * A room's newest page laid over what is held: the held messages older than the page stay when
 * the page reaches back into them; otherwise (a gap, nothing held, or a page that is the whole
 * history) the page stands alone.
 * Within the page's span the page is right, so a message deleted meanwhile goes. Null when the
 * page changes nothing.
 */
export function mergeNewest(
  held: readonly Message[],
  page: readonly Message[],
  pageSize: number = PAGE_SIZE,
): Merged | null {
  const oldest = page[0];
  // A page short of a full one is the room's whole history (a chat started afresh shows only
  // its new conversation), so nothing older is kept.
  const whole = page.length < pageSize;
  const at = oldest && !whole ? held.findIndex((m) => m.id === oldest.id) : -1;
  if (at < 0) {
    const alone = keepUnchanged(held, page);
    return alone && { messages: alone, keptOlder: false };
  }
  // What arrived live while the page was on its way comes after it.
  const newest = Date.parse(page[page.length - 1]!.createdAt);
  const inPage = new Set(page.map((m) => m.id));
  const later = held.slice(at).filter((m) => !inPage.has(m.id) && Date.parse(m.createdAt) > newest);
  const fresh = keepUnchanged(held.slice(at), later.length ? [...page, ...later] : page);
  if (!fresh) return null;
  return { messages: at === 0 ? fresh : [...held.slice(0, at), ...fresh], keptOlder: true };
}

/** Most recent last. */
class Recent {
  private order: string[] = [];

  touch(id: string): void {
    this.forget(id);
    this.order.push(id);
  }

  forget(id: string): void {
    const at = this.order.indexOf(id);
    if (at >= 0) this.order.splice(at, 1);
  }

  /** Oldest first. */
  values(): readonly string[] {
    return this.order;
  }
}

export class RoomMemory {
  private rooms = new Recent();
  private threads = new Recent();

  constructor(private store: LiveStore) {}

  /** A room was opened: it becomes the most recent, and the oldest beyond the bounds go. */
  openedRoom(roomId: string): void {
    this.rooms.touch(roomId);
    const order = this.rooms.values();
    let rows = 0;
    const drop: string[] = [];
    // From the newest back: the one just opened always stays.
    for (let i = order.length - 1, kept = 0; i >= 0; i--) {
      const id = order[i]!;
      const length = this.store.roomList(id)?.length ?? 0;
      const keep =
        i === order.length - 1 ||
        id === this.store.activeConversationId ||
        (kept < HELD_ROOMS && rows + length <= HELD_ROWS);
      if (keep) {
        kept += 1;
        if (i !== order.length - 1) rows += length;
      } else drop.push(id);
    }
    if (drop.length === 0) return;
    for (const id of drop) {
      this.rooms.forget(id);
      this.store.dropRoom(id);
      this.store.complete.delete(id);
    }
    this.store.commit();
  }

  /** A thread was opened: the same for threads. */
  openedThread(rootId: string): void {
    this.threads.touch(rootId);
    const order = this.threads.values();
    const drop = order.slice(0, Math.max(0, order.length - HELD_THREADS));
    if (drop.length === 0) return;
    for (const id of drop) {
      this.threads.forget(id);
      this.store.dropThread(id);
    }
    this.store.commit();
  }

  /** The newest page from the server, over what is held. */
  landRoom(roomId: string, page: readonly Message[]): void {
    const list = this.store.roomList(roomId);
    if (!list) {
      this.store.setMessages(roomId, page);
      return;
    }
    const merged = mergeNewest(list.values(), page);
    if (!merged) return;
    if (merged.keptOlder) {
      list.replace(merged.messages);
      this.store.touchRoom(roomId);
      this.store.commit();
    } else this.store.setMessages(roomId, merged.messages);
  }

  /** A thread's replies from the server, keeping the records that didn't change. */
  landThread(rootId: string, replies: readonly Message[], root: Message | null): void {
    const list = this.store.threadList(rootId);
    const held = root ? this.store.roomList(root.roomId)?.get(root.id) : undefined;
    // The root drawn in the room stays as it is unless it changed.
    const newRoot = root && !(held && sameRecord(held, root)) ? root : null;
    const kept = list ? keepUnchanged(list.values(), replies) : replies;
    if (kept === null && !newRoot) return;
    if (kept === null) {
      this.store.setThread(rootId, list!.values(), newRoot);
      return;
    }
    this.store.setThread(rootId, kept, newRoot);
  }
}
