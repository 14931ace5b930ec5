// The page around the live workspace: the time, timers, focus and visibility, and window
// events. Tests hand in their own; the page's is the default.

export interface PageEnv {
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  /** The page is shown (not a hidden tab or a minimised window). */
  visible(): boolean;
  /** The page has the keyboard focus. */
  focused(): boolean;
  /** Listens on the window (and, for "visibilitychange", the document); returns the removal. */
  listen(type: string, fn: () => void, options?: AddEventListenerOptions): () => void;
  /** Sends an in-page signal on the window. */
  signal(name: string, detail: unknown): void;
}

export const browserPage: PageEnv = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as number),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as number),
  visible: () => typeof document === "undefined" || document.visibilityState !== "hidden",
  focused: () => typeof document !== "undefined" && document.hasFocus(),
  listen(type, fn, options) {
    const target: EventTarget = type === "visibilitychange" ? document : window;
    target.addEventListener(type, fn, options);
    return () => target.removeEventListener(type, fn, options);
  },
  signal(name, detail) {
    window.dispatchEvent(new CustomEvent(name, { detail }));
  },
};
