// The Knowledge view against the stand-in: writing a new page with a link, two people saving
// the same version, bringing back an old version, and search.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openKnowledge, reader, row, seedPage } from "./knowledge-fixtures";
import { openSignedIn, person } from "./messages-fixtures";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

test.use({ permissions: ["clipboard-read", "clipboard-write"] });

const DEPLOY_BODY = [
  "We ship on **Tuesdays**, after the checks pass.",
  "",
  "1. Merge to main.",
  "2. Watch the dashboards for ten minutes.",
  "3. Roll back with the button if errors climb.",
].join("\n");

/** Edits the page shown as Markdown text. */
async function editAsMarkdown(page: Page, text: string) {
  await reader(page).getByRole("button", { name: "Edit", exact: true }).click();
  await page.getByRole("button", { name: "Markdown", exact: true }).click();
  await page.getByRole("textbox", { name: "Page text, in Markdown" }).fill(text);
}

test("a new page with a link to another opens that page from its text", async ({
  page,
  standin,
}) => {
  await seedPage(standin, { title: "How We Deploy", body: DEPLOY_BODY, tags: ["ops"] });
  const mira = await openSignedIn(page, standin, MIRA);
  await openKnowledge(page);
  await expect(page.getByText("1 page · 0 bios")).toBeVisible();

  await page.getByRole("button", { name: "New page", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "New page" });
  await dialog.getByRole("textbox", { name: "Title" }).fill("Release checklist");
  await dialog.getByRole("textbox", { name: /^Tags/ }).fill("#Ops, On boarding, ops");
  await dialog.getByRole("button", { name: "Create and write it" }).click();
  await expect(dialog).toBeHidden();

  await page.getByRole("button", { name: "Markdown", exact: true }).click();
  await page
    .getByRole("textbox", { name: "Page text, in Markdown" })
    .fill("Before shipping, read [[how we deploy|the deploy guide]].");
  await page.getByRole("button", { name: "Save", exact: true }).click();

  const link = reader(page).getByRole("link", { name: "the deploy guide" });
  await expect(link).toBeVisible();
  const pages = await mira.call<{ pages: { title: string; tags: string[] }[] }>(
    "GET",
    "/api/knowledge",
  );
  expect(pages.pages.find((p) => p.title === "Release checklist")?.tags).toEqual([
    "ops",
    "on-boarding",
  ]);
  await link.click();
  await expect(reader(page).getByRole("heading", { name: "How We Deploy" })).toBeVisible();
  await expect(reader(page)).toContainText("Watch the dashboards");
});

test("two people save the same version: the second keeps its text to copy", async ({
  page,
  standin,
}) => {
  const seeded = await seedPage(standin, { title: "On call", body: "Page the lead." });
  await openSignedIn(page, standin, MIRA);
  const tomas = await person(standin, TOMAS);
  await openKnowledge(page);
  await row(page, "On call").click();
  await editAsMarkdown(page, "Mira's rota: page the lead, then the backup.");

  // Tomás saves first, from the same version.
  await tomas.call("PATCH", `/api/knowledge/pages/${seeded.id}`, {
    tags: [],
    body: "Tomás's rota.",
    baseVersion: 1,
  });
  await page.getByRole("button", { name: "Save", exact: true }).click();
  await expect(page.getByText(/Someone saved this page while you were editing/)).toBeVisible();
  await expect(page.getByRole("textbox", { name: "Page text, in Markdown" })).toHaveValue(
    "Mira's rota: page the lead, then the backup.",
  );

  await page.getByRole("button", { name: "Copy my text" }).click();
  await expect
    .poll(() => page.evaluate(() => navigator.clipboard.readText()))
    .toBe("Mira's rota: page the lead, then the backup.");

  await page.getByRole("button", { name: "Reload the page" }).click();
  await expect(reader(page)).toContainText("Tomás's rota.");
  await expect(reader(page)).toContainText("v2");
});

test("History shows what a version changed and brings an older one back", async ({
  page,
  standin,
}) => {
  const seeded = await seedPage(standin, { title: "How We Deploy", body: DEPLOY_BODY });
  const mira = await openSignedIn(page, standin, MIRA);
  const path = `/api/knowledge/pages/${seeded.id}`;
  await mira.call("PATCH", path, {
    tags: ["ops"],
    body: DEPLOY_BODY.replace("ten minutes", "half an hour"),
    baseVersion: 1,
  });
  await mira.call("PATCH", path, {
    title: "Deploys",
    tags: ["ops"],
    body: "We ship whenever.",
    baseVersion: 2,
  });
  await openKnowledge(page);
  await row(page, "Deploys").click();
  await reader(page).getByRole("button", { name: "History", exact: true }).click();

  await expect(page.getByRole("dialog", { name: "History of Deploys" })).toBeVisible();
  // The title follows the page: a restore can rename it.
  const dialog = page.getByRole("dialog", { name: /^History of / });
  const versions = dialog.getByRole("list", { name: "Versions" });
  await versions.getByRole("button", { name: /^v2/ }).click();
  await expect(dialog.getByRole("list", { name: "What changed" })).toContainText(
    "2. Watch the dashboards for half an hour.",
  );
  await bothThemes(page, "knowledge-history");

  await versions.getByRole("button", { name: /^v1/ }).click();
  await expect(dialog).toContainText("The first version.");
  await dialog.getByRole("button", { name: "Restore v1" }).click();
  await expect(page.getByText("Version 1 is back, as version 4.")).toBeVisible();
  await expect(page.getByRole("dialog", { name: "History of How We Deploy" })).toBeVisible();
  await expect(versions.getByRole("button", { name: /^v4/ })).toContainText("Restored v1");
  await dialog.getByRole("button", { name: "Close" }).click();
  await expect(reader(page).getByRole("heading", { name: "How We Deploy" })).toBeVisible();
  await expect(reader(page)).toContainText("ten minutes");
});

test("search marks the words it found, and a page reads in both themes", async ({
  page,
  standin,
}) => {
  await seedPage(standin, { title: "How We Deploy", body: DEPLOY_BODY, tags: ["ops", "release"] });
  await seedPage(standin, { title: "On call", body: "Page the lead, then the backup." });
  await seedPage(standin, { title: "Style guide", body: "Sentence case for headings." });
  await openSignedIn(page, standin, MIRA);
  await openKnowledge(page);
  await row(page, "How We Deploy").click();
  await expect(reader(page)).toContainText("Roll back with the button");
  await bothThemes(page, "knowledge-page");

  await page.getByRole("searchbox", { name: "Search pages, bios and facts" }).fill("tuesdays");
  await expect(page.getByRole("heading", { name: "Results" })).toBeVisible();
  const found = row(page, "How We Deploy");
  await expect(found.locator("mark")).toHaveText("Tuesdays");
  await expect(page.locator(".pm-kb-row")).toHaveCount(1);

  await page.getByRole("searchbox", { name: "Search pages, bios and facts" }).fill("nowhere");
  await expect(page.getByText("Nothing matches “nowhere”.")).toBeVisible();
  await page.getByRole("button", { name: "Clear search" }).click();
  await expect(page.getByRole("button", { name: "All", exact: true })).toBeVisible();
});
