// Picks the microphone, speaker or camera. Lists are read when the menu opens and again
// whenever a device comes or goes.
import { useCallback, useEffect, useState } from "react";
import { readJoinMuted, writeJoinMuted } from "../../desktop/prefs";
import { Select, Toggle } from "../../ui";
import type { HuddleMedia } from "../media/HuddleMedia";
import type { DeviceChoice, DeviceKind } from "../media/view";

export const OUTPUT_HINT =
  "Sound plays through the system's output. Change it in your system's sound settings.";

const LABELS: Record<DeviceKind, string> = {
  audioinput: "Microphone",
  audiooutput: "Speaker",
  videoinput: "Camera",
};

export interface DeviceMenuProps {
  media: Pick<HuddleMedia, "devices" | "useDevice">;
  /** "sound" for microphone and speaker, "camera" for the camera. */
  kind: "sound" | "camera";
  /** The web view can send sound to a chosen output. */
  outputChoice: boolean;
}

export function DeviceMenu({ media, kind, outputChoice }: DeviceMenuProps) {
  const kinds: DeviceKind[] =
    kind === "camera"
      ? ["videoinput"]
      : outputChoice
        ? ["audioinput", "audiooutput"]
        : ["audioinput"];
  const [choices, setChoices] = useState<Partial<Record<DeviceKind, DeviceChoice>>>({});
  const [joinMuted, setJoinMuted] = useState(readJoinMuted);
  const key = kinds.join();

  const read = useCallback(async () => {
    const found = await Promise.all(
      key.split(",").map(async (k) => [k, await media.devices(k as DeviceKind)] as const),
    );
    setChoices(Object.fromEntries(found));
  }, [media, key]);

  useEffect(() => {
    void read();
    const devices = navigator.mediaDevices;
    if (!devices?.addEventListener) return;
    const onChange = () => void read();
    devices.addEventListener("devicechange", onChange);
    return () => devices.removeEventListener("devicechange", onChange);
  }, [read]);

  return (
    <div
      className="hw-devices"
      role="dialog"
      aria-label={kind === "camera" ? "Camera" : "Microphone and speaker"}
    >
      {kinds.map((k) => {
        const choice = choices[k];
        const list = choice?.list ?? [];
        const active = list.some((d) => d.id === choice?.active) ? choice?.active : list[0]?.id;
        return (
          <label key={k} className="hw-devices__field">
            <span className="hw-devices__label">{LABELS[k]}</span>
            <Select
              aria-label={LABELS[k]}
              options={list.map((d) => ({ value: d.id, label: d.label }))}
              value={active}
              placeholder={choice ? "None found" : "…"}
              disabled={list.length === 0}
              onChange={(event) => {
                void media.useDevice(k, event.target.value).then(read);
              }}
            />
          </label>
        );
      })}
      {kind === "sound" && !outputChoice && <p className="hw-devices__hint">{OUTPUT_HINT}</p>}
      {kind === "sound" && (
        <Toggle
          label="Join huddles with my microphone off"
          checked={joinMuted}
          onChange={(on) => {
            writeJoinMuted(on);
            setJoinMuted(on);
          }}
        />
      )}
    </div>
  );
}
