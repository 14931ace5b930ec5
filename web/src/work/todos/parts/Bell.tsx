// Which to-do notifications this device shows, from a pop-over under a bell.
import { IconButton, Toggle } from "../../../ui";
import type { TodoNotifyPrefs } from "../store";
import { useTodos } from "../store";
import { usePop } from "./usePop";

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

const SIZING = { maxHeight: 420, flipBelow: 320, minWidth: 300 };

export function NotifyBell() {
  const { prefs, setPrefs } = useTodos();
  const pop = usePop(SIZING);
  return (
    <div ref={pop.anchor} className="td-bell">
      <IconButton
        icon="bell"
        label="Task notifications"
        aria-expanded={pop.open}
        onClick={() => pop.setOpen(!pop.open)}
      />
      {pop.portal(
        {
          className: "pm-popover td-bell__pop",
          role: "dialog",
          "aria-label": "Task notifications",
        },
        <>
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
        </>,
      )}
    </div>
  );
}
