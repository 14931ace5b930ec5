// The editable draft of one agent: form values by section, dirty fields, saving, errors.
// Contract; the bodies come with the draft itself.
import type { ReactNode } from "react";
import type { AgentSettings } from "../admin/types";

/** The sections that save draft fields, each its own group. */
export type DraftSection = "overview" | "runs-on" | "abilities" | "inherits";

export type DraftValues = AgentSettings & { name: string; handle: string };
export type DraftField = keyof DraftValues;

export const DRAFT_FIELDS: Record<DraftSection, readonly DraftField[]> = {
  overview: ["name", "handle", "purpose", "instructions", "verbose", "starters"],
  "runs-on": ["gatewayId", "runtime", "acp", "model", "workdir", "sessionMode"],
  abilities: ["template", "accessLevel", "commandGroups", "web", "permissionMode", "sessionAccess"],
  inherits: ["inherit"],
};

export interface DraftErrors {
  name?: string;
  handle?: string;
  computer?: string;
  general?: string;
}

export interface AgentDraft {
  agentId: string;
  values: DraftValues;
  /** What the fields started from: the agent as last saved. */
  saved: DraftValues;
  errors: DraftErrors;
  /** The section being saved, if any. */
  saving: DraftSection | null;
  /** Sets fields; typing a name or handle and choosing a computer clear their errors. */
  set(fields: Partial<DraftValues>): void;
  dirty(section: DraftSection): DraftField[];
  /** Sends the section's dirty fields; true when saved. */
  save(section: DraftSection): Promise<boolean>;
  discard(section: DraftSection): void;
}

export declare function useAgentDraft(): AgentDraft;
export declare function AgentDraftProvider(props: {
  agentId: string;
  children: ReactNode;
}): ReactNode;
/** The save bar of one section, shown while it has dirty fields. */
export declare function DraftSaveBar(props: { section: DraftSection }): ReactNode;
