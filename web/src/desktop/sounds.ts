// The page's own sounds: "/sounds/{name}.wav" through the shell or the page's audio output,
// with synthesised notes when a file can't be played.
import type { NotificationKind } from "../lib/live";
import { nativeHost, type DesktopHost } from "./host";

export const SOUND_FILES: Record<NotificationKind, string> = {
  message: "message",
  mention: "mention",
  agent: "agent",
  needsYou: "needs-you",
  error: "error",
};

export const HUDDLE_SOUNDS = ["huddle-join", "huddle-leave", "huddle-ring"] as const;

/** (pitch Hz, start s, ring s, gain, bell). */
export type Note = readonly [number, number, number, number, boolean?];

export const NOTES: Record<NotificationKind, readonly Note[]> = {
  message: [[880, 0, 0.28, 0.55]],
  mention: [
    [1046.5, 0, 0.22, 0.5],
    [1318.5, 0.09, 0.32, 0.55],
  ],
  agent: [
    [784, 0, 0.22, 0.4],
    [987.8, 0.08, 0.22, 0.42],
    [1174.7, 0.16, 0.4, 0.48],
  ],
  needsYou: [
    [1568, 0, 0.9, 0.42, true],
    [1568, 0.32, 1.1, 0.36, true],
  ],
  error: [
    [392, 0, 0.2, 0.5],
    [311.1, 0.12, 0.34, 0.5],
  ],
};

/** (multiplier, weight) of a note's partials. */
export const PLAIN_PARTIALS = [
  [1, 1],
  [2, 0.22],
  [3, 0.06],
] as const;
export const BELL_PARTIALS = [
  [1, 1],
  [2.76, 0.34],
  [5.4, 0.12],
] as const;

export interface SoundPlayerOptions {
  host?: DesktopHost;
  /** The page's audio output; null when there is no audio support. */
  createContext?: () => AudioContext | null;
  fetchFile?: (url: string) => Promise<ArrayBuffer>;
}

function browserContext(): AudioContext | null {
  const Ctor =
    typeof window === "undefined"
      ? undefined
      : (window.AudioContext ??
        (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext);
  if (!Ctor) return null;
  try {
    return new Ctor();
  } catch {
    return null;
  }
}

async function fetchBytes(url: string): Promise<ArrayBuffer> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.arrayBuffer();
}

/**
 * How long the output stays running after the last sound starts. A running output keeps the
 * engine's audio thread pumping silence (about a tenth of a core in WebKitGTK), so it rests
 * between sounds; every sound is far shorter than this.
 */
export const QUIET_MS = 5_000;

export class SoundPlayer {
  private readonly host: DesktopHost;
  private readonly createContext: () => AudioContext | null;
  private readonly fetchFile: (url: string) => Promise<ArrayBuffer>;
  private context: AudioContext | null | undefined;
  private decoded = new Map<string, Promise<AudioBuffer>>();
  private unlocked = false;
  /** The output has run once: the page may play, even while it rests. */
  private allowed = false;
  private quiet: ReturnType<typeof setTimeout> | undefined;

  constructor(options: SoundPlayerOptions = {}) {
    this.host = options.host ?? nativeHost;
    this.createContext = options.createContext ?? browserContext;
    this.fetchFile = options.fetchFile ?? fetchBytes;
  }

  /** Created once, on first use or at start-up. */
  output(): AudioContext | null {
    if (this.context === undefined) this.context = this.createContext();
    return this.context;
  }

  get audioReady(): boolean {
    if (!this.allowed && this.output()?.state === "running") this.ran();
    return this.allowed;
  }

  private async running(): Promise<AudioContext | null> {
    const ctx = this.output();
    if (!ctx) return null;
    if (ctx.state !== "running") {
      try {
        await ctx.resume();
      } catch {
        // Still suspended: no gesture yet.
      }
    }
    if (ctx.state !== "running") return null;
    this.ran();
    return ctx;
  }

