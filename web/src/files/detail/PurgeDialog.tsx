// "Purge version n of a file": the bytes go for good, the record stays with a reason.
import { useState } from "react";
import { Button, Field, Modal, TextArea } from "../../ui";
import { PURGE_REASON_MAX, purgeReasonOk, purgeWhat } from "./versions";

export interface PurgeDialogProps {
  number: number;
  fileName: string;
  onClose: () => void;
  /** Resolves once the server answered; the dialog closes itself on success. */
  onPurge: (reason: string) => Promise<void>;
}

export function PurgeDialog({ number, fileName, onClose, onPurge }: PurgeDialogProps) {
  const [reason, setReason] = useState("");
  const [busy, setBusy] = useState(false);
  const purge = async () => {
    if (!purgeReasonOk(reason) || busy) return;
    setBusy(true);
    try {
      await onPurge(reason.trim());
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      header={`Purge ${purgeWhat(number, fileName)}`}
      width={480}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button
            variant="danger"
            disabled={!purgeReasonOk(reason) || busy}
            onClick={() => void purge()}
          >
            {busy ? "Purging…" : "Purge for good"}
          </Button>
        </>
      }
    >
      <p className="pm-detail-dialog__lead">
        Its bytes are deleted from storage for good and public links to it stop working. The record
        stays, with your reason, for everyone who can open the file.
      </p>
      <Field label="Why it's being purged">
        <TextArea
          rows={3}
          maxLength={PURGE_REASON_MAX}
          value={reason}
          onChange={(e) => setReason(e.target.value)}
        />
      </Field>
    </Modal>
  );
}
