// The "New" divider: where it goes on opening, how live arrivals move it, and the pill texts.
import { toDate } from "../../lib/dates";
import type { UnreadSnapshot } from "../../lib/live";
import type { MessageRecord } from "../types";

export interface Boundary {
  /** The message the divider sits before. */
  id: string;
  /** The snapshot reported more unread messages than are loaded. */
  more: boolean;
}

/** A message that counts towards "new": an ordinary message someone else wrote. */
export function byOthers(message: MessageRecord, myId: string): boolean {
  return message.kind === "message" && message.authorMemberId !== myId;
}

/**
 * The divider on opening: before the message that leaves exactly `unread` of the others'
 * messages newer than `since` from the end, or before the oldest of them when fewer are loaded.
 */
export function placeDivider(
  messages: readonly MessageRecord[],
  myId: string,
  snapshot: UnreadSnapshot | undefined,
): Boundary | null {
  if (!snapshot || snapshot.unread <= 0) return null;
  const since = toDate(snapshot.since)?.getTime() ?? -Infinity;
  const others = messages.filter((m) => byOthers(m, myId));
  const newer = others.filter((m) => (toDate(m.createdAt)?.getTime() ?? -Infinity) > since);
  const first = newer[Math.max(0, newer.length - snapshot.unread)];
  if (!first) return null;
  return { id: first.id, more: newer.length === others.length && snapshot.unread > newer.length };
}

/** The others' messages from the divider's message to the end. */
export function countFrom(messages: readonly MessageRecord[], id: string, myId: string): number {
  const start = messages.findIndex((m) => m.id === id);
  if (start < 0) return 0;
  let n = 0;
  for (let i = start; i < messages.length; i++) if (byOthers(messages[i]!, myId)) n++;
  return n;
}

/** "1 new message", "3 new messages"; with `more`, always plural: "1+ new messages". */
export function newMessagesText(n: number, more = false): string {
  if (more) return `${n}+ new messages`;
  return n === 1 ? "1 new message" : `${n} new messages`;
}

/** The messages at the end that came after the last one seen. */
export function newAtEnd(
  messages: readonly MessageRecord[],
  last: { id: string; createdAt: string } | null,
): MessageRecord[] {
  if (!last || messages.length === 0) return [];
  for (let i = messages.length - 1; i >= 0; i--) {
    if (messages[i]!.id === last.id) return messages.slice(i + 1);
  }
  // The last one seen is gone (deleted): whatever is newer than it is new.
  const since = toDate(last.createdAt)?.getTime() ?? Infinity;
  return messages.filter((m) => (toDate(m.createdAt)?.getTime() ?? -Infinity) > since);
}

export interface ArrivalState {
  boundary: Boundary | null;
  /** The divider has been on screen long enough for the next arrival to move it. */
  seenLongEnough: boolean;
  /** The boundary whose marker the user dismissed. */
  dismissedId: string | null;
  /** Arrived while the user was at the bottom (`ws-message-arrived`). */
  arrived: ReadonlySet<string>;
  /** Arrived while the user was scrolled up. */
  pending: ReadonlySet<string>;
}

export const NO_ARRIVALS: ArrivalState = {
  boundary: null,
  seenLongEnough: false,
  dismissedId: null,
  arrived: new Set(),
  pending: new Set(),
};

const withIds = (set: ReadonlySet<string>, ids: readonly string[]) => new Set([...set, ...ids]);

/**
 * New messages at the end. The user's own clears the divider and the pending ones and asks to
 * stick to the bottom; otherwise the first by someone else may become the boundary.
 */
export function applyArrivals(
  state: ArrivalState,
  fresh: readonly MessageRecord[],
  myId: string,
  atBottom: boolean,
): { state: ArrivalState; stick: boolean } {
  if (fresh.length === 0) return { state, stick: false };
  const ids = fresh.map((m) => m.id);
  if (fresh.some((m) => m.kind === "message" && m.authorMemberId === myId)) {
    return {
      state: {
        ...state,
        boundary: null,
        seenLongEnough: false,
        pending: new Set(),
        arrived: withIds(state.arrived, ids),
      },
      stick: true,
    };
  }
  let { boundary, seenLongEnough } = state;
  const first = fresh.find((m) => byOthers(m, myId));
  const replaceable = !boundary || state.dismissedId === boundary.id || seenLongEnough;
  if (first && replaceable) {
    boundary = { id: first.id, more: false };
    seenLongEnough = false;
  }
  return {
    state: {
      ...state,
      boundary,
      seenLongEnough,
      arrived: atBottom ? withIds(state.arrived, ids) : state.arrived,
      pending: atBottom ? state.pending : withIds(state.pending, ids),
    },
    stick: false,
  };
}

/** The divider's marker is shown: there is a boundary and it wasn't dismissed. */
export function dividerShown(state: ArrivalState): string | null {
  return state.boundary && state.boundary.id !== state.dismissedId ? state.boundary.id : null;
}
