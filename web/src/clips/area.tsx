// What clips add: the recorder around the workspace, the player in rows, and Transcription in
// Settings (a chunk of its own). The player is drawn in rows with its box from the first
// frame, so it is not held back for a chunk.
import { own, type Area } from "../app/plug";
import { ClipRecorderProvider } from "./recorder/Provider";
import { ClipPlayer } from "./player";
import { TranscriptionPart } from "./lazy";

export const clipsArea: Area = {
  name: "clips",
  providers: { clipRecorder: ClipRecorderProvider },
  messageSlots: { clipPlayer: (file) => <ClipPlayer file={file} /> },
  settingsPages: { "account:device/transcription": own(TranscriptionPart) },
};
