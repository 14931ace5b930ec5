import type { ReactNode } from "react";
import type { FileRecord } from "../../messages";
import { ClipPlayer } from "../../clips";
import { formatSize } from "../../lib/dates";
import { Button, Icon } from "../../ui";
import { fileLook, isTextPreviewable, previewKind } from "../rules";
import { ImageViewer } from "./ImageViewer";
import { PdfViewer } from "./pdf/PdfViewer";
import { TextViewer } from "./TextViewer";
import { TEXT_VIEW_LIMIT, metaLine } from "./text";

export interface StageProps {
  file: FileRecord;
  url: string;
  /** A load failed: the answer's status, or null. */
  onFail: (status: number | null) => void;
  /** A picture or player failed, so the status has to be asked for. */
  onMediaFail: () => void;
  onDownload: () => void;
  onOpen: () => void;
}

/** What the viewer shows for a file, by its preview kind. */
export function Stage({ file, url, onFail, onMediaFail, onDownload, onOpen }: StageProps) {
  const kind = previewKind(file);
  const name = file.name ?? "File";
  if (kind === "image" || kind === "svg") {
    return <ImageViewer key={url} url={url} name={name} onFail={onMediaFail} />;
  }
  if (kind === "pdf") return <PdfViewer key={url} url={url} onFail={onFail} />;
  if (kind === "audio_clip" || (kind === "video" && file.clip)) {
    return (
      <div className="pm-viewer__center" data-empty-stage="">
        <ClipPlayer file={{ ...file, url }} />
      </div>
    );
  }
  if (kind === "video") {
    return (
      <div className="pm-viewer__center" data-empty-stage="">
        <video className="pm-viewer__video" src={url} controls onError={onMediaFail} />
      </div>
    );
  }
  if (kind === "audio") {
    return (
      <Card file={file}>
        <audio className="pm-viewer__audio" src={url} controls onError={onMediaFail} />
      </Card>
    );
  }
  const tooLarge = isTextPreviewable(kind) && (file.size ?? 0) > TEXT_VIEW_LIMIT;
  if (isTextPreviewable(kind) && !tooLarge) {
    return <TextViewer key={url} file={file} url={url} kind={kind} onFail={onFail} />;
  }
  const look = fileLook(file);
  return (
    <Card file={file}>
      <p className="pm-viewer__card-meta">
        {metaLine(look.label, file.size != null ? formatSize(file.size) : "", file.contentType)}
      </p>
      <p className="pm-viewer__message">
        {tooLarge ? "It's too large to preview here." : "There's no preview for this kind of file."}
      </p>
      <div className="pm-viewer__card-actions">
        <Button variant="primary" icon="download" onClick={onDownload}>
          Download
        </Button>
        <Button variant="secondary" icon="external-link" onClick={onOpen}>
          Open in browser
        </Button>
      </div>
    </Card>
  );
}

function Card({ file, children }: { file: FileRecord; children: ReactNode }) {
  return (
    <div className="pm-viewer__center" data-empty-stage="">
      <div className="pm-viewer__card">
        <Icon name={fileLook(file).icon} size={40} />
        <p className="pm-viewer__card-name">{file.name ?? "File"}</p>
        {children}
      </div>
    </div>
  );
}
