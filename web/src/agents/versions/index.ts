// An agent's configuration kept as versions: publishing, evaluation, examples and history.
import { useWorkspace } from "../../lib/live";
import { agentRecord } from "../admin/types";
import type { SectionMark } from "../settings/sections";
import { versionsMark } from "./publish";

export { VersionsSection } from "./VersionsSection";

/** "Update" when the copied configuration has a newer version, else "v{n}". */
export function useVersionsMark(agentId: string): SectionMark | null {
  const agent = useWorkspace().member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  return versionsMark(record.configVersion, record.copiedFrom);
}
