// The recorded clip in the composer before it is sent: the player, its name and size (or its
// share of the upload), "Record again" and "Discard clip".
import { useEffect, useState } from "react";
import type { FileProgress } from "../../files/progress";
import { UploadBar, UploadText } from "../../files/UploadShare";
import { clipOf } from "../../lib/api/upload";
import { clockDuration, formatSize } from "../../lib/dates";
import type { FileRecord } from "../../messages";
import { Icon, IconButton } from "../../ui";
import { ClipPlayer } from "../player";
import { clipMetaOf } from "../rules";
import "./recorder.css";

export interface RecordedClipProps {
  file: File;
  /** Its share of the upload while sending. */
  share?: FileProgress | null;
  sending?: boolean;
  onRecordAgain?: () => void;
  onDiscard: () => void;
}

/** The clip as the player reads a sent one, on addresses of this page's own. */
function useLocalRecord(file: File): FileRecord | null {
  const [record, setRecord] = useState<FileRecord | null>(null);
  useEffect(() => {
    const meta = clipMetaOf(file) ?? clipOf(file)?.meta;
    const poster = clipOf(file)?.poster ?? null;
    const url = URL.createObjectURL(file);
    const posterUrl = poster ? URL.createObjectURL(poster) : null;
    const clip = meta
      ? { ...meta, posterUrl, transcriptStatus: null, transcriptEngine: null }
      : null;
    setRecord({ name: file.name, contentType: file.type, size: file.size, url, clip });
    return () => {
      URL.revokeObjectURL(url);
      if (posterUrl) URL.revokeObjectURL(posterUrl);
    };
  }, [file]);
  return record;
}

export function RecordedClip({
  file,
  share,
  sending,
  onRecordAgain,
  onDiscard,
}: RecordedClipProps) {
  const record = useLocalRecord(file);
  const meta = clipMetaOf(file) ?? clipOf(file)?.meta;
  const video = meta?.kind === "video_clip";
  const length = clockDuration(Math.round((meta?.durationMs ?? 0) / 1000));
  return (
    <li
      className="pm-recorded-clip"
      data-kind={video ? "video" : "audio"}
      data-stage={share?.stage}
      aria-label={file.name}
    >
      {record && (
        <div className="pm-recorded-clip__player">
          <ClipPlayer file={record} title="Your voice clip" />
        </div>
      )}
      <div className="pm-recorded-clip__row">
        <span className="pm-recorded-clip__icon" aria-hidden="true">
          <Icon name={video ? "video" : "mic"} />
        </span>
        <UploadText
          block="pm-recorded-clip"
          name={file.name}
          idle={`${length} · ${formatSize(file.size)}`}
          share={share}
        />
        {onRecordAgain && !sending && (
          <IconButton icon="rotate-ccw" size="sm" label="Record again" onClick={onRecordAgain} />
        )}
        {!sending && <IconButton icon="x" size="sm" label="Discard clip" onClick={onDiscard} />}
      </div>
      <UploadBar block="pm-recorded-clip" share={share} />
    </li>
  );
}
