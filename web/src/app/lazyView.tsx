// Views of areas kept out of the main script: each is a chunk asked for on first use (or
// earlier through `preload`).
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
