// The whiteboard between two people in a huddle, in Chromium over the stand-in's media relay:
// what one draws, clears or puts away reaches the other's board, a late joiner gets what was
// drawn, a saved picture goes into the huddle's thread, marks on a shared screen fade, and on
// macOS the sharer's app lays them over the real screen through the shell.
import type { Locator, Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { expect, pauseClock, test } from "./fixtures";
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

const EMPTY = "Draw here. Everyone in the huddle sees it as you draw.";

const board = (page: Page) => huddleWindow(page).getByRole("region", { name: "Whiteboard" });
const page_ = (page: Page) => board(page).getByRole("img", { name: "Whiteboard" });

/** Whether the board's canvas has anything but white at a fraction of its size. */
async function inkAt(canvas: Locator, fx: number, fy: number): Promise<boolean> {
  return canvas.evaluate(
    (element, [fx, fy]) => {
      const c = element as HTMLCanvasElement;
      const [r, g, b] = c
        .getContext("2d")!
        .getImageData(Math.round(c.width * fx!), Math.round(c.height * fy!), 1, 1).data;
      return r !== 0 || g !== 0 || b !== 0;
    },
    [fx, fy],
  );
}

/** How opaque the most opaque pixel of a canvas is: 0 where nothing is drawn, 255 at full ink. */
async function strongestInk(canvas: Locator): Promise<number> {
  return canvas.evaluate((element) => {
    const c = element as HTMLCanvasElement;
    const data = c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data;
    let most = 0;
    for (let at = 3; at < data.length; at += 4) most = Math.max(most, data[at]!);
    return most;
  });
}

/** A stroke across a canvas's middle, from a quarter to three quarters of its width. */
async function drawAcross(page: Page, canvas: Locator = page_(page)): Promise<void> {
  const box = (await canvas.boundingBox())!;
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width / 4, y);
  await page.mouse.down();
  for (let i = 1; i <= 10; i++)
    await page.mouse.move(box.x + box.width / 4 + (i * box.width) / 20, y);
  await page.mouse.up();
}

test.describe("the whiteboard", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Mira brings it out and draws, Tomás sees it, clears it for everyone and puts it away", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    await miraStartsInGeneral(page, standin);
    await expect(huddleWindow(page)).toBeVisible();
    const tomas = await tomasJoins(page, browser, appUrl, standin);

    await huddleWindow(page)
      .getByRole("button", { name: "Bring out a whiteboard everyone can draw on" })
      .click();
    await expect(board(tomas)).toBeVisible();
    await expect(board(tomas).getByRole("heading", { name: "Whiteboard" })).toHaveAttribute(
      "title",
      "Mira brought out the whiteboard",
    );
    await expect(board(tomas)).toContainText(EMPTY);

    await drawAcross(page);
    await expect(board(tomas)).not.toContainText(EMPTY);
    // The line is black on white; the canvas is transparent where nothing is drawn.
    await expect.poll(() => inkAt(page_(tomas), 0.5, 0.5)).toBe(true);
    expect(await inkAt(page_(tomas), 0.5, 0.1)).toBe(false);
    await bothThemes(tomas, "huddle-whiteboard");

    const clear = board(tomas).getByRole("button", { name: "Clear", exact: true });
    await clear.click();
    await board(tomas).getByRole("button", { name: "Clear for everyone?" }).click();
    await expect(board(page)).toContainText(EMPTY);
    expect(await inkAt(page_(page), 0.5, 0.5)).toBe(false);

    await board(tomas)
      .getByRole("button", { name: /^Put the whiteboard away, for everyone\. What's on it/ })
      .click();
    await expect(board(page)).toHaveCount(0);
    await expect(
      huddleWindow(page).getByRole("button", {
        name: "Bring out a whiteboard everyone can draw on",
      }),
    ).toHaveAttribute("aria-pressed", "false");
  });
});

interface ThreadFile {
  name: string;
}

