// The draft's shapes and which section saves which field.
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
