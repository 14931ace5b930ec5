// "Share publicly" for one version of a file, or "Approve {agent}'s request" for a link an
// agent asked for: how long it works, downloads, and the private-place confirmation.
import { useState } from "react";
import { formatSize } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Button, Modal, Toggle } from "../../ui";
import type { FileRecord } from "../../messages";
import { useLinksClient, type PublicLink } from "./client";
import { choiceEnd, startingChoice, type ExpiryChoice } from "./expiry";
import { ExpiryPicker } from "./ExpiryPicker";
import { requestAgentId } from "./LinkRow";
import { MadeLink } from "./MadeLink";
import { PrivateConfirm } from "./PrivateConfirm";
import { privatePlace } from "./ShareThreadDialog";
import { useFileAccess } from "./useFileAccess";
import "./links.css";

export interface ShareFileDialogProps {
  file: FileRecord;
  /** An agent's pending request: the dialog approves it instead of making a new link. */
  request?: PublicLink | null;
  onClose: () => void;
  /** The link as the server answered it. */
  onMade?: (link: PublicLink) => void;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

/** "Version 2 (the current one)" or "Version 2 · the file is at version 3 now". */
export function versionLine(version: number, current: number): string {
  return version === current
    ? `Version ${version} (the current one)`
    : `Version ${version} · the file is at version ${current} now`;
}

export function downloadsText(allow: boolean): string {
  return allow
    ? "People can save the file."
    : "People can look at it in their browser, without a Download button. What's on screen can still be captured.";
}

export function ShareFileDialog({
  file,
  request,
  onClose,
  onMade,
  now = () => new Date(),
}: ShareFileDialogProps) {
  const ws = useWorkspace();
  const client = useLinksClient();
  const fileId = String(file.id ?? "");
  const current = file.version ?? 1;
  const version = request?.version ?? current;
  const agent = request ? ws.displayName(requestAgentId(request)) : "";
  const [choice, setChoice] = useState<ExpiryChoice>(() =>
    startingChoice(request?.requestedDays ?? null, now()),
  );
  const [allowDownload, setAllowDownload] = useState(request?.allowDownload === true);
  const [confirmed, setConfirmed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [made, setMade] = useState<PublicLink | null>(null);

  const { access, conversation } = useFileAccess(file);
  const privateHere = access.scope !== "workspace";
  const place = conversation
    ? privatePlace(
        conversation,
        ws.conversationTitle(conversation),
        ws.dmOthers(conversation).map((m) => m.displayName),
      )
    : access.where;
  const title = request ? `Approve ${agent}'s request` : "Share publicly";
  const end = choiceEnd(choice, now());
  const canMake = !!end && (!privateHere || confirmed) && !busy;

  const make = async () => {
    if (!end || !canMake) return;
    setBusy(true);
    setError(null);
    const body = {
      expiresAt: end.toISOString(),
      allowDownload,
      ...(privateHere && confirmed ? { confirmPrivate: true } : {}),
    };
    try {
      const link = request
        ? await client.approve(request.id, body)
        : await client.createFileLink(fileId, { version, ...body });
      setMade(link);
      onMade?.(link);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };

  if (made) {
    return (
      <Modal
        header={title}
        width={560}
        onClose={onClose}
        footer={<Button onClick={onClose}>Done</Button>}
      >
        <MadeLink link={made} />
      </Modal>
    );
  }

  return (
    <Modal
      header={title}
      width={560}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canMake} onClick={() => void make()}>
            {busy ? "Making the link…" : request ? "Approve and make the link" : "Make the link"}
          </Button>
        </>
      }
    >
      <p className="pm-share__lead">
        {request
          ? `${agent} asks for a link anyone outside the workspace can open. Nothing is public until you approve.`
          : "Anyone with the link can see this file, without signing in. Nothing else about the workspace is shown."}
      </p>
      <div className="pm-share__subject">
        <strong className="pm-share__subject-name">{String(file.name ?? "")}</strong>
        <span className="pm-share__subject-meta">
          {versionLine(version, current)}
          {typeof file.size === "number" && ` · ${formatSize(file.size)}`}
        </span>
      </div>
      {request?.requestReason && <p className="pm-share__reason">“{request.requestReason}”</p>}
      <ExpiryPicker choice={choice} onChange={setChoice} now={now} />
      <Toggle
        className="pm-share__downloads"
        label="Allow downloads"
        detail={downloadsText(allowDownload)}
        checked={allowDownload}
        onChange={setAllowDownload}
      />
      {privateHere && (
        <PrivateConfirm what="file" place={place} checked={confirmed} onChange={setConfirmed} />
      )}
      <p className="pm-share__note">
        It's a snapshot: later versions don't change it, and deleting the file doesn't take it down.
        Revoke it here whenever you want.
      </p>
      {error && (
        <p className="pm-share__error" role="alert">
          {error}
        </p>
      )}
    </Modal>
  );
}