interface ThreadReply {
  body: string;
  files?: ThreadFile[];
  attachments?: ThreadFile[];
}

test.describe("what was drawn before", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin, { files: true }));

  test("Tomás joins late and gets the whiteboard; his Save puts it in the huddle's thread", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    await miraStartsInGeneral(page, standin);
    await expect(huddleWindow(page)).toBeVisible();
    await huddleWindow(page)
      .getByRole("button", { name: "Bring out a whiteboard everyone can draw on" })
      .click();
    await drawAcross(page);
    await expect(board(page)).not.toContainText(EMPTY);

    // Nobody sent him anything while he was away: one of those there answers his ask.
    const tomas = await tomasJoins(page, browser, appUrl, standin);
    await expect(board(tomas)).toBeVisible();
    await expect(board(tomas).getByRole("heading", { name: "Whiteboard" })).toHaveAttribute(
      "title",
      "Mira brought out the whiteboard",
    );
    await expect.poll(() => inkAt(page_(tomas), 0.5, 0.5)).toBe(true);
    await expect(board(tomas)).not.toContainText(EMPTY);

    await board(tomas).getByRole("button", { name: "Save", exact: true }).click();
    await expect(tomas.getByText("Saved to the huddle's thread.")).toBeVisible();
    const { huddles } = await standin.control<{ huddles: { cardMessageId: string }[] }>(
      "GET",
      "/_control/huddles",
    );
    const mira = await person(standin, MIRA);
    const { replies } = await mira.call<{ replies: ThreadReply[] }>(
      "GET",
      `/api/messages/${huddles[0]!.cardMessageId}/thread`,
    );
    const saved = replies.find((r) => r.body === "Whiteboard from the huddle");
    expect(saved).toBeDefined();
    const files = saved!.files ?? saved!.attachments ?? [];
    expect(files.map((f) => f.name)).toEqual([
      expect.stringMatching(/^Whiteboard \d{4}-\d\d-\d\d \d\d\.\d\d\.png$/),
    ]);
  });
});

test.describe("marks on a shared screen", () => {
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Tomás marks Mira's screen: she sees it over her own, whole for 3 s and gone by 3.7 s", async ({
    page,
    browser,
    appUrl,
    standin,
  }) => {
    await page.clock.install();
    // Marks finished on Tomás's side, counted in Mira's page as its socket hands them over: a
    // read after that is a later task than the one in which the page took the mark in, so the
    // mark's end is stamped by her stopped clock before the test moves it on.
    await page.addInitScript(() => {
      const w = window as unknown as { __drawEnds: number };
      w.__drawEnds = 0;
      const Native = window.WebSocket;
      window.WebSocket = class extends Native {
        constructor(...args: ConstructorParameters<typeof WebSocket>) {
          super(...args);
          this.addEventListener("message", (event) => {
            if (typeof event.data !== "string" || !event.data.includes("huddle.draw")) return;
            const frame = JSON.parse(event.data) as { topic?: string; payload?: string };
            if (frame.topic !== "huddle.draw" || !frame.payload) return;
            const message = JSON.parse(frame.payload) as { t: string; end?: boolean };
            if (message.t === "seg" && message.end) w.__drawEnds += 1;
          });
        }
      };
    });
    await miraStartsInGeneral(page, standin);
    await expect(huddleWindow(page)).toBeVisible();
    const tomas = await tomasJoins(page, browser, appUrl, standin);
    await huddleWindow(page).getByRole("button", { name: "Share your screen" }).click();
    const hers = huddleWindow(tomas).getByRole("img", { name: "Drawings on Mira's screen" });
    const mine = huddleWindow(page).getByRole("img", { name: "Drawings on your screen" });
    await expect(hers).toBeVisible();
    await expect(mine).toBeVisible();

    // Mira's time stands still, so the mark's age is what the test lets pass.
    await pauseClock(page);
    await huddleWindow(tomas).getByRole("button", { name: "Draw", exact: true }).click();
    await drawAcross(tomas, hers);
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __drawEnds: number }).__drawEnds))
      .toBe(1);
    // Tomás's own clock runs: his mark with its name tag is pictured before it fades.
    await bothThemes(tomas, "huddle-screen-marks");
    await expect
      .poll(async () => {
        await page.clock.runFor(16);
        return strongestInk(mine);
      })
      .toBe(255);
    await page.clock.runFor(2_700);
    expect(await strongestInk(mine)).toBe(255);
    // Fading: about a third of the way through its 0.7 s.
    await page.clock.runFor(500);
    const fading = await strongestInk(mine);
    expect(fading).toBeGreaterThan(0);
    expect(fading).toBeLessThan(255);
    await page.clock.runFor(500);
    expect(await strongestInk(mine)).toBe(0);
  });
});

