// Clip rules: limits, formats and names, the waveform, the level meter, the clock, the MP4
// rewrite and the recorder's error texts.
export {
  AUDIO_BITS_PER_SECOND,
  DEFAULT_UPLOAD_CAP,
  MAX_CLIP_MS,
  VIDEO_PROFILES,
  clipLimits,
  fitMs,
  uploadCap,
  type ClipLimits,
  type VideoProfile,
} from "./limits";
export {
  VIDEO_TYPES,
  VOICE_TYPES,
  baseType,
  chooseFormat,
  clipExtension,
  clipFileName,
  type ClipKind,
} from "./formats";
export { WAVEFORM_BARS, waveformBuckets, waveformSummary } from "./waveform";
export { LEVEL_EVERY_MS, LEVELS_KEPT, barCount, levelOf, meterBars } from "./meter";
export { ClipClock, timeText } from "./clock";
export { indexFirst } from "./mp4";
export {
  CANT_RECORD,
  CANT_SHARE_SCREEN,
  NOTHING_RECORDED,
  SCREEN_NOT_OFFERED,
  mediaErrorText,
  type MediaDevice,
} from "./errors";
export {
  COMPOSITE_FALLBACK,
  bubbleRect,
  fitInside,
  middleSquare,
  posterSize,
  type Rect,
} from "./layout";
export {
  clipFile,
  clipMeta,
  clipMetaOf,
  joinRecording,
  type ClipFile,
  type ClipMeta,
} from "./clipFile";
