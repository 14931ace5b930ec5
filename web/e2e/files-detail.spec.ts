// The file detail panel on the Files page: a comment with an @mention that reaches the other
// person, the versions with a conflict, and the panel's tabs in both themes.
import { MIRA, TOMAS, person, setCapabilities } from "./conversation-fixtures";
import { seedFiles, selectFile, signInToFilesPage } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";

/** Uploads a new version over REST, as someone else would. */
async function uploadAs(
  standin: Standin,
  email: string,
  fileId: string,
  base: number,
  text: string,
) {
  const who = await person(standin, email);
  const form = new FormData();
  form.append("baseVersion", String(base));
  form.append("note", "");
  form.append("file", new Blob([text], { type: "text/csv" }), "budget.csv");
  const reply = await fetch(`${standin.url}/api/files/${fileId}/versions`, {
    method: "POST",
    headers: { Authorization: `Bearer ${who.token}`, "X-Workspace-Id": "w-atlas" },
    body: form,
  });
  expect(reply.status).toBe(200);
}

test("a comment's @mention reaches that person, whose toast opens the discussion", async ({
  page,
  browser,
  appUrl,
  standin,
  pageProblems,
}) => {
  test.slow();
  await seedFiles(standin);
  const other = await browser.newContext({ baseURL: appUrl });
  const tomas = await other.newPage();
  await openSignedIn(tomas, standin, TOMAS);

  await signInToFilesPage(page, standin);
  const panel = await selectFile(page, "budget.csv");
  await expect(
    panel.getByText("No comments yet. Everyone who can open this file sees what's said here."),
  ).toBeVisible();
  const field = panel.getByRole("textbox", { name: "Comment" });
  await field.pressSequentially("Could @tom");
  await expect(panel.getByRole("option")).toHaveText(["Tomás Berg@tomas-berg"]);
  await page.keyboard.press("Enter");
  await expect(field).toHaveValue("Could @tomas-berg ");
  await field.pressSequentially("check the totals?");
  await page.keyboard.press("Shift+Enter");
  await field.pressSequentially("Row 4 looks off.");
  await page.keyboard.press("Enter");
  const comment = panel.getByRole("article").filter({ hasText: "check the totals?" });
  await expect(comment).toContainText("You");
  await expect(comment).toContainText("Row 4 looks off.");
  await expect(field).toHaveValue("");

  const toast = tomas.locator(".pm-toast").filter({
    hasText: "Mira Okafor mentioned you on budget.csv",
  });
  await expect(toast).toBeVisible();
  await toast.getByRole("button", { name: "Open" }).click();
  const viewer = tomas.getByRole("dialog", { name: "budget.csv" });
  await expect(viewer).toBeVisible();
  await expect(viewer.getByRole("tab", { name: /^Discussion/ })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(viewer.getByRole("article").filter({ hasText: "Row 4 looks off." })).toContainText(
    "Mira Okafor",
  );
  await other.close();
  expect(pageProblems).toEqual([]);
});

test("versions: a new one, a concurrent one refused, restore, delete, bring back and purge", async ({
  page,
  standin,
  pageProblems,
}) => {
  test.slow();
  await seedFiles(standin);
  await signInToFilesPage(page, standin);
  const panel = await selectFile(page, "budget.csv");
  await panel.getByRole("tab", { name: /^Versions/ }).click();
  await expect(panel.getByText("Version 1 is what everyone sees.")).toBeVisible();

  // A version of our own.
  await panel.getByLabel("New version").setInputFiles({
    name: "budget.csv",
    mimeType: "text/csv",
    buffer: Buffer.from("item,cost\nrent,1200\n"),
  });
  await panel.getByRole("textbox", { name: "What changed? (optional)" }).fill("New rent");
  // Our own save comes back as a "file.changed" too, and the list reloads once for it.
  const reloaded = page.waitForResponse(
    (r) => r.request().method() === "GET" && r.url().endsWith("/api/files/file-budget/versions"),
  );
  await panel.getByRole("button", { name: "Save as version 2" }).click();
  await expect(page.getByText("Saved as version 2")).toBeVisible();
  await reloaded;
  await expect(panel.getByText("Version 2 is what everyone sees.")).toBeVisible();
  const versions = panel.getByRole("list", { name: "Versions" }).getByRole("listitem");
  await expect(versions.first()).toContainText("New rent");

  // Someone else saves while this list still shows version 2: the list's reload is held so the
  // page can't catch up before we save.
  await panel.getByLabel("New version").setInputFiles({
    name: "budget.csv",
    mimeType: "text/csv",
    buffer: Buffer.from("item,cost\nrent,1300\n"),
  });
  await standin.control("POST", "/_control/delay-next", {
    hold: true,
    method: "GET",
    path: "/api/files/file-budget/versions",
  });
  await uploadAs(standin, TOMAS, "file-budget", 2, "item,cost\nrent,1250\n");
  await expect
    .poll(async () => (await standin.control<{ held: number }>("GET", "/_control/delays")).held)
    .toBe(1);
  await panel.getByRole("button", { name: "Save as version 3" }).click();
  await expect(page.getByText(/Someone saved version 3 meanwhile/)).toBeVisible();
  // The refusal reloads the list too; the browser sends that request once the held one is
  // answered.
  await standin.control("POST", "/_control/delay-release", {});
  await expect(panel.getByText("Version 3 is what everyone sees.")).toBeVisible();
  await expect(versions.first()).toContainText("Uploaded by Tomás");

  // Restore version 1 as version 4.
  const v1 = versions.filter({ hasText: "v1" });
  await v1.getByRole("button", { name: "Restore" }).click();
  await v1.getByRole("button", { name: "Make it version 4" }).click();
  await expect(page.getByText("Restored as version 4")).toBeVisible();
  await expect(versions.first()).toContainText("You restored version 1");

  // Delete version 2, bring it back, then purge it.
  const v2 = versions.filter({ hasText: "v2" });
  await v2.getByRole("button", { name: "Delete" }).click();
  await v2.getByRole("button", { name: "Delete this version" }).click();
  await expect(page.getByText("Version 2 deleted")).toBeVisible();
  await expect(v2).toContainText("Deleted by you");
  await expect(v2.getByRole("button", { name: "Download" })).toHaveCount(0);
  await v2.getByRole("button", { name: "Bring back" }).click();
  await expect(page.getByText("Version 2 is back")).toBeVisible();
  await expect(v2.getByRole("button", { name: "Download" })).toBeVisible();

  await v2.getByRole("button", { name: "Purge" }).click();
  const dialog = page.getByRole("dialog", { name: "Purge version 2 of budget.csv" });
  const reason = dialog.getByRole("textbox", { name: "Why it's being purged" });
  await reason.fill("abc");
  await expect(dialog.getByRole("button", { name: "Purge for good" })).toBeDisabled();
  await reason.fill("Wrong figures");
  await dialog.getByRole("button", { name: "Purge for good" }).click();
  await expect(page.getByText("Version 2 purged")).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(v2).toContainText("Purged by you");
  await expect(v2).toContainText("“Wrong figures”");

  await panel.getByText("History").click();
  await expect(panel.locator("details")).toContainText("You purged version 2 “Wrong figures”");
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the file detail tabs (${theme})`, async ({ page, standin }) => {
    // Three pictures after signing in: slow on a busy machine.
    test.slow();
    await seedFiles(standin);
    await setCapabilities(standin, { publicLinks: true });
    const mira = await person(standin, MIRA);
    await mira.call("POST", "/api/files/file-report/comments", {
      body: "The **band colour** should match the deck.",
    });
    await signInToFilesPage(page, standin, { theme });
    const panel = await selectFile(page, "Q3 report.pdf");
    await expect(panel.getByRole("article")).toContainText("band colour");
    await screenshot(page, `file-detail-discussion-${theme}`);
    await panel.getByRole("tab", { name: /^Versions/ }).click();
    await expect(panel.getByText("Version 1 is what everyone sees.")).toBeVisible();
    await screenshot(page, `file-detail-versions-${theme}`);
    await panel.getByRole("tab", { name: /^Public links/ }).click();
    await expect(panel.getByRole("button", { name: "Share publicly" })).toBeVisible();
    await screenshot(page, `file-detail-links-${theme}`);
  });
}
