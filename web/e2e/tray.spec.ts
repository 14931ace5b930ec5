// The tray panel page, built, against a stand-in for the desktop shell's bridge.
import { resolve } from "node:path";
import type { Page } from "@playwright/test";
import { samplePanelState } from "../src/tray/fixtures";
import { expect, test as base } from "./fixtures";
import { trayBridge, type TrayBridge } from "./tray-bridge-stub";

// Reference pictures for review; refreshed with PELLMORA_UPDATE_SCREENS=1, never compared.
const SCREENS = resolve(import.meta.dirname, "screens");

// Wednesday 14 October 2026, 15:20 in New York.
const NOW = Date.UTC(2026, 9, 14, 19, 20);

const test = base.extend<{ tray: TrayBridge }>({
  tray: async ({ page }, provide) => {
    const tray = trayBridge(page);
    await tray.install();
    await provide(tray);
  },
});

test.use({
  timezoneId: "America/New_York",
  locale: "en-US",
  viewport: { width: 380, height: 1000 },
});

const panel = (page: Page) => page.getByRole("dialog", { name: "Pellmora" });

/** The height the page last asked the window to take. */
const lastHeight = (tray: TrayBridge) => {
  const sizes = tray.argsOf("tray_size_panel") as { height: number }[];
  return sizes.at(-1)?.height;
};

const windowHeightFor = async (page: Page) =>
  Math.ceil((await panel(page).evaluate((el) => el.getBoundingClientRect().height)) + 24);

async function openPanel(page: Page, tray: TrayBridge, state: unknown = samplePanelState(NOW)) {
  await page.clock.setFixedTime(NOW);
  tray.handle("tray_state", () => state);
  await page.goto("/tray.html");
  await expect(panel(page)).toHaveClass(/tp--shown/);
}

for (const theme of ["light", "dark"] as const) {
  test(`a snapshot renders every card in the ${theme} theme`, async ({
    page,
    tray,
    pageProblems,
  }, testInfo) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    tray.handle("gateway_pause", () => {
      throw new Error("Agents run in the background from the installed Pellmora app.");
    });
    await openPanel(page, tray);
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);

    const dialog = panel(page);
    await expect(dialog.getByRole("heading", { level: 1 })).toHaveText("Pellmora: Needs you (11)");
    for (const heading of [
      "This computer runs agents",
      "Awake until you turn it off",
      "Update the gateway on studio-mac",
      /^Needs your OK/,
      /^Agents/,
      "Mentions",
      "Runs today",
      "To-dos",
      "Dorian couldn't finish in #build",
    ]) {
      await expect(dialog.getByRole("heading", { name: heading, level: 2 })).toBeVisible();
    }
    await expect(dialog.getByText("Running · connected to Northwind")).toBeVisible();
    await expect(dialog.getByText("Claude Code 2.1.4 · Codex 0.41.0")).toBeVisible();
    await expect(dialog.getByTitle("Open your private chat with Ada")).toContainText("12:34");
    await expect(dialog.getByText("3:10 PM")).toBeVisible();

    // The error line is the last card; a refused pause brings it up.
    await dialog.getByRole("button", { name: "Pause agents" }).click();
    await expect(dialog.getByRole("alert")).toHaveText(
      "Agents run in the background from the installed Pellmora app.",
    );

    // The window takes the height the page reports, as the desktop app does.
    await expect.poll(() => lastHeight(tray)).toBe(await windowHeightFor(page));
    await page.setViewportSize({ width: 380, height: lastHeight(tray)! });
    await page.evaluate(() => document.fonts.ready);
    expect(pageProblems).toEqual([]);

    const shot = await page.screenshot({ omitBackground: true, animations: "disabled" });
    await testInfo.attach(`tray-${theme}`, { body: shot, contentType: "image/png" });
    if (process.env.PELLMORA_UPDATE_SCREENS === "1") {
      await page.screenshot({
        path: resolve(SCREENS, `tray-${theme}.png`),
        omitBackground: true,
        animations: "disabled",
      });
    }
  });
}

