// A file's versions: upload a new one, restore, delete, bring back and purge, and the history.
import { useCallback, useEffect, useRef, useState } from "react";
import { formatSize, shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { openLink } from "../../desktop";
import { Button, ConfirmButton, TextArea, useToast } from "../../ui";
import type { FileRecord } from "../../messages";
import { useLinksClient, type FileVersion, type VersionsAnswer } from "../links";
import { downloadAddress } from "../rules";
import { PurgeDialog } from "./PurgeDialog";
import { errorText, isConflict, linksChangedFor, whoFor } from "./shared";
import { NOTE_MAX, historyText, versionFate, versionMeta } from "./versions";
import { LoadWaiting } from "../LoadWaiting";
import { useLoaded } from "../useLoaded";
import "./detail.css";

export function VersionsTab({
  file,
  now = () => new Date(),
}: {
  file: FileRecord;
  now?: () => Date;
}) {
  const ws = useWorkspace();
  const toast = useToast();
  const client = useLinksClient();
  const fileId = String(file.id ?? "");
  const [chosen, setChosen] = useState<File | null>(null);
  const [note, setNote] = useState("");
  const [uploading, setUploading] = useState(false);
  const [busy, setBusy] = useState(false);
  const [purging, setPurging] = useState<FileVersion | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const fetchVersions = useCallback(() => client.versions(fileId), [client, fileId]);
  const {
    value: answer,
    error,
    reload: load,
    setValue: setAnswer,
  } = useLoaded<VersionsAnswer>(fetchVersions);

  const { onWorkspaceEvent } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        const versions =
          event.type === "file.changed" && event.fileId === fileId && event.what === "versions";
        if (versions || linksChangedFor(event, fileId)) load();
      }),
    [onWorkspaceEvent, fileId, load],
  );

  const who = whoFor(ws.state.members, ws.me?.id);

  /** Runs an action that answers the new list; a conflict shows the list as it is now. */
  const act = async (run: () => Promise<VersionsAnswer>, done: (a: VersionsAnswer) => string) => {
    setBusy(true);
    try {
      const next = await run();
      setAnswer(next);
      toast(done(next));
      return true;
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      if (isConflict(e)) load();
      return false;
    } finally {
      setBusy(false);
    }
  };

  if (!answer)
    return (
      <LoadWaiting
        block="pm-detail-tab"
        error={error}
        onRetry={load}
        waiting="Loading the versions…"
      />
    );

  const current = answer.current;
  const upload = async () => {
    if (!chosen) return;
    setUploading(true);
    const ok = await act(
      () => client.uploadVersion(fileId, chosen, { baseVersion: current, note: note.trim() }),
      (a) => `Saved as version ${a.current}`,
    );
    setUploading(false);
    if (ok) {
      setChosen(null);
      setNote("");
    }
  };

  const history = answer.events
    .map((e) => ({ id: e.id, text: historyText(e, who), at: e.at }))
    .filter((e) => e.text !== null);

  return (
    <div className="pm-versions">
      <p className="pm-versions__lead">Version {current} is what everyone sees.</p>
      {answer.canAddVersion ? (
        <>
          <input
            ref={picker}
            type="file"
            hidden
            aria-label="New version"
            onChange={(e) => {
              setChosen(e.target.files?.[0] ?? null);
              e.target.value = "";
            }}
          />
          {!chosen && (
            <Button variant="secondary" icon="upload" onClick={() => picker.current?.click()}>
              Upload a new version
            </Button>
          )}
        </>
      ) : (
        file.clip && (
          <p className="pm-versions__note">Voice and video messages stay as they were recorded.</p>
        )
      )}
      {chosen && (
        <div className="pm-versions__upload">
          <div className="pm-versions__chosen">
            <strong>{chosen.name}</strong> · {formatSize(chosen.size)}
          </div>
          <TextArea
            aria-label="What changed? (optional)"
            placeholder="What changed? (optional)"
            maxLength={NOTE_MAX}
            rows={2}
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
          <div className="pm-versions__upload-actions">
            <Button variant="secondary" disabled={uploading} onClick={() => setChosen(null)}>
              Cancel
            </Button>
            <Button disabled={uploading} onClick={() => void upload()}>
              {uploading ? "Uploading…" : `Save as version ${current + 1}`}
            </Button>
          </div>
        </div>
      )}
      <ol className="pm-versions__list" aria-label="Versions">
        {answer.versions.map((v) => {
          const fate = versionFate(v, who, now());
          return (
            <li key={v.number} className="pm-version" data-current={v.current ? "1" : undefined}>
              <div className="pm-version__head">
                <span className="pm-version__number">v{v.number}</span>
                <span className="pm-version__name">{v.name}</span>
                {v.current && <span className="pm-version__pill">Current</span>}
                {v.source === "agent" && <span className="pm-version__pill">Agent</span>}
              </div>
              <div className="pm-version__meta">{versionMeta(v, who, now())}</div>
              {v.note && <p className="pm-version__note">{v.note}</p>}
              {fate && <p className="pm-version__fate">{fate}</p>}
              <div className="pm-version__actions">
                {v.url && (
                  <>
                    <Button size="sm" variant="ghost" onClick={() => openLink(v.url!)}>
                      Open
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() => openLink(downloadAddress(v.url!))}
                    >
                      Download
                    </Button>
                  </>
                )}
                {v.canRestore && (
                  <ConfirmButton
                    confirmLabel={`Make it version ${current + 1}`}
                    disabled={busy}
                    onConfirm={() =>
                      void act(
                        () => client.restore(fileId, v.number, current),
                        () => `Restored as version ${current + 1}`,
                      )
                    }
                  >
                    Restore
                  </ConfirmButton>
                )}
                {v.canDelete && (
                  <ConfirmButton
                    confirmLabel="Delete this version"
                    disabled={busy}
                    onConfirm={() =>
                      void act(
                        () => client.removeVersion(fileId, v.number),
                        () => `Version ${v.number} deleted`,
                      )
                    }
                  >
                    Delete
                  </ConfirmButton>
                )}
                {v.canUndelete && (
                  <Button
                    size="sm"
                    variant="secondary"
                    disabled={busy}
                    onClick={() =>
                      void act(
                        () => client.undeleteVersion(fileId, v.number),
                        () => `Version ${v.number} is back`,
                      )
                    }
                  >
                    Bring back
                  </Button>
                )}
                {v.canPurge && (
                  <Button size="sm" variant="ghost" disabled={busy} onClick={() => setPurging(v)}>
                    Purge
                  </Button>
                )}
              </div>
            </li>
          );
        })}
      </ol>
      {history.length > 0 && (
        <details className="pm-versions__history">
          <summary>History</summary>
          <ul>
            {history.map((e) => (
              <li key={e.id}>
                {e.text}
                {e.at && <span className="pm-versions__when"> · {shortStamp(e.at, now())}</span>}
              </li>
            ))}
          </ul>
        </details>
      )}
      {purging && (
        <PurgeDialog
          number={purging.number}
          fileName={purging.name || String(file.name ?? "")}
          onClose={() => setPurging(null)}
          onPurge={async (reason) => {
            const ok = await act(
              () => client.purgeVersion(fileId, purging.number, reason),
              () => `Version ${purging.number} purged`,
            );
            if (ok) setPurging(null);
          }}
        />
      )}
    </div>
  );
}
