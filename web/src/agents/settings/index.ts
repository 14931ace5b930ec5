// An agent's settings: the table of its sections, the page frame with its switcher, and the
// "agents" page that shows them.
import { agentSections, type AgentSection } from "./sections";

export {
  AGENT_SECTIONS,
  createAgentSections,
  sectionVisible,
  type AgentSection,
  type AgentSections,
  type AgentSectionAudience,
  type AgentSectionViewProps,
  type SectionMark,
  type SectionMarkHook,
  type SectionViewer,
} from "./sections";
export {
  AgentSettingsPage,
  AgentSectionsContext,
  PremadeJobsContext,
  inheritsLabel,
} from "./AgentSettingsPage";
export { AgentPageFrame, type AgentPageFrameProps } from "./AgentPageFrame";
export { AgentSwitcher, STAND_IN_TAKEN, type AgentSwitcherProps } from "./AgentSwitcher";
export {
  agentFacts,
  agentStateOf,
  statusLine,
  STATE_LABELS,
  type AgentFacts,
  type AgentState,
} from "./agentState";
export { pickSection, useRememberedSection } from "./remembered";
export { ActivitySection, useActivityMark, useAgentActivity } from "./activity";

/** Fills a section's view and mark (place and label come from the table); returns the undo. */
export function registerAgentSection(id: string, section: Partial<AgentSection>): () => void {
  return agentSections.register(id, section);
}
