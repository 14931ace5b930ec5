// @vitest-environment node
import {
  clipKey,
  nextSpeed,
  playedBars,
  transcriptButton,
  transcriptSource,
  transcriptStatus,
  waveformBars,
  type TranscriptFacts,
} from "./rules";

describe("where a transcript came from", () => {
  it.each([
    ["typed", "Typed by the sender"],
    ["webview-speech", "Live transcript"],
    ["agent:m-scout", "Transcribed by an agent on its computer"],
    ["whisper.cpp", "Whisper on the sender's computer"],
    ["whisper.cpp:small", "Whisper (small) on the sender's computer"],
    ["apple-speech", "Apple speech on the sender's Mac"],
    ["apple-speech:en-GB", "Apple speech on the sender's Mac"],
    ["openai:whisper-1", "OpenAI (whisper-1), the workspace's speech-to-text"],
    ["groq", "Groq, the workspace's speech-to-text"],
    ["deepgram:nova-3", "Deepgram (nova-3), the workspace's speech-to-text"],
    ["assemblyai:best", "AssemblyAI (best), the workspace's speech-to-text"],
    ["elsewhere:thing", "elsewhere:thing"],
    ["", null],
    [null, null],
  ])("%j → %j", (engine, line) => {
    expect(transcriptSource(engine)).toBe(line);
  });
});

describe("the transcript button and status", () => {
  const facts = (f: Partial<TranscriptFacts>): TranscriptFacts => ({
    hasTranscript: false,
    shown: false,
    busy: false,
    status: null,
    canTry: true,
    ...f,
  });
  it.each<[string, Partial<TranscriptFacts>, string, string | null, string | null]>([
    ["a transcript, hidden", { hasTranscript: true }, "Show transcript", "toggle", null],
    [
      "a transcript, shown",
      { hasTranscript: true, shown: true, status: "failed" },
      "Hide transcript",
      "toggle",
      null,
    ],
    ["transcribing here", { busy: true }, "Transcribing…", null, "Transcribing…"],
    [
      "pending on the server",
      { status: "pending", canTry: false },
      "Transcribing…",
      null,
      "Transcribing…",
    ],
    [
      "failed, this client can try",
      { status: "failed" },
      "Couldn't be transcribed: try again",
      "transcribe",
      "No transcript",
    ],
    [
      "failed, nothing here can try",
      { status: "failed", canTry: false },
      "Couldn't be transcribed: try again",
      null,
      "No transcript",
    ],
    ["none, this client can try", {}, "Transcribe", "transcribe", "No transcript"],
    ["none, nothing can", { canTry: false }, "No transcript", null, "No transcript"],
  ])("%s", (_, f, label, action, status) => {
    expect(transcriptButton(facts(f))).toEqual({ label, action });
    expect(transcriptStatus(facts(f))).toBe(status);
  });
});

describe("the waveform's bars", () => {
  it("draws 48 bars of the lowest height when the clip has no values", () => {
    expect(waveformBars(null, 64)).toEqual(new Array(48).fill(14));
    expect(waveformBars([], 10)).toHaveLength(48);
  });

  it("summarises a longer list to the bars that fit, keeping its loudest", () => {
    const values = Array.from({ length: 64 }, (_, i) => (i === 40 ? 100 : 10));
    const bars = waveformBars(values, 8);
    expect(bars).toHaveLength(8);
    expect(bars[5]).toBe(100);
    expect(bars.filter((b) => b === 100)).toHaveLength(1);
  });

  it("keeps a shorter list as it is, none under 14 %", () => {
    expect(waveformBars([4, 50, 100, 0], 64)).toEqual([14, 50, 100, 14]);
  });

  it("marks the bars whose middle is before the play position", () => {
    // Ten bars over 10 s: middles at 0.5, 1.5, … 9.5.
    expect([0, 0.5, 0.51, 5, 9.6, 10].map((p) => playedBars(10, p, 10))).toEqual([
      0, 0, 1, 5, 10, 10,
    ]);
    expect(playedBars(10, 3, 0)).toBe(0);
  });
});

describe("keys and speed", () => {
  it.each([
    [" ", 3, { toggle: true }],
    ["k", 3, { toggle: true }],
    ["K", 3, { toggle: true }],
    ["ArrowRight", 3, { seek: 8 }],
    ["ArrowRight", 18, { seek: 20 }],
    ["ArrowLeft", 3, { seek: 0 }],
    ["ArrowLeft", 12, { seek: 7 }],
    ["Home", 12, { seek: 0 }],
    ["End", 2, { seek: 20 }],
    ["Enter", 2, null],
  ])("%j at %s s of 20 s", (key, position, action) => {
    expect(clipKey(key, position, 20)).toEqual(action);
  });

  it("cycles 1×, 1.5×, 2×", () => {
    expect([nextSpeed(1), nextSpeed(1.5), nextSpeed(2)]).toEqual([1.5, 2, 1]);
  });
});
