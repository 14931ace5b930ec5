import { useEffect, useRef, useState, type ReactNode } from "react";
import { Button, ConfirmButton, useToast } from "../ui";
import { CropDialog, type CropDialogProps } from "./CropDialog";
import { openPicture, pictureFileProblem, PICTURE_TYPES, type OpenedPicture } from "./picture";

export interface PicturePickerProps {
  preview: ReactNode;
  hasPicture: boolean;
  /** The word for the picture: "photo", "logo". */
  label: string;
  cropTitle: string;
  /** Why uploading isn't possible; shown in place of the note. */
  disabledReason?: string | null;
  note?: ReactNode;
  /** A circular frame in the crop dialog. */
  round?: boolean;
  /** Receives the cropped picture; a rejection shows in the crop dialog. */
  onUpload(picture: Blob): Promise<void>;
  onRemove?(): void | Promise<void>;
  /** Decodes a chosen file; the page's image decoder by default. */
  open?: (file: Blob) => Promise<OpenedPicture>;
  encode?: CropDialogProps["encode"];
}

/** A picture with upload, change and remove; uploads go through the square crop. */
export function PicturePicker({
  preview,
  hasPicture,
  label,
  cropTitle,
  disabledReason,
  note,
  round,
  onUpload,
  onRemove,
  open = openPicture,
  encode,
}: PicturePickerProps) {
  const toast = useToast();
  const input = useRef<HTMLInputElement>(null);
  const [opened, setOpened] = useState<OpenedPicture | null>(null);

  // The object address of an open picture goes when the dialog does.
  useEffect(() => () => opened?.close(), [opened]);
  // A picture still decoding when the picker goes is let go as soon as it is ready.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const choose = async (file: File | undefined) => {
    if (input.current) input.current.value = "";
    if (!file) return;
    const problem = pictureFileProblem(file);
    if (problem) {
      toast(problem, { tone: "danger" });
      return;
    }
    try {
      const picture = await open(file);
      if (mounted.current) setOpened(picture);
      else picture.close();
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
    }
  };

  const remove = async () => {
    try {
      await onRemove?.();
    } catch (error) {
      toast(error instanceof Error ? error.message : String(error), { tone: "danger" });
    }
  };

  return (
    <div className="pm-picture-picker">
      <div className="pm-picture-picker__preview">{preview}</div>
      <div className="pm-picture-picker__body">
        <div className="pm-picture-picker__actions">
          <Button
            variant="secondary"
            size="sm"
            icon="upload"
            disabled={!!disabledReason}
            onClick={() => input.current?.click()}
          >
            {hasPicture ? `Change ${label}` : `Upload a ${label}`}
          </Button>
          {hasPicture && onRemove && (
            <ConfirmButton
              variant="ghost"
              confirmLabel={`Remove the ${label}`}
              onConfirm={() => void remove()}
            >
              Remove
            </ConfirmButton>
          )}
        </div>
        {(disabledReason || note) && (
          <p className="pm-picture-picker__note">{disabledReason || note}</p>
        )}
        <input
          ref={input}
          type="file"
          accept={PICTURE_TYPES}
          hidden
          aria-label={`Choose a ${label}`}
          onChange={(event) => void choose(event.target.files?.[0])}
        />
      </div>
      {opened && (
        <CropDialog
          picture={opened}
          title={cropTitle}
          round={round}
          encode={encode}
          onUse={onUpload}
          onClose={() => setOpened(null)}
        />
      )}
    </div>
  );
}
