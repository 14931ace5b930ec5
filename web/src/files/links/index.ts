// Public links: the client, the expiry picker, link rows, the private-place confirmation and the
// dialog that shares a thread.
export {
  publicLinksClient,
  type PublicLinksClient,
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
export { LinkRow, linkMeta, linkTitle, statusLabel, type LinkRowProps } from "./LinkRow";
export { PrivateConfirm, type PrivateConfirmProps } from "./PrivateConfirm";
export { ShareThreadDialog, type ShareThreadDialogProps } from "./ShareThreadDialog";
export { useCopyLink, LINK_COPIED, LINK_NOT_COPIED } from "./copy";
