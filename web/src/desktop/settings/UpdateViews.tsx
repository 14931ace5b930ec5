import { useEffect, useReducer, useState } from "react";
import { Button, IconButton, Modal, Spinner } from "../../ui";
import { relativeTime } from "../../lib/dates";
import { SettingsGroup, SettingsRow } from "../../settings";
import {
  bannerUpdate,
  downloadSizes,
  releaseDay,
  updates,
  type Available,
  type UpdateStore,
} from "./updates";
import { useUpdates } from "./UpdateBanner";
import "./settings.css";

function Bar({ downloaded, total }: { downloaded: number; total: number | null }) {
  const width = total ? Math.min(100, (downloaded / total) * 100) : 35;
  return (
    <span
      className="pm-desk-bar"
      role="progressbar"
      aria-label="Download"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={total ? Math.round(width) : undefined}
    >
      <span style={{ width: `${width}%` }} />
    </span>
  );
}

function ReleaseNotes({ update, onClose }: { update: Available; onClose(): void }) {
  const released = releaseDay(update.date);
  return (
    <Modal header={`What's new in Pellmora ${update.version}`} onClose={onClose} width={520}>
      {released && <p className="pm-desk-item__detail">Released {released}</p>}
      <div style={{ whiteSpace: "pre-wrap" }}>{update.notes}</div>
    </Modal>
  );
}

export interface UpdateViewProps {
  store?: UpdateStore;
}

/** The update banner's views, once there is an update (`UpdateBanner.tsx` mounts them). */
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
    <div className="pm-desk-banner" role="status">
      <div className="pm-desk-item__title">
        {s.phase === "ready"
          ? `Pellmora ${update.version} is installed`
          : `Pellmora ${update.version} is ready`}
      </div>
      <div className="pm-desk-item__detail">{detail}</div>
      {s.phase === "downloading" && <Bar downloaded={s.downloaded} total={s.total} />}
      <div className="pm-desk-chips">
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

/** "About this app" in the "Signed in" part; desktop shell only. */
export function AboutThisApp({ store = updates }: UpdateViewProps) {
  const state = useUpdates(store);
  const [notes, setNotes] = useState<Available | null>(null);
  // Redrawn every minute so "checked …" keeps telling the truth.
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => void store.setup(), [store]);
  useEffect(() => {
    if (state.checkedAt === null) return;
    const timer = setInterval(tick, 60_000);
    return () => clearInterval(timer);
  }, [state.checkedAt]);
  const s = state.status;
  if (s.phase === "off" && !state.setup && s.reason === "Updates come with the desktop app.") {
    return null;
  }
  const version = state.setup?.version ?? "";
  const channel = state.setup?.channel === "custom" ? "Custom update channel" : "Stable channel";
  const checked = state.checkedAt ? ` · checked ${relativeTime(state.checkedAt)}` : "";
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
  const actions = (
    <>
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
    </>
  );
  return (
    <SettingsGroup title="About this app">
      <SettingsRow
        icon="info"
        title={version ? `Pellmora ${version}` : "Pellmora"}
        detail={s.phase === "off" ? s.reason : `${channel}${checked}`}
      />
      {s.phase !== "off" && (
        <SettingsRow
          icon="download"
          title="Updates"
          detail={<span className="pm-desk-update">{detail}</span>}
          trailing={<span className="pm-desk-chips">{actions}</span>}
        />
      )}
      {notes && <ReleaseNotes update={notes} onClose={() => setNotes(null)} />}
    </SettingsGroup>
  );
}
