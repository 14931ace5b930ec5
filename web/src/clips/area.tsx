// What clips add: the recorder around the workspace, the player in rows, and Transcription in
// Settings. The player and Transcription are chunks of their own.
import { own, type Area } from "../app/plug";
import { ClipRecorderProvider } from "./recorder/Provider";
import { ClipPlayer, TranscriptionPart } from "./lazy";

export const clipsArea: Area = {
  name: "clips",
  providers: { clipRecorder: ClipRecorderProvider },
  messageSlots: { clipPlayer: (file) => <ClipPlayer file={file} /> },
  settingsPages: { "account:device/transcription": own(TranscriptionPart) },
  preload: [ClipPlayer.preload, TranscriptionPart.preload],
};
