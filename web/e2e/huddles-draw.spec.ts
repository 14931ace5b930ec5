// The whiteboard between two people in a huddle, in Chromium over the stand-in's media relay:
// what one draws, clears or puts away reaches the other's board.
import type { Locator, Page } from "@playwright/test";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes, huddlesOn, huddleWindow, otherPerson, tile } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { openRoom, openSignedIn } from "./messages-fixtures";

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

/** A stroke across the page's middle, from a quarter to three quarters of its width. */
async function drawAcross(page: Page): Promise<void> {
  const box = (await page_(page).boundingBox())!;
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
    await openSignedIn(page, standin, MIRA);
    await openRoom(page, "general");
    await page.getByRole("button", { name: /^Start a huddle/ }).click();
    await expect(huddleWindow(page)).toBeVisible();
    const tomas = await otherPerson(browser, appUrl, standin, TOMAS);
    await openRoom(tomas, "general");
    await tomas
      .locator(".hd-card")
      .filter({ hasText: "Live" })
      .getByRole("button", { name: "Join" })
      .click();
    await expect(tile(page, /^Tomás/)).toBeVisible();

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
