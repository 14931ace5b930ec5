// What this web view can do with media. Every area that records, calls or shares asks here,
// so a web view without a piece (Debian's WebKitGTK has no WebRTC) is judged the same way
// everywhere.

/** The globals the probe reads; tests hand in their own. */
export interface MediaScope {
  RTCPeerConnection?: unknown;
  navigator?: { mediaDevices?: Partial<MediaDevices> };
  HTMLMediaElement?: { prototype: object };
}

export interface MediaSupport {
  /** Peer connections exist: calls and huddles can carry media. */
  webrtc: boolean;
  /** The microphone and the camera can be asked for (both go through getUserMedia). */
  microphone: boolean;
  camera: boolean;
  /** The screen can be captured. */
  screen: boolean;
  /** Sound can be sent to a chosen output device. */
  outputChoice: boolean;
}

const browserScope = (): MediaScope => globalThis as unknown as MediaScope;

function mediaDevices(scope: MediaScope): Partial<MediaDevices> | undefined {
  return scope.navigator?.mediaDevices ?? undefined;
}

export function probeMedia(scope: MediaScope = browserScope()): MediaSupport {
  const devices = mediaDevices(scope);
  const userMedia = typeof devices?.getUserMedia === "function";
  const proto = scope.HTMLMediaElement?.prototype;
  return {
    webrtc: typeof scope.RTCPeerConnection === "function",
    microphone: userMedia,
    camera: userMedia,
    screen: typeof devices?.getDisplayMedia === "function",
    outputChoice: !!proto && typeof (proto as { setSinkId?: unknown }).setSinkId === "function",
  };
}

/** Live calls need peer connections and the microphone. */
export function canCall(support: MediaSupport = probeMedia()): boolean {
  return support.webrtc && support.microphone;
}

function bound<K extends "getUserMedia" | "getDisplayMedia">(
  scope: MediaScope,
  name: K,
): MediaDevices[K] | undefined {
  const devices = mediaDevices(scope);
  const ask = devices?.[name];
  return typeof ask === "function" ? (ask.bind(devices) as MediaDevices[K]) : undefined;
}

/** getUserMedia on its own object, or undefined where the web view has none. */
export const userMediaOf = (scope: MediaScope = browserScope()) => bound(scope, "getUserMedia");

/** getDisplayMedia on its own object, or undefined where the screen can't be captured. */
export const displayMediaOf = (scope: MediaScope = browserScope()) =>
  bound(scope, "getDisplayMedia");

/** Whether `doc` lets an element fill the screen (a pop-out window has its own document). */
export function canFillScreen(doc: Document | undefined = globalThis.document): boolean {
  return !!doc && doc.fullscreenEnabled === true;
}
