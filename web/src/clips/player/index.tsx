import type { FileRecord } from "../../messages";

export interface ClipPlayerProps {
  file: FileRecord;
  /** The audio player's title: "Voice message" by default. */
  title?: string;
}

export function ClipPlayer(_props: ClipPlayerProps) {
  return null;
}
