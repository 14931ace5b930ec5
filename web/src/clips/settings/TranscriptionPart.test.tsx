import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { SpeechStore, type SpeechStatus } from "../speech";
import { fakeSpeechBridge, speech, type FakeSpeechBridge } from "../testing";
import { ENGINE_KEY, saveEngineSetting, type EngineSetting } from "../transcribe";
import { ModelDownloads } from "./downloads";
import { TranscriptionPart } from "./TranscriptionPart";

vi.setConfig({ testTimeout: 15_000 });

const LINUX = "Mozilla/5.0 (X11; Linux x86_64)";
const MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)";
const stored = new Map<string, string>();

beforeEach(() => {
  stored.clear();
  setStorageForTests(memoryStorage(stored));
  saveEngineSetting({ engine: "auto", model: "base" });
});
afterEach(() => {
  restoreFetch();
  setStorageForTests(null);
});

interface Options {
  status?: SpeechStatus | (() => SpeechStatus);
  mode?: string;
  setting?: EngineSetting;
  userAgent?: string;
  bridge?: FakeSpeechBridge;
}

async function show(o: Options = {}) {
  const bridge = o.bridge ?? fakeSpeechBridge();
  const status = o.status ?? speech();
  if (!bridge.answers.has("speech_status")) {
    bridge.answers.set("speech_status", typeof status === "function" ? status : () => status);
  }
  if (o.setting) saveEngineSetting(o.setting);
  const store = new SpeechStore(bridge);
  const downloads = new ModelDownloads(store);
  const workspace = { id: "w-1", name: "Atlas", capabilities: { transcription: o.mode ?? "off" } };
  await mountInWorkspace(
    <TranscriptionPart speech={store} downloads={downloads} userAgent={o.userAgent ?? LINUX} />,
    { routes: { "GET /api/workspace": { json: workspace } } },
  );
  await act(async () => {});
  return { bridge, store };
}

const setting = () => JSON.parse(stored.get(ENGINE_KEY) ?? "null") as EngineSetting;
const choice = (name: RegExp | string) => screen.getByRole("radio", { name });
const row = (title: string) => screen.getByRole("group", { name: title });

