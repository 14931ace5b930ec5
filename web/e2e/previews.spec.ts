// Preview cards under messages, against the stand-in's seeded files: a 3 MB log shows its start
// (and a longer start on request) without its bytes being fetched, a 25 MB PDF says to open it
// without being fetched, and a folded card stays folded across a reload. And what arrives
// after a room is opened (a link's picture, a file's text, a PDF's page) doesn't move its row.
import type { Page, Request } from "@playwright/test";
import { problemsBesidesHtmlFile, signInWithFiles } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { listGeometry, openRoom, openSignedIn, postAs, row } from "./messages-fixtures";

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
  await expect(report.getByText("PDF · 2.7 KB · 3 pages", { exact: true })).toBeVisible();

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

/** Holds the next request whose path starts with `path` until `release` is called. */
async function holdNext(standin: Standin, path: string) {
  await standin.control("POST", "/_control/delay-next", { path, hold: true, times: 1 });
  return {
    /** Resolves once the request has reached the stand-in and waits there. */
    arrived: () =>
      expect
        .poll(
          async () =>
            (await standin.control<{ rules: unknown[] }>("GET", "/_control/delays")).rules,
        )
        .toEqual([]),
    release: () => standin.control("POST", "/_control/delay-release", {}),
  };
}

/** After the page has painted twice more: whatever a load set off has been laid out. */
const twoFrames = (page: Page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );

test("a link's picture arriving late moves nothing in a room just opened", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/messages/bulk", { roomName: "design", count: 40 });
  const id = await postAs(
    standin,
    "nelka@example.com",
    "design",
    "What shipped: https://example.com/launch-notes",
  );
  await openSignedIn(page, standin);
  const picture = await holdNext(standin, "/api/previews/release.png");
  await openRoom(page, "design");

  const card = row(page, id).locator(".pm-link-card");
  await expect(card.getByRole("link", { name: "Launch notes: version 2.4" })).toBeVisible();
  await picture.arrived();
  const img = card.locator(".pm-link-card__picture img");
  expect(await img.evaluate((el: HTMLImageElement) => el.naturalWidth)).toBe(0);
  await twoFrames(page);
  const before = await listGeometry(page, `message-${id}`);
  expect(before.fromEnd).toBeLessThanOrEqual(2);

  await picture.release();
  await expect.poll(() => img.evaluate((el: HTMLImageElement) => el.naturalWidth)).toBe(320);
  await twoFrames(page);
  const after = await listGeometry(page, `message-${id}`);
  expect(after.tracked).toBe(before.tracked);
  expect(after.fromEnd).toBeLessThanOrEqual(2);
});

test("a long file's card has its folded size while its text is on the way", async ({
  page,
  standin,
}) => {
  const text = await holdNext(standin, "/api/files/file-build-log/preview");
  await signInWithFiles(page, standin, { previews: true, room: "design" });
  const card = page.getByRole("region", { name: "build.log" });
  await text.arrived();
  await expect(card.getByRole("button", { name: "Show more" })).toBeVisible();
  const waiting = await card.boundingBox();

  await text.release();
  await expect(card.locator(".pm-fpreview__body .pm-fpreview__code")).toBeVisible();
  await twoFrames(page);
  expect((await card.boundingBox())?.height).toBe(waiting?.height);
});

for (const theme of ["light", "dark"] as const) {
  test(`a PDF's card holds its page's box while the file is on the way (${theme})`, async ({
    page,
    standin,
  }) => {
    const pdf = await holdNext(standin, "/api/files/file-report/content");
    await signInWithFiles(page, standin, { previews: true, room: "general", theme });
    const card = page.getByRole("region", { name: "Q3 report.pdf" });
    const message = page.locator("[data-message-id]").filter({ has: card });
    await pdf.arrived();
    await expect(card.getByRole("button", { name: "Open Q3 report.pdf" })).toBeVisible();
    await twoFrames(page);
    const waiting = await message.boundingBox();

    await pdf.release();
    await expect(card.locator("canvas[data-drawn]")).toBeVisible();
    await expect(card.getByText("PDF · 2.7 KB · 3 pages", { exact: true })).toBeVisible();
    await twoFrames(page);
    expect((await message.boundingBox())?.height).toBe(waiting?.height);
  });
}
