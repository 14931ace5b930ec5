// Who may mention and change an agent, pausing, backup approvers, approvals in advance, owner
// access, and the permissions granted in words.
import type { AgentSectionViewProps, SectionMark } from "../settings/sections";

export function SharingSection(_props: AgentSectionViewProps) {
  return null;
}

/** "Everyone", the number of people shared with, or "Only you". */
export function useSharingMark(_agentId: string): SectionMark | null {
  return null;
}

/** "Permissions you've granted", shown in the Memory section. */
export function GrantsPanel(_props: { agentId: string }) {
  return null;
}
