// Answers the desktop settings' commands the way the shell does (same arguments, same answer
// shapes, same refusals) and keeps what they change.
import { bridgeStub, type BridgeStub } from "./bridge";

/** The desktop settings' stand-in is the ordinary bridge stub with the handlers below. */
export type DesktopBridge = BridgeStub;
export const desktopBridge = bridgeStub;

export interface Schedule {
  id: string;
  name: string;
  days: number[];
  start: string;
  end: string;
  enabled: boolean;
}

export interface KeepAwakeSettings {
  once: { until: number | null } | null;
  schedules: Schedule[];
  whileAgents: boolean;
  onlyOnPower: boolean;
  keepDisplay: boolean;
}

/** The keep-awake state record as the shell answers it (keys in sorted order). */
export function keepAwakeState(settings: KeepAwakeSettings, error: string | null = null) {
  const once = settings.once;
  return {
    active: once !== null,
    error,
    heldBackByBattery: false,
    onBattery: false,
    platform: "linux",
    reason: once ? { kind: "once", until: once.until } : null,
    settings,
    workingHere: 0,
  };
}

const TIME = /^\s*\+?\d+:\+?\d+\s*$/;

function readsAsTime(text: unknown): boolean {
  if (typeof text !== "string" || !TIME.test(text)) return false;
  const [h, m] = text.trim().replaceAll("+", "").split(":").map(Number);
  return h! <= 23 && m! <= 59;
}

export const UPDATE_SETUP = {
  version: "0.6.9",
  channel: "stable",
  endpoint: "https://downloads.pellmora.test/pellmora/desktop/latest.json",
  development: false,
  platform: "linux-x86_64",
  unattended: false,
};

/**
 * The desktop settings' side of the shell, kept in memory: keep-awake, the app icon,
 * opening at login and closing to the tray. Updates are left to each test.
 */
export function fakeDesktop(bridge: DesktopBridge) {
  const state = {
    settings: {
      once: null,
      schedules: [],
      whileAgents: false,
      onlyOnPower: true,
      keepDisplay: false,
    } as KeepAwakeSettings,
    icon: "signal",
    loginItem: false as boolean | null,
    closeToTray: false,
  };
  bridge.handle("keep_awake_state", () => keepAwakeState(state.settings));
  bridge.handle("keep_awake_set", (args) => {
    const next = (args as { settings: KeepAwakeSettings }).settings;
    for (const s of next.schedules) {
      if (!readsAsTime(s.start) || !readsAsTime(s.end)) {
        throw new Error(`"${s.name}" needs a start and an end time.`);
      }
      if (s.days.length === 0 || s.days.some((d) => d > 6)) {
        throw new Error(`"${s.name}" needs at least one day.`);
      }
    }
    state.settings = { ...next, once: next.once ?? null };
    return keepAwakeState(state.settings);
  });
  bridge.handle("keep_awake_once", (args) => {
    const { until, off } = (args ?? {}) as { until?: number | null; off?: boolean | null };
    state.settings = {
      ...state.settings,
      once: off ? null : { until: until ?? null },
    };
    return keepAwakeState(state.settings);
  });
  bridge.handle("app_icon", () => state.icon);
  bridge.handle("set_app_icon", (args) => {
    const name = (args as { name: string }).name;
    if (!["signal", "ink", "paper", "monogram"].includes(name)) {
      throw new Error(`Pellmora has no app icon called ${name}.`);
    }
    state.icon = name;
    return null;
  });
  bridge.handle("login_item_state", () => state.loginItem);
  bridge.handle("login_item_set", (args) => {
    state.loginItem = (args as { on: boolean }).on;
    return state.loginItem;
  });
  bridge.handle("tray_set_close_to_tray", (args) => {
    state.closeToTray = (args as { on: boolean }).on;
    return null;
  });
  bridge.handle("update_setup", () => UPDATE_SETUP);
  return state;
}

const SPEECH_MODELS = [
  { id: "base", bytes: 147_951_465 },
  { id: "small", bytes: 487_601_967 },
];

export interface SpeechRequest {
  headers: Record<string, string>;
  /** The recording's bytes as the page sent them. */
  body: Buffer;
}

