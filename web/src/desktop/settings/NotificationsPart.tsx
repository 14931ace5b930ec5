import { useState } from "react";
import { Button, Choices, Toggle } from "../../ui";
import type { NotificationKind } from "../../lib/live";
import { SectionHead, SettingsGroup } from "../../settings";
import { sounds } from "../index";
import {
  readNotificationsOn,
  readSoundPrefs,
  SOUND_KINDS,
  writeNotificationsOn,
  writeSoundPrefs,
  type SoundPrefs,
} from "../prefs";
import { desktop, type NativeWrappers } from "../wrappers";
import "./settings.css";

export const KIND_TEXTS: Record<NotificationKind, { title: string; detail: string }> = {
  message: { title: "Messages", detail: "Rooms set to every message, and threads you follow." },
  mention: {
    title: "Mentions and direct messages",
    detail: "Someone @mentions you or writes to you directly.",
  },
  agent: {
    title: "Agents answering you",
    detail: "An agent replies to your request, or starts on it.",
  },
  needsYou: {
    title: "Waiting on you",
    detail: "Approvals, permission asks, to-dos and budgets: the most insistent sound.",
  },
  error: {
    title: "Something went wrong",
    detail: "A request of yours failed, or a to-do didn't get done.",
  },
};

function settingsPlace(wrappers: NativeWrappers): string {
  if (!wrappers.inShell) return "your browser's site settings";
  if (wrappers.platform === "macos") return "System Settings › Notifications";
  if (wrappers.platform === "windows") return "Settings › System › Notifications";
  return "your desktop's notification settings";
}

export interface NotificationsPartProps {
  /** The wrappers to use; the page's own by default. */
  wrappers?: NativeWrappers;
  playSound?: (kind: NotificationKind, volume: number) => Promise<boolean>;
}

/** "Notifications": desktop notifications, a test, and the page's sounds. */
export function NotificationsPart({
  wrappers = desktop,
  playSound = sounds.playSound,
}: NotificationsPartProps) {
  const [toasts, setToasts] = useState(readNotificationsOn);
  const [prefs, setPrefs] = useState(readSoundPrefs);
  const [tested, setTested] = useState<null | boolean>(null);
  const place = settingsPlace(wrappers);
  const otherOs = wrappers.platform !== "other";

  const change = (next: SoundPrefs) => {
    setPrefs(next);
    writeSoundPrefs(next);
  };
  const test = async () => {
    const shown = await wrappers.notify(
      "Pellmora",
      "Notifications work on this device. Click to come back here.",
      { target: { kind: "settings", tab: "account" } },
    );
    setTested(shown);
  };
  const detail =
    tested === null
      ? `The first one asks your permission. Turned off? Allow Pellmora in ${place}.`
      : tested
        ? `Sent. Nothing appeared? Allow Pellmora in ${place}.`
        : "This device doesn't allow Pellmora's notifications.";

  return (
    <div className="pm-desk-part">
      <SectionHead
        title="Notifications"
        sub="What Pellmora tells you about on this computer, and how it sounds. Each room's menu sets what it notifies you about."
      />
      <SettingsGroup>
        <div className="pm-desk-item">
          <Toggle
            className="pm-desk-item__grow"
            label="Desktop notifications"
            detail="Mentions, direct messages, threads you follow, and what agents need from you. Each room's menu sets what it notifies you about."
            checked={toasts}
            onChange={(on) => {
              setToasts(on);
              writeNotificationsOn(on);
            }}
          />
        </div>
        {toasts && (
          <div className="pm-desk-item">
            <div className="pm-desk-item__text">
              <div className="pm-desk-item__title">Check they show</div>
              <div className="pm-desk-item__detail" role="status">
                {detail}
              </div>
            </div>
            <Button variant="secondary" size="sm" onClick={() => void test()}>
              Send a test
            </Button>
            {otherOs && (
              <Button variant="ghost" size="sm" onClick={wrappers.openNotificationSettings}>
                Open settings
              </Button>
            )}
          </div>
        )}
      </SettingsGroup>
      <SettingsGroup>
        <div className="pm-desk-item">
          <Toggle
            className="pm-desk-item__grow"
            label="Sounds"
            detail="Pellmora's own sounds, one for each kind below, as loud as other apps' alerts. Quiet while do not disturb (/dnd) is on."
            checked={prefs.sounds}
            onChange={(on) => change({ ...prefs, sounds: on })}
          />
        </div>
        {prefs.sounds && (
          <>
            <label className="pm-desk-item">
              <span className="pm-desk-item__title pm-desk-item__grow">Volume</span>
              <input
                type="range"
                className="pm-desk-volume"
                aria-label="Sound volume"
                min={0.05}
                max={1}
                step={0.05}
                value={prefs.volume}
                // Stored on every move, so no way of moving it loses the value; heard on release.
                onChange={(e) => change({ ...prefs, volume: Number(e.target.value) })}
                onPointerUp={(e) => void playSound("message", Number(e.currentTarget.value))}
                onKeyUp={(e) => {
                  if (/^(Arrow|Page|Home|End)/.test(e.key)) {
                    void playSound("message", Number(e.currentTarget.value));
                  }
                }}
              />
            </label>
            {SOUND_KINDS.map((kind) => (
              <KindRow
                key={kind}
                kind={kind}
                prefs={prefs}
                onChange={change}
                onPlay={() => void playSound(kind, prefs.volume)}
              />
            ))}
          </>
        )}
      </SettingsGroup>
    </div>
  );
}

function KindRow({
  kind,
  prefs,
  onChange,
  onPlay,
}: {
  kind: NotificationKind;
  prefs: SoundPrefs;
  onChange(next: SoundPrefs): void;
  onPlay(): void;
}) {
  const { title, detail } = KIND_TEXTS[kind];
  const lower = title.toLowerCase();
  const value = !prefs.sound[kind] ? "off" : prefs.whenFocused[kind] ? "always" : "behind";
  const choose = (id: string) =>
    onChange({
      ...prefs,
      sound: { ...prefs.sound, [kind]: id !== "off" },
      whenFocused:
        id === "off" ? prefs.whenFocused : { ...prefs.whenFocused, [kind]: id === "always" },
    });
  return (
    <div className="pm-desk-item pm-desk-kind">
      <Button
        variant={kind === "needsYou" ? "agent" : "ghost"}
        size="sm"
        icon="play"
        aria-label={`Play the ${lower} sound`}
        data-gold={kind === "needsYou" || undefined}
        onClick={onPlay}
      />
      <div className="pm-desk-item__text">
        <div className="pm-desk-item__title">{title}</div>
        <div className="pm-desk-item__detail">{detail}</div>
      </div>
      <Choices
        legend={`When ${lower} make a sound`}
        name={`sound-${kind}`}
        value={value}
        onChange={choose}
        options={[
          { id: "always", label: "Always, except the chat I'm in" },
          { id: "behind", label: "Only when Pellmora is behind" },
          { id: "off", label: "Off" },
        ]}
      />
    </div>
  );
}
