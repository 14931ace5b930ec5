// How a file is told apart: preview kind, look, who can open it, who may share it, the CSV
// reader, and its addresses.
export {
  baseType,
  extensionOf,
  fileLook,
  isTextPreviewable,
  previewKind,
  serverPreviewKind,
  type FileLike,
  type FileLook,
  type LookKind,
  type PreviewKind,
} from "./kinds";
export { readCsv, type CsvResult } from "./csv";
export { fileAccess, type AccessInput, type AccessScope, type FileAccess } from "./access";
export { downloadAddress, fileAddress } from "./address";
export { agentOwnedBy, canShareFile, type ShareContext } from "./share";
