export { LinkPreviews, type LinkPreviewsProps } from "./LinkPreviews";
export { PreviewCard, type PreviewCardProps } from "./PreviewCard";
export {
  knownPreview,
  loadPreview,
  parsePreview,
  subscribePreviews,
  type LinkPreview,
  type PreviewApi,
} from "./previewCache";
export { previewColor } from "./color";
export { useLoadedPreviews } from "./useLoadedPreviews";
