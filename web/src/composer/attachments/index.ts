// Attachments of a composer: files, files already in the workspace, a clip, upload progress.
export {
  useAttachments,
  chooseFiles,
  type Attachments,
  type AttachmentOptions,
  type UploadState,
} from "./useAttachments";
export { AttachmentChips, type AttachmentChipsProps, type NewAttachment } from "./Chips";
export { ProgressRing } from "./ProgressRing";
export {
  FilePickerContext,
  RecorderSlot,
  NO_RECORDER,
  useFilePicker,
  useRecorder,
  type FilePicker,
  type PickedFiles,
  type Recorder,
  type ClipMode,
} from "./context";
export {
  MAX_FILES,
  TOO_MANY_FILES,
  CLIP_ALONE,
  SENDING_PAUSED,
  attachBlock,
  pastedName,
  namePasted,
  isPictureFile,
} from "./rules";
export { shareFiles, takeSharedFiles, SHARE_FILES_EVENT } from "./shareQueue";
export { FILES_DROPPED_EVENT, dropRegion, takesDrop, type FilesDropped } from "./drop";
