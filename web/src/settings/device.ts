// What this device is, for the "Signed in" and "This device" parts.
import { createContext, useContext, useEffect, useState } from "react";
import { inDesktopShell, invoke } from "../lib/native";

/** The parts of the desktop app's set-up these pages read. */
export interface AppSetup {
  version: string;
  /** "{os}-{processor}", e.g. "linux-x86_64". */
  platform: string;
}

export interface DeviceInfo {
  desktop: boolean;
  /** The desktop app's set-up; rejects outside it. */
  readSetup(): Promise<AppSetup>;
  userAgent: string;
}

let setupOnce: Promise<AppSetup> | null = null;

const pageDevice: DeviceInfo = {
  desktop: inDesktopShell,
  readSetup: () => (setupOnce ??= invoke<AppSetup>("update_setup")),
  userAgent: typeof navigator === "undefined" ? "" : navigator.userAgent,
};

export const DeviceContext = createContext<DeviceInfo>(pageDevice);

export function useDevice(): DeviceInfo {
  return useContext(DeviceContext);
}

/** The app's version once known, else null (also outside the desktop app). */
export function useAppSetup(): AppSetup | null {
  const device = useDevice();
  const [setup, setSetup] = useState<AppSetup | null>(null);
  useEffect(() => {
    if (!device.desktop) return;
    let live = true;
    device.readSetup().then(
      (s) => {
        if (live) setSetup(s);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [device]);
  return setup;
}

/** The operating system named by a platform string or a user agent. */
export function systemName(text: string): string | null {
  const t = text.toLowerCase();
  if (/iphone|ipad|ios/.test(t)) return "iOS";
  if (t.includes("android")) return "Android";
  if (/mac|darwin/.test(t)) return "macOS";
  if (t.includes("win")) return "Windows";
  if (/linux|x11|cros/.test(t)) return "Linux";
  return null;
}

/** "Pellmora 0.6.9 for Linux", "Pellmora for Linux" before the version is known, or "A browser on …". */
export function deviceLabel(device: DeviceInfo, setup: AppSetup | null): string {
  if (device.desktop) {
    const system = systemName(setup?.platform ?? "") ?? systemName(device.userAgent) ?? "Linux";
    return setup?.version ? `Pellmora ${setup.version} for ${system}` : `Pellmora for ${system}`;
  }
  return `A browser on ${systemName(device.userAgent) ?? "this computer"}`;
}
