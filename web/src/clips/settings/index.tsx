/** "Transcription" in Settings › Account (desktop shell only). */
export function TranscriptionPart() {
  return null;
}
