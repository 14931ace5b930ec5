// The profile page's status row: the active status and its end, or the invitation to set one.
import { useState } from "react";
import { errorText } from "../lib/api/errors";
import { useWorkspace } from "../lib/live";
import { EmojiGlyph } from "../emoji";
import { sendBus } from "../shell/bus";
import { Button, Icon, useToast } from "../ui";
import { useSaveMe } from "./me";
import { ownStatus, untilLine, useActiveStatus } from "./status";
import "./profile.css";

export function StatusRow() {
  const ws = useWorkspace();
  const toast = useToast();
  const saveMe = useSaveMe();
  const status = useActiveStatus(ownStatus(ws.user, ws.me));
  const [busy, setBusy] = useState(false);
  const open = () => sendBus("pellmora:set-status");

  const clear = async () => {
    setBusy(true);
    try {
      await saveMe({ status: null });
      toast("Status cleared");
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const text = status?.text?.trim() || (status ? "Status set" : "What's your status?");
  const detail = !status
    ? "Teammates see it next to your name."
    : status.expiresAt
      ? untilLine(status.expiresAt)
      : "Until you clear it";
  return (
    <div className="pm-status-row" data-state={status ? "set" : "none"}>
      <span className="pm-status-row__emoji" aria-hidden>
        {status?.emoji ? <EmojiGlyph emoji={status.emoji} /> : <Icon name="smile" size={18} />}
      </span>
      <span className="pm-status-row__text">
        <span className="pm-status-row__title">{text}</span>
        <span className="pm-status-row__detail">{detail}</span>
      </span>
      <span className="pm-status-row__actions">
        <Button variant="secondary" size="sm" onClick={open}>
          {status ? "Edit" : "Set a status"}
        </Button>
        {status && (
          <Button variant="ghost" size="sm" disabled={busy} onClick={() => void clear()}>
            Clear
          </Button>
        )}
      </span>
    </div>
  );
}
