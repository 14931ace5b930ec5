// An agent's Runs on section.
import type { AgentSectionViewProps } from "../settings";
export function RunsOnSection(_props: AgentSectionViewProps) {
  return null;
}
