// What workspace connections add: the Connections page in Settings › Workspace, loaded on
// first use.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import { AgentConnectionsProvider } from "./agent/provider";

const ConnectionsPage = lazyView(() =>
  import("./section/ConnectionsSection").then((m) => m.ConnectionsSection),
);

export const connectionsArea: Area = {
  name: "connections",
  settingsPages: { "workspace:connections": ConnectionsPage },
  providers: { agentConnections: AgentConnectionsProvider },
};
