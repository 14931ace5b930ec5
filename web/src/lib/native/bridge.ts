/**
 * The page side of the desktop shell's command bridge.
 *
 * Before any page script runs, the shell marks its own pages (top frame of
 * app://localhost only) with two globals:
 *
 * - `window.__PELLMORA_SHELL__ === true`: the page runs inside the desktop shell.
 * - `window.__PELLMORA__`: the bridge, one frozen object with `label` (the window's
 *   label), `invoke`, `channel`, `listen` and `emitTo`.
 *
 * Frames inside the page get neither, nor the shell's message handler: that lives in a script
 * world of the shell's own, which the bridge reaches through events on the top window.
 *
 * This module wraps them. In a plain browser every call falls back: `invoke` rejects
 * with a sentence saying the desktop app is needed, `listen` returns an unsubscribe that
 * does nothing, `emitTo` resolves without sending, and a `Channel` never hears anything.
 *
 * A failing command rejects with its plain-English sentence (a string), unchanged.
 */

/** A native event as a listener receives it. */
export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

/** Request headers of the raw-body form, for example `{"x-engine": "whisper"}`. */
export interface RawOptions {
  headers?: Record<string, string>;
}

export type Unlisten = () => void;

interface ShellChannel {
  readonly id: number;
  toJSON(): unknown;
  close(): void;
}

interface ShellBridge {
  readonly label: string;
  invoke(cmd: string, args?: unknown, options?: RawOptions): Promise<unknown>;
  channel(onmessage: (message: unknown) => void): ShellChannel;
  listen(event: string, handler: (event: NativeEvent) => void): Unlisten;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __PELLMORA__?: ShellBridge;
    __PELLMORA_SHELL__?: boolean;
  }
}

function findBridge(): ShellBridge | null {
  if (typeof window === "undefined") return null;
  if (window.__PELLMORA_SHELL__ !== true) return null;
  return window.__PELLMORA__ ?? null;
}

// Decided once, when the script loads: the shell sets the globals before any page script.
const bridge = findBridge();

/** True when the desktop shell has marked this page as one of its own. */
export const inDesktopShell: boolean = bridge !== null;

/** The label of this page's window ("main", "tray", ...), or null outside the shell. */
export const windowLabel: string | null = bridge ? bridge.label : null;

/** The sentence a command rejects with outside the desktop shell. */
export function notInShell(cmd: string): string {
  return `"${cmd}" only works in the Pellmora desktop app.`;
}

function isBytes(value: unknown): value is ArrayBuffer | ArrayBufferView {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

/**
 * Calls a native command. With an object of arguments (camelCase keys) it is a JSON call;
 * with bytes and headers it sends the bytes as the request body (the raw-body form).
 */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
export function invoke<T = unknown>(
  cmd: string,
  body: ArrayBuffer | ArrayBufferView,
  options: RawOptions,
): Promise<T>;
export function invoke<T = unknown>(
  cmd: string,
  args?: Record<string, unknown> | ArrayBuffer | ArrayBufferView,
  options?: RawOptions,
): Promise<T> {
  if (!bridge) return Promise.reject(notInShell(cmd));
  if (isBytes(args)) return bridge.invoke(cmd, args, options ?? {}) as Promise<T>;
  return bridge.invoke(cmd, args ?? {}) as Promise<T>;
}

/** Calls a command of a window-layer plugin, e.g. `invokePlugin("opener", "open_url", {url})`. */
export function invokePlugin<T = unknown>(
  plugin: string,
  command: string,
  args?: Record<string, unknown>,
): Promise<T> {
  return invoke<T>(`plugin:${plugin}|${command}`, args);
}

/**
 * A channel a command streams messages through (download progress and the like). Pass it
 * inside the arguments; every message sent before the command settles arrives before the
 * command's promise does.
 */
export class Channel<T = unknown> {
  onmessage: (message: T) => void;
  readonly #inner: ShellChannel | null;

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    this.#inner = bridge ? bridge.channel((message) => this.onmessage(message as T)) : null;
  }

  /** The channel's number on this page; 0 outside the shell. */
  get id(): number {
    return this.#inner ? this.#inner.id : 0;
  }

  /** What the bridge sends in place of the channel. */
  toJSON(): unknown {
    return this.#inner ? this.#inner.toJSON() : { __pellmoraChannel: 0 };
  }

  /** Stops delivering messages. */
  close(): void {
    this.#inner?.close();
  }
}

/** Listens for a native or page-to-page event; returns the unsubscribe. */
export function listen<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void,
): Unlisten {
  if (!bridge) return () => {};
  return bridge.listen(event, handler as (event: NativeEvent) => void);
}

/** Sends an event to the pages of the window with that label. */
export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  if (!bridge) return Promise.resolve();
  return bridge.emitTo(label, event, payload);
}

/** The sentence of a rejection, whether the bridge gave a string or something threw. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
