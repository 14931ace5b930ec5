// The one model download of this page. It outlives the settings view, so leaving Settings
// mid-download and coming back shows it still running.
import {
  cancelSpeechDownload,
  deleteSpeechModel,
  downloadSpeechModel,
  speechStore,
  type DownloadProgress,
  type SpeechStatus,
  type SpeechStore,
} from "../speech";
import type { ModelId } from "../speech";
import {
  WHISPER_MODELS,
  engineSetting,
  saveEngineSetting,
  type EngineSetting,
} from "../transcribe";

export interface Download extends DownloadProgress {
  model: ModelId;
}

export type Notify = (text: string, tone: "ok" | "danger") => void;

const lower = (model: ModelId) =>
  (WHISPER_MODELS.find((m) => m.id === model)?.label ?? model).toLowerCase();

export class ModelDownloads {
  private current: Download | null = null;
  private listeners = new Set<() => void>();

  constructor(
    private readonly speech: SpeechStore = speechStore,
    private readonly setting: {
      get(): EngineSetting;
      save(setting: EngineSetting): void;
    } = { get: engineSetting, save: saveEngineSetting },
  ) {}

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  getSnapshot = (): Download | null => this.current;

  private set(download: Download | null): void {
    this.current = download;
    for (const fn of [...this.listeners]) fn();
  }

  private keep(status: SpeechStatus | null): void {
    if (status) this.speech.set(status);
    else void this.speech.load(true);
  }

  /** Downloads a model; the finished one becomes the setting's. One at a time. */
  download = async (model: ModelId, notify: Notify): Promise<void> => {
    if (this.current) return;
    const total = WHISPER_MODELS.find((m) => m.id === model)?.bytes ?? 0;
    this.set({ model, phase: "downloading", done: 0, total });
    try {
      const status = await downloadSpeechModel(
        model,
        (p) => this.set({ model, ...p, total: p.total || total }),
        this.speech.bridge,
      );
      this.keep(status);
      this.setting.save({ ...this.setting.get(), model });
      notify(
        `The ${lower(model)} model is ready. Clips you record are transcribed on this computer.`,
        "ok",
      );
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      if (text !== "cancelled") notify(`The download failed: ${text}`, "danger");
      void this.speech.load(true);
    } finally {
      this.set(null);
    }
  };

  cancel = (notify: Notify): void => {
    cancelSpeechDownload(this.speech.bridge).catch((e: Error) => notify(e.message, "danger"));
  };

  remove = async (model: ModelId, notify: Notify): Promise<void> => {
    try {
      this.keep(await deleteSpeechModel(model, this.speech.bridge));
    } catch (error) {
      notify(error instanceof Error ? error.message : String(error), "danger");
    }
  };
}

export const modelDownloads = new ModelDownloads();
