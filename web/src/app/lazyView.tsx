// Views of areas kept out of the main script: each is a chunk asked for on first use, or
// earlier when the page is idle, so opening it later costs no fetch.
import { lazy, Suspense, useState, type ComponentType, type ReactNode } from "react";

export type LazyView<P extends object> = ((props: P) => ReactNode) & {
  /** Fetches the view's chunk; the same promise every time. */
  preload: () => Promise<unknown>;
};

/**
 * A view loaded on first use. `fallback` holds its place while the chunk arrives (give one
 * that keeps the box where the view has a size); nothing shows by default.
 */
export function lazyView<P extends object>(
  load: () => Promise<ComponentType<P>>,
  fallback: ReactNode | ((props: P) => ReactNode) = null,
): LazyView<P> {
  let loading: Promise<ComponentType<P>> | null = null;
  let loaded: ComponentType<P> | null = null;
  const preload = () =>
    (loading ??= load().then(
      (view) => (loaded = view),
      (error: unknown) => {
        // Asked again next time rather than failing for the page's life.
        loading = null;
        throw error;
      },
    ));
  const Lazy = lazy(() => preload().then((view) => ({ default: view })));
  function LazyView(props: P) {
    // A view already fetched draws in this render, without the fallback; each instance keeps
    // the form it started with, so it is never mounted twice.
    const [View] = useState(() => loaded ?? (Lazy as unknown as ComponentType<P>));
    return (
      <Suspense fallback={typeof fallback === "function" ? fallback(props) : fallback}>
        <View {...props} />
      </Suspense>
    );
  }
  return Object.assign(LazyView, { preload });
}

type IdleWindow = Window & {
  requestIdleCallback?: (fn: () => void, options?: { timeout: number }) => number;
};

/** Runs `fn` when the page is idle; WebKitGTK may lack `requestIdleCallback`, so a timeout then. */
export function whenIdle(fn: () => void, win: IdleWindow = window): void {
  if (win.requestIdleCallback) win.requestIdleCallback(fn, { timeout: 2000 });
  else win.setTimeout(fn, 200);
}

/**
 * Fetches the chunks one at a time, each in idle time, so the page stays responsive. A chunk
 * that fails is asked for again on first use.
 */
export function preloadWhenIdle(
  loads: readonly (() => Promise<unknown>)[],
  win: IdleWindow = window,
): void {
  let next = 0;
  const step = () => {
    const load = loads[next++];
    if (!load) return;
    void load()
      .catch(() => undefined)
      .then(() => whenIdle(step, win));
  };
  whenIdle(step, win);
}
