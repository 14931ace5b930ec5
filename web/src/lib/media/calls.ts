// The checks before a call with an agent: WebRTC and the microphone, and what to say when one
// is missing or refused, in the words of the system the user is on.
import { deviceErrorKind, errorMessage } from "./errors";
import { probeMedia, userMediaOf, type MediaScope } from "./probe";

export type CallPlatform = "macos" | "windows" | "other";

export const NO_WEBRTC_TEXT =
  "This window can't make calls: its web view has no WebRTC. Update Pellmora and your system, then try again.";
export const NO_WEBRTC_WEBKITGTK_TEXT =
  "Calls need WebRTC, which this system's web view (WebKitGTK) doesn't offer. Make calls from Pellmora on a Mac or Windows PC.";
export const NO_MICROPHONE_ACCESS_TEXT = "This window can't use a microphone.";

const REFUSED: Record<CallPlatform, string> = {
  macos:
    "Pellmora can't use the microphone. Allow it in System Settings › Privacy & Security › Microphone, then call again.",
  windows:
    "Pellmora can't use the microphone. Allow it in Settings › Privacy & security › Microphone (and for desktop apps), then call again.",
  other:
    "Pellmora can't use the microphone. Allow it in your system's privacy settings, then call again.",
};

/** Why this web view can't make a call, or null when it can. */
export function callRefusal(
  platform: CallPlatform,
  scope: MediaScope = globalThis as unknown as MediaScope,
): string | null {
  const support = probeMedia(scope);
  if (!support.webrtc) return platform === "other" ? NO_WEBRTC_WEBKITGTK_TEXT : NO_WEBRTC_TEXT;
  if (!support.microphone) return NO_MICROPHONE_ACCESS_TEXT;
  return null;
}

/** The sentence for a microphone that didn't open for a call. */
export function callMicrophoneText(error: unknown, platform: CallPlatform): string {
  switch (deviceErrorKind(error)) {
    case "not-allowed":
      return REFUSED[platform];
    case "not-found":
      return "No microphone was found.";
    case "in-use":
      return "The microphone is in use by another app.";
    case "other":
      return errorMessage(error) || "Couldn't start the microphone.";
  }
}

/** The microphone for a call, cleaned up by the browser; throws an Error with the sentence. */
export async function openCallMicrophone(
  platform: CallPlatform,
  scope: MediaScope = globalThis as unknown as MediaScope,
): Promise<MediaStream> {
  const ask = userMediaOf(scope);
  if (!ask) throw new Error(NO_MICROPHONE_ACCESS_TEXT);
  try {
    return await ask({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
    });
  } catch (error) {
    throw new Error(callMicrophoneText(error, platform), { cause: error });
  }
}
