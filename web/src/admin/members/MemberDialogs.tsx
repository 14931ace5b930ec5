// The confirmations of the row menu: changing a person's role and removing them.
import { useState } from "react";
import { Button, Modal } from "../../ui";
import { removalText } from "./members";

const MAKE_OWNER =
  "Owners can change the workspace's name and settings, make a new invite code, manage connections and storage, archive or delete any room they made, and decide who else is an owner. Only give this to someone you trust with all of that.";
const REMOVE_OWNER =
  "They stay in the workspace, in their rooms, with the same agents. They lose the owner's settings and powers.";

interface ConfirmProps {
  title: string;
  text: string;
  action: string;
  danger?: boolean;
  width: number;
  onClose(): void;
  /** Resolves true when done: the dialog closes; false keeps it open. */
  onConfirm(): Promise<boolean>;
}

function Confirm({ title, text, action, danger, width, onClose, onConfirm }: ConfirmProps) {
  const [busy, setBusy] = useState(false);
  const confirm = async () => {
    setBusy(true);
    if (await onConfirm()) onClose();
    else setBusy(false);
  };
  return (
    <Modal
      width={width}
      header={title}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button
            variant={danger ? "danger" : "primary"}
            disabled={busy}
            onClick={() => void confirm()}
          >
            {action}
          </Button>
        </>
      }
    >
      <p className="pm-dialog-text">{text}</p>
    </Modal>
  );
}

export interface RoleDialogProps {
  name: string;
  /** The role being given. */
  role: "owner" | "member";
  onClose(): void;
  onConfirm(): Promise<boolean>;
}

export function RoleDialog({ name, role, onClose, onConfirm }: RoleDialogProps) {
  const owner = role === "owner";
  return (
    <Confirm
      width={460}
      title={owner ? `Make ${name} an owner?` : `Remove ${name} as owner?`}
      text={owner ? MAKE_OWNER : REMOVE_OWNER}
      action={owner ? "Make owner" : "Remove as owner"}
      onClose={onClose}
      onConfirm={onConfirm}
    />
  );
}

export interface RemoveDialogProps {
  name: string;
  /** How many agents they own. */
  agents: number;
  onClose(): void;
  onConfirm(): Promise<boolean>;
}

export function RemoveDialog({ name, agents, onClose, onConfirm }: RemoveDialogProps) {
  return (
    <Confirm
      width={480}
      title={`Remove ${name}?`}
      text={removalText(agents)}
      action="Remove"
      danger
      onClose={onClose}
      onConfirm={onConfirm}
    />
  );
}
