import { describe, expect, it } from "vitest";
import {
  callMicrophoneText,
  callRefusal,
  NO_MICROPHONE_ACCESS_TEXT,
  NO_WEBRTC_TEXT,
  NO_WEBRTC_WEBKITGTK_TEXT,
  openCallMicrophone,
  type CallPlatform,
} from "./calls";

class Peer {}
const devices = (getUserMedia: (c: unknown) => Promise<unknown>) => ({
  RTCPeerConnection: Peer,
  navigator: { mediaDevices: { getUserMedia } as unknown as MediaDevices },
});
const err = (name: string, message = "") => Object.assign(new Error(message), { name });

describe("call checks", () => {
  it.each<[string, CallPlatform, object, string | null]>([
    [
      "WebKitGTK without WebRTC",
      "other",
      { navigator: { mediaDevices: { getUserMedia: () => {} } } },
      NO_WEBRTC_WEBKITGTK_TEXT,
    ],
    ["a Mac web view without WebRTC", "macos", {}, NO_WEBRTC_TEXT],
    ["a Windows web view without WebRTC", "windows", {}, NO_WEBRTC_TEXT],
    [
      "WebRTC without microphone access",
      "other",
      { RTCPeerConnection: Peer, navigator: {} },
      NO_MICROPHONE_ACCESS_TEXT,
    ],
    ["everything", "other", devices(() => Promise.resolve()), null],
  ])("%s", (_name, platform, scope, text) => {
    expect(callRefusal(platform, scope)).toBe(text);
  });

  it("gives WebKitGTK's sentence word for word", () => {
    expect(NO_WEBRTC_WEBKITGTK_TEXT).toBe(
      "Calls need WebRTC, which this system's web view (WebKitGTK) doesn't offer. Make calls from Pellmora on a Mac or Windows PC.",
    );
  });

  it.each<[unknown, CallPlatform, string]>([
    [
      err("NotAllowedError"),
      "macos",
      "Pellmora can't use the microphone. Allow it in System Settings › Privacy & Security › Microphone, then call again.",
    ],
    [
      err("SecurityError"),
      "windows",
      "Pellmora can't use the microphone. Allow it in Settings › Privacy & security › Microphone (and for desktop apps), then call again.",
    ],
    [
      err("NotAllowedError"),
      "other",
      "Pellmora can't use the microphone. Allow it in your system's privacy settings, then call again.",
    ],
    [err("NotFoundError"), "other", "No microphone was found."],
    [err("OverconstrainedError"), "macos", "No microphone was found."],
    [err("NotReadableError"), "windows", "The microphone is in use by another app."],
    [err("AbortError", "Timed out"), "other", "Timed out"],
    [err("TypeError"), "other", "Couldn't start the microphone."],
  ])("%s on %s", (error, platform, text) => {
    expect(callMicrophoneText(error, platform)).toBe(text);
  });

  it("asks for the microphone cleaned up, and throws the sentence on a refusal", async () => {
    const asked: unknown[] = [];
    const scope = devices((c) => {
      asked.push(c);
      return asked.length > 1 ? Promise.reject(err("NotReadableError")) : Promise.resolve("mic");
    });
    expect(await openCallMicrophone("other", scope)).toBe("mic");
    expect(asked[0]).toEqual({
      audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true },
    });
    await expect(openCallMicrophone("other", scope)).rejects.toThrow(
      "The microphone is in use by another app.",
    );
    await expect(openCallMicrophone("other", {})).rejects.toThrow(NO_MICROPHONE_ACCESS_TEXT);
  });
});