describe("Transcription settings", () => {
  it("shows nothing outside the desktop shell", async () => {
    const { bridge } = await show({ bridge: fakeSpeechBridge(false) });
    expect(screen.queryByText("Transcription")).not.toBeInTheDocument();
    expect(bridge.calls).toEqual([]);
  });

  it("says it is loading until the status arrives, and shows nothing without one", async () => {
    const bridge = fakeSpeechBridge();
    let answer: (v: unknown) => void = () => {};
    bridge.answers.set("speech_status", () => new Promise((r) => (answer = r)));
    await show({ bridge });
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
    await act(async () => answer("not a status"));
    expect(screen.queryByText("Loading…")).not.toBeInTheDocument();
    expect(screen.queryByText("Transcription")).not.toBeInTheDocument();
  });

  it("offers the engines this computer and workspace have, and stores a change at once", async () => {
    await show({ mode: "fallback" });
    expect(
      screen.getByText(
        /else the workspace's speech-to-text\. Now: the workspace's speech-to-text\./,
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("radio", { name: /^Apple speech/ })).not.toBeInTheDocument();
    expect(choice(/Automatic/)).toBeChecked();
    expect(choice(/Whisper on this computer/)).toBeEnabled();
    await userEvent.click(choice(/^The workspace's speech-to-text/));
    expect(setting()).toEqual({ engine: "cloud", model: "base" });
    expect(
      screen.getByText(
        "Clips you record get a transcript right away, which you can fix before sending. Whisper models come from Hugging Face and are checked before they're used. Agents on this computer use them too.",
      ),
    ).toBeInTheDocument();
  });

  it("without the speech program: Whisper is disabled, no model rows, and an unavailable choice reads as Automatic", async () => {
    await show({
      status: speech({ whisper: false }),
      setting: { engine: "cloud", model: "small" },
    });
    expect(choice(/Whisper on this computer/)).toBeDisabled();
    expect(screen.getByText("Not in this build of Pellmora.")).toBeInTheDocument();
    expect(
      screen.queryByRole("radio", { name: /^The workspace's speech-to-text/ }),
    ).not.toBeInTheDocument();
    expect(choice(/Automatic/)).toBeChecked();
    expect(screen.getByText(/Now: nothing: you'd type the transcript\./)).toBeInTheDocument();
    expect(screen.queryByText(/Whisper base/)).not.toBeInTheDocument();
    expect(
      screen.getByText(
        "Clips you record get a transcript right away, which you can fix before sending.",
      ),
    ).toBeInTheDocument();
  });

  it("names Apple speech under macOS", async () => {
    await show({ status: speech({ whisper: false, apple: true }), userAgent: MAC });
    expect(choice(/^Apple speech/)).toBeEnabled();
    expect(
      screen.getByText(
        /else Apple speech, else the workspace's speech-to-text\. Now: Apple speech\./,
      ),
    ).toBeInTheDocument();
  });

  it("downloads one model at a time, with progress, then uses it", async () => {
    const bridge = fakeSpeechBridge();
    let status = speech();
    bridge.answers.set("speech_status", () => status);
    let finish: (v: unknown) => void = () => {};
    bridge.answers.set("speech_download_model", () => new Promise((r) => (finish = r)));
    await show({ bridge, setting: { engine: "whisper", model: "small" } });

    expect(screen.getByText(/Now: Whisper, once its model is downloaded\./)).toBeInTheDocument();
    await userEvent.click(
      within(row("Whisper base · 148 MB")).getByRole("button", { name: "Download" }),
    );
    expect(bridge.calls.at(-1)).toMatchObject({
      cmd: "speech_download_model",
      args: { model: "base" },
    });
    expect(
      within(row("Whisper small · 488 MB")).getByRole("button", { name: "Download" }),
    ).toBeDisabled();

    act(() => bridge.progress({ phase: "downloading", done: 74_000_000, total: 147_951_465 }));
    expect(
      within(row("Whisper base · 148 MB")).getByText("Downloading… 74 MB of 148 MB"),
    ).toBeInTheDocument();
    expect(screen.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "50");
    act(() => bridge.progress({ phase: "checking", done: 147_951_465, total: 147_951_465 }));
    expect(screen.getByText("Checking the download…")).toBeInTheDocument();

    status = speech({ models: ["base"] });
    await act(async () => finish(status));
    expect(
      screen.getByText(
        "The base model is ready. Clips you record are transcribed on this computer.",
      ),
    ).toBeInTheDocument();
    expect(setting()).toEqual({ engine: "whisper", model: "base" });
    expect(within(row("Whisper base · 148 MB")).getByText("In use")).toBeInTheDocument();
    expect(screen.getByText(/Now: Whisper \(base\)\./)).toBeInTheDocument();
  });

  it("toasts a failed download but not a cancelled one", async () => {
    const bridge = fakeSpeechBridge();
    let fail: (e: unknown) => void = () => {};
    bridge.answers.set("speech_download_model", () => new Promise((_, r) => (fail = r)));
    bridge.answers.set("speech_cancel_download", () => null);
    await show({ bridge });
    const base = () => row("Whisper base · 148 MB");

    await userEvent.click(within(base()).getByRole("button", { name: "Download" }));
    await userEvent.click(within(base()).getByRole("button", { name: "Cancel" }));
    expect(bridge.calls.at(-1)?.cmd).toBe("speech_cancel_download");
    await act(async () => fail("cancelled"));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(within(base()).getByRole("button", { name: "Download" })).toBeEnabled();

    await userEvent.click(within(base()).getByRole("button", { name: "Download" }));
    await act(async () =>
      fail("The downloaded model didn't match its checksum, so it wasn't kept. Try again."),
    );
    expect(screen.getByRole("alert")).toHaveTextContent(
      "The download failed: The downloaded model didn't match its checksum, so it wasn't kept. Try again.",
    );
  });

  it("uses and removes downloaded models", async () => {
    const bridge = fakeSpeechBridge();
    bridge.answers.set("speech_delete_model", () => speech({ models: ["small"] }));
    await show({ bridge, status: speech({ models: ["base", "small"] }) });
    const base = () => row("Whisper base · 148 MB");
    const small = () => row("Whisper small · 488 MB");
    expect(within(base()).getByText("In use")).toBeInTheDocument();
    expect(within(base()).queryByRole("button", { name: "Use" })).not.toBeInTheDocument();
    expect(within(small()).getByText("Downloaded")).toBeInTheDocument();

    await userEvent.click(within(small()).getByRole("button", { name: "Use" }));
    expect(setting().model).toBe("small");
    expect(within(small()).getByText("In use")).toBeInTheDocument();

    await userEvent.click(within(base()).getByRole("button", { name: "Remove" }));
    expect(bridge.calls.some((c) => c.cmd === "speech_delete_model")).toBe(false);
    await userEvent.click(within(base()).getByRole("button", { name: "Remove it" }));
    expect(bridge.calls.at(-1)).toEqual({ cmd: "speech_delete_model", args: { model: "base" } });
    expect(within(base()).getByRole("button", { name: "Download" })).toBeInTheDocument();
  });

  it("shows a removal the shell refuses as a toast", async () => {
    const bridge = fakeSpeechBridge();
    bridge.answers.set("speech_delete_model", () => {
      throw "There's no Whisper model called base.";
    });
    await show({ bridge, status: speech({ models: ["base"] }) });
    const base = row("Whisper base · 148 MB");
    await userEvent.click(within(base).getByRole("button", { name: "Remove" }));
    await userEvent.click(within(base).getByRole("button", { name: "Remove it" }));
    expect(screen.getByRole("alert")).toHaveTextContent("There's no Whisper model called base.");
  });
});