  /** Notes that the output runs, and lets it rest once nothing has played for a while. */
  private ran(): void {
    this.allowed = true;
    clearTimeout(this.quiet);
    this.quiet = setTimeout(() => {
      const ctx = this.context;
      if (ctx?.state === "running") void ctx.suspend().catch(() => {});
    }, QUIET_MS);
  }

  /**
   * The web view starts audio only after a gesture: try now, then on every pointer or key
   * press until the output runs.
   */
  unlock = (): void => {
    if (this.unlocked || typeof window === "undefined") return;
    this.unlocked = true;
    const ctx = this.output();
    if (!ctx) return;
    const tryResume = () => {
      void ctx.resume().then(
        () => {
          if (ctx.state !== "running") return;
          this.ran();
          stop();
        },
        () => {},
      );
    };
    const stop = () => {
      window.removeEventListener("pointerdown", tryResume, true);
      window.removeEventListener("keydown", tryResume, true);
    };
    window.addEventListener("pointerdown", tryResume, true);
    window.addEventListener("keydown", tryResume, true);
    tryResume();
  };

  private buffer(ctx: AudioContext, name: string): Promise<AudioBuffer> {
    let pending = this.decoded.get(name);
    if (!pending) {
      pending = this.fetchFile(`/sounds/${name}.wav`).then((bytes) => ctx.decodeAudioData(bytes));
      // A failure is forgotten, so the next try fetches again.
      pending.catch(() => this.decoded.delete(name));
      this.decoded.set(name, pending);
    }
    return pending;
  }

  playNamedSound = async (name: string, volume: number): Promise<boolean> => {
    if (!(volume > 0)) return false;
    const level = Math.min(1, volume);
    try {
      if (this.host.inShell) {
        if ((await this.host.invoke("play_sound", { name, volume: level })) === true) return true;
      }
      const ctx = await this.running();
      if (!ctx) return false;
      const buffer = await this.buffer(ctx, name);
      const source = ctx.createBufferSource();
      const gain = ctx.createGain();
      gain.gain.value = level;
      source.buffer = buffer;
      source.connect(gain).connect(ctx.destination);
      source.start();
      return true;
    } catch {
      return false;
    }
  };

  playSound = async (kind: NotificationKind, volume: number): Promise<boolean> => {
    if (!(volume > 0)) return false;
    const level = Math.min(1, volume);
    if (await this.playNamedSound(SOUND_FILES[kind], level)) return true;
    return this.synthesise(kind, level);
  };

  private async synthesise(kind: NotificationKind, volume: number): Promise<boolean> {
    const ctx = await this.running();
    if (!ctx) return false;
    try {
      playNotes(ctx, NOTES[kind], volume);
      return true;
    } catch {
      return false;
    }
  }
}

export function playNotes(ctx: AudioContext, notes: readonly Note[], volume: number): void {
  const master = ctx.createGain();
  master.gain.value = 0.6 * volume;
  const filter = ctx.createBiquadFilter();
  filter.type = "lowpass";
  filter.frequency.value = 6_000;
  master.connect(filter).connect(ctx.destination);
  const t0 = ctx.currentTime + 0.01;
  for (const [pitch, offset, ring, level, bell] of notes) {
    const start = t0 + offset;
    for (const [mult, weight] of bell ? BELL_PARTIALS : PLAIN_PARTIALS) {
      const osc = ctx.createOscillator();
      osc.type = "sine";
      osc.frequency.value = pitch * mult;
      const gain = ctx.createGain();
      gain.gain.setValueAtTime(0.0001, start);
      gain.gain.linearRampToValueAtTime(level * weight, start + 0.006);
      gain.gain.exponentialRampToValueAtTime(0.0001, start + ring / mult ** 0.35);
      osc.connect(gain).connect(master);
      osc.start(start);
      osc.stop(start + ring + 0.05);
    }
  }
}
