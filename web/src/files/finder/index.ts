// "Attach a file": the composer's finder. (Contract stub.)
import type { PickedFiles } from "../../composer/attachments";
import type { FileRecord } from "../../messages";

export interface AttachFinderProps {
  /** The most files the message can still take. */
  max: number;
  onDone: (picked: PickedFiles | null) => void;
  onPreview?: (file: FileRecord) => void;
}

export function AttachFinder(_props: AttachFinderProps) {
  return null;
}
