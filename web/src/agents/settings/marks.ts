// The marks the agent page shows beside its own sections.
import type { SectionMark } from "./sections";
export const useOverviewMark = (_agentId: string): SectionMark | null => null;
export const useRunsOnMark = (_agentId: string): SectionMark | null => null;
export const useAbilitiesMark = (_agentId: string): SectionMark | null => null;
export const useInheritsMark = (_agentId: string): SectionMark | null => null;
export const useActivityMark = (_agentId: string): SectionMark | null => null;
