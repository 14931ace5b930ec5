// What the conversation list needs to place its "New messages" divider: the last-read time
// and unread count of a conversation just before the live store marked it read.

export interface UnreadSnapshot {
  /** The last-read time before reading; null when it had never been read. */
  since: string | null;
  unread: number;
}

const lastRead = new Map<string, string | null>();
const snapshots = new Map<string, UnreadSnapshot>();
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of [...listeners]) listener();
}

/** Called by the live store just before it clears a conversation's counts. */
export function noteReading(
  conversationId: string,
  lastReadAt: string | null,
  unread: number,
  mentions: number,
): void {
  lastRead.set(conversationId, lastReadAt);
  if (unread > 0 || mentions > 0) snapshots.set(conversationId, { since: lastReadAt, unread });
  changed();
}

export function lastReadTime(conversationId: string): string | null | undefined {
  return lastRead.get(conversationId);
}

/** The snapshot, taken once: it is removed as it is read. */
export function takeUnreadSnapshot(conversationId: string): UnreadSnapshot | undefined {
  const snapshot = snapshots.get(conversationId);
  if (snapshot) {
    snapshots.delete(conversationId);
    changed();
  }
  return snapshot;
}

export function peekUnreadSnapshot(conversationId: string): UnreadSnapshot | undefined {
  return snapshots.get(conversationId);
}

export function subscribeUnreadSnapshots(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function clearReadMarkersForTests(): void {
  lastRead.clear();
  snapshots.clear();
}
