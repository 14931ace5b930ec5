// Which to-do notifications this device shows, from a pop-over under a bell.
import { useRef } from "react";
import { createPortal } from "react-dom";
import { IconButton, Toggle, usePopoutDocument } from "../../../ui";
import { placementStyle, usePopupPlacement, usePopupState } from "../../../ui/popup";
import type { TodoNotifyPrefs } from "../store";
import { useTodos } from "../store";

const GROUPS: { key: keyof TodoNotifyPrefs; label: string; detail: string }[] = [
  {
    key: "reminders",
    label: "Reminders and due dates",
    detail: "When a reminder fires, or a task comes due.",
  },
  {
    key: "agents",
    label: "Agents that need you",
    detail: "Ready for review, blocked, a plan to approve, or it didn't finish.",
  },
  {
    key: "assignments",
    label: "Assignments",
    detail: "Assigned to you, or changed while it's yours.",
  },
  { key: "comments", label: "Comments", detail: "Someone commented on a task you share." },
];

const POPOVER_Z = 1000;
const SIZING = { maxHeight: 420, flipBelow: 320, minWidth: 300 };

export function NotifyBell() {
  const { prefs, setPrefs } = useTodos();
  const { doc } = usePopoutDocument();
  const anchor = useRef<HTMLDivElement>(null);
  const { open, setOpen, popRef, close } = usePopupState(anchor);
  const place = usePopupPlacement(anchor, open, SIZING);
  return (
    <div ref={anchor} className="td-bell">
      <IconButton
        icon="bell"
        label="Task notifications"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      />
      {open &&
        createPortal(
          <div
            ref={popRef}
            className="pm-popover td-bell__pop"
            role="dialog"
            aria-label="Task notifications"
            style={placementStyle(place, POPOVER_Z)}
            onKeyDown={(e) => {
              if (e.key !== "Escape") return;
              e.stopPropagation();
              close(true);
            }}
          >
            <div className="td-bell__title">Notify me on this device about</div>
            {GROUPS.map((g) => (
              <Toggle
                key={g.key}
                label={g.label}
                detail={g.detail}
                checked={prefs[g.key]}
                onChange={(on) => setPrefs({ ...prefs, [g.key]: on })}
              />
            ))}
          </div>,
          doc.body,
        )}
    </div>
  );
}
