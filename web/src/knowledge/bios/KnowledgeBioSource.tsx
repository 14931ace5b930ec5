// Gives profile cards their bio line from Knowledge, and opens the bio there from the card.
// Without the knowledge feature the cards show no bio line.
import { useMemo, type ReactNode } from "react";
import { hasFeature } from "../../lib/api/features";
import { useLiveEvents, useWorkspace } from "../../lib/live";
import { BioSourceProvider, type BioSource } from "../../people/card/bio";
import { openKnowledge } from "../opener";
import { bioCacheFor } from "./cache";

export function KnowledgeBioSource({ children }: { children: ReactNode }) {
  const ws = useWorkspace();
  const on = hasFeature(ws.state.workspace, "knowledge");
  const cache = bioCacheFor(ws.api);
  useLiveEvents("accepted", (event) => {
    if (event.type === "knowledge.changed") cache.forget();
  });
  const source = useMemo<BioSource | null>(
    () =>
      on
        ? {
            read: (memberId) => cache.read(memberId),
            open: (memberId) => openKnowledge({ memberId }),
          }
        : null,
    [on, cache],
  );
  return <BioSourceProvider value={source}>{children}</BioSourceProvider>;
}
