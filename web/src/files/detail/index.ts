// The file detail panel, its tabs, "Share publicly" and the Public links settings. (Contract stub.)
import type { FileRecord } from "../../messages";

export type FileTab = "discussion" | "versions" | "links";

export interface FileDetailPanelProps {
  file: FileRecord;
  onClose: () => void;
  /** Drawn over the view rather than beside it. */
  overlay?: boolean;
}

export function FileDetailPanel(_props: FileDetailPanelProps) {
  return null;
}

/** The Discussion, Versions and Public links tabs (the detail panel and the viewer's side). */
export function FileTabs(_props: { file: FileRecord; initial?: FileTab }) {
  return null;
}

/** "Public links" in workspace settings. */
export function PublicLinksSettings() {
  return null;
}
