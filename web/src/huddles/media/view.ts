// What a huddle's media looks like to the views, and the pure rules that build it.
import { HUDDLE_REACTIONS, type HuddleReaction } from "../types";
import type { MediaTrack } from "./livekit";

export type MediaPhase = "connecting" | "live" | "reconnecting" | "ended";

export interface VideoFeed {
  memberId: string;
  source: "camera" | "screen";
  /** The track's id; `HuddleMedia.track` gives the track. */
  sid: string;
  local: boolean;
}

/** What the join token lets this participant publish. */
export interface MediaAllowed {
  camera: boolean;
  screen: boolean;
  reactions: boolean;
}

export interface MediaView {
  phase: MediaPhase;
  /** The local microphone is off. */
  muted: boolean;
  cameraOn: boolean;
  sharing: boolean;
  /** Sorted identities the media server reports as speaking. */
  speaking: string[];
  /** Sorted identities whose microphone is off. */
  silent: string[];
  /** Sorted identities in the media room, the local one included. */
  present: string[];
  /** Screens first. */
  videos: VideoFeed[];
  /** The page may not play sound until the user clicks. */
  soundBlocked: boolean;
  error: string | null;
  allowed: MediaAllowed;
}

/** One participant's microphone, for the notes capture and the agents' mix. */
export interface AudioSource {
  identity: string;
  agent: boolean;
  local: boolean;
  track: MediaTrack;
}

export interface Reaction {
  id: string;
  memberId: string;
  emoji: HuddleReaction;
}

export type DeviceKind = "audioinput" | "audiooutput" | "videoinput";

export interface DeviceChoice {
  list: { id: string; label: string }[];
  /** The device in use, or "default". */
  active: string;
}

export const INITIAL_VIEW: MediaView = {
  phase: "connecting",
  muted: false,
  cameraOn: false,
  sharing: false,
  speaking: [],
  silent: [],
  present: [],
  videos: [],
  soundBlocked: false,
  error: null,
  allowed: { camera: true, screen: true, reactions: true },
};

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) && Array.isArray(b)) {
    return (
      a.length === b.length &&
      a.every((item, i) =>
        item && typeof item === "object"
          ? JSON.stringify(item) === JSON.stringify(b[i])
          : item === b[i],
      )
    );
  }
  if (a && b && typeof a === "object" && typeof b === "object") {
    return JSON.stringify(a) === JSON.stringify(b);
  }
  return false;
}

/** `view` with `change` merged in, or null when nothing really changed. */
export function mergeView(view: MediaView, change: Partial<MediaView>): MediaView | null {
  let next: MediaView | null = null;
  for (const key of Object.keys(change) as (keyof MediaView)[]) {
    if (change[key] === undefined || sameValue(view[key], change[key])) continue;
    next ??= { ...view };
    (next as unknown as Record<string, unknown>)[key] = change[key];
  }
  return next;
}

const UNNAMED: Record<DeviceKind, string> = {
  audioinput: "Microphone",
  audiooutput: "Speaker",
  videoinput: "Camera",
};

/** The device list as a menu shows it: nameless entries get "Camera 2" and the like. */
export function deviceList(kind: DeviceKind, devices: readonly MediaDeviceInfo[]) {
  return devices
    .filter((device) => device.deviceId)
    .map((device, i) => ({
      id: device.deviceId,
      label: device.label.trim() || `${UNNAMED[kind]} ${i + 1}`,
    }));
}

/** A reaction packet's emoji when it is one of the eight, else null. */
export function reactionOf(packet: unknown): HuddleReaction | null {
  const emoji = packet && typeof packet === "object" ? (packet as { emoji?: unknown }).emoji : null;
  return HUDDLE_REACTIONS.find((known) => known === emoji) ?? null;
}

/** A participant's metadata marks agents: JSON with `kind` "agent". */
export function isAgentMetadata(metadata: string | undefined): boolean {
  if (!metadata) return false;
  try {
    const parsed: unknown = JSON.parse(metadata);
    return (
      !!parsed && typeof parsed === "object" && (parsed as { kind?: unknown }).kind === "agent"
    );
  } catch {
    return false;
  }
}
