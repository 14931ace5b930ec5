// Deleting from the menu takes two clicks: the first arms the entry, which falls back after
// four seconds; the second sends.
import { useEffect, useState } from "react";
import { Icon } from "../../ui";

export const DELETE_ARM_MS = 4000;

export function DeleteEntry({
  timeLeft,
  onDelete,
}: {
  /** "12 min left" or "under a minute left". */
  timeLeft: string;
  onDelete: () => Promise<void>;
}) {
  const [armed, setArmed] = useState(false);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!armed || busy) return;
    const timer = setTimeout(() => setArmed(false), DELETE_ARM_MS);
    return () => clearTimeout(timer);
  }, [armed, busy]);

  const click = async () => {
    if (busy) return;
    if (!armed) {
      setArmed(true);
      return;
    }
    setBusy(true);
    try {
      await onDelete();
    } finally {
      setBusy(false);
      setArmed(false);
    }
  };

  return (
    <button
      type="button"
      role="menuitem"
      tabIndex={-1}
      className="pm-msg-menu__item pm-msg-menu__item--danger"
      data-armed={armed || undefined}
      aria-disabled={busy || undefined}
      onClick={() => void click()}
    >
      <Icon name="trash-2" size={14} />
      <span className="pm-msg-menu__text">
        <span className="pm-msg-menu__label">
          {armed ? "Click again to delete" : "Delete message"}
        </span>
        <span className="pm-msg-menu__detail">
          {armed
            ? "For everyone, with its files. It can't be undone."
            : `For everyone · ${timeLeft}`}
        </span>
      </span>
    </button>
  );
}
