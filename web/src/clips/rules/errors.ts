// What the recorder says when a device can't be used.
import { deviceErrorKind, errorMessage, refusedText } from "../../lib/media";

export type MediaDevice = "screen" | "camera" | "microphone";

export const CANT_RECORD = "This app can't record clips on this computer.";
export const CANT_SHARE_SCREEN = "This app can't share your screen on this computer.";
export const SCREEN_NOT_OFFERED =
  "This computer's webview can't record the screen yet. Camera clips work.";
export const NOTHING_RECORDED = "Nothing was recorded. Try again.";

/** The sentence for a device that failed to start; `mac` picks the macOS settings wording. */
export function mediaErrorText(error: unknown, device: MediaDevice, mac = false): string {
  switch (deviceErrorKind(error)) {
    case "not-allowed":
      if (device === "screen") {
        return mac
          ? "Pellmora can't record the screen. Allow it in System Settings › Privacy & Security › Screen & System Audio Recording, then try again."
          : "Screen recording was blocked or cancelled.";
      }
      if (mac) {
        const pane = device === "camera" ? "Camera" : "Microphone";
        return `Pellmora can't use the ${device}. Allow it in System Settings › Privacy & Security › ${pane}, then try again.`;
      }
      return refusedText(device);
    case "not-found":
      return `No ${device} was found.`;
    case "in-use":
      return `The ${device} is in use by another app.`;
    case "other":
      return errorMessage(error) || `Couldn't start the ${device}.`;
  }
}
