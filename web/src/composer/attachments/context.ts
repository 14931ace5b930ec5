// What later parts of the app lend the composer: the finder for files already in the
// workspace, and the clip recorder. Without a value the composer falls back to the system file
// chooser, and the clip buttons say recording isn't available.
import { createContext, useContext } from "react";
import type { FileRecord } from "../../messages";

export interface PickedFiles {
  /** Files from this computer, to upload. */
  uploads: File[];
  /** Files already in the workspace. */
  files: FileRecord[];
}

export interface FilePicker {
  /** Opens the finder for at most `remaining` files; nothing when it was cancelled. */
  pick(remaining: number): Promise<PickedFiles | null | undefined>;
  preview?(file: FileRecord): void;
}

export const FilePickerContext = createContext<FilePicker | null>(null);

export function useFilePicker(): FilePicker | null {
  return useContext(FilePickerContext);
}

export type ClipMode = "voice" | "video";

export interface Recorder {
  /** Starts recording; `done` receives the finished clip (a file carrying clip metadata). */
  record(mode: ClipMode, done: (clip: File) => void): void;
}

export const RecorderSlot = createContext<Recorder | null>(null);

export function useRecorder(): Recorder | null {
  return useContext(RecorderSlot);
}

/** What the clip buttons and /clip say while no recorder is mounted. */
export const NO_RECORDER = "Recording clips isn't available in this version.";
