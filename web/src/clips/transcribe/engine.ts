// Which engine transcribes a clip: the device's setting, what this computer has (the speech
// status) and the workspace's transcription mode.
import { useSyncExternalStore } from "react";
import { readStored, writeStored } from "../../lib/prefs/storage";
import type { ModelId, SpeechStatus } from "../speech";

export type EngineName = "auto" | "apple" | "whisper" | "cloud";

export interface EngineSetting {
  engine: EngineName;
  model: ModelId;
}

export const ENGINE_KEY = "pellmora.transcription.v1";
export const DEFAULT_SETTING: EngineSetting = { engine: "auto", model: "base" };

const ENGINES: readonly EngineName[] = ["auto", "apple", "whisper", "cloud"];

export interface WhisperModel {
  id: ModelId;
  label: string;
  bytes: number;
  note: string;
}

export const WHISPER_MODELS: readonly WhisperModel[] = [
  { id: "base", label: "Base", bytes: 147_951_465, note: "Quick, and good with clear speech." },
  {
    id: "small",
    label: "Small",
    bytes: 487_601_967,
    note: "Slower, more accurate, better with accents and other languages.",
  },
];

const MODEL_IDS: readonly string[] = WHISPER_MODELS.map((m) => m.id);

export function isModelId(value: unknown): value is ModelId {
  return typeof value === "string" && MODEL_IDS.includes(value);
}

/** "148 MB": bytes / 1,000,000, rounded. */
export function modelSize(bytes: number): string {
  return `${Math.round(bytes / 1_000_000)} MB`;
}

/** The stored setting; anything unreadable reads as the default. */
export function readEngineSetting(): EngineSetting {
  const raw = readStored(ENGINE_KEY);
  if (!raw) return { ...DEFAULT_SETTING };
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return { ...DEFAULT_SETTING };
  }
  const v = (typeof value === "object" && value !== null ? value : {}) as Record<string, unknown>;
  return {
    engine: ENGINES.includes(v.engine as EngineName) ? (v.engine as EngineName) : "auto",
    model: isModelId(v.model) ? v.model : "base",
  };
}

let current: EngineSetting | null = null;
const listeners = new Set<() => void>();

/** The setting as this page last read or stored it. */
export function engineSetting(): EngineSetting {
  return (current ??= readEngineSetting());
}

/** Stores the setting at once and tells the players and the settings. */
export function saveEngineSetting(setting: EngineSetting): void {
  writeStored(ENGINE_KEY, JSON.stringify(setting));
  current = { ...setting };
  for (const fn of [...listeners]) fn();
}

function subscribeSetting(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

export function useEngineSetting(): EngineSetting {
  return useSyncExternalStore(subscribeSetting, engineSetting, engineSetting);
}

export type EngineChoice =
  | { kind: "whisper"; model: ModelId }
  | { kind: "apple" }
  | { kind: "cloud" }
  | { kind: "download"; model: ModelId }
  | { kind: "none" };

/** The setting's model when it is downloaded, else the first downloaded one. */
export function usableModel(setting: EngineSetting, status: SpeechStatus | null): ModelId | null {
  const downloaded = (id: string) => status?.models.some((m) => m.id === id && m.downloaded);
  if (downloaded(setting.model)) return setting.model;
  return WHISPER_MODELS.find((m) => downloaded(m.id))?.id ?? null;
}

/** The engine a clip would be transcribed with; `mode` is the workspace's transcription mode. */
export function chooseEngine(
  setting: EngineSetting,
  status: SpeechStatus | null,
  mode: string | null | undefined,
): EngineChoice {
  const program = status?.whisper === true;
  const model = program ? usableModel(setting, status) : null;
  const whisper: EngineChoice | null = model ? { kind: "whisper", model } : null;
  const apple = status?.apple === true;
  const cloud = !!mode && mode !== "off";
  const download: EngineChoice | null = program ? { kind: "download", model: setting.model } : null;

  if (setting.engine === "cloud" && cloud) return { kind: "cloud" };
  if (setting.engine === "apple" && apple) return { kind: "apple" };
  if (setting.engine === "whisper" && program) return whisper ?? download!;
  if (mode === "always") return { kind: "cloud" };
  if (whisper) return whisper;
  if (apple) return { kind: "apple" };
  if (cloud) return { kind: "cloud" };
  return download ?? { kind: "none" };
}

export function describeEngine(choice: EngineChoice): string {
  switch (choice.kind) {
    case "whisper":
      return `Whisper (${choice.model})`;
    case "apple":
      return "Apple speech";
    case "cloud":
      return "the workspace's speech-to-text";
    case "download":
      return "Whisper, once its model is downloaded";
    case "none":
      return "nothing: you'd type the transcript";
  }
}
