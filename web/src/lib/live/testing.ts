// Test helpers: a socket the test drives, a page whose focus and visibility the test sets,
// and small record builders.
import type { SocketFactory, SocketLike } from "./channel";
import type { PageEnv } from "./page";
import type { Conversation, Member, Message } from "./types";

export class FakeSocket implements SocketLike {
  readyState = 0;
  sent: Record<string, unknown>[] = [];
  closed = false;
  onopen: ((ev: unknown) => void) | null = null;
  onmessage: ((ev: { data: unknown }) => void) | null = null;
  onclose: ((ev: unknown) => void) | null = null;
  onerror: ((ev: unknown) => void) | null = null;

  constructor(readonly url: string) {}

  send(data: string): void {
    this.sent.push(JSON.parse(data) as Record<string, unknown>);
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.readyState = 3;
    this.onclose?.({});
  }

  // What the server does:
  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  frame(value: unknown): void {
    this.onmessage?.({ data: typeof value === "string" ? value : JSON.stringify(value) });
  }

  /** Opens and answers the auth frame with "ready". */
  connect(): void {
    this.open();
    this.frame({ type: "ready" });
  }

  drop(): void {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({});
  }

  sentOfType(type: string): Record<string, unknown>[] {
    return this.sent.filter((f) => f.type === type);
  }
}

export interface FakeSockets {
  factory: SocketFactory;
  all: FakeSocket[];
  last(): FakeSocket;
}

export function fakeSockets(): FakeSockets {
  const all: FakeSocket[] = [];
  return {
    all,
    factory: (url) => {
      const socket = new FakeSocket(url);
      all.push(socket);
      return socket;
    },
    last: () => {
      const socket = all[all.length - 1];
      if (!socket) throw new Error("No socket was opened.");
      return socket;
    },
  };
}

/** A page on the global (fakeable) timers and clock, with focus and visibility set by hand. */
export class FakePage implements PageEnv {
  isVisible = true;
  isFocused = true;
  signals: { name: string; detail: unknown }[] = [];
  private handlers = new Map<string, Set<() => void>>();

  now = () => Date.now();
  setTimeout = (fn: () => void, ms: number) => globalThis.setTimeout(fn, ms);
  clearTimeout = (handle: unknown) => globalThis.clearTimeout(handle as number);
  setInterval = (fn: () => void, ms: number) => globalThis.setInterval(fn, ms);
  clearInterval = (handle: unknown) => globalThis.clearInterval(handle as number);
  visible = () => this.isVisible;
  focused = () => this.isFocused;

  listen(type: string, fn: () => void): () => void {
    let set = this.handlers.get(type);
    if (!set) this.handlers.set(type, (set = new Set()));
    set.add(fn);
    return () => set.delete(fn);
  }

  signal(name: string, detail: unknown): void {
    this.signals.push({ name, detail });
  }

  /** Fires a window event at the listeners. */
  fire(type: string): void {
    for (const fn of [...(this.handlers.get(type) ?? [])]) fn();
  }

  listenerCount(): number {
    let n = 0;
    for (const set of this.handlers.values()) n += set.size;
    return n;
  }
}

let seq = 0;

export function message(fields: Partial<Message> & { roomId: string }): Message {
  seq += 1;
  return {
    id: `msg-${seq}`,
    parentId: null,
    kind: "message",
    authorMemberId: "m-other",
    body: "Hello",
    createdAt: new Date(Date.UTC(2025, 0, 1, 12, 0, seq)).toISOString(),
    ...fields,
  };
}

export function conversation(fields: Partial<Conversation> & { id: string }): Conversation {
  return {
    kind: "room",
    name: fields.id,
    memberIds: ["m-me", "m-other"],
    observerIds: [],
    canPost: true,
    unread: 0,
    mentions: 0,
    notify: "mentions",
    notifyChosen: false,
    lastReadAt: null,
    ...fields,
  };
}

export function member(fields: Partial<Member> & { id: string }): Member {
  return { kind: "human", displayName: fields.id, handle: fields.id, ...fields };
}
