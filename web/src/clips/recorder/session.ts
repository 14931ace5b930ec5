// One recording, from opening the devices to the finished clip file. The browser's pieces
// (devices, the recorder, the meter, the canvas, the poster) come in through `RecorderEnv`, so
// the order of things, the clock and the clean-up can be tested without a browser.
import {
  CANT_RECORD,
  CANT_SHARE_SCREEN,
  ClipClock,
  LEVEL_EVERY_MS,
  LEVELS_KEPT,
  clipFile,
  clipMeta,
  chooseFormat,
  joinRecording,
  mediaErrorText,
  type ClipFile,
  type ClipKind,
  type ClipLimits,
  type MediaDevice,
} from "../rules";
import { withoutPauses, type PauseSpan } from "../rules/pauses";

export type VideoSource = "camera" | "screen" | "screen+camera";

export type Phase = "choose" | "starting" | "countdown" | "recording" | "finishing" | "error";

export interface Snapshot {
  phase: Phase;
  /** 3, 2, 1 while counting down. */
  count: number;
  paused: boolean;
  elapsedMs: number;
  levels: readonly number[];
  error: string | null;
  /** What to show while recording a video: the recorded picture. */
  preview: MediaStream | null;
}

/** The part of MediaRecorder a recording uses. */
export interface ClipMediaRecorder {
  readonly state: "inactive" | "recording" | "paused";
  ondataavailable: ((event: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  onerror: ((event: unknown) => void) | null;
  start(timeslice?: number): void;
  stop(): void;
  pause(): void;
  resume(): void;
}

export interface Meter {
  /** The level (0 to 1) of the microphone right now. */
  read(): number;
  close(): void;
}

export interface Composite {
  stream: MediaStream;
  stop(): void;
}

export interface RecorderEnv {
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  /** Missing where the webview can't capture the screen. */
  getDisplayMedia?: (options: DisplayMediaStreamOptions) => Promise<MediaStream>;
  isTypeSupported?: (type: string) => boolean;
  createRecorder(
    stream: MediaStream,
    options: { mimeType: string; audioBitsPerSecond: number; videoBitsPerSecond?: number },
  ): ClipMediaRecorder;
  /** A stream of the given tracks. */
  combine(tracks: MediaStreamTrack[]): MediaStream;
  meter(microphone: MediaStream): Meter;
  /** The screen with the camera bubble, drawn 30 times a second at `size`. */
  composite(
    screen: MediaStream,
    camera: MediaStream,
    size: { width: number; height: number },
  ): Composite;
  poster(video: Blob): Promise<Blob | null>;
  now(): number;
  date(): Date;
  mac: boolean;
}

const COUNTDOWN = 3;
const TICK_MS = 200;
const PIECE_MS = 1000;

/** Stopped on discard or after finishing: a device opened while leaving is closed at once. */
class Closed extends Error {}

class Failure extends Error {}

export class RecordingSession {
  private snapshot: Snapshot;
  private listeners = new Set<() => void>();
  private tracks: MediaStreamTrack[] = [];
  private cleanups: (() => void)[] = [];
  private recorder: ClipMediaRecorder | null = null;
  private pieces: Blob[] = [];
  private levels: number[] = [];
  private clock: ClipClock;
  private closed = false;
  private format: string | null = null;
  private stopped: Promise<void> | null = null;
  /** When the recorder started, and its pauses since then, on `env.now`. */
  private startedAt = 0;
  private pauses: PauseSpan[] = [];

  constructor(
    readonly kind: ClipKind,
    private readonly limits: ClipLimits,
    private readonly env: RecorderEnv,
    private readonly onDone: (file: ClipFile) => void,
  ) {
    this.clock = new ClipClock(env.now);
    this.snapshot = {
      phase: kind === "video" ? "choose" : "starting",
      count: 0,
      paused: false,
      elapsedMs: 0,
      levels: [],
      error: null,
      preview: null,
    };
  }

  get limitMs(): number {
    return this.kind === "audio" ? this.limits.voiceMs : this.limits.video.ms;
  }

  /** Whether the screen choices can be offered. */
  get screenOffered(): boolean {
    return !!this.env.getDisplayMedia;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): Snapshot => this.snapshot;

  private set(change: Partial<Snapshot>): void {
    this.snapshot = { ...this.snapshot, ...change };
    for (const listener of this.listeners) listener();
  }

  /** Opens the devices and starts; a voice clip has no source to choose. */
  async start(source: VideoSource = "camera"): Promise<void> {
    if (this.closed || (this.snapshot.phase !== "choose" && this.snapshot.phase !== "starting"))
      return;
    this.set({ phase: "starting" });
    try {
      const stream = await this.open(source);
      if (this.kind === "video") await this.countdown();
      this.begin(stream);
    } catch (error) {
      if (error instanceof Closed) return;
      this.fail(error instanceof Failure ? error.message : CANT_RECORD);
    }
  }

  private async device(device: MediaDevice, ask: () => Promise<MediaStream>): Promise<MediaStream> {
    let stream: MediaStream;
    try {
      stream = await ask();
    } catch (error) {
      if (this.closed) throw new Closed();
      throw new Failure(mediaErrorText(error, device, this.env.mac));
    }
    this.tracks.push(...stream.getTracks());
    if (this.closed) {
      this.release();
      throw new Closed();
    }
    return stream;
  }

  private async open(source: VideoSource): Promise<MediaStream> {
    const { env, kind } = this;
    const format = chooseFormat(kind, env.isTypeSupported);
    const getUserMedia = env.getUserMedia;
    if (!format || !getUserMedia) throw new Failure(CANT_RECORD);
    this.format = format;
    const withScreen = kind === "video" && source !== "camera";
    const withCamera = kind === "video" && source !== "screen";
    const getDisplayMedia = env.getDisplayMedia;
    if (withScreen && !getDisplayMedia) throw new Failure(CANT_SHARE_SCREEN);

    const profile = this.limits.video;
    let screen: MediaStream | null = null;
    if (withScreen) {
      screen = await this.device("screen", () =>
        getDisplayMedia!({ video: { frameRate: 30 }, audio: false }),
      );
      // Ending the share from the system's own control ends the clip.
      for (const track of screen.getVideoTracks()) {
        track.addEventListener("ended", () => void this.finish());
      }
    }
    const microphone = await this.device("microphone", () =>
      getUserMedia({ audio: { echoCancellation: true, noiseSuppression: true } }),
    );
    let camera: MediaStream | null = null;
    if (withCamera) {
      camera = await this.device("camera", () =>
        getUserMedia({
          video: {
            width: { ideal: profile.width },
            height: { ideal: profile.height },
            frameRate: { ideal: 30 },
          },
        }),
      );
    }

    const meter = env.meter(microphone);
    this.cleanups.push(() => meter.close());
    const sample = setInterval(() => {
      if (this.snapshot.phase !== "recording" || this.snapshot.paused) return;
      this.levels.push(meter.read());
      this.set({ levels: this.levels.slice(-LEVELS_KEPT) });
    }, LEVEL_EVERY_MS);
    this.cleanups.push(() => clearInterval(sample));

    const voice = microphone.getAudioTracks();
    if (kind === "audio") return env.combine(voice);
    let picture: MediaStream;
    if (screen && camera) {
      const drawn = env.composite(screen, camera, { width: profile.width, height: profile.height });
      this.cleanups.push(() => drawn.stop());
      picture = drawn.stream;
    } else {
      picture = (screen ?? camera)!;
    }
    const stream = env.combine([...picture.getVideoTracks(), ...voice]);
    this.set({ preview: picture });
    return stream;
  }

  private countdown(): Promise<void> {
    return new Promise((resolve, reject) => {
      let count = COUNTDOWN;
      this.set({ phase: "countdown", count });
      const timer = setInterval(() => {
        if (this.closed) {
          clearInterval(timer);
          reject(new Closed());
          return;
        }
        count -= 1;
        if (count > 0) return this.set({ count });
        clearInterval(timer);
        resolve();
      }, 1000);
      this.cleanups.push(() => {
        clearInterval(timer);
        reject(new Closed());
      });
    });
  }

  private begin(stream: MediaStream): void {
    if (this.closed) throw new Closed();
    const recorder = this.env.createRecorder(stream, {
      mimeType: this.format!,
      audioBitsPerSecond: this.limits.audioBitsPerSecond,
      ...(this.kind === "video"
        ? { videoBitsPerSecond: this.limits.video.videoBitsPerSecond }
        : {}),
    });
    this.recorder = recorder;
    recorder.ondataavailable = (event) => {
      if (event.data && event.data.size > 0) this.pieces.push(event.data);
    };
    this.stopped = new Promise((resolve) => {
      recorder.onstop = () => resolve();
    });
    recorder.onerror = () => void this.finish();
    recorder.start(PIECE_MS);
    this.startedAt = this.env.now();
    this.clock.start();
    this.set({ phase: "recording", elapsedMs: 0 });
    const tick = setInterval(() => {
      const elapsedMs = this.clock.elapsed();
      if (elapsedMs >= this.limitMs) void this.finish();
      else this.set({ elapsedMs });
    }, TICK_MS);
    this.cleanups.push(() => clearInterval(tick));
  }

  // Pause goes through the recorder's own pause: a stopped and restarted recorder writes
  // separate files, and their bytes joined are not one playable clip. WebKitGTK's pause goes
  // on recording, so the pauses are kept too, and taken out of the file when finishing.
  pause(): void {
    const recorder = this.recorder;
    if (this.snapshot.phase !== "recording" || this.snapshot.paused || !recorder) return;
    if (recorder.state === "recording") recorder.pause();
    const at = this.env.now() - this.startedAt;
    this.pauses.push({ startMs: at, endMs: at });
    this.clock.pause();
    this.set({ paused: true, elapsedMs: this.clock.elapsed() });
  }

  resume(): void {
    const recorder = this.recorder;
    if (this.snapshot.phase !== "recording" || !this.snapshot.paused || !recorder) return;
    if (recorder.state === "paused") recorder.resume();
    this.endPause();
    this.clock.start();
    this.set({ paused: false });
  }

  /** Stops recording and hands over the clip; "Saving…" meanwhile. */
  async finish(): Promise<void> {
    const recorder = this.recorder;
    if (this.closed || this.snapshot.phase !== "recording" || !recorder) return;
    if (this.snapshot.paused) this.endPause();
    this.clock.pause();
    const durationMs = Math.min(this.clock.elapsed(), this.limitMs);
    this.set({ phase: "finishing", paused: false, elapsedMs: durationMs });
    this.stopTimers();
    if (recorder.state !== "inactive") recorder.stop();
    await this.stopped;
    this.release();
    if (this.closed) return;
    try {
      const joined = await joinRecording(this.pieces, this.format!);
      this.pieces = [];
      const recording = await withoutPauses(joined, this.pauses, durationMs);
      const poster = this.kind === "video" ? await this.env.poster(recording) : null;
      if (this.closed) return;
      const meta = clipMeta(this.kind, durationMs, this.levels);
      const file = clipFile(recording, meta, this.env.date(), poster);
      this.closed = true;
      this.onDone(file);
    } catch (error) {
      if (this.closed) return;
      this.fail(error instanceof Error && error.message ? error.message : CANT_RECORD);
    }
  }

  private endPause(): void {
    const last = this.pauses[this.pauses.length - 1];
    if (last) last.endMs = this.env.now() - this.startedAt;
  }

  /** Leaves: every device stops and what was recorded is thrown away. */
  discard(): void {
    if (this.closed) return;
    this.closed = true;
    const recorder = this.recorder;
    if (recorder) {
      recorder.ondataavailable = null;
      if (recorder.state !== "inactive") {
        try {
          recorder.stop();
        } catch {
          // Already stopping.
        }
      }
    }
    this.pieces = [];
    this.stopTimers();
    this.release();
  }

  private fail(error: string): void {
    this.stopTimers();
    this.release();
    this.set({ phase: "error", error, preview: null, paused: false });
  }

  private stopTimers(): void {
    const cleanups = this.cleanups;
    this.cleanups = [];
    for (const cleanup of cleanups) {
      try {
        cleanup();
      } catch {
        // Clean-up goes on with the rest.
      }
    }
  }

  private release(): void {
    this.stopTimers();
    for (const track of this.tracks) track.stop();
    this.tracks = [];
  }
}
