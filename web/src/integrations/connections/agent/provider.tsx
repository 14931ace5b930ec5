// Gives the agents' Tools section its workspace connections panel, fetched on first use.
import type { ReactNode } from "react";
import { AgentConnectionsView } from "../../../agents/tools/connections";
import { lazyView } from "../../../app/lazyView";

export const AgentConnectionsPanel = lazyView(() =>
  import("./AgentConnectionsPanel").then((m) => m.AgentConnectionsPanel),
);

export function AgentConnectionsProvider({ children }: { children: ReactNode }) {
  return (
    <AgentConnectionsView.Provider value={AgentConnectionsPanel}>
      {children}
    </AgentConnectionsView.Provider>
  );
}
