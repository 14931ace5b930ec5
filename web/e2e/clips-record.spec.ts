// Recording clips in the composer with Chromium's fake camera and microphone: a voice clip
// with a pause goes up as one playable file with its metadata, a camera clip with its poster;
// and the recorder in both themes.
import type { Locator, Page } from "@playwright/test";
import { MIRA, person, setCapabilities } from "./conversation-fixtures";
import {
  composerAttachments,
  sendFromComposer,
  signInForFiles,
  type Theme,
} from "./files-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import { openRoom, roomIdOf } from "./messages-fixtures";
import config from "./playwright.config";
import { screenshot } from "./screens";

// The fake devices answer at once and without asking: a beeping microphone and a test-card camera.
const launch = config.use?.launchOptions ?? {};
test.use({
  launchOptions: {
    ...launch,
    args: [
      ...(launch.args ?? []),
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
    ],
  },
});

// Fake devices, a recorder and an upload per test: more than the usual time.
test.slow();

interface StoredClip {
  name: string;
  contentType: string;
  url: string;
  clip: { kind: string; durationMs: number; waveform: number[]; posterUrl: string | null } | null;
}

/**
 * Clicks a button while the clock is held. A normal click waits for animation frames after
 * scrolling, and those wait for the held clock.
 */
async function press(scope: Locator, name: string) {
  const button = scope.getByRole("button", { name });
  await expect(button).toBeEnabled();
  await button.dispatchEvent("click");
}

async function openGeneral(page: Page, standin: Standin, theme?: Theme) {
  await setCapabilities(standin, { files: true });
  await signInForFiles(page, standin, { theme, previews: true });
  // The app opens in #general; click it only when it didn't.
  const general = page.getByRole("main", { name: "Conversation general" });
  if (!(await general.isVisible())) await openRoom(page, "general");
  await expect(general).toBeVisible();
}

/** The last message's files in #general, as Mira reads them. */
async function lastFiles(standin: Standin): Promise<StoredClip[]> {
  const mira = await person(standin, MIRA);
  const general = await roomIdOf(standin, "general");
  const list = await mira.call<{ attachments?: StoredClip[] }[]>(
    "GET",
    `/api/rooms/${general}/messages`,
  );
  return list.at(-1)?.attachments ?? [];
}

/** An MP4's index comes before its media, or the file is fragmented. */
const INDEX_FIRST = /^ftyp( \w{4})*? (moov( \w{4})* mdat|moof)/;

/** The types of an MP4's top-level boxes, space-separated. */
async function topBoxes(page: Page, url: string): Promise<string> {
  const bytes = await (await page.request.get(url)).body();
  const types: string[] = [];
  for (let at = 0; at + 8 <= bytes.length && types.length < 50;) {
    let size = bytes.readUInt32BE(at);
    if (size === 1) size = Number(bytes.readBigUInt64BE(at + 8));
    if (size === 0) size = bytes.length - at;
    types.push(bytes.toString("latin1", at + 4, at + 8));
    if (size < 8) break;
    at += size;
  }
  return types.join(" ");
}

/** Whether the page can load the file as media (one playable file, not pieces). */
function playable(page: Page, url: string, tag: "audio" | "video") {
  return page.evaluate(
    ([address, kind]) =>
      new Promise<string>((resolve) => {
        const media = document.createElement(kind);
        media.preload = "metadata";
        media.onloadedmetadata = () => resolve("loaded");
        media.onerror = () => resolve(`error ${media.error?.code}`);
        media.src = address;
      }),
    [url, tag] as const,
  );
}

