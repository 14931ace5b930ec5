import { resolve } from "node:path";
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { signIn, switcher } from "./session";

const SCREENS = resolve(import.meta.dirname, "screens");

const rooms = (page: Page) => page.getByRole("region", { name: "Rooms" });
const separator = (page: Page) => page.getByRole("separator", { name: "Resize the sidebar" });

test("lands in general, then in the conversation left open last", async ({
  page,
  standin,
  pageProblems,
}) => {
  await signIn(page, standin);
  await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
  await expect(rooms(page).getByRole("button", { name: "general" })).toHaveAttribute(
    "aria-current",
    "page",
  );
  await rooms(page).getByRole("button", { name: "design" }).click();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
  await page.reload();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
  const memory = await page.evaluate(
    (server) => JSON.parse(localStorage.getItem(`pellmora.workspace.${server}|w-atlas`)!),
    standin.url,
  );
  expect(memory.last).toBe(memory.recent[0]);
  expect(memory.recent).toHaveLength(2);
  expect(pageProblems).toEqual([]);
});

test("Ctrl+2 switches to the second workspace; Ctrl+3 with two does nothing", async ({
  page,
  standin,
}) => {
  await signIn(page, standin);
  // The shortcuts count the workspaces the directory lists, which loads after the workspace.
  await expect(switcher(page)).toHaveAttribute("title", "Atlas · 2 workspaces");
  await page.keyboard.press("Control+3");
  await expect(switcher(page)).toContainText("Atlas");
  await page.keyboard.press("Control+2");
  await expect(switcher(page)).toContainText("Birch Studio");
  await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
  await expect(rooms(page).getByRole("button", { name: "launch" })).toBeVisible();
  await page.keyboard.press("Control+1");
  await expect(switcher(page)).toContainText("Atlas");
});

test("the sidebar header shows the other workspace behind the current one, and who is online", async ({
  page,
  standin,
}) => {
  await signIn(page, standin);
  await expect(switcher(page)).toHaveAttribute("title", "Atlas · 2 workspaces");
  const behind = page.locator(".pm-ws-header__behind .pm-ws-tile");
  await expect(behind).toHaveCount(1);
  const back = (await behind.boundingBox())!;
  const front = (await page.locator(".pm-ws-header__tiles > .pm-ws-tile").boundingBox())!;
  expect(back.width).toBe(30);
  expect(front.x - back.x).toBeGreaterThanOrEqual(6);
  // What shows at the left edge of the stack is the other workspace's tile, not the current one.
  const atEdge = await page.evaluate(
    ({ x, y }) => !!document.elementFromPoint(x, y)?.closest(".pm-ws-header__behind"),
    { x: back.x + 2, y: back.y + back.height / 2 },
  );
  expect(atEdge).toBe(true);
  await expect(page.locator(".pm-ws-header__online")).toHaveText(/^\d+ online$/);
});

test("each agent row carries the agent mark and its presence", async ({ page, standin }) => {
  await signIn(page, standin);
  const agents = page.getByRole("region", { name: "Agents" });
  const scout = agents.getByRole("button", { name: /^Scout/ });
  await expect(scout.getByRole("img", { name: "AI agent" })).toBeVisible();
  const dot = scout.locator(".pm-nav-item__presence");
  await expect(dot).toBeVisible();
  await expect(dot).toHaveClass(/pm-status-dot--(online|offline)/);
});

test("resizes the sidebar from the keyboard and keeps the width", async ({ page, standin }) => {
  await page.setViewportSize({ width: 1400, height: 800 });
  await signIn(page, standin);
  // The last conversation opens with its composer focused; only then does the focus move.
  await expect(page.getByRole("textbox", { name: "Message #general" })).toBeFocused();
  const sep = separator(page);
  await expect(sep).toHaveAttribute("aria-valuenow", "248");
  await sep.focus();
  await page.keyboard.press("ArrowRight");
  await expect(sep).toHaveAttribute("aria-valuenow", "264");
  await page.keyboard.press("Shift+ArrowRight");
  await expect(sep).toHaveAttribute("aria-valuenow", "312");
  await page.keyboard.press("End");
  await expect(sep).toHaveAttribute("aria-valuenow", "480");
  await page.keyboard.press("Home");
  await expect(sep).toHaveAttribute("aria-valuenow", "200");
  await page.keyboard.press("ArrowLeft");
  await expect(sep).toHaveAttribute("aria-valuenow", "200");
  await page.keyboard.press("Shift+ArrowRight");
  await page.reload();
  await expect(separator(page)).toHaveAttribute("aria-valuenow", "248");
  const box = await page.getByRole("complementary", { name: "Sidebar" }).boundingBox();
  expect(Math.round(box!.width)).toBe(248);
  // Ctrl+\ folds it to the rail and back.
  await page.keyboard.press("Control+\\");
  await expect(separator(page)).toHaveCount(0);
  expect(
    Math.round((await page.getByRole("complementary", { name: "Sidebar" }).boundingBox())!.width),
  ).toBe(56);
  await page.keyboard.press("Control+\\");
  await expect(separator(page)).toBeVisible();
});

