// Pieces both follow tabs draw: what a subscription hears as pressed chips, and the note that
// sends an owner to set a service up.
import { openSettings } from "../../../shell/bus";
import { Button, Icon } from "../../../ui";

interface Chip {
  id: string;
  label: string;
  /** The chip's title. */
  detail?: string;
}

interface ChipsProps {
  chips: readonly Chip[];
  on: readonly string[];
  label: string;
  disabled: boolean;
  toggle: (id: string) => void;
}

/** Toggles as chips, marked when on. */
export function FeatureChips({ chips, on, label, disabled, toggle }: ChipsProps) {
  return (
    <div className="pm-chips" role="group" aria-label={label}>
      {chips.map((chip) => (
        <button
          key={chip.id}
          type="button"
          className="pm-chip"
          title={chip.detail}
          aria-pressed={on.includes(chip.id)}
          disabled={disabled}
          onClick={() => toggle(chip.id)}
        >
          {on.includes(chip.id) && <Icon name="check" size={12} />}
          {chip.label}
        </button>
      ))}
    </div>
  );
}

interface SetUpNoteProps {
  text: string;
  /** Owners get the button to the workspace's settings of the service. */
  owner: boolean;
  section: string;
  action: string;
}

export function SetUpNote({ text, owner, section, action }: SetUpNoteProps) {
  return (
    <div className="pm-follows__note">
      <p>{text}</p>
      {owner && (
        <Button
          size="sm"
          variant="secondary"
          onClick={() => openSettings({ tab: "workspace", workspaceSection: section })}
        >
          {action}
        </Button>
      )}
    </div>
  );
}
