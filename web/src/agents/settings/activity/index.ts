// An agent's Activity section.
import type { AgentSectionViewProps } from "../sections";
export function ActivitySection(_props: AgentSectionViewProps) {
  return null;
}
