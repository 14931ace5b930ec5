// Preview cards under messages, against the stand-in's seeded files: a 3 MB log shows its start
// (and a longer start on request) without its bytes being fetched, a 25 MB PDF says to open it
// without being fetched, and a folded card stays folded across a reload.
import type { Page, Request } from "@playwright/test";
import { problemsBesidesHtmlFile, signInWithFiles } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openRoom } from "./messages-fixtures";

// Seeding a 3 MB file and drawing pages takes a while on a busy machine.
test.slow();

/** How often the stand-in served a file's bytes. */
async function fetches(standin: Standin, id: string): Promise<number> {
  const files = await standin.control<{ id: string; fetches: number }[]>("GET", "/_control/files");
  return files.find((f) => f.id === id)!.fetches;
}

/** The paths and queries of the requests about one file, as the page makes them. */
function requestsFor(page: Page, fileId: string): string[] {
  const seen: string[] = [];
  page.on("request", (r: Request) => {
    const url = new URL(r.url());
    if (url.pathname.startsWith(`/api/files/${fileId}/`)) seen.push(url.pathname + url.search);
  });
  return seen;
}

test("a 3 MB log shows its start, and Show more a longer start, never the whole file", async ({
  page,
  standin,
  pageProblems,
}) => {
  const asked = requestsFor(page, "file-build-log");
  await signInWithFiles(page, standin, { previews: true, room: "design" });

  const card = page.getByRole("region", { name: "build.log" });
  await expect(card.getByText("Text · 3.1 MB", { exact: true })).toBeVisible();
  const body = card.locator(".pm-fpreview__body");
  await expect(body).toBeVisible();
  const folded = (await body.innerText()).split("\n").filter(Boolean);
  expect(folded.length).toBeGreaterThan(0);
  expect(folded.length).toBeLessThanOrEqual(40);

  await card.getByRole("button", { name: "Show more" }).click();
  await expect(card.getByText("Showing the start. Open it for the rest.")).toBeVisible();
  await expect.poll(async () => (await body.innerText()).split("\n").length).toBeGreaterThan(40);
  await card.getByRole("button", { name: "Show less" }).click();
  await card.getByRole("button", { name: "Show more" }).click();
  await expect(card.getByText("Showing the start. Open it for the rest.")).toBeVisible();

  expect(asked.filter((a) => a.includes("/preview") && !a.includes("more=1"))).toHaveLength(1);
  expect(asked.filter((a) => a.includes("more=1"))).toHaveLength(1);
  expect(await fetches(standin, "file-build-log")).toBe(0);
  // The app opens in #general, whose HTML card may draw before #design shows.
  expect(problemsBesidesHtmlFile(pageProblems)).toEqual([]);
});

test("a 25 MB PDF's card says to open it, without fetching the file", async ({ page, standin }) => {
  const asked = requestsFor(page, "file-survey");
  await signInWithFiles(page, standin, { previews: true, room: "design" });

  const card = page.getByRole("region", { name: "Site survey scans.pdf" });
  await expect(card.getByText("PDF · 25 MB", { exact: true })).toBeVisible();
  await expect(card.getByText("Open it to read it.")).toBeVisible();
  // The small PDF beside it in the other room does draw: the card is not simply broken.
  await openRoom(page, "general");
  const report = page.getByRole("region", { name: "Q3 report.pdf" });
  await expect(report.getByText("PDF · 2.7 KB · 3 pages", { exact: true })).toBeVisible({
    timeout: 15_000,
  });

  expect(asked).toEqual([]);
  expect(await fetches(standin, "file-survey")).toBe(0);
});

test("an HTML file's card shows its page without running or loading anything", async ({
  page,
  standin,
}) => {
  // The frame's policy refusing the page's picture shows the page was read through.
  const refused = page.waitForEvent("console", {
    predicate: (m) => /Content Security Policy/.test(m.text()) && m.text().includes("html-image"),
  });
  await signInWithFiles(page, standin, { previews: true, room: "general" });

  const card = page.getByRole("region", { name: "landing.html" });
  const frame = card.locator("iframe");
  await expect(frame).toHaveAttribute("sandbox", "");
  await expect(frame).toHaveAttribute("tabindex", "-1");
  // The page's text is drawn inside the frame.
  await expect(page.frameLocator(".pm-fpreview iframe").locator("body")).not.toBeEmpty();
  await refused;
  // Its script, inline fetch, image and refresh all aim at the hit counter: none arrived.
  const hits = await standin.control<{ total: number }>("GET", "/_control/hits");
  expect(hits.total).toBe(0);

  await card.getByRole("button", { name: "Source" }).click();
  await expect(card.locator(".pm-fpreview__body .fp-tag").first()).toBeVisible();
});

test("a folded card stays folded across a reload, and unfolds with its code highlighted", async ({
  page,
  standin,
}) => {
  await signInWithFiles(page, standin, { previews: true, room: "general" });

  const card = page.getByRole("region", { name: "retry.ts" });
  await expect(card.locator(".pm-fpreview__body .fp-k").first()).toBeVisible();
  await card.getByRole("button", { name: "Hide the preview" }).click();
  await expect(card.locator(".pm-fpreview__body")).toHaveCount(0);

  const asked = requestsFor(page, "file-retry");
  await page.reload();
  await openRoom(page, "general");
  const again = page.getByRole("region", { name: "retry.ts" });
  await expect(again.getByRole("button", { name: "Show the preview" })).toBeVisible();
  await expect(again.locator(".pm-fpreview__body")).toHaveCount(0);
  // Folded, it asks nothing of the server.
  expect(asked).toEqual([]);

  await again.getByRole("button", { name: "Show the preview" }).click();
  await expect(again.locator(".pm-fpreview__body .fp-k").first()).toBeVisible();
  await expect(again.getByText(/^TypeScript · /)).toBeVisible();
});
