import { useMemo, useState } from "react";
import { Button, Modal } from "../ui";
import { readStored, writeStored } from "../lib/prefs/storage";
import { APP_VERSION } from "../lib/api/version";
import { UpgradeSteps } from "./UpgradeSteps";
import {
  VERSION_NOTICE_KEY,
  runAppUpdate,
  runsPhrase,
  versionNoticeModel,
  type AppUpdater,
  type NoticeWorkspace,
} from "./versionNotice";
import { isolated } from "../lib/bidi";

/** Until the desktop updater is wired in, the app can only point at a download. */
export const NO_UPDATER: AppUpdater = {
  setup: async () => null,
  checkAndInstall: async () => {},
  findDownload: async () => null,
  openUrl: async () => {},
};

export interface VersionNoticeProps {
  workspace: NoticeWorkspace;
  isOwner: boolean;
  /** The desktop update banner is showing; it takes this place. */
  desktopUpdateShown?: boolean;
  updater?: AppUpdater;
}

/** Says when this app and the workspace's server are on different versions. */
export function VersionNotice({
  workspace,
  isOwner,
  desktopUpdateShown,
  updater = NO_UPDATER,
}: VersionNoticeProps) {
  const model = useMemo(() => versionNoticeModel(workspace, isOwner), [workspace, isOwner]);
  const [closedKey, setClosedKey] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [updateError, setUpdateError] = useState<string | null>(null);
  const [howTo, setHowTo] = useState(false);

  if (desktopUpdateShown || !model) return null;
  if (closedKey === model.key) return null;
  if (model.small && readStored(VERSION_NOTICE_KEY) === model.key) return null;

  const close = () => {
    if (model.small) writeStored(VERSION_NOTICE_KEY, model.key);
    setClosedKey(model.key);
  };

  const update = async () => {
    setBusy(true);
    setUpdateError(await runAppUpdate(updater));
    setBusy(false);
  };

  const older = model.direction === "app-older";
  return (
    <section
      className={`pm-version-notice${model.small ? "" : " pm-version-notice--strong"}`}
      aria-label="Version notice"
    >
      <div className="pm-version-notice__title">{model.title}</div>
      <div className="pm-version-notice__detail">{updateError ?? model.detail}</div>
      <div className="pm-version-notice__actions">
        {older && (
          <Button size="sm" disabled={busy} onClick={() => void update()}>
            {busy ? "Checking…" : "Update"}
          </Button>
        )}
        {!older && isOwner && (
          <Button size="sm" onClick={() => setHowTo(true)}>
            How to update
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={close}>
          {model.closeLabel}
        </Button>
      </div>
      {howTo && (
        <Modal
          width={520}
          header={isolated`Update ${workspace.name}'s server`}
          onClose={() => setHowTo(false)}
        >
          <p className="pm-dialog-text">
            The server {runsPhrase(model.serverVersion)} and this app is {APP_VERSION}. Pellmora's
            server and apps ship together, so update the server to match.
          </p>
          <UpgradeSteps />
        </Modal>
      )}
    </section>
  );
}
