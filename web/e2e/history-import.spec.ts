// Importing Claude Code and Codex sessions into Mira's chat with Scout: the computers and the
// preselected folder, search, keys and previews, the review, an import where one session fails
// (the summary toast and its "Open"), and the 20-session limit.
import type { Locator, Page } from "@playwright/test";
import { openScoutChat, signInAfterChatSeed } from "./agent-fixtures";
import { mainView } from "./conversation-fixtures";
import { expect, test, whileClockPaused, type Standin } from "./fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

const FAILURE = "The session file changed while reading it.";
/** The seeded session whose import is planned to fail. */
const FAILING_SESSION = "a71c3e95-6f28-4d0b-8e4a-1f9c2b7d3e58";

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function openImport(page: Page, standin: Standin, theme: "light" | "dark" = "light") {
  await signInAfterChatSeed(page, standin, {
    theme,
    viewport: { width: 1280, height: 860 },
    clock: true,
  });
  await openScoutChat(page);
  await mainView(page).getByRole("button", { name: "Chat options", exact: true }).click();
  await page
    .getByRole("menu", { name: "Chat options" })
    .getByRole("menuitem", { name: "Import history…" })
    .click();
  const dialog = page.getByRole("dialog", { name: "Import history" });
  await expect(dialog).toBeVisible();
  return dialog;
}

const sessions = (dialog: Locator) => dialog.getByRole("listbox", { name: "Sessions" });
const row = (dialog: Locator, title: string) =>
  sessions(dialog).getByRole("option").filter({ hasText: title });

for (const theme of ["light", "dark"] as const) {
  test(`sessions are found, previewed, reviewed and imported, one failing (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const dialog = await openImport(page, standin, theme);
    await standin.control("POST", "/_control/history/fail", {
      sessionId: FAILING_SESSION,
      error: FAILURE,
    });
    await expect(dialog).toContainText(
      "Claude Code and Codex sessions from your computer, as past conversations",
    );

    // Scout's computer comes first; the others say why they can't be read.
    const computer = dialog.getByRole("button", { name: "Computer" });
    await expect(computer).toHaveText("Mira's laptop");
    await computer.click();
    await expect(page.locator(".pm-select-menu").getByRole("option")).toHaveText([
      "Mira's laptop",
      "Mira's desktop",
      "Old mini · offline",
    ]);
    await page.getByRole("option", { name: "Mira's desktop" }).click();
    await expect(dialog).toContainText(
      "Update Pellmora's gateway on Mira's desktop to import its history.",
    );
    await computer.click();
    await page.getByRole("option", { name: "Mira's laptop" }).click();

    // "~/code/app/" starts in code/app, not mycode/app.
    const folders = dialog.getByRole("navigation", { name: "Folders" });
    await expect(folders.locator("[aria-current='true']")).toContainText("~/code/app");
    await expect(folders.locator("[aria-current='true']")).not.toContainText("mycode");
    await expect(row(dialog, "Wire up the release notes generator")).toHaveAttribute(
      "title",
      "Imported already, with nothing new since",
    );
    await expect(row(dialog, "Wire up the release notes generator")).toContainText("Imported");
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `history-import-pick-${theme}`);

    // Search, then Enter in the search box previews the one match; it's picked from there.
    const search = dialog.getByRole("searchbox", { name: "Search sessions in app" });
    await search.fill("tidy up");
    await expect(sessions(dialog).getByRole("option")).toHaveCount(1);
    await expect(row(dialog, "Tidy up the settings dialog")).toContainText("3 new turns");
    await search.press("Enter");
    let preview = dialog.getByRole("region", { name: "Preview of Tidy up the settings dialog" });
    await expect(preview).toContainText("Codex · ~/code/app · settings-tidy");
    await expect(preview.getByText("Escape should close it.")).toBeVisible();
    await preview.getByRole("button", { name: "Pick to append" }).click();
    await expect(preview.getByRole("button", { name: "Picked" })).toBeVisible();
    await preview.getByRole("button", { name: "Back" }).click();
    await expect(row(dialog, "Tidy up the settings dialog")).toHaveAttribute(
      "aria-selected",
      "true",
    );

    // The keys: from the search box into the list, Space picks, Enter previews.
    await search.fill("flaky upload");
    await expect(sessions(dialog).getByRole("option")).toHaveCount(1);
    await search.press("Tab");
    await expect(sessions(dialog)).toBeFocused();
    await page.keyboard.press("Space");
    await expect(row(dialog, "Fix the flaky upload test")).toHaveAttribute("aria-selected", "true");
    await page.keyboard.press("Enter");
    preview = dialog.getByRole("region", { name: "Preview of Fix the flaky upload test" });
    await expect(preview).toContainText(
      "Continue picks up this Claude Code session on Mira's laptop, in ~/code/app.",
    );
    const firstTurn = preview.locator(".pm-himport__turn").first();
    await expect(firstTurn.locator(".pm-himport__steps code")).toHaveCount(8);
    await expect(firstTurn).toContainText("and 3 more");
    await expect(firstTurn).toContainText("An image stay on your computer");
    await expect(preview.locator(".pm-himport__turn").nth(1)).toContainText(
      "2 images stay on your computer",
    );
    await expect(preview.getByRole("button", { name: "Picked" })).toBeVisible();
    await screenshot(page, `history-import-preview-${theme}`);
    await preview.getByRole("button", { name: "Back" }).click();

    // Double-click previews too; this one is picked from its row.
    await search.fill("migrate settings");
    await row(dialog, "Migrate settings to the new store").dblclick();
    preview = dialog.getByRole("region", { name: "Preview of Migrate settings to the new store" });
    await expect(preview.getByRole("button", { name: "Pick", exact: true })).toBeVisible();
    await preview.getByRole("button", { name: "Back" }).click();
    await row(dialog, "Migrate settings to the new store").click();
    await expect(dialog).toContainText(
      "Only you will see these, in your chat with Scout. Nothing is saved until you review it.",
    );

    await dialog.getByRole("button", { name: "Review", exact: true }).click();
    await expect(dialog.getByRole("heading")).toHaveText(
      "Import 3 sessions as past conversations? 1 imported before gets only its new turns.",
    );
    await expect(dialog.getByRole("list", { name: "Picked sessions" })).toContainText(
      "Appends 3 new turns",
    );
    await expect(dialog).toContainText("What stays on Mira's laptop");
    await expect(dialog).toContainText(
      "Continue picks up the real Claude Code session on Mira's laptop, in the folder it was made in.",
    );
    await expect(dialog).toContainText(
      "Scout runs Claude Code, so continuing the other session starts a new session with the conversation as context.",
    );
    await screenshot(page, `history-import-review-${theme}`);

    await whileClockPaused(page, async () => {
      await dialog.getByRole("button", { name: "Import 3 sessions" }).click();
      await expect(dialog).toBeHidden();
      await expect(
        toast(page, `Imported 1 conversation, added new turns to 1. 1 couldn't be: ${FAILURE}`),
      ).toBeVisible();
      await page.locator(".pm-toast").getByRole("button", { name: "Open" }).click();
    });
    // "Open" shows the first conversation the import changed: the appended Codex session.
    await expect(mainView(page)).toContainText("Imported from Codex");

    const { calls } = await standin.control<Recorded>(
      "GET",
      `/_control/recorded?prefix=${encodeURIComponent("/api/agent-chats/")}`,
    );
    const imports = calls.filter((c) => c.path.endsWith("/history/import"));
    expect(imports).toHaveLength(1);
    expect(imports[0]!.body).toMatchObject({
      gatewayId: expect.any(String),
      sessions: [
        { runtime: "codex", sessionId: expect.stringContaining("rollout-") },
        { runtime: "claude-code", sessionId: expect.any(String) },
        { runtime: "claude-code", sessionId: FAILING_SESSION },
      ],
    });
    expect(pageProblems).toEqual([]);
  });
}

