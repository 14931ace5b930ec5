// Preview cards under messages. (Contract stub.)
import type { ReactNode } from "react";
import type { FileRecord } from "../../messages";

/** The message row's inline preview: a card, or undefined when the file has none here. */
export function inlinePreview(_file: FileRecord): ReactNode | undefined {
  return undefined;
}
