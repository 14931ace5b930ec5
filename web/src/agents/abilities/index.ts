// An agent's What it can do and From its computer sections.
import type { AgentSectionViewProps } from "../settings";
export function AbilitiesSection(_props: AgentSectionViewProps) {
  return null;
}
export function InheritsSection(_props: AgentSectionViewProps) {
  return null;
}
