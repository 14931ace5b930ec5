// "Schedule message" (or "Reschedule"): three quick times and a custom time with its summary.
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import { quickPicks } from "../lib/dates";
import { Button, DateTimePicker, usePopoutDocument } from "../ui";
import { placementStyle, usePopupPlacement } from "../ui/popup";
import { canScheduleAt, customDefault, scheduleBounds } from "./schedule";
import "./composer.css";

export interface SchedulePopoverProps {
  /** Default "Schedule message". */
  title?: string;
  onPick: (at: Date) => void;
  onClose: () => void;
  /** The control it opens from. */
  anchor: RefObject<HTMLElement | null> | HTMLElement | null;
  /** For tests. */
  now?: () => Date;
  locale?: string;
}

// Above dialogs (the scheduled list opens it), below the date picker's own lists.
const POPOVER_Z = 60;
// Clicks in the date and time pickers' lists land outside the pop-over but belong to it.
const OWN_PARTS = ".pm-date-pop, .pm-select-menu";

const systemNow = () => new Date();

export function SchedulePopover({
  title = "Schedule message",
  onPick,
  onClose,
  anchor,
  now = systemNow,
  locale,
}: SchedulePopoverProps) {
  const { doc } = usePopoutDocument();
  const anchorRef = useMemo<RefObject<HTMLElement | null>>(
    () => (anchor && "current" in anchor ? anchor : { current: anchor }),
    [anchor],
  );
  const place = usePopupPlacement(anchorRef, true, {
    maxHeight: 520,
    flipBelow: 420,
    minWidth: 340,
  });
  const popRef = useRef<HTMLDivElement>(null);
  const [opened] = useState(now);
  const picks = useMemo(() => quickPicks(opened, locale), [opened, locale]);
  const bounds = useMemo(() => scheduleBounds(opened), [opened]);
  const [custom, setCustom] = useState<Date | null>(null);
  const [invalid, setInvalid] = useState<string | null>(null);

  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  }, [onClose]);

  // Hidden until placed, and a hidden button can't take the focus.
  const placed = place !== null;
  useEffect(() => {
    if (placed) popRef.current?.querySelector<HTMLElement>("button")?.focus();
  }, [placed]);

  useEffect(() => {
    const onDown = (event: Event) => {
      const target = event.target as Element | null;
      if (!target) return;
      if (popRef.current?.contains(target) || anchorRef.current?.contains(target)) return;
      if (typeof target.closest === "function" && target.closest(OWN_PARTS)) return;
      closeRef.current();
    };
    doc.addEventListener("pointerdown", onDown, true);
    return () => doc.removeEventListener("pointerdown", onDown, true);
  }, [doc, anchorRef]);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    onClose();
  };

  const ready = custom !== null && !invalid && canScheduleAt(custom, now());

  return createPortal(
    <div
      ref={popRef}
      className="pm-popover pm-schedule"
      role="dialog"
      aria-label={title}
      data-own-escape=""
      style={placementStyle(place, POPOVER_Z)}
      onKeyDown={onKeyDown}
    >
      <div className="pm-schedule__title">{title}</div>
      <div className="pm-schedule__picks">
        {picks.map((pick) => (
          <button
            key={pick.id}
            type="button"
            className="pm-schedule__pick"
            onClick={() => onPick(pick.at)}
          >
            <span>{pick.label}</span>
            <span className="pm-schedule__hint">{pick.hint}</span>
          </button>
        ))}
        {custom === null && (
          <button
            type="button"
            className="pm-schedule__pick"
            onClick={() => setCustom(customDefault(now()))}
          >
            <span>Custom time</span>
          </button>
        )}
      </div>
      {custom !== null && (
        <div className="pm-schedule__custom">
          <DateTimePicker
            label="Custom time"
            value={custom}
            onChange={setCustom}
            min={bounds.min}
            max={bounds.max}
            summary="Sends"
            onInvalid={setInvalid}
            locale={locale}
            now={now}
          />
          <div className="pm-schedule__actions">
            <Button size="sm" disabled={!ready} onClick={() => custom && onPick(custom)}>
              Schedule
            </Button>
          </div>
        </div>
      )}
    </div>,
    doc.body,
  );
}
