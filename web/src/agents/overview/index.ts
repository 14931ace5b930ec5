// An agent's Overview section.
import type { AgentSectionViewProps } from "../settings";
export function OverviewSection(_props: AgentSectionViewProps) {
  return null;
}
