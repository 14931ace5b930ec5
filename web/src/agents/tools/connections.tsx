// Where an agent's workspace connections go in its Tools section. The connections area
// provides the view; until then nothing is drawn.
import { createContext, useContext, type ComponentType } from "react";

export interface AgentConnectionsProps {
  agentId: string;
  /** The viewer may change them. */
  editable: boolean;
}

/** The view of an agent's workspace connections, provided by the connections area. */
export const AgentConnectionsView = createContext<ComponentType<AgentConnectionsProps> | null>(
  null,
);

/** Shown only with the workspace feature "connections" and once a view is provided. */
export function AgentConnectionsSlot(
  props: AgentConnectionsProps & { features: readonly string[] },
) {
  const View = useContext(AgentConnectionsView);
  if (!View || !props.features.includes("connections")) return null;
  return <View agentId={props.agentId} editable={props.editable} />;
}
