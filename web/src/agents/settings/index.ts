// An agent's settings: the table of its sections and the "agents" page that shows them.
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
export { AgentSettingsPage, AgentSectionsContext } from "./AgentSettingsPage";

/** Fills a section's view and mark (place and label come from the table); returns the undo. */
export function registerAgentSection(id: string, section: Partial<AgentSection>): () => void {
  return agentSections.register(id, section);
}
