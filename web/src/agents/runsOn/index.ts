// Where an agent runs: the Runs on section, the fields the new-agent wizard shares with it,
// the rules behind their choices, and how teammates' requests run.
export {
  runtimeOptions,
  runtimeHint,
  runtimeName,
  runtimeEntry,
  modelOptions,
  modelName,
  sessionModeOptions,
  defaultFolder,
  folderHint,
  foundAcpAgents,
  runtimeChange,
  computerOptions,
  type FieldOption,
  type SessionModeOption,
  type RunsWith,
} from "./options";
export {
  ACP_PRESETS,
  acpAgentName,
  chosenAcpAgent,
  commandFromText,
  commandText,
  parseCommand,
  showCommand,
} from "./acp";
export { profileChoices, profileProblem, type ProfileChoice } from "./profiles";
export {
  RuntimeField,
  ModelField,
  SessionModeField,
  FolderField,
  type RuntimeFieldProps,
  type ModelFieldProps,
  type SessionModeFieldProps,
  type FolderFieldProps,
} from "./fields";
export { AcpPicker, type AcpPickerProps } from "./AcpPicker";
export { RunsOnSection, computerLine, platformWord } from "./RunsOnSection";
export { TeammatesRequests } from "./TeammatesRequests";
