// Huddle notes between Mira and Tomás in Chromium: Mira's app hears each voice on a link of its
// own to the stand-in's voice service (real WebRTC), her shared screen goes into the notes
// unless she keeps it out, an agent's correction is accepted in the pane, and the ended
// huddle's card opens the notes.
import type { Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import {
  bothThemes,
  huddlesOn,
  huddleWindow,
  miraStartsInGeneral,
  tomasJoins,
} from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { person } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });

const NOTICE = "Notes are on: a picture of your screen goes into the notes when it changes.";
const KEPT_OUT = "Your screen stays out of the notes while you share it.";
const MIRA_SAYS = "Let's ship the beta on Friday.";
const TOMAS_SAYS = "I'll write the release notes tonite.";

interface Kept {
  lines: { id: number; kind: string; speaker: string; text: string }[];
  stills: { by: string; width: number | null }[];
}

interface Session {
  id: string;
  kind: string;
  huddleId: string | null;
  channel: string;
}

const kept = (standin: Standin, id: string) =>
  standin.control<Kept>("GET", `/_control/huddles/${id}/notes`);

async function listening(standin: Standin): Promise<Session[]> {
  const { sessions } = await standin.control<{ sessions: Session[] }>("GET", "/_control/voice");
  return sessions.filter((s) => s.kind === "transcription" && s.channel === "open");
}

/**
 * The page's screen to share: a canvas of one colour that the test changes, so a picture
 * that really changed can be told from one that didn't.
 */
function paintableScreen() {
  const canvas = document.createElement("canvas");
  canvas.width = 640;
  canvas.height = 360;
  let colour = "#c0392b";
  const paint = () => {
    const g = canvas.getContext("2d")!;
    g.fillStyle = colour;
    g.fillRect(0, 0, canvas.width, canvas.height);
  };
  paint();
  setInterval(paint, 100);
  (window as unknown as { __paintScreen: (c: string) => void }).__paintScreen = (c) => {
    colour = c;
    paint();
  };
  navigator.mediaDevices.getDisplayMedia = async () => canvas.captureStream(10);
}

/** The colour in the middle of the page's hidden copy of its own shared screen. */
function hiddenScreenColour(page: Page): Promise<string | null> {
  return page.evaluate(() => {
    const video = [...document.querySelectorAll("video")].find(
      (v) => v.style.left === "-10000px" && v.videoWidth > 0,
    );
    if (!video) return null;
    const c = document.createElement("canvas");
    c.width = 1;
    c.height = 1;
    const g = c.getContext("2d")!;
    g.drawImage(video, video.videoWidth / 2, video.videoHeight / 2, 1, 1, 0, 0, 1, 1);
    const [r, gr, b] = g.getImageData(0, 0, 1, 1).data;
    return r! > 150 && b! < 100 ? "red" : b! > 150 && r! < 100 ? "blue" : `${r},${gr},${b}`;
  });
}

test.beforeEach(({ context, standin }) => huddlesOn(context, standin, { voice: true }));

