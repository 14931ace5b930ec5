// The voice link: the microphone to the voice service over WebRTC, its data channel, and the
// two level meters. The peer connection, audio element, meters and clock come from an
// environment so tests can hand in fakes.
import { httpFetch } from "../../lib/api/http";
import { levelOf } from "../../clips/rules/meter";

export const CHANNEL_LABEL = "oai-events";
export const OPEN_TIMEOUT_MS = 20_000;
export const DISCONNECT_GRACE_MS = 8_000;
export const NO_ANSWER = "The voice service didn't answer in time.";
export const LOST = "The connection to the voice service was lost.";
export const ENDED_BY_SERVICE = "The voice service ended the call.";
export const UNREACHABLE = "Couldn't reach the voice service. Check your connection.";

/** The part of a data channel the link uses. */
export interface ChannelLike {
  readyState: string;
  onopen: ((ev?: unknown) => void) | null;
  onclose: ((ev?: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  send(data: string): void;
  close(): void;
}

/** The part of a peer connection the link uses. */
export interface PeerLike {
  connectionState: string;
  onconnectionstatechange: ((ev?: unknown) => void) | null;
  ontrack: ((ev: { track: MediaStreamTrack; streams: readonly MediaStream[] }) => void) | null;
  addTrack(track: MediaStreamTrack, stream: MediaStream): unknown;
  createDataChannel(label: string): ChannelLike;
  createOffer(): Promise<{ type?: string; sdp?: string }>;
  setLocalDescription(description: { type?: string; sdp?: string }): Promise<void>;
  setRemoteDescription(description: { type: "answer"; sdp: string }): Promise<void>;
  close(): void;
}

export interface AudioLike {
  autoplay: boolean;
  muted: boolean;
  srcObject: MediaStream | null;
}

/** Level meters on one audio context; `add` gives a reader from 0 to 1. */
export interface MetersLike {
  add(stream: MediaStream): () => number;
  close(): void;
}

export interface LinkEnv {
  createPeer(): PeerLike;
  createAudio(): AudioLike;
  /** Null where the page has no audio context: the levels read 0. */
  createMeters(): MetersLike | null;
  fetch(url: string, init: RequestInit): Promise<Response>;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface ConnectInfo {
  url: string;
  clientSecret: string;
}

export interface LinkOptions {
  /** The agent's voice plays in this page; true by default. */
  play?: boolean;
  onVoice?: (stream: MediaStream) => void;
  /** The stream isn't the link's own (another's voice): closing leaves its tracks running. */
  keepTracks?: boolean;
}

export interface VoiceLink {
  providerCallId: string;
  /** Sends JSON while the channel is open; dropped otherwise. */
  send(event: unknown): void;
  setMuted(muted: boolean): void;
  levels(): { caller: number; agent: number };
  close(): void;
}

/** The meter's factor over the samples' RMS; `levelOf` gives 3 × RMS, capped at 1. */
const LEVEL_FACTOR = 3.5;

/** 3.5 × the RMS of the analyser's bytes, at most 1. */
export function voiceLevel(samples: ArrayLike<number>): number {
  return Math.min(1, (levelOf(samples) * LEVEL_FACTOR) / 3);
}

function audioMeters(): MetersLike | null {
  const Ctx = (globalThis as { AudioContext?: typeof AudioContext }).AudioContext;
  if (typeof Ctx !== "function") return null;
  let context: AudioContext;
  try {
    context = new Ctx();
  } catch {
    return null;
  }
  return {
    add(stream) {
      try {
        const analyser = context.createAnalyser();
        analyser.fftSize = 256;
        context.createMediaStreamSource(stream).connect(analyser);
        const bytes = new Uint8Array(analyser.fftSize);
        return () => {
          analyser.getByteTimeDomainData(bytes);
          return voiceLevel(bytes);
        };
      } catch {
        return () => 0;
      }
    },
    close: () => void context.close().catch(() => {}),
  };
}

export function browserLinkEnv(): LinkEnv {
  return {
    createPeer: () => new RTCPeerConnection() as unknown as PeerLike,
    createAudio: () => {
      const audio = document.createElement("audio");
      audio.hidden = true;
      return audio as unknown as AudioLike;
    },
    createMeters: audioMeters,
    fetch: (url, init) => httpFetch(url, init),
    setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
    clearTimeout: (handle) => globalThis.clearTimeout(handle as number),
  };
}

/** The last path segment of a "Location" header: the service's own id for the call. */
export function lastSegment(location: string | null): string {
  if (!location) return "";
  const path = location.split(/[?#]/)[0]!.replace(/\/+$/, "");
  return path.slice(path.lastIndexOf("/") + 1);
}

async function refusal(response: Response): Promise<Error> {
  let text = "";
  try {
    text = (await response.text()).slice(0, 200);
  } catch {
    // The status alone says enough.
  }
  const detail = text ? `: ${text}` : "";
  return new Error(`The voice service didn't take the call (${response.status}${detail}).`);
}

export async function openVoiceLink(
  connect: ConnectInfo,
  mic: MediaStream,
  onEvent: (event: unknown) => void,
  onFail: (message: string) => void,
  options: LinkOptions = {},
  env: LinkEnv = browserLinkEnv(),
): Promise<VoiceLink> {
  let closed = false;
  let opened = false;
  let reported = false;
  let graceTimer: unknown = null;
  let openTimer: unknown = null;
  let agentLevel: (() => number) | null = null;
  let channel: ChannelLike | null = null;
  let cancelOpen: ((error: Error) => void) | null = null;

  const peer = env.createPeer();
  const audio = env.createAudio();
  audio.autoplay = true;
  audio.muted = options.play === false;
  const meters = env.createMeters();

  const close = () => {
    if (closed) return;
    closed = true;
    if (graceTimer !== null) env.clearTimeout(graceTimer);
    if (openTimer !== null) env.clearTimeout(openTimer);
    cancelOpen?.(new Error(LOST));
    try {
      channel?.close();
    } catch {
      // Already gone.
    }
    try {
      peer.close();
    } catch {
      // Already gone.
    }
    if (!options.keepTracks) for (const track of mic.getTracks()) track.stop();
    audio.srcObject = null;
    meters?.close();
  };

  const report = (message: string) => {
    if (closed || reported || !opened) return;
    reported = true;
    onFail(message);
  };

  try {
    const callerLevel = meters?.add(mic) ?? null;
    peer.ontrack = (ev) => {
      const stream = ev.streams[0] ?? new MediaStream([ev.track]);
      audio.srcObject = stream;
      options.onVoice?.(stream);
      agentLevel = meters?.add(stream) ?? null;
    };
    for (const track of mic.getAudioTracks()) peer.addTrack(track, mic);
    const dc = peer.createDataChannel(CHANNEL_LABEL);
    channel = dc;
    dc.onmessage = (ev) => {
      if (closed || typeof ev.data !== "string") return;
      let parsed: unknown;
      try {
        parsed = JSON.parse(ev.data);
      } catch {
        return;
      }
      onEvent(parsed);
    };

    const offer = await peer.createOffer();
    await peer.setLocalDescription(offer);
    let response: Response;
    try {
      response = await env.fetch(connect.url, {
        method: "POST",
        body: offer.sdp ?? "",
        headers: {
          Authorization: `Bearer ${connect.clientSecret}`,
          "Content-Type": "application/sdp",
        },
      });
    } catch {
      throw new Error(UNREACHABLE);
    }
    if (!response.ok) throw await refusal(response);
    const providerCallId = lastSegment(response.headers.get("Location"));
    const sdp = await response.text();
    if (closed) throw new Error(LOST);
    await peer.setRemoteDescription({ type: "answer", sdp });

    await new Promise<void>((resolve, reject) => {
      if (closed) return reject(new Error(LOST));
      if (dc.readyState === "open") return resolve();
      cancelOpen = reject;
      openTimer = env.setTimeout(() => reject(new Error(NO_ANSWER)), OPEN_TIMEOUT_MS);
      dc.onopen = () => resolve();
    });
    if (openTimer !== null) env.clearTimeout(openTimer);
    openTimer = null;
    cancelOpen = null;
    opened = true;

    peer.onconnectionstatechange = () => {
      const state = peer.connectionState;
      if (state === "failed" || state === "closed") report(LOST);
      else if (state === "disconnected" && graceTimer === null) {
        graceTimer = env.setTimeout(() => {
          graceTimer = null;
          if (peer.connectionState !== "connected") report(LOST);
        }, DISCONNECT_GRACE_MS);
      }
    };
    dc.onclose = () => report(ENDED_BY_SERVICE);

    return {
      providerCallId,
      send(event) {
        if (!closed && dc.readyState === "open") dc.send(JSON.stringify(event));
      },
      setMuted(muted) {
        for (const track of mic.getAudioTracks()) track.enabled = !muted;
      },
      levels: () => ({ caller: callerLevel?.() ?? 0, agent: agentLevel?.() ?? 0 }),
      close,
    };
  } catch (error) {
    close();
    throw error;
  }
}
