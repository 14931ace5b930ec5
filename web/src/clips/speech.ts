// The desktop shell's speech commands: the status of local speech-to-text, model downloads and
// transcribing a recording on this computer. Outside the shell there is no status and no call
// is made.
import { useEffect, useSyncExternalStore } from "react";
import { Channel, errorText, invoke } from "../lib/native";
import { nativeHost } from "../desktop";

export type ModelId = "base" | "small";

export interface SpeechModelStatus {
  id: string;
  bytes: number;
  downloaded: boolean;
}

export interface SpeechStatus {
  /** Apple's engine is here (a Mac). */
  apple: boolean;
  /** The speech program (whisper-cli) is here. */
  whisper: boolean;
  models: SpeechModelStatus[];
  downloading: boolean;
}

export interface DownloadProgress {
  phase: "downloading" | "checking";
  done: number;
  total: number;
}

export interface SpeechAnswer {
  text: string;
  language: string | null;
  engine: string;
}

export interface TranscribeRequest {
  /** "whisper" or "apple". */
  engine: string;
  /** The model for whisper; empty for other engines. */
  model: string;
  /** The recording's format: "wav", "m4a", "webm"… */
  format: string;
}

interface ChannelLike {
  toJSON(): unknown;
  close(): void;
}

/** What the speech wrappers need of the shell; tests hand in their own. */
export interface SpeechBridge {
  readonly inShell: boolean;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** The raw-body form: the bytes as the request body, the parameters as headers. */
  invokeRaw(cmd: string, body: ArrayBuffer, headers: Record<string, string>): Promise<unknown>;
  channel(onmessage: (message: unknown) => void): ChannelLike;
}

export const nativeSpeech: SpeechBridge = {
  get inShell() {
    return nativeHost.inShell;
  },
  invoke: (cmd, args) => nativeHost.invoke(cmd, args),
  invokeRaw: (cmd, body, headers) => invoke(cmd, body, { headers }),
  channel: (onmessage) => new Channel(onmessage),
};

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** The status as the shell answers it, or null when the answer isn't one. */
export function readSpeechStatus(value: unknown): SpeechStatus | null {
  if (!isObject(value)) return null;
  const models = Array.isArray(value.models) ? value.models : [];
  return {
    apple: value.apple === true,
    whisper: value.whisper === true,
    downloading: value.downloading === true,
    models: models.filter(isObject).map((m) => ({
      id: String(m.id ?? ""),
      bytes: typeof m.bytes === "number" ? m.bytes : 0,
      downloaded: m.downloaded === true,
    })),
  };
}

/** A rejection of the shell (a sentence) as an Error carrying it unchanged. */
function failure(error: unknown): Error {
  return error instanceof Error ? error : new Error(errorText(error));
}

/** "speech_status": null outside the shell or when it fails. */
export async function speechStatus(
  bridge: SpeechBridge = nativeSpeech,
): Promise<SpeechStatus | null> {
  if (!bridge.inShell) return null;
  try {
    return readSpeechStatus(await bridge.invoke("speech_status"));
  } catch {
    return null;
  }
}

/** Downloads a model, reporting progress; answers the new status. Rejects "cancelled" after a cancel. */
export async function downloadSpeechModel(
  model: string,
  onProgress: (progress: DownloadProgress) => void,
  bridge: SpeechBridge = nativeSpeech,
): Promise<SpeechStatus | null> {
  const progress = bridge.channel((raw) => {
    if (!isObject(raw)) return;
    onProgress({
      phase: raw.phase === "checking" ? "checking" : "downloading",
      done: typeof raw.done === "number" ? raw.done : 0,
      total: typeof raw.total === "number" ? raw.total : 0,
    });
  });
  try {
    return readSpeechStatus(await bridge.invoke("speech_download_model", { model, progress }));
  } catch (error) {
    throw failure(error);
  } finally {
    progress.close();
  }
}

export async function cancelSpeechDownload(bridge: SpeechBridge = nativeSpeech): Promise<void> {
  try {
    await bridge.invoke("speech_cancel_download");
  } catch (error) {
    throw failure(error);
  }
}

export async function deleteSpeechModel(
  model: string,
  bridge: SpeechBridge = nativeSpeech,
): Promise<SpeechStatus | null> {
  try {
    return readSpeechStatus(await bridge.invoke("speech_delete_model", { model }));
  } catch (error) {
    throw failure(error);
  }
}

/** "speech_transcribe": the recording as the body, its parameters in four headers. */
export async function speechTranscribe(
  audio: ArrayBuffer,
  request: TranscribeRequest,
  bridge: SpeechBridge = nativeSpeech,
): Promise<SpeechAnswer> {
  if (!bridge.inShell) throw new Error("This computer couldn't transcribe it.");
  let answer: unknown;
  try {
    answer = await bridge.invokeRaw("speech_transcribe", audio, {
      "x-engine": request.engine,
      "x-model": request.model,
      "x-format": request.format,
      "x-language": "",
    });
  } catch (error) {
    throw failure(error);
  }
  const a = isObject(answer) ? answer : {};
  return {
    text: typeof a.text === "string" ? a.text : "",
    language: typeof a.language === "string" ? a.language : null,
    engine: typeof a.engine === "string" ? a.engine : "",
  };
}

export interface SpeechState {
  /** False until the first answer (always true outside the shell). */
  loaded: boolean;
  status: SpeechStatus | null;
}

/**
 * The page's speech status, asked once and shared by the players and the settings; the
 * settings put the answers of downloads and removals back in.
 */
export class SpeechStore {
  private state: SpeechState;
  private asked: Promise<void> | null = null;
  private listeners = new Set<() => void>();

  constructor(readonly bridge: SpeechBridge = nativeSpeech) {
    this.state = { loaded: !bridge.inShell, status: null };
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  getSnapshot = (): SpeechState => this.state;

  /** Asks the shell once; `again` asks afresh. */
  load = (again = false): Promise<void> => {
    if (!this.bridge.inShell) return Promise.resolve();
    if (this.asked && !again) return this.asked;
    this.asked = speechStatus(this.bridge).then((status) => this.set(status));
    return this.asked;
  };

  set = (status: SpeechStatus | null): void => {
    this.state = { loaded: true, status };
    for (const fn of [...this.listeners]) fn();
  };
}

export const speechStore = new SpeechStore();

/** The shared speech status, asked for on first use. */
export function useSpeechStatus(store: SpeechStore = speechStore): SpeechState {
  useEffect(() => void store.load(), [store]);
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