export interface FakeSpeechOptions {
  /** The speech program (whisper-cli) is beside the app. */
  whisper?: boolean;
  downloaded?: string[];
  /** What a transcription recognises. */
  text?: string;
}

/**
 * The shell's speech commands, kept in memory with the shell's answers and refusals. Downloads
 * wait for the test: `finishDownload()` sends the progress and completes it; a cancel rejects
 * it with "cancelled".
 */
export function fakeSpeech(bridge: DesktopBridge, options: FakeSpeechOptions = {}) {
  const state = {
    whisper: options.whisper ?? true,
    downloaded: new Set(options.downloaded ?? []),
    downloading: null as null | {
      model: string;
      channel: number;
      finish: () => Promise<void>;
      cancel: () => void;
    },
    text: options.text ?? "Hello from the fake whisper.",
    requests: [] as SpeechRequest[],
  };
  const status = () => ({
    apple: false,
    downloading: state.downloading !== null,
    models: SPEECH_MODELS.map((m) => ({
      bytes: m.bytes,
      downloaded: state.downloaded.has(m.id),
      id: m.id,
    })),
    whisper: state.whisper,
  });
  const known = (model: unknown) => {
    const entry = SPEECH_MODELS.find((m) => m.id === model);
    if (!entry) throw new Error(`There's no Whisper model called ${String(model)}.`);
    return entry;
  };

  bridge.handle("speech_status", () => status());
  bridge.handle("speech_download_model", (args) => {
    const { model, progress } = args as { model: string; progress: { __pellmoraChannel: number } };
    const entry = known(model);
    if (state.downloaded.has(model)) return status();
    if (state.downloading) throw new Error("A speech model is already downloading.");
    return new Promise((resolve, reject) => {
      state.downloading = {
        model,
        channel: progress.__pellmoraChannel,
        finish: async () => {
          const half = Math.floor(entry.bytes / 2);
          await bridge.send(progress.__pellmoraChannel, {
            done: half,
            phase: "downloading",
            total: entry.bytes,
          });
          await bridge.send(progress.__pellmoraChannel, {
            done: entry.bytes,
            phase: "checking",
            total: entry.bytes,
          });
          state.downloading = null;
          state.downloaded.add(model);
          resolve(status());
        },
        cancel: () => {
          state.downloading = null;
          reject(new Error("cancelled"));
        },
      };
    });
  });
  bridge.handle("speech_cancel_download", () => {
    state.downloading?.cancel();
    return null;
  });
  bridge.handle("speech_delete_model", (args) => {
    const { model } = args as { model: string };
    known(model);
    state.downloaded.delete(model);
    return status();
  });
  bridge.handle("speech_transcribe", (args) => {
    const { body, headers } = args as { body?: string; headers?: Record<string, string> };
    if (typeof body !== "string") throw new Error("Send the recording as raw bytes.");
    const h = headers ?? {};
    const bytes = Buffer.from(body, "base64");
    state.requests.push({ headers: h, body: bytes });
    const language = h["x-language"] ?? "";
    if (language && !/^[A-Za-z0-9_-]{1,20}$/.test(language)) {
      throw new Error("That isn't a language code.");
    }
    const model = h["x-model"] || "base";
    if (bytes.length === 0) throw new Error("The recording is empty.");
    if (h["x-engine"] === "apple") throw new Error("Apple's speech engine isn't available here.");
    if (h["x-engine"] !== "whisper") {
      throw new Error(`There's no speech engine called ${h["x-engine"] ?? ""}.`);
    }
    if (!state.whisper) throw new Error("This build of Pellmora doesn't include Whisper.");
    known(model);
    if (!state.downloaded.has(model)) throw new Error("Download the speech model first.");
    return { engine: `whisper.cpp:${model}`, language: "en", text: state.text };
  });

  return {
    state,
    /** Sends the running download a progress message. */
    progress: (done: number, phase: "downloading" | "checking" = "downloading") => {
      const d = state.downloading;
      if (!d) return Promise.resolve();
      const total = SPEECH_MODELS.find((m) => m.id === d.model)!.bytes;
      return bridge.send(d.channel, { done, phase, total });
    },
    /** Sends the running download's progress, then completes it. */
    finishDownload: () => state.downloading?.finish() ?? Promise.resolve(),
  };
}