test("approving a run asks the main window to approve it", async ({ page, tray }) => {
  await openPanel(page, tray);
  const basil = panel(page).getByRole("listitem").filter({ hasText: "Basil was asked" });
  await basil.getByRole("button", { name: "Approve" }).click();
  await expect(basil.getByRole("img", { name: "Working" })).toBeVisible();
  expect(tray.emitted).toEqual([
    {
      label: "main",
      event: "tray:action",
      payload: { type: "approval", runId: "run-7", approve: true },
    },
  ]);
});

test("a permission decision goes to the main window", async ({ page, tray }) => {
  await openPanel(page, tray);
  const ada = panel(page).getByRole("listitem").filter({ hasText: "Ada asks to" });
  await ada.getByRole("button", { name: "Deny" }).click();
  await expect
    .poll(() => tray.emitted)
    .toEqual([
      {
        label: "main",
        event: "tray:action",
        payload: { type: "permission", requestId: "req-1", decision: "deny" },
      },
    ]);
});

test("a failed send shows in the error line", async ({ page, tray }) => {
  await openPanel(page, tray);
  tray.failEmits("The main window is gone.");
  await panel(page).getByRole("button", { name: "Allow" }).click();
  await expect(panel(page).getByRole("alert")).toHaveText("The main window is gone.");
});

// Both sides are read on every try: the panel keeps growing while its fonts load.
const reportMatchesContent = async (page: Page, tray: TrayBridge) =>
  lastHeight(tray) === (await windowHeightFor(page));

test("the reported height follows the content", async ({ page, tray }) => {
  await openPanel(page, tray);
  await expect.poll(() => reportMatchesContent(page, tray)).toBe(true);
  const tall = lastHeight(tray)!;

  await tray.push("tray:state", {
    keepAwake: null,
    local: null,
    snapshot: { signedIn: false, connection: "connecting" },
  });
  await expect(panel(page)).toContainText("Not signed in");
  await expect.poll(() => reportMatchesContent(page, tray)).toBe(true);
  expect(lastHeight(tray)!).toBeLessThan(tall);

  await tray.push("tray:state", samplePanelState(NOW));
  await expect.poll(() => lastHeight(tray)).toBe(tall);
});

test("Escape asks to hide, and tray:leave plays the leave", async ({ page, tray }) => {
  await openPanel(page, tray);
  await page.keyboard.press("Escape");
  await expect.poll(() => tray.argsOf("tray_hide_panel").length).toBe(1);
  await tray.push("tray:leave");
  await expect(panel(page)).toHaveClass(/tp--out/);
  await expect(panel(page)).toHaveCSS("opacity", "0");
});

test("tray:refresh replays the entry and reads the state again", async ({ page, tray }) => {
  await openPanel(page, tray, {
    keepAwake: null,
    local: null,
    snapshot: { signedIn: false, connection: "connecting" },
  });
  await expect(panel(page)).toContainText("Not signed in");
  tray.handle("tray_state", () => samplePanelState(NOW));
  await tray.push("tray:refresh");
  await expect(panel(page)).toContainText("Needs you (11)");
  await expect(panel(page)).toHaveClass(/tp--shown/);
  expect(tray.argsOf("tray_state")).toHaveLength(2);
  expect(tray.argsOf("gateway_status")).toHaveLength(1);
});

test("links lead into the main window with their targets", async ({ page, tray }) => {
  await openPanel(page, tray);
  const dialog = panel(page);
  await dialog.getByRole("button", { name: "Open to-dos" }).click();
  await dialog.getByRole("button", { name: "See why" }).click();
  await dialog.getByRole("button", { name: "Open Pellmora" }).click();
  await expect
    .poll(() => tray.argsOf("tray_open_main"))
    .toEqual([
      { target: { kind: "todos" } },
      { target: { kind: "conversation", id: "room-build" } },
      { target: null },
    ]);
});

base(
  "in a plain browser the page waits for a workspace and calls nothing",
  async ({ page, pageProblems }) => {
    await page.goto("/tray.html");
    await expect(panel(page)).toHaveClass(/tp--shown/);
    await expect(panel(page)).toContainText("Opening your workspace…");
    await panel(page).getByRole("button", { name: "Open Pellmora" }).click();
    await page.keyboard.press("Escape");
    await expect(panel(page)).toHaveClass(/tp--shown/);
    expect(pageProblems).toEqual([]);
  },
);
