// "Transcription" in Settings › Account (desktop shell only).
export { TranscriptionPart, type TranscriptionPartProps } from "./TranscriptionPart";
export { ModelDownloads, modelDownloads } from "./downloads";
