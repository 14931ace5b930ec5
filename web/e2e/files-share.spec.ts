// "Share in…": a file opened in the viewer goes to another room's composer, which sends it
// there; and the dialog's pictures in both themes.
import type { Page } from "@playwright/test";
import {
  composerAttachments,
  lastFileNames,
  openFromMessage,
  sendFromComposer,
  signInWithFiles,
} from "./files-fixtures";
import { expect, test } from "./fixtures";
import { screenshot } from "./screens";

/** Opens the file from its message and asks to share it elsewhere. */
async function shareFromViewer(page: Page, name: string) {
  const viewer = await openFromMessage(page, name);
  await viewer.getByRole("button", { name: "Share in…" }).click();
  const dialog = page.getByRole("dialog", { name: "Share this file in…" });
  await expect(dialog).toBeVisible();
  return { viewer, dialog };
}

test("a file shared in another room arrives in its composer and is sent there", async ({
  page,
  standin,
  pageProblems,
}) => {
  // Signing in, the viewer, the dialog, the other room and the send: a long way round.
  test.slow();
  await signInWithFiles(page, standin, { room: "general" });
  const { viewer, dialog } = await shareFromViewer(page, "budget.csv");

  const search = dialog.getByRole("textbox", { name: "Rooms and people" });
  await search.fill("nothing like this");
  await expect(dialog.getByText("No conversation matches.")).toBeVisible();
  // A leading "#" is ignored.
  await search.fill("#desi");
  await expect(dialog.getByRole("option")).toHaveText(["#design"]);
  await dialog.getByRole("option", { name: "#design" }).click();

  await expect(dialog).toBeHidden();
  await expect(viewer).toBeHidden();
  await expect(page.getByRole("main", { name: "Conversation design" })).toBeVisible();
  await expect(composerAttachments(page)).toContainText("budget.csv");
  await sendFromComposer(page);
  await expect.poll(() => lastFileNames(standin, "design")).toEqual(["budget.csv"]);
  await expect(
    page.getByRole("main").locator(".pm-files__open").filter({ hasText: "budget.csv" }),
  ).toBeVisible();
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the "Share in" dialog (${theme})`, async ({ page, standin }) => {
    test.slow();
    await signInWithFiles(page, standin, { room: "general", theme });
    const { dialog } = await shareFromViewer(page, "README.md");
    // Rooms come first, then direct messages, then agent chats.
    const kinds = await dialog
      .getByRole("option")
      .evaluateAll((rows) =>
        rows.map((r) => r.querySelector(".pm-share-in__kind")?.textContent ?? "room"),
      );
    const order = ["room", "Direct message", "Your chat"];
    const ranks = kinds.map((k) => order.indexOf(k));
    expect(ranks).toEqual([...ranks].sort((a, b) => a - b));
    expect(ranks[0]).toBe(0);
    await screenshot(page, `share-in-${theme}`);
  });
}
