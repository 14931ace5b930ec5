// Transcribing a sent clip: through the workspace's provider and on this computer, in the
// order the setting asks, the first success winning.
import { isApiError } from "../../lib/api/errors";
import type { ModelId, SpeechAnswer, SpeechStatus } from "../speech";
import type { PreparedAudio } from "./audio";
import { chooseEngine, WHISPER_MODELS, type EngineSetting } from "./engine";

export const NOTHING_CAN =
  "Nothing here can transcribe it. Download a speech model in Settings › Account › " +
  "Transcription, or ask an owner to add a speech-to-text provider in the workspace settings.";
export const NO_SPEECH = "No speech was found in it.";
export const LOAD_FAILED = "Couldn't load the recording to transcribe it.";
export const LOCAL_FAILED = "This computer couldn't transcribe it.";
export const FAILED = "Couldn't transcribe it.";

export interface Transcript {
  /** Null when the server keeps the text and sends it with the file's change. */
  text: string | null;
  engine: string | null;
}

export type LocalEngine = { kind: "whisper"; model: ModelId } | { kind: "apple" };

export interface TranscribeWays {
  setting: EngineSetting;
  status: SpeechStatus | null;
  /** The workspace's provider; rejects with a 409 when it can't. */
  cloud(): Promise<Transcript>;
  fetchRecording(): Promise<Blob>;
  prepare(recording: Blob): Promise<PreparedAudio>;
  local(audio: PreparedAudio, engine: LocalEngine): Promise<SpeechAnswer>;
  save(text: string, engine: string): Promise<unknown>;
}

/** Whether this computer can try: an engine chosen as if the workspace had no provider. */
export function localEngine(
  setting: EngineSetting,
  status: SpeechStatus | null,
): LocalEngine | null {
  const choice = chooseEngine(setting, status, "off");
  return choice.kind === "whisper" || choice.kind === "apple" ? choice : null;
}

/** The other local engine to try after `tried`, when this computer has it. */
function otherLocal(tried: LocalEngine, status: SpeechStatus | null): LocalEngine | null {
  if (tried.kind === "whisper") return status?.apple ? { kind: "apple" } : null;
  if (!status?.whisper) return null;
  const model = WHISPER_MODELS.find((m) =>
    status.models.some((s) => s.id === m.id && s.downloaded),
  );
  return model ? { kind: "whisper", model: model.id } : null;
}

const savedEngine = (answer: SpeechAnswer, engine: LocalEngine) =>
  answer.engine || (engine.kind === "whisper" ? `whisper.cpp:${engine.model}` : "apple-speech");

/** Marks a way that can't be taken here, as distinct from one that failed. */
const NOT_POSSIBLE = Symbol("not possible");
type Outcome = Transcript | typeof NOT_POSSIBLE;

async function onThisComputer(ways: TranscribeWays): Promise<Outcome> {
  const first = localEngine(ways.setting, ways.status);
  if (!first) return NOT_POSSIBLE;
  let recording: Blob;
  try {
    recording = await ways.fetchRecording();
  } catch {
    throw new Error(LOAD_FAILED);
  }
  const audio = await ways.prepare(recording);
  const tries = [first, otherLocal(first, ways.status)].filter((e): e is LocalEngine => !!e);
  let last: unknown = null;
  for (const engine of tries) {
    let answer: SpeechAnswer;
    try {
      answer = await ways.local(audio, engine);
    } catch (error) {
      last = error;
      continue;
    }
    const text = answer.text.trim();
    if (!text) {
      last = new Error(NO_SPEECH);
      continue;
    }
    const name = savedEngine(answer, engine);
    await ways.save(text, name);
    return { text, engine: name };
  }
  throw last ?? new Error(LOCAL_FAILED);
}

async function inTheCloud(ways: TranscribeWays): Promise<Outcome> {
  try {
    return await ways.cloud();
  } catch (error) {
    if (isApiError(error) && error.status === 409) return NOT_POSSIBLE;
    throw error;
  }
}

/** Transcribes the clip; rejects with the sentence to show when no way succeeded. */
export async function transcribeSentClip(ways: TranscribeWays): Promise<Transcript> {
  const order =
    ways.setting.engine === "cloud" ? [inTheCloud, onThisComputer] : [onThisComputer, inTheCloud];
  let last: string | null = null;
  for (const way of order) {
    try {
      const outcome = await way(ways);
      if (outcome !== NOT_POSSIBLE) return outcome;
    } catch (error) {
      last =
        (error instanceof Error ? error.message : typeof error === "string" ? error : "") || FAILED;
    }
  }
  throw new Error(last ?? NOTHING_CAN);
}
