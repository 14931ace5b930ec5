// What the recorder says when a device can't be used.

export type MediaDevice = "screen" | "camera" | "microphone";

export const CANT_RECORD = "This app can't record clips on this computer.";
export const CANT_SHARE_SCREEN = "This app can't share your screen on this computer.";
export const SCREEN_NOT_OFFERED =
  "This computer's webview can't record the screen yet. Camera clips work.";
export const NOTHING_RECORDED = "Nothing was recorded. Try again.";

function errorName(error: unknown): string {
  if (error && typeof error === "object" && "name" in error) return String(error.name);
  return "";
}

function errorMessage(error: unknown): string {
  if (error && typeof error === "object" && "message" in error) {
    return String(error.message ?? "").trim();
  }
  return "";
}

/** The sentence for a device that failed to start; `mac` picks the macOS settings wording. */
export function mediaErrorText(error: unknown, device: MediaDevice, mac = false): string {
  const name = errorName(error);
  if (name === "NotAllowedError" || name === "SecurityError") {
    if (device === "screen") {
      return mac
        ? "Pellmora can't record the screen. Allow it in System Settings › Privacy & Security › Screen & System Audio Recording, then try again."
        : "Screen recording was blocked or cancelled.";
    }
    if (mac) {
      const pane = device === "camera" ? "Camera" : "Microphone";
      return `Pellmora can't use the ${device}. Allow it in System Settings › Privacy & Security › ${pane}, then try again.`;
    }
    return `Pellmora can't use the ${device}. Allow it in your system's privacy settings, then try again.`;
  }
  if (name === "NotFoundError" || name === "OverconstrainedError") return `No ${device} was found.`;
  if (name === "NotReadableError") return `The ${device} is in use by another app.`;
  return errorMessage(error) || `Couldn't start the ${device}.`;
}
