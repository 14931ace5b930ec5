import { createContext, useContext, type ReactNode } from "react";
import type { FileRecord, MessageRecord } from "../../messages";

export interface FileContextValue {
  /** Opens the viewer on `fileId` among `files`; `side` opens that tab of the side panel. */
  open(
    files: FileRecord[],
    fileId: string,
    options?: { side?: "discussion" | "versions" | "links" },
  ): void;
  openMessage(message: MessageRecord, files: FileRecord[], file: FileRecord): void;
  /** "Share {what} in…" for these files. */
  shareIn(files: FileRecord[]): void;
}

const NONE: FileContextValue = { open() {}, openMessage() {}, shareIn() {} };
const Context = createContext<FileContextValue>(NONE);

export function useFileContext(): FileContextValue {
  return useContext(Context);
}

export function FileContextProvider({ children }: { children: ReactNode }) {
  return <Context.Provider value={NONE}>{children}</Context.Provider>;
}
