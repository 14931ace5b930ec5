// An agent's Tools section, and the seam its workspace connections plug into.
export { ToolsSection } from "./ToolsSection";
export { AgentConnectionsView, type AgentConnectionsProps } from "./connections";
