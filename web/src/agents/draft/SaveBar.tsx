// The bar at the foot of a section while it has unsaved changes.
import type { ReactNode } from "react";
import { Button } from "../../ui";
import { unsavedText } from "./rules";
import type { DraftSection } from "./types";
import { useAgentDraft } from "./DraftProvider";
import "./draft.css";

export interface SaveBarProps {
  /** The region's accessible name. */
  label?: string;
  /** What is unsaved: "2 unsaved changes". */
  text: ReactNode;
  onDiscard(): void;
  onSave(): void;
  saving?: boolean;
  saveLabel?: string;
  discardLabel?: string;
  /** Why the last save failed, when no field says it. */
  error?: ReactNode;
  /** The save button can't be pressed yet (a field still invalid). */
  saveDisabled?: boolean;
}

export function SaveBar({
  label = "Unsaved changes",
  text,
  onDiscard,
  onSave,
  saving = false,
  saveLabel = "Save changes",
  discardLabel = "Discard",
  error,
  saveDisabled,
}: SaveBarProps) {
  return (
    <section
      className="pm-savebar"
      role="region"
      aria-label={label}
      data-saving={saving || undefined}
    >
      <div className="pm-savebar__text">
        <span className="pm-savebar__count">{text}</span>
        {error && (
          <span className="pm-savebar__error" role="alert">
            {error}
          </span>
        )}
      </div>
      <div className="pm-savebar__actions">
        <Button variant="ghost" size="sm" onClick={onDiscard} disabled={saving}>
          {discardLabel}
        </Button>
        <Button
          size="sm"
          onClick={onSave}
          disabled={saving || saveDisabled}
          aria-busy={saving || undefined}
        >
          {saving ? "Saving…" : saveLabel}
        </Button>
      </div>
    </section>
  );
}

/** The save bar of one section, shown while it has dirty fields. */
export function DraftSaveBar({ section }: { section: DraftSection }) {
  const draft = useAgentDraft();
  const count = draft.dirty(section).length;
  if (!count) return null;
  return (
    <SaveBar
      text={unsavedText(count)}
      error={draft.errors.general}
      saving={draft.saving === section}
      onDiscard={() => draft.discard(section)}
      onSave={() => void draft.save(section)}
    />
  );
}
