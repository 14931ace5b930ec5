// The viewer's scheduled messages as one list: what the server answered, with every
// `scheduled.changed` applied over it, sorted by when they go out.

export interface ScheduledMessage {
  id: string;
  roomId: string;
  parentId: string | null;
  body: string;
  /** ISO time. */
  sendAt: string;
  /** "scheduled", "sending", "failed", or a final status. */
  status: string;
  error?: string | null;
}

const KEPT = new Set(["scheduled", "sending", "failed"]);

/** A record from the server, or null when it isn't one. */
export function asScheduled(value: unknown): ScheduledMessage | null {
  if (!value || typeof value !== "object") return null;
  const v = value as Record<string, unknown>;
  if (typeof v.id !== "string" || typeof v.roomId !== "string") return null;
  return {
    id: v.id,
    roomId: v.roomId,
    parentId: typeof v.parentId === "string" && v.parentId ? v.parentId : null,
    body: typeof v.body === "string" ? v.body : "",
    sendAt: typeof v.sendAt === "string" ? v.sendAt : "",
    status: typeof v.status === "string" ? v.status : "",
    error: typeof v.error === "string" ? v.error : null,
  };
}

const bySendAt = (a: ScheduledMessage, b: ScheduledMessage) => {
  const d = Date.parse(a.sendAt) - Date.parse(b.sendAt);
  return Number.isNaN(d) ? a.sendAt.localeCompare(b.sendAt) : d;
};

/** Replaces the entry with the same id (or adds it); it stays only while still to send. */
export function applyScheduled(
  list: readonly ScheduledMessage[],
  item: ScheduledMessage,
): ScheduledMessage[] {
  const rest = list.filter((m) => m.id !== item.id);
  if (KEPT.has(item.status)) rest.push(item);
  return rest.sort(bySendAt);
}

/** The server's list with the events that arrived while it loaded applied over it. */
export function loadedScheduled(
  answer: unknown,
  during: readonly ScheduledMessage[],
): ScheduledMessage[] {
  const records = Array.isArray(answer) ? answer.map(asScheduled) : [];
  let list = records.filter((m): m is ScheduledMessage => !!m && KEPT.has(m.status));
  list.sort(bySendAt);
  for (const item of during) list = applyScheduled(list, item);
  return list;
}

/** A list with anything that failed: the sidebar entry is marked. */
export function anyFailed(list: readonly ScheduledMessage[]): boolean {
  return list.some((m) => m.status === "failed");
}
