// The huddle window in a native window of its own, as in the desktop program: the bridge
// stub stands in for the shell, and the pop-out is a Chromium popup.
import { MIRA } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { bothThemes, huddlesOn } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { openRoom, openSignedIn } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });

test("the pop-out mirrors the styles, sends its keys back, and closing it shows the bar", async ({
  page,
  context,
  bridge,
  standin,
}) => {
  await huddlesOn(context, standin);
  // The shell's answers; closing is left to the test, as the user's close.
  for (const cmd of ["huddle_window_focus", "huddle_window_close"]) bridge.handle(cmd, () => null);
  await bridge.install();
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");

  const opened = page.waitForEvent("popup");
  await page.getByRole("button", { name: /^Start a huddle/ }).click();
  const popout = await opened;
  const win = popout.getByRole("region", { name: "Huddle in #general" });
  await expect(win).toContainText("Waiting for others to join");
  // Laid out by the main page's styles, not the browser's defaults.
  await expect(win.getByRole("toolbar", { name: "Huddle controls" })).toHaveCSS("display", "flex");
  // The page itself shows no floating window while the pop-out has it.
  await expect(page.locator(".hw-window")).toHaveCount(0);

  await win.getByRole("button", { name: /^Mute/ }).focus();
  await popout.keyboard.press("Control+Shift+Space");
  await expect(win.getByRole("button", { name: /^Unmute/ })).toBeVisible();
  await expect(page.getByRole("button", { name: /^Unmute/ })).toBeVisible();

  await popout.close();
  const bar = page.getByRole("region", { name: "Huddle in #general" });
  await expect(bar).toBeVisible();
  await expect(bar.getByRole("button", { name: /^Unmute/ })).toBeVisible();
  await bothThemes(page, "huddle-bar");

  // A narrow window folds the sidebar to its rail: the huddle is a button there, mic beside it.
  await page.setViewportSize({ width: 760, height: 720 });
  await expect(page.getByRole("button", { name: "Huddle in #general" })).toBeVisible();
  await expect(page.getByRole("button", { name: /^Unmute/ })).toBeVisible();
  await bothThemes(page, "huddle-rail");
});