test("a narrow window keeps the rail and slides the sidebar over; Settings rest the shortcuts", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 800, height: 700 });
  await signIn(page, standin, { waitForWorkspace: false });
  // The rail shows only the workspace's tile; its name is the tooltip.
  await expect(switcher(page)).toHaveAttribute("title", /^Atlas/);
  const sidebars = page.getByRole("complementary", { name: "Sidebar" });
  await expect(sidebars).toHaveCount(1);
  expect(Math.round((await sidebars.boundingBox())!.width)).toBe(56);
  // The rail's icon-only toggles still say what they are.
  await expect(sidebars.getByRole("button", { name: "More" })).toBeVisible();
  // The workspace menu opens over the page, not clipped to the rail.
  await switcher(page).click();
  const menu = page.getByRole("menu", { name: "Switch workspace" });
  const box = (await menu.boundingBox())!;
  expect(Math.round(box.width)).toBe(300);
  const inside = await menu.evaluate((el, p) => el.contains(document.elementFromPoint(p.x, p.y)), {
    x: box.x + box.width - 20,
    y: box.y + 20,
  });
  expect(inside).toBe(true);
  await page.keyboard.press("Escape");
  await expect(menu).toBeHidden();

  await page.keyboard.press("Control+\\");
  await expect(sidebars).toHaveCount(2);
  expect(await page.evaluate(() => localStorage.getItem("pellmora.sidebar.v1"))).toBeNull();
  await page.keyboard.press("Escape");
  await expect(sidebars).toHaveCount(1);

  // Widening closes the temporary sidebar; narrowing again doesn't bring it back.
  await page.keyboard.press("Control+\\");
  await expect(sidebars).toHaveCount(2);
  await page.setViewportSize({ width: 1200, height: 700 });
  await expect(sidebars).toHaveCount(1);
  await page.setViewportSize({ width: 800, height: 700 });
  await expect(sidebars).toHaveCount(1);

  // Behind Settings the frame's shortcuts don't fold the sidebar.
  await page.setViewportSize({ width: 1200, height: 700 });
  await page.keyboard.press("Control+Comma");
  await expect(page.getByRole("navigation", { name: "Settings" })).toBeVisible();
  await page.keyboard.press("Control+\\");
  await page.keyboard.press("Escape");
  await expect(separator(page)).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem("pellmora.sidebar.v1"))).toBeNull();
});

test("theme and text size survive a reload from the first paint", async ({ page, standin }) => {
  await signIn(page, standin);
  await page.keyboard.press("Control+,");
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: /^Appearance/ }).click();
  const settings = page.locator(".pm-settings");
  await expect(settings.getByRole("heading", { name: "Appearance" }).first()).toBeVisible();
  await settings
    .getByRole("radiogroup", { name: "Colour mode" })
    .getByRole("radio", { name: "Dark" })
    .click();
  await settings.getByRole("radio", { name: "Pine" }).click();
  await page.keyboard.press("Control+=");
  await expect(page.locator("html")).toHaveAttribute("data-color-theme", "pine");
  await nav.getByRole("button", { name: /^Accessibility/ }).click();
  await expect(settings.getByText("112.5% · text only, layout stays")).toBeVisible();

  // With the page's own script held back, only the boot script can have applied these.
  await page.route(/\/assets\/main-[^/]+\.js$/, (route) => route.abort());
  await page.reload();
  const first = await page.evaluate(() => {
    const root = document.documentElement;
    return {
      theme: root.dataset.theme,
      colorTheme: root.dataset.colorTheme,
      ts: root.style.getPropertyValue("--ts"),
      css: document.getElementById("pm-color-theme")?.textContent ?? "",
    };
  });
  expect(first).toMatchObject({ theme: "dark", colorTheme: "pine", ts: "1.125" });
  expect(first.css).toContain("--accent:#6FD3A6");

  await page.unroute(/\/assets\/main-[^/]+\.js$/);
  await page.reload();
  await expect(switcher(page)).toContainText("Atlas");
  const accent = await page.evaluate(() =>
    getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
  );
  expect(accent).toBe("#6FD3A6");
  await page.keyboard.press("Control+0");
  await expect(page.locator("html")).not.toHaveAttribute("style", /--ts/);
});

test("a tampered stored theme is not injected on boot", async ({ page, standin }) => {
  await signIn(page, standin);
  await page.evaluate(() => {
    localStorage.setItem("pellmora.appearance.css.v1", "body{display:none}");
  });
  await page.route(/\/assets\/main-[^/]+\.js$/, (route) => route.abort());
  await page.reload();
  expect(await page.evaluate(() => document.getElementById("pm-color-theme"))).toBeNull();
});

for (const theme of ["light", "dark"] as const) {
  test(`shell screenshot, ${theme}`, async ({ page, standin, pageProblems }, testInfo) => {
    await page.setViewportSize({ width: 1200, height: 760 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await signIn(page, standin);
    await expect(page.getByRole("main", { name: "Conversation general" })).toBeVisible();
    await page
      .getByRole("navigation", { name: "Views" })
      .getByRole("button", { name: "More" })
      .click();
    await expect(page.getByRole("region", { name: "Agents" })).toContainText("Scout");
    expect(pageProblems).toEqual([]);
    const shot = await page.screenshot({ animations: "disabled" });
    await testInfo.attach(`shell-${theme}`, { body: shot, contentType: "image/png" });
    if (process.env.PELLMORA_UPDATE_SCREENS === "1") {
      await page.screenshot({
        path: resolve(SCREENS, `shell-${theme}.png`),
        animations: "disabled",
      });
    }
  });
}
