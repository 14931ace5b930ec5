// "Set a status": emoji, text, presets and "Clear after", opened through the bus.
import { useRef, useState } from "react";
import { createPortal } from "react-dom";
import { errorText } from "../lib/api/errors";
import { useWorkspace } from "../lib/live";
import { EmojiGlyph, EmojiPicker } from "../emoji";
import {
  Button,
  DateTimePicker,
  Field,
  Icon,
  Modal,
  Select,
  TextInput,
  useToast,
  usePopoutDocument,
} from "../ui";
import { placementStyle, usePopupPlacement, usePopupState } from "../ui/popup";
import { useSaveMe } from "./me";
import {
  CLEAR_AFTER,
  STATUS_PRESETS,
  activeStatus,
  ownStatus,
  clearAfterTime,
  proposedCustomTime,
  type ClearAfter,
} from "./status";
import "./profile.css";

export const STATUS_TEXT_MAX = 100;
export const PASSED_TIME = "Pick a time that hasn't passed yet.";
export const NO_CUSTOM_EMOJI = "Add custom emoji under Settings › Workspace › Custom emoji.";
const PICKER_W = 352;
const PICKER_H = 440;

const clearAfterLabel = (value: ClearAfter) =>
  CLEAR_AFTER.find((c) => c.value === value)?.label ?? "";

/** The "Set a status" dialog, opened through the bus. */
export function StatusDialog({ onClose }: { onClose: () => void }) {
  const ws = useWorkspace();
  const toast = useToast();
  const saveMe = useSaveMe();
  // Opens on the active status; one with an end opens on that end as a chosen time.
  const [start] = useState(() => activeStatus(ownStatus(ws.user, ws.me)));
  const [emoji, setEmoji] = useState(start?.emoji ?? "");
  const [text, setText] = useState(start?.text ?? "");
  const [clearAfter, setClearAfter] = useState<ClearAfter>(start?.expiresAt ? "custom" : "never");
  const [custom, setCustom] = useState<Date | null>(() =>
    start?.expiresAt ? new Date(start.expiresAt) : null,
  );
  const [pickerError, setPickerError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const trimmed = text.trim();
  const empty = !emoji && !trimmed;
  const passed =
    clearAfter === "custom" && (!custom || custom.getTime() <= Date.now()) ? PASSED_TIME : null;
  const timeError = clearAfter === "custom" ? (pickerError ?? passed) : null;

  const chooseClearAfter = (value: ClearAfter) => {
    setClearAfter(value);
    if (value === "custom" && !custom) setCustom(proposedCustomTime());
  };

  const run = async (fields: { status: unknown }, done: string) => {
    setBusy(true);
    try {
      await saveMe(fields);
      toast(done);
      onClose();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };

  const save = () => {
    if (empty || timeError || busy) return;
    const expiresAt = clearAfterTime(clearAfter, new Date(), custom);
    // The clock may have passed the chosen time while the dialog stood open.
    if (clearAfter === "custom" && (!expiresAt || Date.parse(expiresAt) <= Date.now())) return;
    void run({ status: { emoji, text: trimmed, expiresAt } }, "Status set");
  };

  return (
    <Modal
      onClose={onClose}
      header="Set a status"
      width={480}
      className="pm-status-dialog"
      footer={
        <>
          {start && (
            <Button
              variant="ghost"
              className="pm-status-dialog__clear"
              disabled={busy}
              onClick={() => void run({ status: null }, "Status cleared")}
            >
              Clear status
            </Button>
          )}
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={empty || !!timeError || busy} onClick={save}>
            Save
          </Button>
        </>
      }
    >
      <form
        className="pm-status-dialog__form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <div className="pm-status-dialog__line">
          <EmojiButton emoji={emoji} onPick={setEmoji} />
          <TextInput
            aria-label="Status"
            placeholder="What's your status?"
            maxLength={STATUS_TEXT_MAX}
            value={text}
            autoFocus
            onChange={(event) => setText(event.target.value)}
          />
          {!empty && (
            <button
              type="button"
              className="pm-status-dialog__reset"
              aria-label="Empty the status"
              onClick={() => {
                setEmoji("");
                setText("");
              }}
            >
              <Icon name="x" size={14} />
            </button>
          )}
        </div>
        {empty && (
          <ul className="pm-status-presets" aria-label="Suggestions">
            {STATUS_PRESETS.map((preset) => (
              <li key={preset.text}>
                <button
                  type="button"
                  className="pm-status-preset"
                  onClick={() => {
                    setEmoji(preset.emoji);
                    setText(preset.text);
                    chooseClearAfter(preset.clearAfter);
                  }}
                >
                  <span className="pm-status-preset__emoji" aria-hidden>
                    {preset.emoji}
                  </span>
                  <span className="pm-status-preset__text">{preset.text}</span>
                  <span className="pm-status-preset__until">
                    {clearAfterLabel(preset.clearAfter)}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
        <Field label="Clear after">
          <Select
            aria-label="Clear after"
            options={CLEAR_AFTER}
            value={clearAfter}
            onChange={(event) => chooseClearAfter(event.target.value as ClearAfter)}
          />
        </Field>
        {clearAfter === "custom" && (
          <div className="pm-status-dialog__custom">
            <DateTimePicker
              value={custom}
              min={new Date()}
              step={15}
              label="Clear at"
              onChange={setCustom}
              onInvalid={setPickerError}
            />
            {timeError && (
              <p className="pm-status-dialog__error" role="alert">
                {timeError}
              </p>
            )}
          </div>
        )}
      </form>
    </Modal>
  );
}

/** The emoji button and its picker pop-over (no custom-emoji adding from here). */
function EmojiButton({ emoji, onPick }: { emoji: string; onPick: (emoji: string) => void }) {
  const { doc } = usePopoutDocument();
  const anchor = useRef<HTMLButtonElement>(null);
  const { open, setOpen, popRef, close } = usePopupState(anchor);
  const place = usePopupPlacement(anchor, open, {
    maxHeight: PICKER_H,
    flipBelow: PICKER_H,
    minWidth: PICKER_W,
  });
  return (
    <>
      <button
        ref={anchor}
        type="button"
        className="pm-status-dialog__emoji"
        aria-label={emoji ? "Change the emoji" : "Choose an emoji"}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {emoji ? <EmojiGlyph emoji={emoji} /> : <Icon name="smile" size={18} />}
      </button>
      {open &&
        createPortal(
          <div
            ref={popRef}
            className="pm-status-emoji-pop"
            // See-through rather than hidden until placed, so the picker can take focus as it
            // mounts (Escape inside it then closes only the picker).
            style={
              place
                ? {
                    ...placementStyle(place, 0),
                    zIndex: undefined,
                    height: Math.min(PICKER_H, place.maxHeight),
                  }
                : { position: "fixed", opacity: 0, height: PICKER_H }
            }
          >
            <EmojiPicker
              onPick={(picked) => {
                onPick(picked);
                close(true);
              }}
              onClose={() => close(true)}
              canAdd={false}
              addReason={NO_CUSTOM_EMOJI}
            />
          </div>,
          doc.body,
        )}
    </>
  );
}
