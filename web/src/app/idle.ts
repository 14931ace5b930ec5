// Chunks fetched while the page has nothing else to do, one at a time, so a view opened later
// draws without waiting for the network. WebKitGTK has no requestIdleCallback; there a frame and
// a short wait stand in for it.

/** Fetches one chunk (or set of chunks); asking twice must not fetch twice. */
export type Load = () => Promise<unknown>;

/** Where the engine has no idle callback: how long to wait after a frame. */
export const IDLE_FALLBACK_MS = 200;

/** The parts of the window the idle wait uses. */
export interface IdleWindow {
  requestIdleCallback?: (run: () => void) => number;
  cancelIdleCallback?: (handle: number) => void;
  requestAnimationFrame(run: () => void): number;
  cancelAnimationFrame(handle: number): void;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

/** Runs `run` once the page is idle; returns the cancel. */
export function whenIdle(win: IdleWindow, run: () => void): () => void {
  if (win.requestIdleCallback && win.cancelIdleCallback) {
    const handle = win.requestIdleCallback(run);
    return () => win.cancelIdleCallback!(handle);
  }
  let timer: unknown = null;
  const frame = win.requestAnimationFrame(() => {
    timer = win.setTimeout(run, IDLE_FALLBACK_MS);
  });
  return () => {
    win.cancelAnimationFrame(frame);
    if (timer !== null) win.clearTimeout(timer);
  };
}

export interface IdlePage {
  /** Runs `run` once the page is idle; returns the cancel. */
  whenIdle(run: () => void): () => void;
  /** The page is shown (not a hidden window or tab). */
  visible(): boolean;
  /** Listens for the page being hidden or shown, or left; returns the removal. */
  listen(type: "visibilitychange" | "pagehide", run: () => void): () => void;
}

export const browserIdlePage: IdlePage = {
  whenIdle: (run) => whenIdle(window as IdleWindow, run),
  visible: () => document.visibilityState !== "hidden",
  listen(type, run) {
    const target: EventTarget = type === "visibilitychange" ? document : window;
    target.addEventListener(type, run);
    return () => target.removeEventListener(type, run);
  },
};

export interface IdleFetcher {
  /**
   * Starts fetching `loads` in idle time, in order, each after the one before has settled; a
   * failed one is passed over (its view fetches it again when used). Fetching waits while the
   * page is hidden and ends when the page is left. Returns the stop.
   */
  run(loads: readonly Load[]): () => void;
}

/** A fetcher that asks for each load at most once over all its runs. */
export function createIdleFetcher(page: IdlePage = browserIdlePage): IdleFetcher {
  const asked = new Set<Load>();
  return {
    run(loads) {
      let stopped = false;
      let busy = false;
      let cancel: (() => void) | null = null;

      const next = () => {
        if (stopped || busy || cancel || !page.visible()) return;
        const load = loads.find((l) => !asked.has(l));
        if (!load) return stop();
        cancel = page.whenIdle(() => {
          cancel = null;
          // Another run may have taken it meanwhile.
          if (stopped || asked.has(load)) return next();
          asked.add(load);
          busy = true;
          const done = () => {
            busy = false;
            next();
          };
          try {
            load().then(done, done);
          } catch {
            done();
          }
        });
      };

      const onVisibility = () => {
        if (page.visible()) return next();
        cancel?.();
        cancel = null;
      };
      const removals = [
        page.listen("visibilitychange", onVisibility),
        page.listen("pagehide", stop),
      ];

      function stop() {
        if (stopped) return;
        stopped = true;
        cancel?.();
        cancel = null;
        removals.forEach((remove) => remove());
      }

      next();
      return stop;
    },
  };
}

/** The page's fetcher: one for the page's life, so a workspace opened again asks for nothing twice. */
export const idleFetcher = createIdleFetcher();
