// The reminder menu of a saved message and its "Pick a date and time…" dialog.
import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useMenuFrame } from "../shell/menu";
import { Button, DateTimePicker, Modal, menuKeyDown } from "../ui";
import { reminderChoices, reminderHint } from "./model";

interface MenuProps {
  anchor: HTMLElement;
  hasReminder: boolean;
  onPick(at: Date | null): void;
  onCustom(): void;
  onClose(): void;
  now?: () => Date;
}

const MENU_HEIGHT = 300;

export function ReminderMenu({ anchor, hasReminder, onPick, onCustom, onClose, now }: MenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLElement | null>(anchor);
  useMenuFrame(true, ref, trigger, onClose);
  const [place, setPlace] = useState<{ top?: number; bottom?: number; right: number }>();
  useLayoutEffect(() => {
    const r = anchor.getBoundingClientRect();
    const right = Math.max(8, window.innerWidth - r.right);
    // Rows near the end of a long list open upwards.
    if (r.bottom + MENU_HEIGHT > window.innerHeight && r.top > MENU_HEIGHT) {
      setPlace({ bottom: window.innerHeight - r.top + 4, right });
    } else setPlace({ top: r.bottom + 4, right });
  }, [anchor]);
  const choices = reminderChoices(now ? now() : new Date());
  return createPortal(
    <div
      ref={ref}
      role="menu"
      aria-label="Remind me"
      className="pm-activity__menu"
      style={{ position: "fixed", ...place }}
      onKeyDown={(e) => menuKeyDown(e, onClose)}
    >
      {choices.map((c) => (
        <button
          key={c.label}
          type="button"
          role="menuitem"
          className="pm-activity__menu-item"
          onClick={() => onPick(c.at)}
        >
          <span>{c.label}</span>
          <span className="pm-activity__menu-hint">{reminderHint(c.at)}</span>
        </button>
      ))}
      <button type="button" role="menuitem" className="pm-activity__menu-item" onClick={onCustom}>
        Pick a date and time…
      </button>
      {hasReminder && (
        <button
          type="button"
          role="menuitem"
          className="pm-activity__menu-item"
          onClick={() => onPick(null)}
        >
          No reminder
        </button>
      )}
    </div>,
    document.body,
  );
}

export function ReminderDialog({
  initial,
  onSet,
  onClose,
  now = () => new Date(),
}: {
  initial: Date | null;
  onSet(at: Date): void;
  onClose(): void;
  now?: () => Date;
}) {
  const [at, setAt] = useState<Date | null>(() => {
    if (initial) return initial;
    const d = new Date(now().getTime() + 60 * 60_000);
    d.setMinutes(0, 0, 0);
    return d;
  });
  const [invalid, setInvalid] = useState<string | null>(null);
  const ok = !!at && !invalid && at.getTime() > now().getTime();
  return (
    <Modal
      header="Remind me about this"
      width={420}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!ok} onClick={() => at && onSet(at)}>
            Set reminder
          </Button>
        </>
      }
    >
      <DateTimePicker
        value={at}
        min={now()}
        summary="Reminds you"
        now={now}
        onChange={setAt}
        onInvalid={setInvalid}
      />
    </Modal>
  );
}
