// The desktop program's download manifest: the newest version and a package for this platform.

/** Where the gateway installer and the desktop packages are published. */
export const DOWNLOAD_BASE = "https://download.pellmora.app";

export interface DesktopDownload {
  version: string;
  url: string;
}

const PACKAGE_KINDS: Record<string, string[]> = {
  "darwin-aarch64": ["dmg"],
  "darwin-x86_64": ["dmg"],
  "windows-x86_64": ["setup.exe", "msi"],
  "linux-x86_64": ["AppImage", "deb", "rpm"],
  "linux-aarch64": ["AppImage", "deb", "rpm"],
};

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | null =>
  typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Obj) : null;

/** Picks the version and the first package kind with a URL for the platform, or null. */
export function readManifest(manifest: unknown, platform: string): DesktopDownload | null {
  const desktop = obj(obj(obj(manifest)?.components)?.desktop);
  const version = desktop?.version;
  if (typeof version !== "string" || version === "") return null;
  const packages = obj(obj(desktop?.platforms)?.[platform]);
  if (!packages) return null;
  for (const kind of PACKAGE_KINDS[platform] ?? []) {
    const url = obj(packages[kind])?.url;
    if (typeof url === "string" && url !== "") return { version, url };
  }
  return null;
}

/** Fetches "manifest.json" under the download base; any failure answers null. */
export async function fetchDesktopDownload(
  downloadBase: string,
  platform: string,
  fetcher: typeof fetch = fetch,
): Promise<DesktopDownload | null> {
  try {
    const response = await fetcher(`${downloadBase.replace(/\/+$/, "")}/manifest.json`, {
      cache: "no-store",
    });
    if (!response.ok) return null;
    return readManifest(await response.json(), platform);
  } catch {
    return null;
  }
}
