// What the clip player shows and does, as plain functions: speeds, keys, the waveform's bars,
// the transcript button and where a transcript came from.
import { waveformSummary } from "../rules";

export const SPEEDS = [1, 1.5, 2] as const;

export function nextSpeed(speed: number): number {
  const at = SPEEDS.indexOf(speed as (typeof SPEEDS)[number]);
  return SPEEDS[(at + 1) % SPEEDS.length]!;
}

/** "1.5×". */
export const speedText = (speed: number) => `${speed}×`;

const EMPTY_BARS = 48;
const EMPTY_HEIGHT = 12;
const LOWEST = 14;

/** Bar heights in percent: a longer list summarised to the bars that fit, none below 14 %. */
export function waveformBars(values: readonly number[] | null | undefined, fit: number): number[] {
  const list = (values ?? []).filter((v) => typeof v === "number" && Number.isFinite(v));
  const heights =
    list.length === 0
      ? new Array<number>(EMPTY_BARS).fill(EMPTY_HEIGHT)
      : list.length > fit
        ? waveformSummary(list, fit)
        : list;
  return heights.map((h) => Math.max(LOWEST, Math.min(100, h)));
}

/** Bars whose middle is before the play position. */
export function playedBars(bars: number, position: number, length: number): number {
  if (!(length > 0) || !(position > 0)) return 0;
  let played = 0;
  for (let i = 0; i < bars; i++) if (((i + 0.5) / bars) * length < position) played++;
  return played;
}

export const clampTime = (seconds: number, length: number) =>
  Math.max(0, Math.min(Number.isFinite(seconds) ? seconds : 0, Math.max(0, length)));

export type ClipKey = { toggle: true } | { seek: number };

/** What a key on the audio clip does (seconds); null when it isn't one of the clip's keys. */
export function clipKey(key: string, position: number, length: number): ClipKey | null {
  switch (key) {
    case " ":
    case "k":
    case "K":
      return { toggle: true };
    case "ArrowRight":
      return { seek: clampTime(position + 5, length) };
    case "ArrowLeft":
      return { seek: clampTime(position - 5, length) };
    case "Home":
      return { seek: 0 };
    case "End":
      return { seek: clampTime(length, length) };
    default:
      return null;
  }
}

export interface TranscriptFacts {
  hasTranscript: boolean;
  shown: boolean;
  busy: boolean;
  /** The clip's `transcriptStatus`. */
  status: string | null | undefined;
  canTry: boolean;
}

export interface TranscriptButton {
  label: string;
  action: "toggle" | "transcribe" | null;
}

export function transcriptButton(f: TranscriptFacts): TranscriptButton {
  if (f.hasTranscript) {
    return { label: f.shown ? "Hide transcript" : "Show transcript", action: "toggle" };
  }
  if (f.busy || f.status === "pending") return { label: "Transcribing…", action: null };
  if (f.status === "failed") {
    return { label: "Couldn't be transcribed: try again", action: f.canTry ? "transcribe" : null };
  }
  return f.canTry
    ? { label: "Transcribe", action: "transcribe" }
    : { label: "No transcript", action: null };
}

/** The status beside the player when there is no transcript. */
export function transcriptStatus(f: TranscriptFacts): string | null {
  if (f.hasTranscript) return null;
  return f.busy || f.status === "pending" ? "Transcribing…" : "No transcript";
}

const PROVIDERS: Record<string, string> = {
  openai: "OpenAI",
  groq: "Groq",
  deepgram: "Deepgram",
  assemblyai: "AssemblyAI",
};

/** Where a transcript came from, read from the clip's `transcriptEngine`. */
export function transcriptSource(engine: string | null | undefined): string | null {
  if (!engine) return null;
  if (engine === "typed") return "Typed by the sender";
  if (engine === "webview-speech") return "Live transcript";
  if (engine.startsWith("agent:")) return "Transcribed by an agent on its computer";
  if (engine === "whisper.cpp" || engine.startsWith("whisper.cpp:")) {
    const model = engine.slice("whisper.cpp:".length);
    return ["Whisper", model ? `(${model})` : "", "on the sender's computer"]
      .filter(Boolean)
      .join(" ");
  }
  if (engine.startsWith("apple-speech")) return "Apple speech on the sender's Mac";
  const colon = engine.indexOf(":");
  const provider = PROVIDERS[colon < 0 ? engine : engine.slice(0, colon)];
  if (provider) {
    const model = colon < 0 ? "" : engine.slice(colon + 1);
    return `${provider}${model ? ` (${model})` : ""}, the workspace's speech-to-text`;
  }
  return engine;
}
