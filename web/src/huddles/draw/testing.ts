// Test code only: hubs joined by an in-memory huddle that carries messages in order, as JSON,
// when the test says so.
import { DrawHub, type DrawLink, type HubClock } from "./hub";
import { DRAW_TOPIC } from "./model";

type Listener = (data: unknown, sender: string) => void;

export class FakeNet {
  private queue: { from: string; text: string }[] = [];
  readonly links = new Map<string, FakeLink>();
  /** Every message sent, parsed, with its sender. */
  readonly sent: { from: string; data: Record<string, unknown> }[] = [];

  link(memberId: string, phase = "live"): FakeLink {
    const link = new FakeLink(this, memberId, phase);
    this.links.set(memberId, link);
    return link;
  }

  post(from: string, data: unknown): void {
    const text = JSON.stringify(data);
    this.sent.push({ from, data: JSON.parse(text) });
    this.queue.push({ from, text });
  }

  /** Delivers until nothing is in flight; returns how many messages went. */
  deliver(): number {
    let count = 0;
    while (this.queue.length > 0) {
      const { from, text } = this.queue.shift()!;
      count += 1;
      for (const [id, link] of this.links) if (id !== from) link.hear(JSON.parse(text), from);
    }
    return count;
  }

  clearLog(): void {
    this.sent.length = 0;
  }
}

export class FakeLink implements DrawLink {
  private listeners = new Set<Listener>();
  private viewListeners = new Set<() => void>();

  constructor(
    private readonly net: FakeNet,
    readonly memberId: string,
    public phase: string,
  ) {}

  sendData(topic: string, data: unknown): void {
    if (topic === DRAW_TOPIC && this.phase === "live") this.net.post(this.memberId, data);
  }

  onData(topic: string, listener: Listener): () => void {
    if (topic !== DRAW_TOPIC) return () => {};
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  subscribe(listener: () => void): () => void {
    this.viewListeners.add(listener);
    return () => this.viewListeners.delete(listener);
  }

  snapshot(): { phase: string } {
    return { phase: this.phase };
  }

  setPhase(phase: string): void {
    this.phase = phase;
    for (const listener of [...this.viewListeners]) listener();
  }

  hear(data: unknown, from: string): void {
    for (const listener of [...this.listeners]) listener(data, from);
  }
}

/** A clock on the global (fakeable) timers with a fixed random sequence. */
export function testClock(random: () => number = () => 0.5): HubClock {
  return {
    now: () => Date.now(),
    random,
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
}

export function hubOn(net: FakeNet, memberId: string, random?: () => number): DrawHub {
  const hub = new DrawHub(net.link(memberId), testClock(random));
  hub.me = memberId;
  return hub;
}
