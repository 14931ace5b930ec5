// Why a device didn't start, read from the browser's error, and the plain sentences for it.

/** A device the user is asked for. */
export type DeviceName = "microphone" | "camera";

/** Refused by the user or the system; no such device; held by another app; anything else. */
export type DeviceErrorKind = "not-allowed" | "not-found" | "in-use" | "other";

export function errorName(error: unknown): string {
  if (error && typeof error === "object" && "name" in error) return String(error.name);
  return "";
}

export function errorMessage(error: unknown): string {
  if (error && typeof error === "object" && "message" in error) {
    return String(error.message ?? "").trim();
  }
  return "";
}

export function deviceErrorKind(error: unknown): DeviceErrorKind {
  switch (errorName(error)) {
    case "NotAllowedError":
    case "SecurityError":
      return "not-allowed";
    case "NotFoundError":
    case "OverconstrainedError":
      return "not-found";
    case "NotReadableError":
      return "in-use";
    default:
      return "other";
  }
}

/** The user stepped back from a picker (the screen chooser's Cancel, or an abort). */
export function isDeclined(error: unknown): boolean {
  return deviceErrorKind(error) === "not-allowed" || errorName(error) === "AbortError";
}

export function refusedText(device: DeviceName): string {
  return `Pellmora can't use the ${device}. Allow it in your system's privacy settings, then try again.`;
}

/** The sentence for a microphone or camera that didn't start during a call. */
export function deviceErrorText(error: unknown, device: DeviceName): string {
  switch (deviceErrorKind(error)) {
    case "not-allowed":
      return refusedText(device);
    case "not-found":
      return `No ${device} was found. Plug one in, then try again.`;
    case "in-use":
      return `The ${device} is busy in another app. Close it there, then try again.`;
    case "other": {
      const message = errorMessage(error);
      return message ? `The ${device} didn't start: ${message}` : `The ${device} didn't start.`;
    }
  }
}
