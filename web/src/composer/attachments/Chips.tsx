// The chips above the composer's text: new files with a thumbnail or icon, files already in the
// workspace, or the one clip; while sending, each file's share of the upload.
import { RecordedClip } from "../../clips/recorder";
import { uploadProgress } from "../../files/progress";
import { UploadBar, UploadText } from "../../files/UploadShare";
import { formatSize } from "../../lib/dates";
import type { FileRecord } from "../../messages";
import { Icon, IconButton, Isolate } from "../../ui";
import { chipIcon } from "./rules";

export interface NewAttachment {
  id: string;
  file: File;
  /** Object URL of a picture's thumbnail, revoked when the chip goes. */
  thumb: string | null;
}

export interface AttachmentChipsProps {
  files: readonly NewAttachment[];
  existing: readonly FileRecord[];
  clip: NewAttachment | null;
  progress: { fraction: number } | null;
  sending: boolean;
  onRemove(id: string): void;
  onPreview?: (file: FileRecord) => void;
  onRecordAgain?: () => void;
}

export function AttachmentChips({
  files,
  existing,
  clip,
  progress,
  sending,
  onRemove,
  onPreview,
  onRecordAgain,
}: AttachmentChipsProps) {
  const outgoing = clip ? [clip] : files;
  const shares = progress
    ? uploadProgress(
        outgoing.map((item) => item.file.size),
        progress.fraction,
      )
    : null;

  const chip = (item: NewAttachment, index: number) => {
    const share = shares?.[index];
    const { file } = item;
    return (
      <li key={item.id} className="pm-attachment" data-stage={share?.stage}>
        {item.thumb ? (
          <img className="pm-attachment__thumb" src={item.thumb} alt="" />
        ) : (
          <span className="pm-attachment__icon" aria-hidden="true">
            <Icon name={chipIcon(file)} />
          </span>
        )}
        <UploadText
          block="pm-attachment"
          name={file.name}
          idle={formatSize(file.size)}
          share={share}
        />
        <UploadBar block="pm-attachment" share={share} />
        {!sending && (
          <IconButton
            icon="x"
            size="sm"
            label={`Remove ${file.name}`}
            onClick={() => onRemove(item.id)}
          />
        )}
      </li>
    );
  };

  return (
    <ul className="pm-attachments" aria-label="Attachments">
      {clip ? (
        <RecordedClip
          key={clip.id}
          file={clip.file}
          share={shares?.[0]}
          sending={sending}
          onRecordAgain={onRecordAgain}
          onDiscard={() => onRemove(clip.id)}
        />
      ) : (
        files.map((item, i) => chip(item, i))
      )}
      {existing.map((file) => {
        const name = file.name ?? "File";
        return (
          <li key={file.id} className="pm-attachment pm-attachment--existing">
            <span className="pm-attachment__icon" aria-hidden="true">
              <Icon name={chipIcon({ name, type: file.contentType ?? "" })} />
            </span>
            <span className="pm-attachment__text">
              {onPreview ? (
                <button
                  type="button"
                  className="pm-attachment__name pm-attachment__name--button"
                  onClick={() => onPreview(file)}
                >
                  <Isolate>{name}</Isolate> · already in Pellmora
                </button>
              ) : (
                <span className="pm-attachment__name">{name} · already in Pellmora</span>
              )}
              <span className="pm-attachment__tag">In Pellmora</span>
            </span>
            {!sending && (
              <IconButton
                icon="x"
                size="sm"
                label={`Remove ${name}`}
                onClick={() => onRemove(file.id!)}
              />
            )}
          </li>
        );
      })}
    </ul>
  );
}
