// The host side of the app frame's message protocol, apart from React so that tests can drive it
// with a fake window. The frame is sandboxed without same-origin, so the app's messages come
// with the origin "null" and ours must go to "*": what keeps the token in the right hands is
// that we only answer this frame's window, only the current session, and never after the
// frame has navigated away from the document that asked.

export type FrameEnv = "live" | "preview";

export interface FrameToken {
  token: string;
  expiresAt: string;
}

export interface ThemeValue {
  mode: "dark" | "light";
  tokens: Partial<Record<ThemeToken, string>>;
}

export type ThemeToken =
  "bg" | "raised" | "sunken" | "text" | "strong" | "muted" | "faint" | "line" | "grid" | "axis";

export type SessionState = "none" | "waiting" | "active" | "dropped";

/** Where a message to the frame goes: the frame's window, or nothing once it is gone. */
export interface FrameTarget {
  postMessage(message: unknown, targetOrigin: string): void;
}

export interface FrameHostOptions {
  env: FrameEnv;
  /** The server's base address, handed to the app for its data calls. */
  apiBase: string;
  app: { id: string; name: string };
  viewer: { id: string; name: string; handle: string };
  /** Any value the opener handed to the app; sent only when given. */
  context?: unknown;
  /** The frame's window now (null before it is attached or after it is gone). */
  frame: () => (FrameTarget & object) | null;
  /** Fetches a frame token for the launch's environment. */
  token: (env: FrameEnv) => Promise<FrameToken>;
  theme: () => ThemeValue;
  onOpenRecord: (entity: string, id: string) => void;
  /** The frame navigated away: the page shows the closed notice. */
  onClosed: () => void;
  /** The token for the app's first hello failed: shown like a launch failure. */
  onFailed: (message: string) => void;
  onState?: (state: SessionState) => void;
  /** 16 random bytes; tests pass their own. */
  random?: () => Uint8Array;
}

/** What a window message looks like to the host. */
export interface IncomingMessage {
  source: unknown;
  origin: string;
  data: unknown;
}

function randomBytes(): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(16));
}

export function hexOf(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return "Couldn't get a token for the app.";
}

/** A protocol message from the app: an object with `pellmora` the number 1 and a string type. */
export function protocolMessage(data: unknown): Record<string, unknown> | null {
  if (data === null || typeof data !== "object" || Array.isArray(data)) return null;
  const message = data as Record<string, unknown>;
  if (message.pellmora !== 1 || typeof message.type !== "string") return null;
  return message;
}

/**
 * One launch of one app in one environment. `loaded()` is called on each load of the frame,
 * `receive()` with each window message; `theme()` and `recordsChanged()` pass the page's news on.
 */
export class FrameHost {
  private session: string | null = null;
  private state: SessionState = "waiting";
  private loads = 0;
  private disposed = false;

  constructor(private readonly options: FrameHostOptions) {}

  get sessionState(): SessionState {
    return this.state;
  }

  get sessionId(): string | null {
    return this.session;
  }

  /**
   * Which document of the frame is showing. The first load finishing is the same document that
   * may already have said hello; every later load is another page.
   */
  private document(): number {
    return Math.max(this.loads, 1);
  }

  private setState(state: SessionState): void {
    this.state = state;
    this.options.onState?.(state);
  }

  /** Whether an answer prepared for `session` in `document` may still go to the frame. */
  private stillCurrent(session: string, document: number): boolean {
    return !this.disposed && this.session === session && this.document() === document;
  }

  private post(message: Record<string, unknown>): void {
    this.options.frame()?.postMessage({ pellmora: 1, ...message }, "*");
  }

  loaded(): void {
    if (this.disposed) return;
    this.loads += 1;
    if (this.loads < 2) return;
    // The app navigated its frame: whatever shows now isn't the app.
    const wasClosed = this.state === "dropped";
    this.session = null;
    this.setState("dropped");
    if (!wasClosed) this.options.onClosed();
  }

  receive(event: IncomingMessage): void {
    if (this.disposed) return;
    const frame = this.options.frame();
    if (!frame || event.source !== frame || event.origin !== "null") return;
    const message = protocolMessage(event.data);
    if (!message) return;
    switch (message.type) {
      case "hello":
        void this.hello();
        return;
      case "token-request":
        if (message.session !== this.session || this.session === null) return;
        if (typeof message.id !== "string") return;
        void this.tokenRequest(this.session, message.id);
        return;
      case "open-record":
        if (message.session !== this.session || this.session === null) return;
        if (typeof message.entity !== "string" || typeof message.id !== "string") return;
        this.options.onOpenRecord(message.entity, message.id);
        return;
    }
  }

  private async hello(): Promise<void> {
    if (this.session !== null || this.loads > 1 || this.state === "dropped") return;
    const session = hexOf((this.options.random ?? randomBytes)());
    const document = this.document();
    this.session = session;
    let token: FrameToken;
    try {
      token = await this.options.token(this.options.env);
    } catch (error) {
      // Nothing goes to the frame; the page offers to try again.
      if (this.session !== session || this.disposed) return;
      this.session = null;
      this.options.onFailed(errorMessage(error));
      return;
    }
    if (!this.stillCurrent(session, document)) return;
    const { env, apiBase, app, viewer, context } = this.options;
    this.post({
      type: "init",
      session,
      token: token.token,
      expiresAt: token.expiresAt,
      apiBase,
      env,
      app,
      viewer,
      theme: this.options.theme(),
      ...(context !== undefined ? { context } : {}),
    });
    this.setState("active");
  }

  private async tokenRequest(session: string, id: string): Promise<void> {
    const document = this.document();
    let answer: Record<string, unknown>;
    try {
      const token = await this.options.token(this.options.env);
      answer = { type: "token", id, token: token.token, expiresAt: token.expiresAt };
    } catch (error) {
      answer = { type: "token", id, error: errorMessage(error) };
    }
    if (this.stillCurrent(session, document)) this.post(answer);
  }

  /** The page's light/dark mode or theme changed. */
  theme(): void {
    if (this.state === "active" && !this.disposed) {
      this.post({ type: "theme", theme: this.options.theme() });
    }
  }

  /** The app's records changed; the caller has checked the app and the environment. */
  recordsChanged(entity: string, ids: readonly string[], change: string): void {
    if (this.state === "active" && !this.disposed) {
      this.post({ type: "records-changed", entity, ids: [...ids], change });
    }
  }

  dispose(): void {
    this.disposed = true;
    this.session = null;
  }
}
