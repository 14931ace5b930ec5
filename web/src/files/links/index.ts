// Public links: the client, the expiry picker, link rows, the private-place confirmation, the
// dialogs that share a thread or a file, and the workspace's settings page.
export {
  publicLinksClient,
  useLinksClient,
  type PublicLinksClient,
  type FileLinkRequest,
  type ApproveRequest,
  type FileComment,
  type FileVersion,
  type VersionEvent,
  type VersionsAnswer,
  type LinkSettings,
  type LinkEvent,
  type LinksOverview,
  type PublicLink,
  type LinkStatus,
  type ThreadPreview,
  type PreviewMessage,
  type PreviewFile,
  type ThreadLinkRequest,
} from "./client";
export {
  EXPIRY_PRESETS,
  DEFAULT_EXPIRY_DAYS,
  choiceEnd,
  expiryText,
  presetEnd,
  startingChoice,
  stopsLine,
  type ExpiryChoice,
} from "./expiry";
export { ExpiryPicker, type ExpiryPickerProps } from "./ExpiryPicker";
export {
  LinkRow,
  linkMeta,
  linkTitle,
  requestAgentId,
  statusLabel,
  type LinkRowProps,
} from "./LinkRow";
export { PrivateConfirm, type PrivateConfirmProps } from "./PrivateConfirm";
export { ShareThreadDialog, type ShareThreadDialogProps } from "./ShareThreadDialog";
export { useCopyLink, LINK_COPIED, LINK_NOT_COPIED } from "./copy";
export {
  ShareFileDialog,
  downloadsText,
  versionLine,
  type ShareFileDialogProps,
} from "./ShareFileDialog";
export { MadeLink } from "./MadeLink";
export { useCanShareFile, useFileAccess } from "./useFileAccess";
export { PublicLinksSettings } from "./settings/PublicLinksSettings";