const MAC =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)";

test.describe("marks over the sharer's real screen, in the desktop program on macOS", () => {
  test.use({ userAgent: MAC });
  test.beforeEach(({ context, standin }) => huddlesOn(context, standin));

  test("Mira shares the Studio Display: the shell lays the marks over it until she stops", async ({
    page,
    browser,
    appUrl,
    standin,
    bridge,
  }) => {
    // Two displays; only the second has the shared picture's 1280 × 720 pixels.
    bridge.handle("screen_marks_displays", () => ({
      displays: [
        { id: 1, name: "Built-in Retina Display", x: 0, y: 0, width: 1512, height: 982, scale: 2 },
        { id: 2, name: "Studio Display", x: 1512, y: 0, width: 640, height: 360, scale: 2 },
      ],
      cursor: { x: 100, y: 100 },
    }));
    bridge.handle("screen_marks_expect", () => null);
    bridge.handle("screen_marks_show", () => true);
    bridge.handle("screen_marks_close", () => null);
    // The huddle window is a window of its own in the program: a popup here.
    for (const cmd of ["huddle_window_focus", "huddle_window_close"])
      bridge.handle(cmd, () => null);
    await bridge.install();
    const opened = page.waitForEvent("popup");
    await miraStartsInGeneral(page, standin);
    const own = await opened;
    const tomas = await tomasJoins(own, browser, appUrl, standin);

    const popup = page.waitForEvent("popup");
    await huddleWindow(own).getByRole("button", { name: "Share your screen" }).click();
    const overlay = await popup;
    await expect(overlay).toHaveTitle("Drawings on your screen");
    const mine = huddleWindow(own).locator(".hw-screen").filter({ hasText: "You're sharing" });
    await expect(mine.getByText("Marks show on Studio Display too")).toHaveAttribute(
      "title",
      "Everyone's marks show over your screen as well, and fade there too. They're left out of what you share.",
    );
    expect(bridge.argsOf("screen_marks_show").at(-1)).toEqual({ id: 2 });
    const order = bridge.calls.map((c) => c.cmd).filter((c) => c.startsWith("screen_marks_"));
    expect(order.slice(0, 3)).toEqual([
      "screen_marks_displays",
      "screen_marks_expect",
      "screen_marks_show",
    ]);

    // What Tomás draws on her screen shows over the real one too.
    const marks = overlay.locator(".hd-marks-root canvas");
    expect(await strongestInk(marks)).toBe(0);
    const hers = huddleWindow(tomas).getByRole("img", { name: "Drawings on Mira's screen" });
    await huddleWindow(tomas).getByRole("button", { name: "Draw", exact: true }).click();
    await drawAcross(tomas, hers);
    await expect.poll(() => strongestInk(marks)).toBeGreaterThan(0);

    await huddleWindow(own).getByRole("button", { name: "Stop sharing your screen" }).click();
    await expect.poll(() => bridge.argsOf("screen_marks_close").length).toBe(1);
    await expect(mine).toHaveCount(0);
  });
});
