import {
  canCall,
  canFillScreen,
  deviceErrorKind,
  deviceErrorText,
  displayMediaOf,
  isDeclined,
  probeMedia,
  userMediaOf,
  type MediaScope,
} from ".";

const fn = () => {};
class Peer {}

describe("probe", () => {
  it.each<[string, MediaScope, ReturnType<typeof probeMedia>]>([
    [
      "a full browser",
      {
        RTCPeerConnection: Peer,
        navigator: { mediaDevices: { getUserMedia: fn as never, getDisplayMedia: fn as never } },
        HTMLMediaElement: { prototype: { setSinkId: fn } },
      },
      { webrtc: true, microphone: true, camera: true, screen: true, outputChoice: true },
    ],
    [
      "a web view with devices but no WebRTC, screen capture or output choice",
      {
        navigator: { mediaDevices: { getUserMedia: fn as never } },
        HTMLMediaElement: { prototype: {} },
      },
      { webrtc: false, microphone: true, camera: true, screen: false, outputChoice: false },
    ],
    [
      "an insecure page without mediaDevices",
      { RTCPeerConnection: Peer, navigator: {} },
      { webrtc: true, microphone: false, camera: false, screen: false, outputChoice: false },
    ],
    [
      "nothing at all",
      {},
      { webrtc: false, microphone: false, camera: false, screen: false, outputChoice: false },
    ],
  ])("%s", (_name, scope, support) => {
    expect(probeMedia(scope)).toEqual(support);
    expect(canCall(support)).toBe(support.webrtc && support.microphone);
    expect(!!userMediaOf(scope)).toBe(support.microphone);
    expect(!!displayMediaOf(scope)).toBe(support.screen);
  });

  it("calls the device functions on their own object", async () => {
    const devices = {
      getUserMedia(this: unknown) {
        return Promise.resolve(this === devices ? "mic" : "lost");
      },
      getDisplayMedia(this: unknown) {
        return Promise.resolve(this === devices ? "screen" : "lost");
      },
    };
    const scope = { navigator: { mediaDevices: devices as unknown as MediaDevices } };
    expect(await userMediaOf(scope)!({ audio: true })).toBe("mic");
    expect(await displayMediaOf(scope)!({ video: true })).toBe("screen");
  });

  it("fills the screen only where the document allows it", () => {
    expect(canFillScreen({ fullscreenEnabled: true } as Document)).toBe(true);
    expect(canFillScreen({ fullscreenEnabled: false } as Document)).toBe(false);
    expect(canFillScreen({} as Document)).toBe(false);
    expect(canFillScreen(undefined)).toBe(false);
  });
});

describe("device errors", () => {
  const err = (name: string, message = "") => Object.assign(new Error(message), { name });
  it.each([
    [
      err("NotAllowedError"),
      "microphone",
      "not-allowed",
      "Pellmora can't use the microphone. Allow it in your system's privacy settings, then try again.",
    ],
    [
      err("SecurityError"),
      "camera",
      "not-allowed",
      "Pellmora can't use the camera. Allow it in your system's privacy settings, then try again.",
    ],
    [
      err("NotFoundError"),
      "camera",
      "not-found",
      "No camera was found. Plug one in, then try again.",
    ],
    [
      err("OverconstrainedError"),
      "microphone",
      "not-found",
      "No microphone was found. Plug one in, then try again.",
    ],
    [
      err("NotReadableError"),
      "camera",
      "in-use",
      "The camera is busy in another app. Close it there, then try again.",
    ],
    [err("AbortError", " Timed out "), "camera", "other", "The camera didn't start: Timed out"],
    [err("TypeError"), "microphone", "other", "The microphone didn't start."],
    ["nonsense", "microphone", "other", "The microphone didn't start."],
    [null, "camera", "other", "The camera didn't start."],
  ] as const)("%s on the %s is %s", (error, device, kind, text) => {
    expect(deviceErrorKind(error)).toBe(kind);
    expect(deviceErrorText(error, device)).toBe(text);
    expect(text).not.toMatch(/System Settings/);
  });

  it.each([
    [err("NotAllowedError"), true],
    [err("AbortError"), true],
    [err("NotReadableError"), false],
    [err("Error", "boom"), false],
  ] as const)("a declined picker: %s → %s", (error, declined) => {
    expect(isDeclined(error)).toBe(declined);
  });
});
