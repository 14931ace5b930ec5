// The marks the agent page shows beside its own sections.
import { useWorkspace } from "../../lib/live";
import { useAgentDraft, type DraftSection } from "../draft";
import type { SectionMark } from "./sections";

export { useActivityMark } from "./activity/mark";

const UNSAVED: SectionMark = { text: "Unsaved", tone: "warn" };

/** "Unsaved" while the section has draft fields the viewer changed. */
function useUnsaved(section: DraftSection): SectionMark | null {
  return useAgentDraft().dirty(section).length > 0 ? UNSAVED : null;
}

export const useOverviewMark = (_agentId: string) => useUnsaved("overview");
export const useAbilitiesMark = (_agentId: string) => useUnsaved("abilities");
export const useInheritsMark = (_agentId: string) => useUnsaved("inherits");

/** "Unsaved" while Runs on has changes, else whether its computer is online. */
export function useRunsOnMark(agentId: string): SectionMark | null {
  const unsaved = useUnsaved("runs-on");
  const ws = useWorkspace();
  if (unsaved) return unsaved;
  if (!ws.member(agentId)?.agent?.gatewayId) return { text: "None" };
  return ws.agentOnline(agentId)
    ? { text: "Online", tone: "on" }
    : { text: "Offline", tone: "off" };
}
