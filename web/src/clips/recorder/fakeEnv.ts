// A stand-in browser for recorder tests: devices that hand out tracks (or refuse), a recorder
// whose pieces the test supplies, and counters for what was asked and stopped.
import { vi } from "vitest";
import type { ClipMediaRecorder, RecorderEnv } from "./session";

export class FakeTrack {
  stopped = false;
  private ended: (() => void)[] = [];
  constructor(
    readonly kind: "audio" | "video",
    readonly label: string,
  ) {}
  stop() {
    this.stopped = true;
  }
  addEventListener(type: string, listener: () => void) {
    if (type === "ended") this.ended.push(listener);
  }
  /** The user ends it from outside (the system's "Stop sharing"). */
  end() {
    this.stopped = true;
    for (const listener of this.ended) listener();
  }
}

export function fakeStream(...tracks: FakeTrack[]): MediaStream {
  return {
    getTracks: () => tracks,
    getAudioTracks: () => tracks.filter((t) => t.kind === "audio"),
    getVideoTracks: () => tracks.filter((t) => t.kind === "video"),
  } as unknown as MediaStream;
}

export class FakeRecorder implements ClipMediaRecorder {
  state: "inactive" | "recording" | "paused" = "inactive";
  ondataavailable: ((event: { data: Blob }) => void) | null = null;
  onstop: (() => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  calls: string[] = [];
  /** What the next stop hands over as its last piece. */
  last: Blob = new Blob(["end"]);
  constructor(
    readonly stream: MediaStream,
    readonly options: Record<string, unknown>,
  ) {}
  start(timeslice?: number) {
    this.calls.push(`start ${timeslice}`);
    this.state = "recording";
  }
  pause() {
    this.calls.push("pause");
    this.state = "paused";
  }
  resume() {
    this.calls.push("resume");
    this.state = "recording";
  }
  stop() {
    this.calls.push("stop");
    this.state = "inactive";
    queueMicrotask(() => {
      this.ondataavailable?.({ data: this.last });
      this.onstop?.();
    });
  }
  piece(data: Blob) {
    this.ondataavailable?.({ data });
  }
}

export type Device = "screen" | "microphone" | "camera";

export interface FakeEnv {
  env: RecorderEnv;
  asked: { device: Device; constraints: unknown }[];
  tracks: FakeTrack[];
  recorders: FakeRecorder[];
  composites: { size: { width: number; height: number }; stopped: boolean }[];
  /** Make a device fail with this error, or hold its answer until `release`. */
  refuse(device: Device, error: unknown): void;
  hold(device: Device): () => void;
}

export function fakeEnv(
  options: {
    types?: string[];
    screen?: boolean;
    levels?: number[];
    now?: () => number;
  } = {},
): FakeEnv {
  const types = options.types ?? ["audio/webm;codecs=opus", "video/webm;codecs=vp8,opus"];
  const asked: FakeEnv["asked"] = [];
  const tracks: FakeTrack[] = [];
  const recorders: FakeRecorder[] = [];
  const composites: FakeEnv["composites"] = [];
  const refused = new Map<Device, unknown>();
  const held = new Map<Device, Promise<void>>();
  const levels = [...(options.levels ?? [0.2, 0.6, 0.4])];

  const answer = async (device: Device, constraints: unknown, kind: "audio" | "video") => {
    asked.push({ device, constraints });
    await held.get(device);
    if (refused.has(device)) throw refused.get(device);
    const track = new FakeTrack(kind, device);
    tracks.push(track);
    return fakeStream(track);
  };

  const env: RecorderEnv = {
    getUserMedia: (c) =>
      c.audio ? answer("microphone", c, "audio") : answer("camera", c, "video"),
    getDisplayMedia: options.screen ? (o) => answer("screen", o, "video") : undefined,
    isTypeSupported: (type) => types.includes(type),
    createRecorder: (stream, recorderOptions) => {
      const recorder = new FakeRecorder(stream, recorderOptions);
      recorders.push(recorder);
      return recorder;
    },
    combine: (list) => fakeStream(...(list as unknown as FakeTrack[])),
    meter: () => ({ read: () => levels.shift() ?? 0.1, close: vi.fn() }),
    composite: (_screen, _camera, size) => {
      const entry = { size, stopped: false };
      composites.push(entry);
      const track = new FakeTrack("video", "canvas");
      return { stream: fakeStream(track), stop: () => void (entry.stopped = true) };
    },
    poster: async () => new Blob(["jpeg"], { type: "image/jpeg" }),
    now: options.now ?? (() => Date.now()),
    date: () => new Date(2026, 4, 6, 7, 8),
    mac: false,
  };
  return {
    env,
    asked,
    tracks,
    recorders,
    composites,
    refuse: (device, error) => void refused.set(device, error),
    hold: (device) => {
      let release!: () => void;
      held.set(device, new Promise<void>((resolve) => (release = resolve)));
      return () => release();
    },
  };
}
