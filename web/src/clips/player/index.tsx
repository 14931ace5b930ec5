// The clip player for message rows, the file viewer and the composer's preview.
export {
  ClipPlayer,
  ClipPlayerView,
  type ClipPlayerProps,
  type ClipPlayerViewProps,
} from "./ClipPlayer";
export { transcriptSource } from "./rules";
