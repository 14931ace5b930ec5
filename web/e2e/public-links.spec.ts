// Public links to files: one from a private DM (with its confirmation), copied, given a new
// address and revoked; an agent's request approved; links turned off pause every row.
import type { Page } from "@playwright/test";
import { MIRA, person, setCapabilities } from "./conversation-fixtures";
import { seedFiles, selectFile, signInForFiles, signInToFilesPage } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { screenshot } from "./screens";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });

interface LinkRecord {
  id: string;
  status: string;
  url?: string | null;
}

async function seedWithLinks(standin: Standin) {
  await seedFiles(standin);
  await setCapabilities(standin, { publicLinks: true });
}

/** Selects the file and shows its Public links tab. */
async function linksTab(page: Page, name: string) {
  const panel = await selectFile(page, name);
  await panel.getByRole("tab", { name: /^Public links/ }).click();
  return panel;
}

const statusOf = async (address: string) => (await fetch(address)).status;

async function fileLinks(standin: Standin, fileId: string): Promise<LinkRecord[]> {
  const mira = await person(standin, MIRA);
  return (await mira.call<{ links: LinkRecord[] }>("GET", `/api/files/${fileId}/public-links`))
    .links;
}

test("a link from a private DM: confirmed, copied, given a new address, revoked", async ({
  page,
  standin,
  pageProblems,
}) => {
  test.slow();
  await seedWithLinks(standin);
  await signInToFilesPage(page, standin);
  const panel = await linksTab(page, "launch-notes.md");
  await expect(
    panel.getByText("No public links. Nobody outside the workspace can see this file."),
  ).toBeVisible();
  await panel.getByRole("button", { name: "Share publicly" }).click();

  const dialog = page.getByRole("dialog", { name: "Share publicly" });
  await expect(dialog).toContainText("Version 1 (the current one)");
  await expect(dialog.getByText("This file is from DM with Tomás Berg")).toBeVisible();
  const make = dialog.getByRole("button", { name: "Make the link" });
  await expect(make).toBeDisabled();
  await dialog.getByLabel("I understand: make it public anyway.").check();
  await make.click();
  await expect(dialog.getByText(/^Anyone with this link can see it until /)).toBeVisible();
  const first = await dialog.getByRole("textbox", { name: "Link" }).inputValue();
  expect(await statusOf(first)).toBe(200);
  await dialog.getByRole("button", { name: "Copy" }).click();
  await expect(page.getByText("Link copied")).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(first);
  await dialog.getByRole("button", { name: "Done" }).click();

  const row = panel.locator(".pm-link-row").filter({ hasText: "Made by you" });
  await expect(row.locator(".pm-link-row__pill")).toHaveText("Public");
  await row.getByRole("button", { name: "New address" }).click();
  await row.getByRole("button", { name: "The old address stops working" }).click();
  await expect(page.getByText("New address made")).toBeVisible();
  expect(await statusOf(first)).toBe(404);
  const [renewed] = await fileLinks(standin, "file-launch-notes");
  expect(renewed!.url).toBeTruthy();
  expect(renewed!.url).not.toBe(first);
  expect(await statusOf(renewed!.url!)).toBe(200);

  await row.getByRole("button", { name: "Revoke" }).click();
  await row.getByRole("button", { name: "Revoke for everyone" }).click();
  await expect(page.getByText("Link revoked")).toBeVisible();
  await expect(row.locator(".pm-link-row__pill")).toHaveText("Revoked");
  expect(await statusOf(renewed!.url!)).toBe(404);
  expect(pageProblems).toEqual([]);
});

test("an agent's request is approved from the file's tab", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedWithLinks(standin);
  await standin.control("POST", "/_control/files/link-request", {
    fileId: "file-report",
    agent: "Scout",
    days: 30,
    reason: "The customer asked for the Q3 report.",
  });
  await signInToFilesPage(page, standin);
  const panel = await linksTab(page, "Q3 report.pdf");
  const request = panel.locator(".pm-link-row").filter({ hasText: "Scout asks to share it" });
  await expect(request.locator(".pm-link-row__pill")).toHaveText("Waiting");
  await request.getByRole("button", { name: "Review" }).click();

  const dialog = page.getByRole("dialog", { name: "Approve Scout's request" });
  await expect(dialog).toContainText("“The customer asked for the Q3 report.”");
  await expect(dialog.getByRole("button", { name: "30 days" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await dialog.getByRole("button", { name: "Approve and make the link" }).click();
  await expect(dialog.getByText(/^Anyone with this link can see it until /)).toBeVisible();
  const address = await dialog.getByRole("textbox", { name: "Link" }).inputValue();
  expect(await statusOf(address)).toBe(200);
  await dialog.getByRole("button", { name: "Done" }).click();
  await expect(panel.locator(".pm-link-row .pm-link-row__pill")).toHaveText(["Public"]);
  expect(pageProblems).toEqual([]);
});

/** Opens Settings at Workspace › Public links. */
async function openLinkSettings(page: Page) {
  await page.evaluate(() =>
    window.dispatchEvent(
      new CustomEvent("pellmora:open-settings", {
        detail: { tab: "workspace", workspaceSection: "links" },
      }),
    ),
  );
  await expect(page.getByRole("switch", { name: "Allow public links" })).toBeVisible();
}

test("turning public links off pauses every working link", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedWithLinks(standin);
  const mira = await person(standin, MIRA);
  const expiresAt = new Date(Date.now() + 5 * 86_400_000).toISOString();
  const made = await mira.call<LinkRecord>("POST", "/api/files/file-report/public-links", {
    version: 1,
    expiresAt,
    allowDownload: false,
  });
  await signInForFiles(page, standin);
  await openLinkSettings(page);
  await expect(page.getByText("Working links (1)")).toBeVisible();
  await page.getByRole("switch", { name: "Allow public links" }).click();
  await expect(page.getByText("Public links are off: every link is paused")).toBeVisible();
  const row = page.locator(".pm-link-row").filter({ hasText: "Q3 report.pdf" });
  await expect(row.locator(".pm-link-row__pill")).toHaveText("Paused");
  await expect(row).toContainText(
    "Public links are off in this workspace, so it's paused. It works again if they're turned back on.",
  );
  expect(await statusOf(made.url!)).toBe(404);
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the share dialog and the settings page (${theme})`, async ({ page, standin }) => {
    // Three pictures after signing in: slow on a busy machine.
    test.slow();
    await seedWithLinks(standin);
    const mira = await person(standin, MIRA);
    await mira.call("POST", "/api/files/file-report/public-links", {
      version: 1,
      expiresAt: new Date(Date.now() + 6 * 86_400_000).toISOString(),
      allowDownload: true,
    });
    await standin.control("POST", "/_control/files/link-request", {
      fileId: "file-budget",
      agent: "Scout",
      days: 7,
      reason: "For the accountant.",
    });
    await signInToFilesPage(page, standin, { theme });
    const panel = await linksTab(page, "launch-notes.md");
    await panel.getByRole("button", { name: "Share publicly" }).click();
    await expect(page.getByRole("dialog", { name: "Share publicly" })).toBeVisible();
    await screenshot(page, `share-publicly-${theme}`);
    await page.keyboard.press("Escape");

    await openLinkSettings(page);
    await expect(page.getByText("Working links (2)")).toBeVisible();
    await expect(page.getByText("Recent file activity")).toBeVisible();
    await screenshot(page, `public-links-settings-${theme}`);
  });
}
