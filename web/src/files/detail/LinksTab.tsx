// A file's "Public links" tab: share the current version publicly, and the file's links.
import { useCallback, useEffect, useState } from "react";
import { firstName } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { openSettings } from "../../shell/bus";
import { Button, Isolate } from "../../ui";
import type { FileRecord } from "../../messages";
import {
  LinkRow,
  ShareFileDialog,
  useCanShareFile,
  useLinksClient,
  type PublicLink,
} from "../links";
import { linksChangedFor } from "./shared";
import { LoadWaiting } from "../LoadWaiting";
import { useLoaded } from "../useLoaded";
import "./detail.css";

export function LinksTab({ file, now = () => new Date() }: { file: FileRecord; now?: () => Date }) {
  const ws = useWorkspace();
  const client = useLinksClient();
  const fileId = String(file.id ?? "");
  const linksOn = ws.capabilities.publicLinks !== false;
  const mayShare = useCanShareFile();
  const [dialog, setDialog] = useState<{ request: PublicLink | null } | null>(null);

  const fetchLinks = useCallback(() => client.fileLinks(fileId), [client, fileId]);
  const {
    value: links,
    error,
    reload: load,
    setValue: setLinks,
  } = useLoaded<PublicLink[]>(fetchLinks, linksOn);

  const { onWorkspaceEvent } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        if (linksOn && linksChangedFor(event, fileId)) load();
      }),
    [onWorkspaceEvent, fileId, linksOn, load],
  );

  if (!linksOn) {
    const owner = ws.me?.role === "owner";
    return (
      <div className="pm-links-tab">
        <p className="pm-detail-tab__empty">
          Public links are off in this workspace.{" "}
          {owner
            ? "Turn them on to share a file with people outside it."
            : "A workspace owner can turn them on."}
        </p>
        {owner && (
          <Button
            variant="secondary"
            onClick={() => openSettings({ tab: "workspace", workspaceSection: "links" })}
          >
            Public link settings
          </Button>
        )}
      </div>
    );
  }

  const uploader = ws.member(typeof file.uploadedBy === "string" ? file.uploadedBy : null);
  const canShare = mayShare(file);
  const shown = (links ?? []).filter((l) => l.status !== "declined");
  const replace = (changed: PublicLink) =>
    setLinks((all) => (all ?? []).map((l) => (l.id === changed.id ? changed : l)));

  return (
    <div className="pm-links-tab">
      <div className="pm-links-tab__share">
        <p>
          Share <strong>version {file.version ?? 1}</strong> with people outside the workspace.
        </p>
        {!canShare && (
          <p className="pm-detail-tab__note">
            Only <Isolate>{firstName(uploader?.displayName)}</Isolate> can share a file from a
            private conversation.
          </p>
        )}
        <Button icon="globe" disabled={!canShare} onClick={() => setDialog({ request: null })}>
          Share publicly
        </Button>
      </div>
      {!links && <LoadWaiting block="pm-detail-tab" error={error} onRetry={load} />}
      {links && shown.length === 0 && (
        <p className="pm-detail-tab__empty">
          No public links. Nobody outside the workspace can see this file.
        </p>
      )}
      {shown.length > 0 && (
        <div className="pm-links-tab__list" aria-label="Public links to this file" role="list">
          {shown.map((link) => (
            <div role="listitem" key={link.id}>
              <LinkRow
                link={link}
                client={client}
                viewerId={ws.me?.id ?? ""}
                nameOf={ws.displayName}
                now={now}
                onChanged={replace}
                onReview={(request) => setDialog({ request })}
              />
            </div>
          ))}
        </div>
      )}
      {dialog && (
        <ShareFileDialog
          file={file}
          request={dialog.request}
          now={now}
          onClose={() => setDialog(null)}
          onMade={() => load()}
        />
      )}
    </div>
  );
}
