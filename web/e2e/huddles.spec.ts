// Huddles through the app's own screens, in Chromium with fake devices and the relay-backed
// fake media library: two people in two browser contexts, the stand-in as their server.
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { fakeMediaLaunch, withFakeMedia } from "./huddles/media";
import { bothThemes, huddleWindow, otherPerson, tile } from "./huddles/screens";
import { openRoom, openSignedIn } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });

test.describe("a huddle between two people", () => {
  test.beforeEach(async ({ context, standin }) => {
    // Two whole apps per test: slow to load on a busy machine.
    test.slow();
    await withFakeMedia(context);
    await standin.control("PUT", "/_control/capabilities", { huddles: true });
  });

  test("Mira starts one in #general, Tomás joins from the card, hears her mute and sees her camera, screen and reaction", async ({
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
    await expect(
      tomas.getByRole("region", { name: "Rooms" }).getByRole("img", { name: /huddle/i }),
    ).toBeVisible();
    await openRoom(tomas, "general");
    const card = tomas.locator(".hd-card").filter({ hasText: "Live" });
    await card.getByRole("button", { name: "Join" }).click();
    await expect(tile(tomas, /^Mira/)).toBeVisible();
    await expect(tile(page, /^Tomás/)).toBeVisible();

    await page.keyboard.press("Control+Shift+Space");
    await expect(tile(tomas, /^Mira.*, muted$/)).toBeVisible();
    await page.keyboard.press("Control+Shift+Space");
    await expect(tile(tomas, /^Mira/)).not.toHaveAccessibleName(/muted/);

    await huddleWindow(page).getByRole("button", { name: "Turn on your camera" }).click();
    await expect(tile(tomas, /^Mira/).locator("video")).toBeVisible();

    await huddleWindow(page).getByRole("button", { name: "Share your screen" }).click();
    const screen = huddleWindow(tomas).locator(".hw-screen");
    await expect(screen).toContainText("Mira");
    await expect(screen.locator("video")).toBeVisible();
    await bothThemes(tomas, "huddle-window-screen");

    await huddleWindow(page).getByRole("button", { name: "Reactions" }).click();
    await page.getByRole("menuitem", { name: "Send 👍" }).click();
    await expect(tomas.locator(".hw-reactions")).toContainText("👍");
  });
});
