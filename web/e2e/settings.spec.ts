// Settings opened from the workspace with Ctrl+, and searched.
import { resolve } from "node:path";
import { expect, test } from "./fixtures";
import { openSettingsEntry, signIn } from "./session";

const SCREENS = resolve(import.meta.dirname, "screens");

test("opens Settings with Ctrl+, and finds font through settings search", async ({
  page,
  standin,
  pageProblems,
}) => {
  await signIn(page, standin);
  await page.keyboard.press("Control+Comma");
  const nav = page.getByRole("navigation", { name: "Settings" });
  await expect(nav).toBeVisible();
  await nav.getByRole("searchbox", { name: "Search settings" }).fill("font");
  await expect(nav.getByText("1 match")).toBeVisible();
  await expect(nav.getByText("Font · Code font")).toBeVisible();
  await page.keyboard.press("Enter");
  await expect(page.locator(".pm-settings__crumb")).toContainText("Appearance");

  await nav.getByRole("searchbox", { name: "Search settings" }).fill("xyz");
  await expect(
    nav.getByText("Nothing matches “xyz”. Try a word like font, invite or storage."),
  ).toBeVisible();
  // Escape clears the search first, then leaves Settings.
  await page.keyboard.press("Escape");
  await expect(nav.getByRole("searchbox", { name: "Search settings" })).toHaveValue("");
  await page.keyboard.press("Escape");
  await expect(nav).toBeHidden();
  expect(pageProblems).toEqual([]);
});

test("Settings fit the window: the column keeps its foot at the bottom and only the page scrolls", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 1280, height: 800 });
  await signIn(page, standin);
  const nav = await openSettingsEntry(page, /^Appearance/);
  await expect(page.locator(".pm-settings__crumb")).toContainText("Appearance");
  const layout = await page.evaluate(() => {
    const root = document.scrollingElement!;
    const foot = document.querySelector(".pm-settings-nav__foot")!.getBoundingClientRect();
    const scroller = document.querySelector(".pm-settings__scroller")!;
    return {
      documentScrolls: root.scrollHeight > root.clientHeight,
      documentWide: root.scrollWidth > root.clientWidth,
      footBottom: Math.round(foot.bottom),
      pageScrolls: scroller.scrollHeight > scroller.clientHeight,
    };
  });
  expect(layout).toEqual({
    documentScrolls: false,
    documentWide: false,
    footBottom: 800,
    pageScrolls: true,
  });
  await expect(nav.getByRole("heading", { name: "Settings" })).toBeInViewport();
  await expect(nav.getByRole("searchbox", { name: "Search settings" })).toBeInViewport();
  await expect(nav.getByRole("button", { name: "Rooms", exact: true })).toBeInViewport();
});

test("a room link inside Settings opens the room and leaves Settings", async ({
  page,
  standin,
}) => {
  await signIn(page, standin);
  const rooms = page.getByRole("region", { name: "Rooms" });
  await rooms.getByRole("button", { name: "design" }).click();
  await rooms.getByRole("button", { name: "general" }).click();
  await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
  const designId = await page.evaluate(
    (server) =>
      (
        JSON.parse(localStorage.getItem(`pellmora.workspace.${server}|w-atlas`)!) as {
          recent: string[];
        }
      ).recent[1]!,
    standin.url,
  );
  await page.keyboard.press("Control+Comma");
  const nav = page.getByRole("navigation", { name: "Settings" });
  await expect(nav).toBeVisible();
  // Pages link rooms the way messages do: any element carrying the room's id.
  await page.evaluate((id) => {
    const link = document.createElement("button");
    link.dataset.roomId = id;
    link.textContent = "#design";
    document.querySelector(".pm-settings__content")!.append(link);
  }, designId);
  await page.getByRole("button", { name: "#design" }).click();
  await expect(nav).toBeHidden();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
});

for (const theme of ["light", "dark"] as const) {
  test(`settings screenshot, ${theme}`, async ({ page, standin, pageProblems }, testInfo) => {
    await page.setViewportSize({ width: 1200, height: 760 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await signIn(page, standin);
    await page.keyboard.press("Control+Comma");
    const nav = page.getByRole("navigation", { name: "Settings" });
    await nav.getByRole("button", { name: /^Appearance/ }).click();
    await expect(page.locator(".pm-settings__crumb")).toContainText("Appearance");
    expect(pageProblems).toEqual([]);
    const shot = await page.screenshot({ animations: "disabled" });
    await testInfo.attach(`settings-${theme}`, { body: shot, contentType: "image/png" });
    if (process.env.PELLMORA_UPDATE_SCREENS === "1") {
      await page.screenshot({
        path: resolve(SCREENS, `settings-${theme}.png`),
        animations: "disabled",
      });
    }
  });
}
