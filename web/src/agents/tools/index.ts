// An agent's Tools section.
import type { AgentSectionViewProps } from "../settings";
export function ToolsSection(_props: AgentSectionViewProps) {
  return null;
}
