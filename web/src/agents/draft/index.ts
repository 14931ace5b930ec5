// The editable draft of one agent: form values by section, dirty fields, saving, errors.
export {
  DRAFT_FIELDS,
  type AgentDraft,
  type DraftErrors,
  type DraftField,
  type DraftSection,
  type DraftValues,
} from "./types";
export { AgentDraftProvider, AgentDraftScope, useAgentDraft } from "./DraftProvider";
export { DraftSaveBar, SaveBar, type SaveBarProps } from "./SaveBar";
export {
  cleanStarters,
  draftValuesOf,
  MAX_STARTERS,
  sameValue,
  stableJson,
  unsavedText,
} from "./rules";
