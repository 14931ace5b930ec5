// Fakes for voice tests: a clock the test moves, a peer connection, and a link.
import type { AudioLike, ChannelLike, LinkEnv, MetersLike, PeerLike, VoiceLink } from "./link";

export class FakeClock {
  time = 1_700_000_000_000;
  private timers = new Map<number, { at: number; fn: () => void; every: number | null }>();
  private next = 1;

  now = () => this.time;
  setTimeout = (fn: () => void, ms: number) => this.add(fn, ms, null);
  setInterval = (fn: () => void, ms: number) => this.add(fn, ms, ms);
  clearTimeout = (handle: unknown) => void this.timers.delete(handle as number);
  clearInterval = (handle: unknown) => void this.timers.delete(handle as number);

  private add(fn: () => void, ms: number, every: number | null): number {
    const id = this.next++;
    this.timers.set(id, { at: this.time + ms, fn, every });
    return id;
  }

  /** Moves time on, running each timer due on the way in order. */
  advance(ms: number): void {
    const end = this.time + ms;
    for (;;) {
      let due: [number, { at: number; fn: () => void; every: number | null }] | null = null;
      for (const entry of this.timers)
        if (entry[1].at <= end && (!due || entry[1].at < due[1].at)) due = entry;
      if (!due) break;
      const [id, timer] = due;
      this.time = timer.at;
      if (timer.every) timer.at += timer.every;
      else this.timers.delete(id);
      timer.fn();
    }
    this.time = end;
  }

  get pending(): number {
    return this.timers.size;
  }
}

export class FakeChannel implements ChannelLike {
  readyState = "connecting";
  onopen: ((ev?: unknown) => void) | null = null;
  onclose: ((ev?: unknown) => void) | null = null;
  onmessage: ((ev: { data: unknown }) => void) | null = null;
  sent: unknown[] = [];
  closes = 0;

  constructor(readonly label: string) {}

  send(data: string): void {
    this.sent.push(JSON.parse(data));
  }

  close(): void {
    this.closes++;
    this.readyState = "closed";
  }

  open(): void {
    this.readyState = "open";
    this.onopen?.();
  }

  /** The service closes it. */
  drop(): void {
    this.readyState = "closed";
    this.onclose?.();
  }

  message(data: unknown): void {
    this.onmessage?.({ data: typeof data === "string" ? data : JSON.stringify(data) });
  }
}

export class FakePeer implements PeerLike {
  connectionState = "new";
  onconnectionstatechange: ((ev?: unknown) => void) | null = null;
  ontrack: PeerLike["ontrack"] = null;
  tracks: MediaStreamTrack[] = [];
  channels: FakeChannel[] = [];
  local: unknown = null;
  remote: unknown = null;
  closes = 0;

  addTrack(track: MediaStreamTrack): unknown {
    this.tracks.push(track);
    return {};
  }

  createDataChannel(label: string): FakeChannel {
    const channel = new FakeChannel(label);
    this.channels.push(channel);
    return channel;
  }

  createOffer() {
    return Promise.resolve({ type: "offer", sdp: "v=0 offer" });
  }

  setLocalDescription(d: unknown) {
    this.local = d;
    return Promise.resolve();
  }

  setRemoteDescription(d: unknown) {
    this.remote = d;
    return Promise.resolve();
  }

  close(): void {
    this.closes++;
    this.connectionState = "closed";
  }

  state(next: string): void {
    this.connectionState = next;
    this.onconnectionstatechange?.();
  }
}

export interface FakeTrack {
  kind: "audio";
  enabled: boolean;
  stopped: boolean;
  stop(): void;
}

export function fakeStream(): MediaStream & { track: FakeTrack } {
  const track: FakeTrack = {
    kind: "audio",
    enabled: true,
    stopped: false,
    stop() {
      this.stopped = true;
    },
  };
  const stream = {
    track,
    getTracks: () => [track],
    getAudioTracks: () => [track],
  };
  return stream as unknown as MediaStream & { track: FakeTrack };
}

export interface FakeLinkEnv extends LinkEnv {
  peer: FakePeer;
  audio: AudioLike;
  clock: FakeClock;
  requests: { url: string; init: RequestInit }[];
  metersClosed: number;
  level: { value: number };
}

/** A link environment whose service answers with `answer` (a Response or a rejection). */
export function fakeLinkEnv(answer: () => Promise<Response>): FakeLinkEnv {
  const peer = new FakePeer();
  const clock = new FakeClock();
  const audio: AudioLike = { autoplay: false, muted: false, srcObject: null };
  const env: FakeLinkEnv = {
    peer,
    audio,
    clock,
    requests: [],
    metersClosed: 0,
    level: { value: 0.25 },
    createPeer: () => peer,
    createAudio: () => audio,
    createMeters: (): MetersLike => ({
      add: () => () => env.level.value,
      close: () => void env.metersClosed++,
    }),
    fetch: (url, init) => {
      env.requests.push({ url, init });
      return answer();
    },
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
  };
  return env;
}

/** A link the session drives; the test reads what was sent and plays the service. */
export class FakeLink implements VoiceLink {
  providerCallId = "rtc_1";
  sent: Record<string, unknown>[] = [];
  muted = false;
  closes = 0;
  onEvent: (event: unknown) => void = () => {};
  onFail: (message: string) => void = () => {};

  send(event: unknown): void {
    this.sent.push(event as Record<string, unknown>);
  }

  setMuted(muted: boolean): void {
    this.muted = muted;
  }

  levels() {
    return { caller: 0.5, agent: 0.25 };
  }

  close(): void {
    this.closes++;
  }

  event(event: unknown): void {
    this.onEvent(event);
  }

  /** What was sent of one kind: system texts, tool outputs by call id, response requests. */
  systemTexts(): string[] {
    return this.sent
      .filter((e) => (e.item as { role?: string } | undefined)?.role === "system")
      .map((e) => (e.item as { content: { text: string }[] }).content[0]!.text);
  }

  toolOutputs(): { callId: string; output: unknown }[] {
    return this.sent
      .filter((e) => (e.item as { type?: string } | undefined)?.type === "function_call_output")
      .map((e) => {
        const item = e.item as { call_id: string; output: string };
        return { callId: item.call_id, output: JSON.parse(item.output) as unknown };
      });
  }

  responses(): number {
    return this.sent.filter((e) => e.type === "response.create").length;
  }
}
