import { useEffect, useRef, useState } from "react";
import { Toggle } from "../../ui";
import { errorText } from "../../lib/native";
import { SettingsGroup } from "../../settings";
import { nativeHost, platformOf, trayWord, type DesktopHost } from "../host";
import { setCloseToTray } from "../index";
import { readCloseToTray } from "../prefs";
import "./settings.css";

export interface DeviceRowProps {
  host?: DesktopHost;
}

/** "Keep Pellmora in the system tray when you close its window"; desktop shell only. */
export function CloseToTrayRow({ host = nativeHost }: DeviceRowProps) {
  const platform = platformOf(host.userAgent);
  const [on, setOn] = useState(() => readCloseToTray(platform));
  if (!host.inShell) return null;
  const tray = trayWord(platform);
  return (
    <SettingsGroup title="Preferences">
      <div className="pm-desk-item">
        <Toggle
          className="pm-desk-item__grow"
          label={`Keep Pellmora in the ${tray} when you close its window`}
          detail={`Notifications and the ${tray} panel keep working. Quit from the ${tray} icon's menu.`}
          checked={on}
          onChange={(next) => {
            setOn(next);
            setCloseToTray(next, host);
          }}
        />
      </div>
    </SettingsGroup>
  );
}

const ICONS = [
  { name: "signal", label: "Signal", title: "Signal, the default" },
  { name: "ink", label: "Ink" },
  { name: "paper", label: "Paper" },
  { name: "monogram", label: "Monogram" },
] as const;

function iconDetail(host: DesktopHost): string {
  const platform = platformOf(host.userAgent);
  if (platform === "macos") return "Shows in the Dock while Pellmora is open.";
  if (platform === "windows") return "Shows on Pellmora's window, taskbar button and tray icon.";
  return "Shows on Pellmora's window and tray icon.";
}

/** "App icon": four pictures in a radio group; desktop shell only. */
export function AppIconRow({ host = nativeHost }: DeviceRowProps) {
  const [icon, setIcon] = useState("signal");
  const [error, setError] = useState<string | null>(null);
  const chosen = useRef(false);
  // The icon the shell last confirmed, and the latest choice: quick choices answer in turn,
  // and only a failure of the latest one puts the confirmed icon back.
  const saved = useRef("signal");
  const latest = useRef(0);
  const confirmed = useRef(false);
  useEffect(() => {
    if (!host.inShell) return;
    let live = true;
    host.invoke("app_icon").then(
      (name) => {
        if (typeof name !== "string") return;
        // The shell answers in order, so this is the icon from before any choice here.
        if (!confirmed.current) saved.current = name;
        // A choice made before the answer came wins.
        if (live && !chosen.current) setIcon(name);
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [host]);
  if (!host.inShell) return null;
  const choose = (name: string) => {
    const request = ++latest.current;
    chosen.current = true;
    setIcon(name);
    setError(null);
    host.invoke("set_app_icon", { name }).then(
      () => {
        confirmed.current = true;
        saved.current = name;
      },
      (e: unknown) => {
        if (request !== latest.current) return;
        setIcon(saved.current);
        setError(errorText(e));
      },
    );
  };
  return (
    <SettingsGroup>
      <div className="pm-desk-item pm-desk-item--stack">
        <div className="pm-desk-item__title" id="pm-desk-app-icon" data-settings-row-title="">
          App icon
        </div>
        <div className="pm-desk-item__detail">{error ?? iconDetail(host)}</div>
        <div className="pm-desk-icons" role="radiogroup" aria-labelledby="pm-desk-app-icon">
          {ICONS.map((i) => (
            <label key={i.name} title={"title" in i ? i.title : i.label}>
              <input
                type="radio"
                name="pm-app-icon"
                value={i.name}
                checked={icon === i.name}
                onChange={() => choose(i.name)}
              />
              <img src={`/app-icons/${i.name}.png`} alt="" width={52} height={52} />
              {i.label}
            </label>
          ))}
        </div>
      </div>
    </SettingsGroup>
  );
}