test("an import takes at most 20 sessions", async ({ page, standin, pageProblems }) => {
  const dialog = await openImport(page, standin);
  await expect(sessions(dialog).getByRole("option").first()).toBeVisible();
  const rows = dialog.locator(".pm-himport__row:not([data-dimmed])");
  expect(await rows.count()).toBeGreaterThan(20);
  for (let i = 0; i < 20; i++) await rows.nth(i).click();
  await expect(sessions(dialog).locator("[aria-selected='true']")).toHaveCount(20);
  await expect(dialog).toContainText("That's the most one import takes (20).");

  // A click on a 21st is refused, and so is Space on it.
  const twentyFirst = rows.nth(20);
  await twentyFirst.click();
  await expect(twentyFirst).toHaveAttribute("aria-selected", "false");
  const title = (await twentyFirst.locator(".pm-himport__title").textContent())!;
  const search = dialog.getByRole("searchbox", { name: "Search sessions in app" });
  await search.fill(title);
  await expect(sessions(dialog).getByRole("option")).toHaveCount(1);
  await search.press("Tab");
  await page.keyboard.press("Space");
  const last = row(dialog, title);
  await expect(last).toHaveAttribute("aria-selected", "false");
  await expect(dialog).toContainText("That's the most one import takes (20).");

  // Its preview can't pick it either, until one is let go.
  await last.getByRole("button", { name: `Preview ${title}` }).click();
  const preview = dialog.getByRole("region", { name: `Preview of ${title}` });
  await expect(preview.getByRole("button", { name: "Pick", exact: true })).toBeDisabled();
  await preview.getByRole("button", { name: "Back" }).click();
  await search.fill("");
  await expect(sessions(dialog).locator("[aria-selected='true']")).toHaveCount(20);
  await rows.nth(0).click();
  await expect(dialog).toContainText("Only you will see these, in your chat with Scout.");
  await rows.nth(20).click();
  await expect(rows.nth(20)).toHaveAttribute("aria-selected", "true");
  expect(pageProblems).toEqual([]);
});
