// The Files page (a room's files, uploading there, the workspace's with filters and search) and
// the composer's "Attach a file" finder, against the stand-in's seeded files.
import type { Page } from "@playwright/test";
import { MIRA, person } from "./conversation-fixtures";
import {
  composerAttachments,
  fileRow,
  filesTable,
  lastFileNames,
  openFilesPage,
  selectFile,
  sendFromComposer,
  signInWithFiles,
} from "./files-fixtures";
import { expect, test } from "./fixtures";
import { openRoom } from "./messages-fixtures";
import { screenshot } from "./screens";

/** The names in the table, in order (the first cell, without its marks). */
const names = (page: Page) => filesTable(page).locator(".pm-library__name-text");

test("a room's files take an upload; all files filter by chip and search by name", async ({
  page,
  standin,
  pageProblems,
}) => {
  test.slow();
  await signInWithFiles(page, standin, { room: "general" });
  await page.getByRole("button", { name: "Files in this conversation" }).click();
  const main = page.getByRole("main", { name: "Files in #general" });
  await expect(main).toBeVisible();
  await expect(names(page)).toContainText(["budget.csv"]);
  await expect(main.getByRole("button", { name: "Back to #general" })).toBeVisible();

  const chooser = page.waitForEvent("filechooser");
  await main.getByRole("button", { name: "Upload" }).click();
  await (
    await chooser
  ).setFiles({ name: "minutes.txt", mimeType: "text/plain", buffer: Buffer.from("Minutes\n") });
  await expect(page.getByText("minutes.txt is shared")).toBeVisible();
  // The new message reloads the list once things are quiet.
  await expect(names(page).first()).toHaveText("minutes.txt");
  expect(await lastFileNames(standin, "general")).toEqual(["minutes.txt"]);

  await main.getByRole("button", { name: "Show all files" }).click();
  const all = page.getByRole("main", { name: "Files" });
  await expect(all.getByText(/files you can open in Atlas$/)).toBeVisible();
  const chips = all.getByRole("group", { name: "Show" });
  await chips.getByRole("button", { name: /^Private/ }).click();
  await expect(all.getByText("Private files")).toBeVisible();
  await expect(names(page)).toHaveText(["launch-notes.md"]);

  await chips.getByRole("button", { name: /^All/ }).click();
  const search = all.getByRole("searchbox", { name: "Search file names" });
  await search.fill("BUDGET");
  await expect(names(page)).toHaveText(["budget.csv"]);
  await search.fill("nothing by this name");
  await expect(all.getByText("No files match “nothing by this name”.")).toBeVisible();

  // The sidebar counts what the viewer can open, the new file too.
  const mira = await person(standin, MIRA);
  const overall = await mira.call<{ counts: { all: number } }>("GET", "/api/files?limit=1");
  await expect(
    page.getByRole("complementary", { name: "Sidebar" }).getByRole("button", { name: /^Files/ }),
  ).toContainText(String(overall.counts.all));
  expect(pageProblems).toEqual([]);
});

test("selecting a file shows its details beside the list, or over it in a narrow window", async ({
  page,
  standin,
}) => {
  test.slow();
  await page.setViewportSize({ width: 1400, height: 860 });
  await signInWithFiles(page, standin);
  await openFilesPage(page);
  const readme = fileRow(page, "README.md");
  const detail = await selectFile(page, "README.md");
  // Docked: the list keeps its room beside the panel.
  const list = await filesTable(page).boundingBox();
  const panel = await detail.boundingBox();
  expect(list!.x + list!.width).toBeLessThanOrEqual(panel!.x + 1);

  await page.setViewportSize({ width: 1000, height: 860 });
  await expect(page.locator(".pm-sidepanel[data-overlay]")).toContainText("README.md");
  await page.locator(".pm-sidepanel-layer__scrim").click({ position: { x: 20, y: 400 } });
  await expect(detail).toBeHidden();
  await expect(readme).toHaveAttribute("aria-selected", "false");
});

/** Opens the finder from the composer's "Add a file" menu. */
async function openFinder(page: Page) {
  await page.getByRole("main").getByRole("button", { name: "Add a file" }).click();
  await page.getByRole("menuitem", { name: "Attach a file…" }).click();
  const finder = page.getByRole("dialog", { name: "Attach a file" });
  await expect(finder).toBeVisible();
  return finder;
}

test("the finder puts two files in the composer, and they are sent", async ({
  page,
  standin,
  pageProblems,
}) => {
  test.slow();
  await signInWithFiles(page, standin, { room: "design" });
  const finder = await openFinder(page);
  const option = (name: string) => finder.getByRole("option").filter({ hasText: name }).first();
  await option("budget.csv").click();
  await option("README.md").click();
  await finder.getByRole("button", { name: "Insert (2)" }).click();
  await expect(finder).toBeHidden();

  const attachments = composerAttachments(page);
  await expect(attachments).toContainText("budget.csv");
  await expect(attachments).toContainText("README.md");
  await sendFromComposer(page);
  await expect.poll(() => lastFileNames(standin, "design")).toEqual(["README.md", "budget.csv"]);
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the Files page and the finder (${theme})`, async ({ page, standin }) => {
    test.slow();
    await page.setViewportSize({ width: 1400, height: 860 });
    await signInWithFiles(page, standin, { theme });
    await openFilesPage(page);
    await expect(names(page).first()).toBeVisible();
    await screenshot(page, `files-page-${theme}`);

    await openRoom(page, "design");
    const finder = await openFinder(page);
    await expect(finder.getByRole("option").first()).toBeVisible();
    await finder.getByRole("option").filter({ hasText: "build.log" }).first().click();
    await screenshot(page, `finder-${theme}`);
  });
}
