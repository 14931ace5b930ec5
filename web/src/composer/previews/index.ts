// Link previews of the text being written.
export {
  ComposerPreviews,
  useSettledCandidates,
  PREVIEW_WAIT_MS,
  type ComposerPreviewsProps,
} from "./ComposerPreviews";
