// What the server-version notice's "Update" does here: the desktop updater inside the
// program, else the download for this computer from the download manifest.
import type { AppUpdater } from "../auth/versionNotice";
import { DOWNLOAD_BASE, fetchDesktopDownload } from "../computers";
import { openLink } from "../desktop";
import { updates, type UpdateStore } from "../desktop/settings";

/** The manifest's platform name for this computer, from the updater or the browser. */
export function downloadPlatform(setupPlatform: string | undefined, userAgent: string): string {
  if (setupPlatform) return setupPlatform;
  if (/Macintosh|Mac OS X/.test(userAgent)) return "darwin-aarch64";
  if (userAgent.includes("Windows")) return "windows-x86_64";
  return /aarch64|arm64/i.test(userAgent) ? "linux-aarch64" : "linux-x86_64";
}

export function appUpdater(
  store: UpdateStore = updates,
  fetcher: typeof fetch = (...args) => fetch(...args),
  open: (url: string) => void = openLink,
): AppUpdater {
  return {
    setup: async () => {
      const setup = await store.setup();
      return setup ? { devBuild: setup.development } : null;
    },
    checkAndInstall: async () => {
      await store.check();
      if (store.getSnapshot().status.phase === "available") await store.install();
    },
    findDownload: async () => {
      const setup = await store.setup();
      const platform = downloadPlatform(setup?.platform, navigator.userAgent);
      return (await fetchDesktopDownload(DOWNLOAD_BASE, platform, fetcher))?.url ?? null;
    },
    openUrl: async (url) => open(url),
  };
}
