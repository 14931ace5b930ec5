// Computers: the gateway wrappers, this computer's status and the set-up helpers.
export {
  normaliseGatewayStatus,
  unsupportedStatus,
  failedStatus,
  trimServer,
  type LocalGatewayStatus,
  type GatewayConnection,
  type GatewayService,
} from "./status";
export { isServerAddress, isDistroName, isComputerToken, COMPUTER_TOKEN_PREFIX } from "./validate";
export {
  bindingKey,
  readBinding,
  writeBinding,
  readWslComputers,
  writeWslComputer,
  findThisComputer,
  machineWord,
  isWindows,
  plainHost,
  proposeComputerName,
  type ThisComputerBinding,
  type WslComputer,
  type KeepAliveMethod,
  type MachineWord,
} from "./thisComputer";
export {
  createGatewayNative,
  defaultNativeDeps,
  NOT_IN_APP,
  NOT_ON_WINDOWS,
  type GatewayNative,
  type NativeDeps,
  type WslAction,
} from "./native";
export {
  shellQuote,
  probeScript,
  installScript,
  updateScript,
  restartScript,
  removalScript,
} from "./wslScripts";
export { readScriptLine, readProbe, scriptErrorText, scriptWarningText } from "./wslLines";
export type { ScriptLine, ProbeAnswer } from "./wslLines";
export {
  readManifest,
  fetchDesktopDownload,
  DOWNLOAD_BASE,
  type DesktopDownload,
} from "./manifest";
export {
  startThisComputer,
  cardState,
  cardStateText,
  gatewayUpdateNote,
  STARTING_MS,
  type IssuedToken,
  type GatewayApi,
  type CardState,
  type UpdateNote,
} from "./start";
export { ComputersPage, ComputersSettingsPage, type ComputersPageProps } from "./ComputersPage";
export { NoAgentsGuide, type NoAgentsGuideProps } from "./NoAgentsGuide";
export {
  AddComputerFlow,
  markSecrets,
  connectedLine,
  type AddComputerFlowProps,
} from "./AddComputerFlow";
export { ClaudeCodeChooser, type ClaudeCodeChooserProps } from "./ClaudeCodeChooser";
export {
  readClaudeReport,
  chooserView,
  claudeOptions,
  needsFullCheck,
  selectionKey,
  keySelection,
  type ClaudeReport,
  type ClaudeSelection,
  type ClaudeOption,
  type WslDistroReport,
} from "./claudeWhere";
export { AlwaysOnBadge, AlwaysOnFallbackLine } from "./AlwaysOn";
export { AgentFolderField, sameHost, type AgentFolderFieldProps } from "./AgentFolderField";
