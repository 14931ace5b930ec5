// @vitest-environment node
import { ApiError } from "../../lib/api/errors";
import type { SpeechAnswer, SpeechStatus } from "../speech";
import { speech } from "../testing";
import type { EngineName } from "./engine";
import {
  LOAD_FAILED,
  NOTHING_CAN,
  NO_SPEECH,
  transcribeSentClip,
  type LocalEngine,
  type Transcript,
} from "./transcribe";

type Answer = Partial<SpeechAnswer> | Error;

interface Scenario {
  engine?: EngineName;
  status: SpeechStatus | null;
  /** The provider's answer; an ApiError or a transcript. */
  cloud?: Transcript | ApiError;
  fetchFails?: boolean;
  /** Answers by engine ("whisper:base", "apple"). */
  local?: Record<string, Answer>;
}

async function run(s: Scenario) {
  const log: string[] = [];
  const outcome = await transcribeSentClip({
    setting: { engine: s.engine ?? "auto", model: "base" },
    status: s.status,
    cloud: async () => {
      log.push("cloud");
      const answer = s.cloud ?? new ApiError("Conflict", 409);
      if (answer instanceof Error) throw answer;
      return answer;
    },
    fetchRecording: async () => {
      log.push("fetch");
      if (s.fetchFails) throw new Error("status 403");
      return new Blob(["x"], { type: "audio/mp4" });
    },
    prepare: async () => ({ bytes: new ArrayBuffer(4), format: "wav" }),
    local: async (_audio, e: LocalEngine) => {
      const name = e.kind === "whisper" ? `whisper:${e.model}` : "apple";
      log.push(name);
      const answer = s.local?.[name] ?? new Error("no answer");
      if (answer instanceof Error) throw answer;
      return { text: "", language: null, engine: "", ...answer };
    },
    save: async (text, engine) => void log.push(`save ${engine}: ${text}`),
  }).then(
    (t) => ({ ok: t }),
    (e: Error) => ({ error: e.message }),
  );
  return { log, outcome };
}

const whisperHere = speech({ models: ["base"] });

describe("transcribing a sent clip", () => {
  it.each<[string, Scenario, string[], { ok: Transcript } | { error: string }]>([
    [
      "this computer first, saved with the engine's own name",
      {
        status: whisperHere,
        local: { "whisper:base": { text: " Hello there ", engine: "whisper.cpp:base" } },
      },
      ["fetch", "whisper:base", "save whisper.cpp:base: Hello there"],
      { ok: { text: "Hello there", engine: "whisper.cpp:base" } },
    ],
    [
      "the cloud first when the setting says so",
      {
        engine: "cloud",
        status: whisperHere,
        cloud: { text: "From the provider", engine: "openai:whisper-1" },
      },
      ["cloud"],
      { ok: { text: "From the provider", engine: "openai:whisper-1" } },
    ],
    [
      "a 409 from the cloud moves on to this computer",
      { engine: "cloud", status: whisperHere, local: { "whisper:base": { text: "Hi" } } },
      ["cloud", "fetch", "whisper:base", "save whisper.cpp:base: Hi"],
      { ok: { text: "Hi", engine: "whisper.cpp:base" } },
    ],
    [
      "this computer can't and the cloud says 409: nothing here can",
      { status: speech(), cloud: new ApiError("Conflict", 409) },
      ["cloud"],
      { error: NOTHING_CAN },
    ],
    [
      "outside the shell the cloud is the only way",
      { status: null, cloud: { text: "Cloud text", engine: "groq" } },
      ["cloud"],
      { ok: { text: "Cloud text", engine: "groq" } },
    ],
    [
      "a silent clip reports no speech and saves nothing",
      { status: whisperHere, local: { "whisper:base": { text: "   " } } },
      ["fetch", "whisper:base", "cloud"],
      { error: NO_SPEECH },
    ],
    [
      "a failing whisper hands over to apple, saved as apple-speech",
      {
        status: speech({ apple: true, models: ["base"] }),
        local: {
          "whisper:base": new Error("Download the speech model first."),
          apple: { text: "Bonjour" },
        },
      },
      ["fetch", "whisper:base", "apple", "save apple-speech: Bonjour"],
      { ok: { text: "Bonjour", engine: "apple-speech" } },
    ],
    [
      "a failing apple hands over to the first downloaded whisper model",
      {
        engine: "apple",
        status: speech({ apple: true, models: ["small"] }),
        local: {
          apple: new Error("Apple's speech engine isn't available here."),
          "whisper:small": { text: "Hej" },
        },
      },
      ["fetch", "apple", "whisper:small", "save whisper.cpp:small: Hej"],
      { ok: { text: "Hej", engine: "whisper.cpp:small" } },
    ],
    [
      "when every local try fails, the last failure is shown",
      {
        status: speech({ apple: true, models: ["base"] }),
        local: {
          "whisper:base": new Error("Transcribing took too long."),
          apple: new Error("Apple failed."),
        },
      },
      ["fetch", "whisper:base", "apple", "cloud"],
      { error: "Apple failed." },
    ],
    [
      "a recording that can't be fetched",
      { status: whisperHere, fetchFails: true },
      ["fetch", "cloud"],
      { error: LOAD_FAILED },
    ],
    [
      "a local failure gives way to the cloud's success",
      {
        status: whisperHere,
        local: { "whisper:base": new Error("Whisper failed.") },
        cloud: { text: "Saved", engine: "openai" },
      },
      ["fetch", "whisper:base", "cloud"],
      { ok: { text: "Saved", engine: "openai" } },
    ],
    [
      "a cloud failure other than 409 is remembered",
      { status: speech(), cloud: new ApiError("The provider refused the audio.", 502) },
      ["cloud"],
      { error: "The provider refused the audio." },
    ],
    [
      "a failure without a message",
      { status: null, cloud: new ApiError("", 500) },
      ["cloud"],
      { error: "Couldn't transcribe it." },
    ],
  ])("%s", async (_, scenario, log, outcome) => {
    const result = await run(scenario);
    expect(result.log).toEqual(log);
    expect(result.outcome).toEqual(outcome);
  });

  it("a transcript that can't be saved fails that way without trying another engine", async () => {
    const log: string[] = [];
    const attempt = transcribeSentClip({
      setting: { engine: "auto", model: "base" },
      status: speech({ apple: true, models: ["base"] }),
      cloud: () => Promise.reject(new ApiError("Conflict", 409)),
      fetchRecording: async () => new Blob(["x"]),
      prepare: async () => ({ bytes: new ArrayBuffer(1), format: "wav" }),
      local: async (_a, e) => {
        log.push(e.kind);
        return { text: "words", language: "en", engine: "" };
      },
      save: () => Promise.reject(new ApiError("You can't change this clip.", 403)),
    });
    await expect(attempt).rejects.toThrow("You can't change this clip.");
    expect(log).toEqual(["whisper"]);
  });
});