test("a voice clip with a pause is sent as one playable clip, the pause left out", async ({
  page,
  standin,
  pageProblems,
}) => {
  await page.clock.install();
  await openGeneral(page, standin);
  await pauseClock(page);
  await page.getByRole("button", { name: "Record a voice clip" }).click();
  const recorder = page.getByRole("dialog", { name: "Record a voice clip" });
  await expect(recorder.getByText("0:00 / 5:00")).toBeVisible();

  await page.clock.runFor(3_000);
  await expect(recorder.getByText("0:03 / 5:00")).toBeVisible();
  await press(recorder, "Pause");
  await expect(recorder.getByText("Paused")).toBeVisible();
  await page.clock.runFor(10_000);
  await expect(recorder.getByText("0:03 / 5:00")).toBeVisible();
  await press(recorder, "Resume");
  await page.clock.runFor(2_000);
  await expect(recorder.getByText("0:05 / 5:00")).toBeVisible();
  await press(recorder, "Done");
  await expect(recorder).toBeHidden();

  const chip = page.getByRole("main").getByRole("listitem", { name: /^Voice message / });
  await expect(chip).toContainText(/Voice message \d{4}-\d\d-\d\d \d\d\.\d\d\.(webm|m4a)/);
  await expect(chip).toContainText("0:05");
  await expect(chip.getByRole("button", { name: "Record again" })).toBeVisible();
  await sendFromComposer(page);

  await expect.poll(async () => (await lastFiles(standin)).length).toBe(1);
  const [file] = await lastFiles(standin);
  // Chromium records MP4 where it can, else WebM.
  expect(`${file!.name} ${file!.contentType}`).toMatch(/\.m4a audio\/mp4$|\.webm audio\/webm$/);
  if (file!.contentType === "audio/mp4")
    expect(await topBoxes(page, file!.url)).toMatch(INDEX_FIRST);
  expect(file!.clip).toMatchObject({ kind: "audio_clip", durationMs: 5_000, posterUrl: null });
  // The levels come from the audio graph, which runs in real time while the page's clock is
  // held, so how loud the samples were isn't fixed here; that they make a waveform is.
  expect(file!.clip!.waveform).toHaveLength(64);
  expect(file!.clip!.waveform.every((v) => v >= 4 && v <= 100)).toBe(true);
  expect(await playable(page, file!.url, "audio")).toBe("loaded");
  expect(pageProblems).toEqual([]);
});

test("a camera clip counts down, records and goes up with its poster", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openGeneral(page, standin);
  await page.getByRole("button", { name: "Record a video clip" }).click();
  const recorder = page.getByRole("dialog", { name: "Record a video clip" });
  await expect(recorder.getByText("Up to 4:35")).toBeVisible();
  await recorder.getByRole("button", { name: "Camera", exact: true }).click();
  // Chromium's fake camera can take a while to open on a busy machine.
  await expect(recorder.getByText("Get ready")).toBeVisible({ timeout: 20_000 });
  await expect(recorder.getByText(/^0:01 \/ 4:35$/)).toBeVisible();
  await recorder.getByRole("button", { name: "Done" }).click();
  await expect(recorder).toBeHidden();

  const chip = page.getByRole("main").getByRole("listitem", { name: /^Video message / });
  await expect(chip).toBeVisible();
  await sendFromComposer(page);

  await expect.poll(async () => (await lastFiles(standin)).length).toBe(1);
  const [file] = await lastFiles(standin);
  expect(file!.contentType).toMatch(/^video\/(mp4|webm)$/);
  if (file!.contentType === "video/mp4")
    expect(await topBoxes(page, file!.url)).toMatch(INDEX_FIRST);
  expect(file!.clip!.kind).toBe("video_clip");
  expect(file!.clip!.durationMs).toBeGreaterThanOrEqual(1_000);
  expect(file!.clip!.posterUrl).toBeTruthy();
  const poster = await page.request.get(file!.clip!.posterUrl!);
  expect(poster.headers()["content-type"]).toMatch(/^image\/jpeg/);
  expect(await playable(page, file!.url, "video")).toBe("loaded");
  expect(pageProblems).toEqual([]);
});

test("leaving the recorder stops the microphone and keeps nothing", async ({ page, standin }) => {
  await openGeneral(page, standin);
  await page.getByRole("button", { name: "Record a voice clip" }).click();
  const recorder = page.getByRole("dialog", { name: "Record a voice clip" });
  await expect(recorder.getByText(/\/ 5:00$/)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(recorder).toBeHidden();
  await expect(composerAttachments(page)).toBeHidden();
  await expect(page.getByRole("button", { name: "Record a voice clip" })).toBeEnabled();
});

for (const theme of ["light", "dark"] as const) {
  test(`the recorder (${theme})`, async ({ page, standin }) => {
    await page.clock.install();
    await openGeneral(page, standin, theme);
    await pauseClock(page);
    await page.getByRole("button", { name: "Record a voice clip" }).click();
    const recorder = page.getByRole("dialog", { name: "Record a voice clip" });
    await expect(recorder.getByText("0:00 / 5:00")).toBeVisible();
    await page.clock.runFor(4_000);
    await expect(recorder.getByText("0:04 / 5:00")).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `recorder-${theme}`);
  });
}
