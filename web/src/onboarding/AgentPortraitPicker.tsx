import { useId, useRef, type KeyboardEvent } from "react";
import { Button, PORTRAIT_IDS, portraitUrl, type PortraitId } from "../ui";
import type { Appearance } from "../lib/api/portraits";
import { PicturePicker, type PicturePickerProps } from "./PicturePicker";
import { readAsDataUrl } from "./picture";

export const PHOTO_UNREADABLE = "Couldn't prepare the photo.";

/** Any portrait, with equal chances. */
export function randomPortrait(random: () => number = Math.random): PortraitId {
  return PORTRAIT_IDS[Math.floor(random() * PORTRAIT_IDS.length) % PORTRAIT_IDS.length]!;
}

/** A random portrait; the next one in order when it would be the current one. */
export function shufflePortrait(current: PortraitId, random: () => number = Math.random) {
  const picked = randomPortrait(random);
  if (picked !== current) return picked;
  return PORTRAIT_IDS[(PORTRAIT_IDS.indexOf(current) + 1) % PORTRAIT_IDS.length]!;
}

const portraitName = (id: string) => id.replace(/-/g, " ");

export interface AgentPortraitPickerProps {
  value: Appearance;
  onChange(value: Appearance): void;
  /** The workspace can store files, so a photo can go to the server. */
  canStoreFiles: boolean;
  random?: () => number;
  /** Passed to the photo's picture picker (tests). */
  pictureTools?: Pick<PicturePickerProps, "open" | "encode">;
  readPhoto?: (picture: Blob) => Promise<string>;
}

export function AgentPortraitPicker({
  value,
  onChange,
  canStoreFiles,
  random,
  pictureTools,
  readPhoto = readAsDataUrl,
}: AgentPortraitPickerProps) {
  const grid = useRef<HTMLDivElement>(null);
  const labelId = useId();
  const at = PORTRAIT_IDS.indexOf(value.portraitId);

  const pick = (id: PortraitId, focus = false) => {
    onChange({ portraitId: id });
    if (focus) {
      grid.current
        ?.querySelector<HTMLElement>(`[data-portrait="${id}"]`)
        ?.focus({ preventScroll: true });
    }
  };

  const onKey = (event: KeyboardEvent) => {
    const n = PORTRAIT_IDS.length;
    const moves: Record<string, number> = {
      ArrowRight: (at + 1) % n,
      ArrowDown: (at + 1) % n,
      ArrowLeft: (at - 1 + n) % n,
      ArrowUp: (at - 1 + n) % n,
      Home: 0,
      End: n - 1,
    };
    const to = moves[event.key];
    if (to === undefined) return;
    event.preventDefault();
    pick(PORTRAIT_IDS[to]!, true);
  };

  const upload = async (picture: Blob) => {
    let photo: string;
    try {
      photo = await readPhoto(picture);
    } catch {
      throw new Error(PHOTO_UNREADABLE);
    }
    onChange({ portraitId: value.portraitId, customPhoto: photo });
  };

  return (
    <div className="pm-portrait-picker">
      <div className="pm-portrait-picker__head">
        <span className="pm-field__label" id={labelId}>
          Agent picture
        </span>
        <Button
          variant="ghost"
          size="sm"
          icon="refresh-cw"
          onClick={() => onChange({ portraitId: shufflePortrait(value.portraitId, random) })}
        >
          Shuffle
        </Button>
      </div>
      <div
        ref={grid}
        className="pm-portrait-picker__grid"
        role="radiogroup"
        aria-labelledby={labelId}
        onKeyDown={onKey}
      >
        {PORTRAIT_IDS.map((id) => {
          const checked = id === value.portraitId && !value.customPhoto;
          const focusable = id === value.portraitId;
          return (
            <button
              key={id}
              type="button"
              role="radio"
              aria-checked={checked}
              aria-label={portraitName(id)}
              data-portrait={id}
              tabIndex={focusable ? 0 : -1}
              className="pm-portrait-picker__option"
              onClick={() => pick(id)}
            >
              <img src={portraitUrl(id)} alt="" width={44} height={44} draggable={false} />
            </button>
          );
        })}
      </div>
      <PicturePicker
        label="photo"
        cropTitle="Agent profile picture"
        round
        hasPicture={!!value.customPhoto}
        preview={
          <img
            className="pm-portrait-picker__current"
            src={value.customPhoto ?? portraitUrl(value.portraitId)}
            alt=""
            width={48}
            height={48}
          />
        }
        note={
          canStoreFiles
            ? "Choose a portrait or upload your own photo."
            : "Choose a portrait or upload a photo. It stays on this device until workspace file storage is set up."
        }
        onUpload={upload}
        onRemove={() => onChange({ portraitId: value.portraitId })}
        {...pictureTools}
      />
    </div>
  );
}
