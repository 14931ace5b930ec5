// The full-window viewer and the small previews it shares with the detail panel and the cards.
export { FileViewer, type FileViewerProps, type ViewerItem } from "./FileViewer";
export { DetailPreview, type DetailPreviewProps } from "./DetailPreview";
export { HtmlFrame, type HtmlFrameProps, THUMBNAIL_LAYOUT_WIDTH } from "./HtmlFrame";
export { lockedHtml, LOCKED_POLICY } from "./lockedHtml";
export { PdfThumbnail, type PdfThumbnailProps } from "./pdf/PdfThumbnail";
export { PdfViewer, type PdfViewerProps } from "./pdf/PdfViewer";
export { LoadError, fetchText } from "./fetching";
