// The open thread as the layout keeps it: its root, and a reply to flash after a jump.

export interface ThreadTarget {
  rootId: string;
  flashId: string | null;
  /** Grows with every request, so the same jump flashes again. */
  seq: number;
}

export function threadTarget(
  now: ThreadTarget | null,
  rootId: string,
  flashId: string | null = null,
): ThreadTarget {
  return { rootId, flashId, seq: (now?.seq ?? 0) + 1 };
}
