// An agent's settings: the table of its sections and the "agents" page that shows them.
import type { ComponentType, ReactNode } from "react";
import type { SettingsPageProps } from "../../settings";

export type AgentSectionAudience = "everyone" | "users" | "managers" | "owner";

export interface AgentSectionViewProps {
  agentId: string;
}

export interface AgentSection {
  id: string;
  label: string;
  /** Who sees it. */
  audience: AgentSectionAudience;
  /** A workspace feature the section needs. */
  feature?: string;
  view?: ComponentType<AgentSectionViewProps>;
}

/** Fills a section's view (its place and label come from the table); returns the undo. */
export function registerAgentSection(_id: string, _section: Partial<AgentSection>): () => void {
  return () => {};
}

/** The "agents" Settings page: the target agent's name and its sections. */
export function AgentSettingsPage(_props: SettingsPageProps): ReactNode {
  return null;
}
