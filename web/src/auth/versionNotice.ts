import { missingFeatures, type FeatureHolder } from "../lib/api/features";
import { APP_VERSION, versionRelation } from "../lib/api/version";
import { errorText } from "../lib/api/errors";

export const VERSION_NOTICE_KEY = "pellmora.versionNotice.v1";

export interface NoticeWorkspace extends FeatureHolder {
  name: string;
  serverVersion?: string;
}

export interface VersionNoticeModel {
  /** Identifies this notice among dismissals. */
  key: string;
  direction: "app-older" | "app-newer";
  /** A patch-size difference: a quiet notice that can be dismissed for this version. */
  small: boolean;
  title: string;
  detail: string;
  closeLabel: string;
  /** Server version as known, or null. */
  serverVersion: string | null;
}

/** "runs 1.2.3" or "runs an older Pellmora". */
export function runsPhrase(serverVersion: string | null | undefined): string {
  return serverVersion ? `runs ${serverVersion}` : "runs an older Pellmora";
}

/** The notice for a workspace's server, or null when there is nothing to say. */
export function versionNoticeModel(
  workspace: NoticeWorkspace,
  isOwner: boolean,
  app = APP_VERSION,
): VersionNoticeModel | null {
  const serverVersion = workspace.serverVersion?.trim() || null;
  const relation = versionRelation(app, serverVersion ?? "");
  let direction: "app-older" | "app-newer";
  let small = false;
  if (relation.kind === "app-older" || relation.kind === "app-newer") {
    direction = relation.kind;
    small = relation.small;
  } else if (
    relation.kind === "unknown" &&
    !serverVersion &&
    missingFeatures(workspace).length > 0
  ) {
    direction = "app-newer";
  } else {
    return null;
  }
  const key = [direction, app, serverVersion ?? "old"].join(":");
  const closeLabel = small ? "Not for this version" : "Later";
  if (direction === "app-older") {
    return {
      key,
      direction,
      small,
      title: `Pellmora ${serverVersion} is available`,
      detail: `Installed: ${app} · Server: ${serverVersion}`,
      closeLabel,
      serverVersion,
    };
  }
  const ask = isOwner ? "" : " Ask a workspace owner to update the server.";
  return {
    key,
    direction,
    small,
    title: `${workspace.name}'s server needs an update`,
    detail: `${workspace.name}'s server ${runsPhrase(serverVersion)}, this app is ${app}.${ask}`,
    closeLabel,
    serverVersion,
  };
}

/** How this app updates itself, or where a newer copy is downloaded. */
export interface AppUpdater {
  /** The updater's set-up, or null where this copy can't update itself. */
  setup(): Promise<{ devBuild?: boolean } | null>;
  /** Checks for the update and installs it; its own banner takes over from here. */
  checkAndInstall(): Promise<void>;
  /** This computer's download address from the download manifest, or null. */
  findDownload(): Promise<string | null>;
  openUrl(url: string): Promise<void>;
}

export const NO_DOWNLOAD =
  "No download for this computer yet. Ask whoever runs your Pellmora server.";

/** Runs the notice's "Update": self-update when possible, else open the download. Returns an error text or null. */
export async function runAppUpdate(updater: AppUpdater): Promise<string | null> {
  try {
    const setup = await updater.setup();
    if (setup && !setup.devBuild) {
      await updater.checkAndInstall();
      return null;
    }
    const url = await updater.findDownload();
    if (!url) return NO_DOWNLOAD;
    await updater.openUrl(url);
    return null;
  } catch (error) {
    return errorText(error);
  }
}
