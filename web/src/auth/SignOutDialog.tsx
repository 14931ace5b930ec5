import { useState } from "react";
import { Button, Modal, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import { useSession } from "../lib/accounts/session";
import "./auth.css";

export function SignOutDialog({ onClose }: { onClose: () => void }) {
  const { signOut } = useSession();
  const toast = useToast();
  const [busy, setBusy] = useState(false);

  const confirm = async () => {
    setBusy(true);
    try {
      await signOut();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    }
    setBusy(false);
    onClose();
  };

  return (
    <Modal
      width={440}
      header="Sign out of Pellmora?"
      onClose={() => {
        if (!busy) onClose();
      }}
      footer={
        <>
          <Button variant="secondary" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button variant="danger" icon="log-out" disabled={busy} onClick={() => void confirm()}>
            Sign out
          </Button>
        </>
      }
    >
      <p className="pm-dialog-text">
        This signs this device out. You'll need your email and password to get back in. Your other
        devices stay signed in.
      </p>
    </Modal>
  );
}
