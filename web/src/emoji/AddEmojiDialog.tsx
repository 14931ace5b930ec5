import { useEffect, useId, useRef, useState } from "react";
import { errorText } from "../lib/api";
import { postCustomEmoji, type CustomEmoji, type CustomEmojiApi } from "../lib/api/customEmoji";
import { Banner, Button, Field, Modal, TextInput } from "../ui";
import {
  EMOJI_TYPES,
  EmojiFileError,
  NAME_HINT,
  NO_FILE_STORAGE,
  UNREADABLE,
  browserPictureTools,
  nameProblem,
  prepareEmojiFile,
  suggestName,
  typedName,
  type PictureTools,
  type PreparedEmoji,
} from "./addEmoji";
import { customEmojiSnapshot, replaceCustomEmoji } from "./customStore";
import "./emoji.css";

export interface AddEmojiDialogProps {
  api: CustomEmojiApi;
  onClose: () => void;
  /** Whether the workspace has file storage; without it the dialog only explains. */
  storageReady?: boolean;
  onAdded?: (emoji: CustomEmoji) => void;
  /** For tests: decoding and encoding pictures. */
  tools?: PictureTools;
}

interface Chosen extends PreparedEmoji {
  preview: string;
}

/** "Add an emoji": a picture (redrawn small when needed) and its :name:. */
export function AddEmojiDialog({
  api,
  onClose,
  storageReady = true,
  onAdded,
  tools = browserPictureTools,
}: AddEmojiDialogProps) {
  const inputId = useId();
  const fileInput = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [fileError, setFileError] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [sendError, setSendError] = useState<string | null>(null);
  const pick = useRef(0);

  useEffect(() => {
    if (!chosen) return;
    return () => URL.revokeObjectURL(chosen.preview);
  }, [chosen]);

  const choose = async (file: File | undefined) => {
    if (!file) return;
    const ticket = ++pick.current;
    setFileError(null);
    setSendError(null);
    try {
      const prepared = await prepareEmojiFile(file, file.name, tools);
      if (ticket !== pick.current) return;
      setChosen({ ...prepared, preview: URL.createObjectURL(prepared.file) });
      setName((current) => current || suggestName(file.name));
    } catch (error) {
      if (ticket !== pick.current) return;
      setChosen(null);
      setFileError(error instanceof EmojiFileError ? error.message : UNREADABLE);
    }
  };

  const problem = name ? nameProblem(name) : null;
  const ready = !!chosen && !!name && !problem && !busy;

  const submit = async () => {
    if (!chosen || !ready) return;
    setBusy(true);
    setSendError(null);
    try {
      const added = await postCustomEmoji(api, name, chosen.file, chosen.fileName);
      if (added && !customEmojiSnapshot().some((e) => e.name === added.name)) {
        replaceCustomEmoji([...customEmojiSnapshot(), added]);
      }
      if (added) onAdded?.(added);
      onClose();
    } catch (error) {
      setSendError(errorText(error));
      setBusy(false);
    }
  };

  if (!storageReady) {
    return (
      <Modal onClose={onClose} header="Add an emoji" width={420}>
        <p className="pm-add-emoji__note">{NO_FILE_STORAGE}</p>
      </Modal>
    );
  }

  return (
    <Modal
      onClose={onClose}
      header="Add an emoji"
      width={420}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ready} onClick={() => void submit()}>
            {busy ? "Adding…" : "Add emoji"}
          </Button>
        </>
      }
    >
      <form
        className="pm-add-emoji"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <div className="pm-add-emoji__picture">
          <span className="pm-add-emoji__preview" aria-hidden={!chosen}>
            {chosen && <img src={chosen.preview} alt="The chosen picture" />}
          </span>
          <div>
            <input
              ref={fileInput}
              id={inputId}
              type="file"
              accept={EMOJI_TYPES.join(",")}
              className="pm-add-emoji__file"
              aria-label="Picture"
              onChange={(e) => {
                void choose(e.target.files?.[0]);
                e.target.value = "";
              }}
            />
            <Button variant="secondary" icon="image" onClick={() => fileInput.current?.click()}>
              {chosen ? "Choose another picture" : "Choose a picture"}
            </Button>
            {fileError && (
              <div className="pm-field__error" role="alert">
                {fileError}
              </div>
            )}
          </div>
        </div>
        <Field label="Name" hint={NAME_HINT} error={problem}>
          <TextInput
            value={name}
            mono
            placeholder="party-parrot"
            onChange={(e) => setName(typedName(e.target.value))}
          />
        </Field>
        {sendError && <Banner tone="danger">{sendError}</Banner>}
      </form>
    </Modal>
  );
}
