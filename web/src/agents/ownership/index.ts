// Who an agent belongs to: maintainers, handing it over, and taking over one handed to you.
import type { AgentSectionViewProps, SectionMark } from "../settings/sections";

export function OwnershipSection(_props: AgentSectionViewProps) {
  return null;
}

/** "Needs owner" or "Workspace". */
export function useOwnershipMark(_agentId: string): SectionMark | null {
  return null;
}

/** Agents offered to the viewer, with Decline and the take-over dialog. */
export function HandedToYou() {
  return null;
}

/** "The workspace's computer" switch of a computer card. */
export function WorkspaceComputerSwitch(_props: { gatewayId: string }) {
  return null;
}
