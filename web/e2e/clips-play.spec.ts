// Playing a sent clip, transcribing it through the workspace's provider and on this computer
// (the desktop shell's speech commands, stubbed), and the Transcription settings.
import type { Page } from "@playwright/test";
import { mainView, openFromSidebar, setCapabilities } from "./conversation-fixtures";
import { desktopBridge, fakeSpeech } from "./desktop-stub";
import { problemsBesidesHtmlFile, seedFiles, storeTheme } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry, signIn } from "./session";

test.use({ locale: "en-US", timezoneId: "UTC" });

const STANDIN_TRANSCRIPT = "This is the stand-in's transcript of the clip.";

/** Seeds the files (the 3 s voice clip in #general among them) and opens #general. */
async function openVoiceClip(page: Page, standin: Standin, mode = "off") {
  await seedFiles(standin);
  await setCapabilities(standin, { transcription: mode });
  await signIn(page, standin);
  await openFromSidebar(page, "general");
  const clip = mainView(page).getByRole("group", { name: "Voice message" });
  await expect(clip).toBeVisible();
  return clip;
}

test("a voice clip plays at 2× and is transcribed by the workspace's provider", async ({
  page,
  standin,
  pageProblems,
}) => {
  const clip = await openVoiceClip(page, standin, "fallback");
  await expect(clip.getByText("0:03")).toBeVisible();
  await expect(clip.getByText("No transcript")).toBeVisible();

  const speed = clip.getByRole("button", { name: /^Playback speed/ });
  await speed.click();
  await speed.click();
  await expect(speed).toHaveAccessibleName("Playback speed 2×");
  await expect(speed).toHaveText("2×");

  await clip.getByRole("button", { name: "Play", exact: true }).click();
  const audio = clip.locator("audio");
  await expect.poll(() => audio.evaluate((a: HTMLAudioElement) => a.playbackRate)).toBe(2);
  // It plays to the end and stops there, showing the whole length.
  await expect(clip.getByRole("button", { name: "Play", exact: true })).toBeVisible();
  await expect.poll(() => audio.evaluate((a: HTMLAudioElement) => a.ended)).toBe(true);
  await expect(clip.getByText("0:03")).toBeVisible();
  await expect(clip.locator(".pm-clip-wave__bar[data-played]")).not.toHaveCount(0);

  // Keys: Home goes back to the start.
  await clip.getByRole("slider", { name: "Position" }).focus();
  await page.keyboard.press("Home");
  await expect.poll(() => audio.evaluate((a: HTMLAudioElement) => a.currentTime)).toBe(0);

  await clip.getByRole("button", { name: "Transcribe" }).click();
  await expect(clip.getByText(STANDIN_TRANSCRIPT)).toBeVisible();
  await expect(clip.getByText("OpenAI (whisper-1), the workspace's speech-to-text")).toBeVisible();
  await clip.getByRole("button", { name: "Hide transcript" }).click();
  await expect(clip.getByText(STANDIN_TRANSCRIPT)).toHaveCount(0);
  expect(problemsBesidesHtmlFile(pageProblems)).toEqual([]);
});

test("without a provider, a clip is transcribed on this computer through the shell", async ({
  page,
  standin,
  pageProblems,
}) => {
  const bridge = desktopBridge(page);
  const speech = fakeSpeech(bridge, { downloaded: ["base"], text: "Ship it on Friday." });
  await bridge.install();
  const clip = await openVoiceClip(page, standin, "off");

  await clip.getByRole("button", { name: "Transcribe" }).click();
  await expect(clip.getByText("Ship it on Friday.")).toBeVisible();
  await expect(clip.getByText("Whisper (base) on the sender's computer")).toBeVisible();

  // The recording went as 16 kHz mono 16-bit WAV with the four headers.
  expect(speech.state.requests).toHaveLength(1);
  const [sent] = speech.state.requests;
  expect(sent!.headers).toEqual({
    "x-engine": "whisper",
    "x-model": "base",
    "x-format": "wav",
    "x-language": "",
  });
  const wav = sent!.body;
  expect(wav.subarray(0, 4).toString("latin1")).toBe("RIFF");
  expect(wav.subarray(8, 16).toString("latin1")).toBe("WAVEfmt ");
  expect([wav.readUInt16LE(22), wav.readUInt32LE(24), wav.readUInt16LE(34)]).toEqual([
    1, 16_000, 16,
  ]);
  // Three seconds at 16,000 samples of two bytes.
  expect(wav.readUInt32LE(40)).toBeGreaterThan(90_000);

  // Saved on the server: it is there after a reload.
  await page.reload();
  await openFromSidebar(page, "general");
  const again = mainView(page).getByRole("group", { name: "Voice message" });
  await again.getByRole("button", { name: "Show transcript" }).click();
  await expect(again.getByText("Ship it on Friday.")).toBeVisible();
  expect(problemsBesidesHtmlFile(pageProblems)).toEqual([]);
});

