// Who may mention and change an agent, pausing, backup approvers, approvals in advance, owner
// access, and the permissions granted in words.
import { useWorkspace } from "../../lib/live";
import { agentRecord } from "../admin/types";
import type { SectionMark } from "../settings/sections";
import { sharingMark } from "./rules";

export { SharingSection } from "./SharingSection";
export { GrantsPanel } from "./GrantsPanel";

/** "Everyone", the number of people shared with, or "Only you". */
export function useSharingMark(agentId: string): SectionMark | null {
  const agent = useWorkspace().member(agentId);
  if (!agent) return null;
  const text = sharingMark(agentRecord(agent));
  return { text, tone: /^\d+$/.test(text) ? "count" : undefined };
}
