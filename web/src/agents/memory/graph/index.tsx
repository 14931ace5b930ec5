// The memory graph tab, a chunk of its own: d3 and the layout load when the tab first opens.
import { lazy, Suspense } from "react";

const LazyGraphTab = lazy(() => import("./GraphTab").then((m) => ({ default: m.GraphTab })));

export function GraphTab() {
  return (
    <Suspense
      fallback={
        <p className="pm-memory__loading" role="status">
          Loading the graph…
        </p>
      }
    >
      <LazyGraphTab />
    </Suspense>
  );
}
