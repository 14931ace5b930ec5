// The full-window viewer and the small previews it shares. (Contract stub.)
import type { ReactNode } from "react";
import type { FileRecord } from "../../messages";

export interface ViewerItem {
  file: FileRecord;
  sharedBy?: string;
  when?: string;
  where?: string;
  showInConversation?: () => void;
  shareIn?: () => void;
}

export interface FileViewerProps {
  items: ViewerItem[];
  index: number;
  onIndexChange: (index: number) => void;
  onClose: () => void;
  /** A fresh address for a file id, or null when it is gone. */
  refresh: (fileId: string) => Promise<string | null>;
  onViewed?: (file: FileRecord) => void;
  /** The side panel (the file's tabs) and whether it starts open. */
  side?: (file: FileRecord) => ReactNode;
  sideOpen?: boolean;
}

export function FileViewer(_props: FileViewerProps) {
  return null;
}

export function DetailPreview(_props: { file: FileRecord; onOpen: () => void }) {
  return null;
}

export interface PdfThumbnailProps {
  url: string;
  width?: number;
  onPages?: (count: number) => void;
  onFail?: (status: number | null) => void;
}

export function PdfThumbnail(_props: PdfThumbnailProps) {
  return null;
}

/** The page text with the locked-down policy first. */
export function lockedHtml(text: string): string {
  return text;
}

export function HtmlFrame(_props: {
  html: string;
  title: string;
  thumbnail?: boolean;
  tall?: boolean;
}) {
  return null;
}
