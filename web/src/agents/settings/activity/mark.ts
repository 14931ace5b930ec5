// The Activity section's mark: the runs this week, from the statistics the section reads.
import type { SectionMark } from "../sections";
import { useAgentActivity } from "./store";

export function useActivityMark(agentId: string): SectionMark | null {
  const { stats } = useAgentActivity(agentId);
  return stats ? { text: String(stats.runsThisWeek), tone: "count" } : null;
}
