// An agent's configuration kept as versions: publishing, evaluation, examples and history.
import type { AgentSectionViewProps, SectionMark } from "../settings/sections";

export function VersionsSection(_props: AgentSectionViewProps) {
  return null;
}

/** "Update" when the copied configuration has a newer version, else "v{n}". */
export function useVersionsMark(_agentId: string): SectionMark | null {
  return null;
}
