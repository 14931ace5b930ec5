// @vitest-environment node
import {
  SpeechStore,
  downloadSpeechModel,
  speechStatus,
  speechTranscribe,
  type DownloadProgress,
} from "./speech";
import { fakeSpeechBridge, speech } from "./testing";

describe("the speech wrappers", () => {
  it("ask nothing outside the desktop shell, and have no status there", async () => {
    const browser = fakeSpeechBridge(false);
    expect(await speechStatus(browser)).toBeNull();
    const store = new SpeechStore(browser);
    expect(store.getSnapshot()).toEqual({ loaded: true, status: null });
    await store.load();
    expect(browser.calls).toEqual([]);
  });

  it("read a failing status as none", async () => {
    const shell = fakeSpeechBridge();
    shell.answers.set("speech_status", () => {
      throw new Error("The blocking work failed.");
    });
    expect(await speechStatus(shell)).toBeNull();
  });

  it("send the recording as the body with its four headers", async () => {
    const shell = fakeSpeechBridge();
    shell.answers.set("speech_transcribe", () => ({
      text: "Hello there",
      language: "en",
      engine: "whisper.cpp:small",
    }));
    const body = new ArrayBuffer(8);
    const answer = await speechTranscribe(
      body,
      { engine: "whisper", model: "small", format: "wav" },
      shell,
    );
    expect(answer).toEqual({ text: "Hello there", language: "en", engine: "whisper.cpp:small" });
    expect(shell.calls).toEqual([
      {
        cmd: "speech_transcribe",
        body,
        headers: { "x-engine": "whisper", "x-model": "small", "x-format": "wav", "x-language": "" },
      },
    ]);
  });

  it("pass the shell's refusal on unchanged", async () => {
    const shell = fakeSpeechBridge();
    shell.answers.set("speech_transcribe", () => {
      throw "Download the speech model first.";
    });
    await expect(
      speechTranscribe(
        new ArrayBuffer(1),
        { engine: "whisper", model: "base", format: "m4a" },
        shell,
      ),
    ).rejects.toThrow("Download the speech model first.");
  });

  it("stream a download's progress and close its channel however it ends", async () => {
    const shell = fakeSpeechBridge();
    const seen: DownloadProgress[] = [];
    let finish: (v: unknown) => void = () => {};
    shell.answers.set("speech_download_model", () => new Promise((r) => (finish = r)));
    const done = downloadSpeechModel("base", (p) => seen.push(p), shell);
    expect(shell.calls[0]).toEqual({
      cmd: "speech_download_model",
      args: { model: "base", progress: expect.objectContaining({ toJSON: expect.any(Function) }) },
    });
    shell.progress({ phase: "downloading", done: 1_000, total: 147_951_465 });
    shell.progress({ phase: "checking", done: 147_951_465, total: 147_951_465 });
    finish(speech({ models: ["base"] }));
    expect((await done)?.models[0]?.downloaded).toBe(true);
    expect(seen.map((p) => p.phase)).toEqual(["downloading", "checking"]);
    expect(shell.closed).toBe(1);

    shell.answers.set("speech_download_model", () => {
      throw "cancelled";
    });
    await expect(downloadSpeechModel("base", () => {}, shell)).rejects.toThrow("cancelled");
    expect(shell.closed).toBe(2);
  });
});
