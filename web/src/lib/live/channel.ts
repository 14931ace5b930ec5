// The realtime channel: one WebSocket per open workspace, signed in with the account's token,
// reconnecting for ever with a growing wait, and sending presence while connected.
import { browserPage, type PageEnv } from "./page";
import { PresenceTracker, type InputClock } from "./presence";
import { ACCEPTED_EVENTS } from "./listeners";
import type { ConnectionStatus, LiveEvent } from "./types";

/** The part of a WebSocket the channel uses. */
export interface SocketLike {
  readonly readyState: number;
  send(data: string): void;
  close(): void;
  onopen: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
}

export type SocketFactory = (url: string) => SocketLike;

const OPEN = 1;
const FIRST_WAIT_MS = 1_000;
const LONGEST_WAIT_MS = 30_000;

export const CLIENT_FEATURES = ["apps", "run-leases"] as const;

/** "https://host" becomes "wss://host/api/ws", "http://host" "ws://host/api/ws". */
export function channelAddress(server: string): string {
  return `${server.replace(/^http/i, "ws")}/api/ws`;
}

export interface ChannelOptions {
  server: string;
  token: string;
  workspaceId: string;
  /** Every frame but "ready". */
  onEvent: (event: LiveEvent) => void;
  /** `retryIn` is the whole seconds until the next attempt while offline, else null. */
  onStatus: (status: ConnectionStatus, retryIn: number | null) => void;
  socket?: SocketFactory;
  page?: PageEnv;
}

const browserSocket: SocketFactory = (url) => new WebSocket(url) as unknown as SocketLike;

export class RealtimeChannel {
  private socket: SocketLike | null = null;
  private waitMs = FIRST_WAIT_MS;
  private retryTimer: unknown = null;
  private presence: PresenceTracker | null = null;
  private stopped = false;
  private readonly page: PageEnv;
  private readonly open: SocketFactory;
  private readonly input: InputClock;

  constructor(private readonly options: ChannelOptions) {
    this.page = options.page ?? browserPage;
    this.open = options.socket ?? browserSocket;
    this.input = { lastInput: this.page.now() };
    this.connect();
  }

  /** No more reconnects; presence stops and the socket closes. */
  stop(): void {
    this.stopped = true;
    this.cancelRetry();
    this.stopPresence();
    const socket = this.socket;
    this.socket = null;
    socket?.close();
  }

  setTyping(roomId: string, parentId: string | null, typing: boolean): void {
    this.send({ type: "typing", roomId, parentId, typing });
  }

  /** When not connected: drop the pending attempt, start the waits again from 1 s, connect now. */
  retryNow(): void {
    if (this.stopped || this.socket?.readyState === OPEN) return;
    this.cancelRetry();
    const stale = this.socket;
    this.socket = null;
    if (stale) {
      detach(stale);
      stale.close();
    }
    this.waitMs = FIRST_WAIT_MS;
    this.connect();
  }

  private send(frame: object): void {
    if (this.socket?.readyState === OPEN) this.socket.send(JSON.stringify(frame));
  }

  private connect(): void {
    this.retryTimer = null;
    this.options.onStatus("connecting", null);
    const socket = this.open(channelAddress(this.options.server));
    this.socket = socket;
    let gone = false;
    socket.onopen = () => {
      socket.send(
        JSON.stringify({
          type: "auth",
          token: this.options.token,
          workspaceId: this.options.workspaceId,
          features: [...CLIENT_FEATURES],
        }),
      );
    };
    socket.onmessage = (message) => this.receive(socket, message.data);
    const lost = () => {
      if (gone) return;
      gone = true;
      if (this.socket !== socket) return;
      this.socket = null;
      this.stopPresence();
      if (this.stopped) return;
      const wait = this.waitMs;
      this.options.onStatus("offline", Math.round(wait / 1000));
      this.retryTimer = this.page.setTimeout(() => this.connect(), wait);
      this.waitMs = Math.min(wait * 2, LONGEST_WAIT_MS);
    };
    socket.onclose = lost;
    socket.onerror = lost;
  }

  private receive(socket: SocketLike, data: unknown): void {
    let frame: unknown;
    try {
      frame = JSON.parse(String(data));
    } catch (error) {
      console.error("Pellmora: dropped a realtime frame that isn't JSON", error);
      return;
    }
    if (!frame || typeof frame !== "object" || typeof (frame as LiveEvent).type !== "string") {
      console.error("Pellmora: dropped a realtime frame without a type");
      return;
    }
    const event = frame as LiveEvent;
    if (event.type !== "ready") {
      this.options.onEvent(event);
      return;
    }
    if (this.socket !== socket) return;
    this.waitMs = FIRST_WAIT_MS;
    this.send({ type: "accept", events: [...ACCEPTED_EVENTS] });
    this.options.onStatus("online", null);
    this.stopPresence();
    this.presence = new PresenceTracker(this.page, this.input, (f) => {
      if (this.socket === socket) this.send(f);
    });
    this.presence.start();
  }

  private stopPresence(): void {
    this.presence?.stop();
    this.presence = null;
  }

  private cancelRetry(): void {
    if (this.retryTimer !== null) this.page.clearTimeout(this.retryTimer);
    this.retryTimer = null;
  }
}

function detach(socket: SocketLike): void {
  socket.onopen = null;
  socket.onmessage = null;
  socket.onclose = null;
  socket.onerror = null;
}
