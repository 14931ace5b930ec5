// Typing both ways: the tracker that tells the server while the user types, and the map of
// who else is typing here. Both run on injected timers so tests drive them with fake clocks.
import type { LiveEvent } from "../lib/live";
import { isolated } from "../lib/bidi";

export interface TypingTimers {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const globalTimers: TypingTimers = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** A true is repeated this often while the user keeps typing. */
export const TYPING_REPEAT_MS = 2_000;
/** Quiet this long after the last key, the user has stopped. */
export const TYPING_IDLE_MS = 3_000;
/** Someone else's typing fades this long after their last report. */
export const TYPING_EXPIRY_MS = 7_000;
export const TYPING_SWEEP_MS = 1_000;

export interface TypingTracker {
  /** Each change of the composer's text. */
  edit(text: string): void;
  /** Blur of the window, a hidden page or leaving the conversation. */
  stop(): void;
  /** Stops and forgets the timer, for unmounting. */
  dispose(): void;
}

export function createTypingTracker(
  send: (typing: boolean) => void,
  timers: TypingTimers = globalTimers,
): TypingTracker {
  let typing = false;
  let lastTrue = 0;
  let idle: unknown = null;

  const clearIdle = () => {
    if (idle !== null) timers.clearTimeout(idle);
    idle = null;
  };
  const stop = () => {
    clearIdle();
    if (!typing) return;
    typing = false;
    send(false);
  };

  return {
    edit(text) {
      if (text === "") {
        stop();
        return;
      }
      const now = timers.now();
      if (!typing || now - lastTrue >= TYPING_REPEAT_MS) {
        typing = true;
        lastTrue = now;
        send(true);
      }
      clearIdle();
      idle = timers.setTimeout(() => {
        idle = null;
        stop();
      }, TYPING_IDLE_MS);
    },
    stop,
    dispose: stop,
  };
}

/** Member id → the time their typing expires (epoch ms). */
export type TypingMap = ReadonlyMap<string, number>;

export interface TypingScope {
  roomId: string;
  /** The thread root, or null for the main stream. */
  parentId: string | null;
  meId: string | null | undefined;
  now: number;
}

/** The map after one realtime event; the same map when the event changes nothing. */
export function applyTypingEvent(map: TypingMap, event: LiveEvent, scope: TypingScope): TypingMap {
  if (event.type === "conversation.typing") {
    const memberId = event.memberId;
    if (typeof memberId !== "string" || memberId === scope.meId) return map;
    if (event.roomId !== scope.roomId || (event.parentId ?? null) !== scope.parentId) return map;
    if (event.typing === false) return without(map, memberId);
    const next = new Map(map);
    next.set(memberId, scope.now + TYPING_EXPIRY_MS);
    return next;
  }
  if (event.type === "message.created") {
    const message = event.message as
      { roomId?: unknown; parentId?: unknown; authorMemberId?: unknown } | undefined;
    if (!message || message.roomId !== scope.roomId) return map;
    if ((message.parentId ?? null) !== scope.parentId) return map;
    return typeof message.authorMemberId === "string" ? without(map, message.authorMemberId) : map;
  }
  return map;
}

/** Drops the members whose typing has expired; the same map when none has. */
export function sweepTyping(map: TypingMap, now: number): TypingMap {
  let next: Map<string, number> | null = null;
  for (const [id, expiry] of map) {
    if (expiry > now) continue;
    next ??= new Map(map);
    next.delete(id);
  }
  return next ?? map;
}

function without(map: TypingMap, id: string): TypingMap {
  if (!map.has(id)) return map;
  const next = new Map(map);
  next.delete(id);
  return next;
}

/** "Ada is typing", "Ada and Bo are typing", … "Ada, Bo and 2 others are typing". */
export function typingPhrase(names: readonly string[]): string {
  const [a, b, c] = names;
  switch (names.length) {
    case 0:
      return "";
    case 1:
      return isolated`${a} is typing`;
    case 2:
      return isolated`${a} and ${b} are typing`;
    case 3:
      return isolated`${a}, ${b} and ${c} are typing`;
    default:
      return isolated`${a}, ${b} and ${names.length - 2} others are typing`;
  }
}