test("notes of Mira and Tomás: a line per voice, her screen's still, a correction, the dialog", async ({
  page,
  browser,
  appUrl,
  standin,
}) => {
  await page.clock.install();
  await page.addInitScript(paintableScreen);
  await miraStartsInGeneral(page, standin);
  const tomas = await tomasJoins(page, browser, appUrl, standin);
  const { huddles } = await standin.control<{ huddles: { id: string; status: string }[] }>(
    "GET",
    "/_control/huddles",
  );
  const huddleId = huddles.find((h) => h.status === "live")!.id;
  const [mira, tom] = await Promise.all([person(standin, MIRA), person(standin, TOMAS)]);

  // Notes on: the pane opens, Tomás is told who takes them.
  const win = huddleWindow(page);
  await win
    .getByRole("button", { name: "Take notes: who says what, and what shared screens show" })
    .click();
  const pane = page.getByRole("complementary", { name: "The huddle's notes" });
  await expect(pane).toContainText("Taken by your app · 0 lines");
  await expect(
    huddleWindow(tomas)
      .getByRole("status")
      .filter({ hasText: /^Notes are on/ }),
  ).toContainText(
    "Notes are on, taken by Mira's app: who says what, and what shared screens show.",
  );

  // Two voices, two links; each link's words become a line of its own speaker.
  await expect.poll(async () => (await listening(standin)).length).toBe(2);
  const [first, second] = await listening(standin);
  const said = (session: Session, item: string, transcript: string) =>
    standin.control("POST", "/_control/voice/play", {
      session: session.id,
      events: [
        { type: "input_audio_buffer.speech_started", item_id: item },
        { type: "input_audio_buffer.speech_stopped", item_id: item },
        {
          type: "conversation.item.input_audio_transcription.completed",
          item_id: item,
          transcript,
        },
      ],
    });
  // Both at once, under the same item id: still two lines.
  await Promise.all([said(first!, "it_1", "First voice."), said(second!, "it_1", "Second voice.")]);
  await expect.poll(async () => (await kept(standin, huddleId)).lines.length).toBe(2);
  const heard = (await kept(standin, huddleId)).lines;
  expect(new Set(heard.map((l) => l.speaker))).toEqual(new Set([mira.memberId, tom.memberId]));
  // Which link hears whom is now known: each says its own sentence.
  const linkOf = (memberId: string) =>
    heard.find((l) => l.speaker === memberId)!.text === "First voice." ? first! : second!;
  await said(linkOf(mira.memberId), "it_2", `  ${MIRA_SAYS}  `);
  await said(linkOf(tom.memberId), "it_2", TOMAS_SAYS);

  await pane.getByRole("tab", { name: /^Who said what/ }).click();
  await expect(pane.getByRole("tab", { name: "Who said what · 4" })).toBeVisible();
  const groups = pane.locator(".hn-group");
  const mirasLines = groups.filter({ has: page.locator(".hn-group__who", { hasText: /^Mira/ }) });
  const tomasLines = groups.filter({ has: page.locator(".hn-group__who", { hasText: /^Tomás/ }) });
  await expect(mirasLines.last()).toContainText(MIRA_SAYS);
  await expect(tomasLines.last()).toContainText(TOMAS_SAYS);
  await expect(mirasLines.last()).not.toContainText(TOMAS_SAYS);
  await expect(tomasLines.last()).not.toContainText(MIRA_SAYS);

  // Her shared screen: told first, a still once the notice has been up 4 s.
  await win.getByRole("button", { name: "Share your screen" }).click();
  const notice = win.getByRole("status").filter({ hasText: /your screen/i });
  await expect(notice).toHaveText(new RegExp(`^${NOTICE}`));
  await expect(notice.getByRole("button", { name: "Keep my screen out" })).toBeVisible();
  const stills = async () => (await kept(standin, huddleId)).stills.length;
  await expect
    .poll(async () => {
      await page.clock.fastForward(4_000);
      return stills();
    })
    .toBe(1);
  expect((await kept(standin, huddleId)).stills[0]).toMatchObject({
    by: mira.memberId,
    width: 640,
  });

  // Kept out: a changed screen sends nothing, long past the 20 s between stills.
  await notice.getByRole("button", { name: "Keep my screen out" }).click();
  await expect(notice).toHaveText(new RegExp(`^${KEPT_OUT}`));
  await page.evaluate(() =>
    (window as unknown as { __paintScreen: (c: string) => void }).__paintScreen("#2150c8"),
  );
  await expect.poll(() => hiddenScreenColour(page)).toBe("blue");
  await page.clock.fastForward(30_000);
  expect(await stills()).toBe(1);

  // Added back: the changed picture goes in.
  await notice.getByRole("button", { name: "Add my screen" }).click();
  await expect(notice).toHaveText(new RegExp(`^${NOTICE}`));
  await expect
    .poll(async () => {
      await page.clock.fastForward(4_000);
      return stills();
    })
    .toBe(2);
  await expect(pane.getByRole("tab", { name: "Who said what · 6" })).toBeVisible();
  await expect(pane.locator(".hn-group[data-kind=screen]").first()).toContainText(
    "Mira Okafor's screen",
  );
  await win.getByRole("button", { name: "Stop sharing your screen" }).click();

  // The server writes the notes; Scout suggests a correction of Tomás's line.
  const tomasLine = (await kept(standin, huddleId)).lines.find((l) => l.text === TOMAS_SAYS)!;
  await standin.control("POST", `/_control/huddles/${huddleId}/notes/write`, {
    body: "## Decisions\n\n- Ship the beta on **Friday**.\n- Tomás writes the release notes.",
  });
  await standin.control("POST", `/_control/huddles/${huddleId}/notes/suggestions`, {
    agent: "Scout",
    line: tomasLine.id,
    correction: "I'll write the release notes tonight.",
    why: "“tonite” is how it sounded, not how it's spelt.",
  });
  const notesTab = pane.getByRole("tab", { name: "Notes · 1 to check" });
  await notesTab.click();
  await expect(pane.getByRole("heading", { name: "Decisions" })).toBeVisible();
  await expect(pane.locator("strong", { hasText: "Friday" })).toBeVisible();
  const card = pane.locator(".hn-card").filter({ hasText: "suggests a correction" });
  await expect(card).toContainText(`said “${TOMAS_SAYS}”`);
  await bothThemes(page, "huddle-notes-pane");
  // The pane is dark in the light theme too: its chosen tab in light ink, not the page's dark.
  await expect(pane.getByRole("tab", { selected: true })).toHaveCSS("color", "rgb(255, 255, 255)");

  await card.getByRole("button", { name: "Accept" }).click();
  await expect(pane.getByRole("tab", { name: "Notes", exact: true })).toBeVisible();
  await expect(pane).toContainText("Earlier corrections · 1");
  await pane.getByRole("tab", { name: /^Who said what/ }).click();
  await expect(pane).toContainText(
    "I'll write the release notes tonight. · Scout's correction, accepted by Mira",
  );

  // Over: the ended card's Notes button opens them, not live.
  await standin.control("POST", `/_control/huddles/${huddleId}/end`, {});
  await expect(huddleWindow(page)).toHaveCount(0);
  const ended = page
    .locator(".hd-card")
    .filter({ has: page.getByRole("button", { name: "Notes" }) });
  await ended.getByRole("button", { name: "Notes" }).click();
  const dialog = page.getByRole("dialog", { name: "The huddle's notes" });
  await expect(dialog).toContainText("6 lines");
  await expect(dialog.getByRole("heading", { name: "Decisions" })).toBeVisible();
  await expect(dialog).toContainText(/Written at \d\d:\d\d from what was said and shown\./);
  await bothThemes(page, "huddle-notes-dialog");
  await dialog.getByRole("tab", { name: "Who said what · 6" }).click();
  await expect(dialog).toContainText(MIRA_SAYS);
});
