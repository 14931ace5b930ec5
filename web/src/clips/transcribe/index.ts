// Transcribing clips: the engine setting and choice, the audio for this computer's engine, the
// server's transcript calls and the order the ways are tried in.
export * from "./engine";
export * from "./audio";
export * from "./client";
export * from "./transcribe";
export { useClipTranscription, type ClipTranscription } from "./useClipTranscription";