test("when nothing here can transcribe, the clip says so and keeps playing", async ({
  page,
  standin,
}) => {
  // Signs in, reloads and plays the 3 s clip in real time: slow on a busy machine.
  test.slow();
  const bridge = desktopBridge(page);
  // The speech program is here but no model is, and the workspace has no provider.
  fakeSpeech(bridge);
  await bridge.install();
  const clip = await openVoiceClip(page, standin, "off");
  await expect(clip.getByRole("button", { name: "No transcript" })).toBeDisabled();

  // A model that is here but hears nothing: the silence is reported and nothing is saved.
  bridge.handle("speech_status", () => ({
    apple: false,
    downloading: false,
    models: [{ bytes: 147_951_465, downloaded: true, id: "base" }],
    whisper: true,
  }));
  bridge.handle("speech_transcribe", () => ({
    engine: "whisper.cpp:base",
    language: "en",
    text: " ",
  }));
  await page.reload();
  await openFromSidebar(page, "general");
  const again = mainView(page).getByRole("group", { name: "Voice message" });
  await again.getByRole("button", { name: "Transcribe" }).click();
  await expect(again.getByRole("alert")).toHaveText("No speech was found in it.");
  await expect(again.getByRole("button", { name: "Transcribe" })).toBeEnabled();
  await again.getByRole("button", { name: "Play", exact: true }).click();
  await expect(again.getByRole("button", { name: "Play", exact: true })).toBeVisible();
});

test("Transcription settings: engines, a model download with progress, cancel, use and remove", async ({
  page,
  standin,
  pageProblems,
}) => {
  const bridge = desktopBridge(page);
  const speech = fakeSpeech(bridge);
  await bridge.install();
  await setCapabilities(standin, { transcription: "fallback" });
  await signIn(page, standin);
  await openSettingsEntry(page, /^This device/);

  const part = page
    .locator("section")
    .filter({ has: page.getByRole("heading", { name: "Transcription" }) });
  await expect(part.getByRole("radio", { name: /^Automatic/ })).toBeChecked();
  await expect(part.getByText(/Now: the workspace's speech-to-text\./)).toBeVisible();
  const base = part.getByRole("group", { name: "Whisper base · 148 MB" });
  const small = part.getByRole("group", { name: "Whisper small · 488 MB" });

  // A download, cancelled: no toast, and it can start again.
  await base.getByRole("button", { name: "Download" }).click();
  await expect(base.getByText("Downloading… 0 MB of 148 MB")).toBeVisible();
  await expect(small.getByRole("button", { name: "Download" })).toBeDisabled();
  await base.getByRole("button", { name: "Cancel" }).click();
  await expect(base.getByRole("button", { name: "Download" })).toBeEnabled();
  await expect(page.getByRole("alert")).toHaveCount(0);

  // Downloaded with its progress, then in use.
  await base.getByRole("button", { name: "Download" }).click();
  await expect(base.getByRole("button", { name: "Cancel" })).toBeVisible();
  await speech.progress(74_000_000);
  await expect(base.getByText("Downloading… 74 MB of 148 MB")).toBeVisible();
  await speech.progress(147_951_465, "checking");
  await expect(base.getByText("Checking the download…")).toBeVisible();
  await speech.finishDownload();
  await expect(
    page.getByText("The base model is ready. Clips you record are transcribed on this computer."),
  ).toBeVisible();
  await expect(base.getByText("In use")).toBeVisible();
  await expect(part.getByText(/Now: Whisper \(base\)\./)).toBeVisible();
  expect(
    await page.evaluate(() =>
      JSON.parse(localStorage.getItem("pellmora.transcription.v1") ?? "null"),
    ),
  ).toEqual({ engine: "auto", model: "base" });

  await part.getByText("Whisper on this computer", { exact: true }).click();
  await expect(part.getByRole("radio", { name: /^Whisper on this computer/ })).toBeChecked();
  await base.getByRole("button", { name: "Remove" }).click();
  await base.getByRole("button", { name: "Remove it" }).click();
  await expect(base.getByRole("button", { name: "Download" })).toBeVisible();
  await expect(part.getByText(/Now: Whisper, once its model is downloaded\./)).toBeVisible();
  expect(bridge.argsOf("speech_delete_model")).toEqual([{ model: "base" }]);
  expect(problemsBesidesHtmlFile(pageProblems)).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the player and the Transcription settings look right (${theme})`, async ({
    page,
    standin,
  }) => {
    await storeTheme(page, theme);
    const bridge = desktopBridge(page);
    fakeSpeech(bridge, { downloaded: ["base"] });
    await bridge.install();
    const clip = await openVoiceClip(page, standin, "fallback");
    await clip.getByRole("button", { name: "Transcribe" }).click();
    await expect(clip.getByText("Whisper (base) on the sender's computer")).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `player-${theme}`);

    await openSettingsEntry(page, /^This device/);
    await expect(page.getByRole("heading", { name: "Transcription" })).toBeVisible();
    await page.getByText(/^Clips you record get a transcript/).scrollIntoViewIfNeeded();
    await screenshot(page, `transcription-${theme}`);
  });
}
