// Voice and video clips: the recorder, the player and transcription. (Contract stub.)
export { ClipRecorderProvider } from "./recorder";
export { ClipPlayer, type ClipPlayerProps } from "./player";
export { TranscriptionPart } from "./settings";
