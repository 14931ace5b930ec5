// How a file is told apart: preview kind, look, who can open it, and the CSV reader.
// (Contract stub: the owner replaces the bodies and keeps the names.)
import type { IconName } from "../../ui";

export interface FileLike {
  name?: string;
  contentType?: string;
  clip?: { kind?: string } | null;
}

export type PreviewKind =
  "audio_clip" | "video" | "svg" | "image" | "pdf" | "audio" | "markdown" | "csv" | "text" | "none";

export function previewKind(_file: FileLike): PreviewKind {
  return "none";
}

export function isTextPreviewable(kind: PreviewKind): boolean {
  return kind === "text" || kind === "markdown" || kind === "csv";
}

/** The preview the server renders for a file: text, pdf or none. */
export function serverPreviewKind(_file: FileLike): "text" | "pdf" | null {
  return null;
}

export type LookKind =
  "image" | "video" | "audio" | "pdf" | "sheet" | "slides" | "zip" | "doc" | "code" | "file";

export interface FileLook {
  kind: LookKind;
  label: string;
  icon: IconName;
}

export function fileLook(_file: FileLike): FileLook {
  return { kind: "file", label: "File", icon: "file" };
}

export interface CsvResult {
  rows: string[][];
  truncated: boolean;
}

export function readCsv(
  _text: string,
  _options?: { delimiter?: string; limit?: number },
): CsvResult {
  return { rows: [], truncated: false };
}
