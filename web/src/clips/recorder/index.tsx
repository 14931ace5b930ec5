// The clip recorder: the composer's recorder slot, the recorder dialog and the recorded-clip
// preview.
export { ClipRecorderProvider } from "./Provider";
export { ClipRecorder, type ClipRecorderProps } from "./Recorder";
export { RecordedClip, type RecordedClipProps } from "./RecordedClip";
export {
  RecordingSession,
  type ClipMediaRecorder,
  type Composite,
  type Meter,
  type Phase,
  type RecorderEnv,
  type Snapshot,
  type VideoSource,
} from "./session";
