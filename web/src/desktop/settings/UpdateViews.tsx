import { useEffect, useState, useSyncExternalStore } from "react";
import { Button, IconButton, Modal, Spinner } from "../../ui";
import { bannerUpdate, downloadSizes, updates, type Available, type UpdateStore } from "./updates";
import "./settings.css";

export function useUpdates(store: UpdateStore = updates) {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}

function Bar({ downloaded, total }: { downloaded: number; total: number | null }) {
  const width = total ? Math.min(100, (downloaded / total) * 100) : 35;
  return (
    <div className="pm-desk-bar" role="progressbar" aria-label="Download">
      <span style={{ width: `${width}%` }} />
    </div>
  );
}

function ReleaseNotes({ update, onClose }: { update: Available; onClose(): void }) {
  const date = update.date ? new Date(update.date.replace(/ .*$/, "")) : null;
  return (
    <Modal header={`What's new in Pellmora ${update.version}`} onClose={onClose} width={520}>
      {date && !Number.isNaN(date.getTime()) && (
        <p className="pm-desk-row__detail">Released {date.toLocaleDateString()}</p>
      )}
      <div style={{ whiteSpace: "pre-wrap" }}>{update.notes}</div>
    </Modal>
  );
}

export interface UpdateViewProps {
  store?: UpdateStore;
}

/** The update banner for the gate and the sidebar; never outside the desktop shell. */
export function UpdateBanner({ store = updates }: UpdateViewProps) {
  const state = useUpdates(store);
  const [notes, setNotes] = useState(false);
  useEffect(() => store.startBackground(), [store]);
  const update = bannerUpdate(state);
  const s = state.status;
  if (!update) return null;
  const detail =
    s.phase === "downloading"
      ? `Downloading… ${downloadSizes(s.downloaded, s.total)}`
      : s.phase === "ready"
        ? "Restart Pellmora to start using it."
        : s.phase === "error"
          ? s.message
          : `You have ${update.current}.`;
  return (
    <div className="pm-desk-part" role="status">
      <div className="pm-desk-row__title">
        {s.phase === "ready"
          ? `Pellmora ${update.version} is installed`
          : `Pellmora ${update.version} is ready`}
      </div>
      <div className="pm-desk-row__detail">{detail}</div>
      {s.phase === "downloading" && <Bar downloaded={s.downloaded} total={s.total} />}
      <div className="pm-desk-row__actions">
        {s.phase === "ready" ? (
          <Button size="sm" onClick={() => void store.restart()}>
            Restart to update
          </Button>
        ) : s.phase === "error" ? (
          <Button size="sm" onClick={() => void store.install()}>
            Try again
          </Button>
        ) : s.phase !== "downloading" ? (
          <Button size="sm" onClick={() => void store.install()}>
            Update
          </Button>
        ) : null}
        {update.notes && (
          <Button variant="ghost" size="sm" onClick={() => setNotes(true)}>
            Release notes
          </Button>
        )}
        {s.phase !== "downloading" && (
          <IconButton
            icon="x"
            size="sm"
            label="Not now"
            onClick={() => store.dismiss(update.version)}
          />
        )}
      </div>
      {notes && <ReleaseNotes update={update} onClose={() => setNotes(false)} />}
    </div>
  );
}

function relative(ms: number, now: number): string {
  const minutes = Math.round((now - ms) / 60_000);
  if (minutes < 1) return "just now";
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.round(minutes / 60);
  return hours < 24 ? `${hours} h ago` : `${Math.round(hours / 24)} d ago`;
}

/** "About this app" in the "Signed in" part; desktop shell only. */
export function AboutThisApp({ store = updates }: UpdateViewProps) {
  const state = useUpdates(store);
  const [notes, setNotes] = useState<Available | null>(null);
  useEffect(() => void store.setup(), [store]);
  const s = state.status;
  if (s.phase === "off" && !state.setup && s.reason === "Updates come with the desktop app.") {
    return null;
  }
  const version = state.setup?.version ?? "";
  const channel = state.setup?.channel === "custom" ? "Custom update channel" : "Stable channel";
  const checked = state.checkedAt ? ` · checked ${relative(state.checkedAt, Date.now())}` : "";
  const update = "update" in s ? s.update : undefined;
  let detail: React.ReactNode;
  switch (s.phase) {
    case "checking":
      detail = (
        <>
          <Spinner size={12} /> Checking…
        </>
      );
      break;
    case "latest":
      detail = "You have the latest version.";
      break;
    case "available":
      detail = `Pellmora ${s.update.version} is out.`;
      break;
    case "downloading":
      detail = (
        <>
          {`Downloading ${s.update.version}… ${downloadSizes(s.downloaded, s.total)}`}
          <Bar downloaded={s.downloaded} total={s.total} />
        </>
      );
      break;
    case "ready":
      detail = `${s.update.version} is installed. Restart to use it.`;
      break;
    case "error":
      detail = s.message;
      break;
    default:
      detail = "Not checked yet.";
  }
  return (
    <div className="pm-desk-part">
      <div className="pm-desk-row">
        <div>
          <div className="pm-desk-row__title">{`Pellmora ${version}`}</div>
          <div className="pm-desk-row__detail">
            {s.phase === "off" ? s.reason : `${channel}${checked}`}
          </div>
        </div>
      </div>
      {s.phase !== "off" && (
        <div className="pm-desk-row">
          <div>
            <div className="pm-desk-row__title">Updates</div>
            <div className="pm-desk-row__detail">{detail}</div>
          </div>
          <div className="pm-desk-row__actions">
            {update?.notes && (
              <Button variant="ghost" size="sm" onClick={() => setNotes(update)}>
                Release notes
              </Button>
            )}
            {s.phase === "ready" ? (
              <Button size="sm" onClick={() => void store.restart()}>
                Restart to update
              </Button>
            ) : s.phase === "error" && s.update ? (
              <Button size="sm" onClick={() => void store.install()}>
                Try again
              </Button>
            ) : s.phase === "available" ? (
              <Button size="sm" onClick={() => void store.install()}>
                {`Update to ${s.update.version}`}
              </Button>
            ) : (
              <Button
                variant="secondary"
                size="sm"
                disabled={s.phase === "checking" || s.phase === "downloading"}
                onClick={() => void store.check()}
              >
                Check for updates
              </Button>
            )}
          </div>
        </div>
      )}
      {notes && <ReleaseNotes update={notes} onClose={() => setNotes(null)} />}
    </div>
  );
}
