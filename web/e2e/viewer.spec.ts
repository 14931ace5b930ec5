// The file viewer against the stand-in's seeded files: pictures and their keys, a PDF on
// pdf.js's worker under the production policy, CSV, Markdown, code, and an HTML page that tries
// to reach out three ways from inside the locked-down frame.
import { readFileSync } from "node:fs";
import type { Page } from "@playwright/test";
import { openFromMessage, signInWithFiles, type Theme } from "./files-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { person, roomIdOf } from "./messages-fixtures";
import { screenshot } from "./screens";

/** Signed in as Mira in #general with the seeded files, message previews off (plain chips). */
const openGeneral = (page: Page, standin: Standin, theme?: Theme) =>
  signInWithFiles(page, standin, { room: "general", theme });

const hits = (standin: Standin) =>
  standin.control<{ total: number; hits: Record<string, number> }>("GET", "/_control/hits");

test("a picture zooms with the keys, then Right moves on to the PDF, which pages with Page Down", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openGeneral(page, standin);
  const viewer = await openFromMessage(page, "harbour.png");
  await expect(viewer.getByText("1 of 2")).toBeVisible();
  await expect(viewer.getByText(/^Shared by .+ · in #general$/)).toBeVisible();
  const picture = viewer.getByRole("img", { name: "harbour.png" });
  await expect(picture).toBeVisible();

  await page.keyboard.press("+");
  await expect(viewer.getByRole("button", { name: "125%" })).toBeVisible();
  await page.keyboard.press("=");
  await expect(viewer.getByRole("button", { name: "156%" })).toBeVisible();
  await page.keyboard.press("-");
  await expect(viewer.getByRole("button", { name: "125%" })).toBeVisible();
  await page.keyboard.press("0");
  await expect(viewer.getByRole("button", { name: "Fit" })).toBeVisible();
  await picture.click();
  await expect(picture).toHaveAttribute("data-zoom", "2");
  await page.keyboard.press("0");

  await page.keyboard.press("ArrowRight");
  const pdf = page.getByRole("dialog", { name: "Q3 report.pdf" });
  await expect(pdf.getByText("2 of 2")).toBeVisible();
  // The first PDF loads pdf.js and starts its worker.
  await expect(pdf.getByRole("img", { name: "Page 1 of 3" })).toBeVisible({ timeout: 20_000 });
  await expect(pdf.getByRole("toolbar", { name: "PDF" })).toContainText("Page 1 of 3");
  await page.keyboard.press("PageDown");
  await expect(pdf.getByRole("img", { name: "Page 2 of 3" })).toBeVisible();
  await page.keyboard.press("PageDown");
  await page.keyboard.press("PageDown");
  await expect(pdf.getByRole("img", { name: "Page 3 of 3" })).toBeVisible();
  await page.keyboard.press("PageUp");
  await expect(pdf.getByRole("img", { name: "Page 2 of 3" })).toBeVisible();
  // The page is drawn: some of its pixels are not white.
  await expect
    .poll(() =>
      pdf.locator("canvas.pm-pdf__page").evaluate((c: HTMLCanvasElement) => {
        const { data } = c.getContext("2d")!.getImageData(0, 0, c.width, c.height);
        let inked = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i]! < 200) inked++;
        return inked;
      }),
    )
    .toBeGreaterThan(100);

  await page.keyboard.press("Escape");
  await expect(pdf).toBeHidden();
  expect(pageProblems).toEqual([]);
});

// pdf.js draws a JPEG 2000 picture with its plain-script decoder: the policy allows neither
// WebAssembly nor string evaluation, and the picture must still show.
test("a PDF whose picture is JPEG 2000 draws it under the policy", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openGeneral(page, standin);
  const mira = await person(standin, "mira@example.com");
  const form = new FormData();
  const bytes = readFileSync(new URL("./fixtures/jpeg2000.pdf", import.meta.url));
  form.append("file", new Blob([bytes], { type: "application/pdf" }), "jpeg2000.pdf");
  const sent = await fetch(`${standin.url}/api/rooms/${await roomIdOf(standin, "general")}/files`, {
    method: "POST",
    headers: { Authorization: `Bearer ${mira.token}`, "X-Workspace-Id": "w-atlas" },
    body: form,
  });
  expect(sent.ok).toBe(true);

  const viewer = await openFromMessage(page, "jpeg2000.pdf");
  await expect(viewer.getByRole("img", { name: "Page 1 of 1" })).toBeVisible({ timeout: 20_000 });
  // The picture is a blue-violet gradient; a page without it is white.
  await expect
    .poll(() =>
      viewer.locator("canvas.pm-pdf__page").evaluate((c: HTMLCanvasElement) => {
        const { data } = c.getContext("2d")!.getImageData(0, 0, c.width, c.height);
        let blue = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i + 2]! > 120 && data[i]! < 200) blue++;
        return blue;
      }),
    )
    .toBeGreaterThan(1000);
  expect(pageProblems).toEqual([]);
});

test("a CSV shows as a table with a raw switch; Markdown renders", async ({ page, standin }) => {
  await openGeneral(page, standin);
  const viewer = await openFromMessage(page, "budget.csv");
  const table = viewer.getByRole("table");
  await expect(table.getByRole("columnheader", { name: "Item" })).toBeVisible();
  await expect(table.getByRole("cell", { name: "Catering, lunch and coffee" })).toBeVisible();
  await viewer.getByRole("button", { name: "Raw" }).click();
  await expect(table).toBeHidden();
  await expect(viewer.getByText(/"Catering, lunch and coffee",Tomás,Q3,4800/)).toBeVisible();

  await page.keyboard.press("Escape");

  const readme = await openFromMessage(page, "README.md");
  await expect(readme.getByRole("button", { name: "Rendered" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(readme.getByRole("heading").first()).toBeVisible();
  await expect(readme.locator(".pm-md table")).toBeVisible();
});

test("an HTML page shows in the locked-down frame: its script, picture and refresh go nowhere", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await openGeneral(page, standin);
  // Chromium may start a request for the picture and then refuse it by the frame's policy
  // ("csp"); nothing may get further than that.
  const leaving: string[] = [];
  page.on("requestfinished", (r) => {
    if (r.url().startsWith(seed.hits)) leaving.push(r.url());
  });
  page.on("requestfailed", (r) => {
    if (r.url().startsWith(seed.hits) && r.failure()?.errorText !== "csp") leaving.push(r.url());
  });
  const viewer = await openFromMessage(page, "landing.html");
  await expect(viewer.getByRole("button", { name: "Page" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  const frame = viewer.locator("iframe");
  await expect(frame).toHaveAttribute("sandbox", "");
  await expect(frame).toHaveAttribute("referrerpolicy", "no-referrer");
  const body = page.frameLocator(".pm-viewer iframe");
  await expect(body.getByRole("heading", { name: "Launch landing page" })).toBeVisible();
  // The inline script would have renamed the page.
  expect(await body.locator("h1").evaluate((h) => h.ownerDocument.title)).toBe(
    "Launch landing page",
  );
  // The refresh has no delay: had it been allowed, the frame would already have left.
  await page.waitForTimeout(0);
  await expect(body.getByRole("heading", { name: "Launch landing page" })).toBeVisible();

  // Round trip through the stand-in after the page settled, then count.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(null))));
  expect(leaving).toEqual([]);
  expect((await hits(standin)).total).toBe(0);
  // Expected inside the frame: its picture refused by the frame's own policy, and the test's
  // init scripts (storage set-up), which Playwright runs in every frame, refused by the
  // sandbox. Nothing else went wrong on the page.
  const expected = (p: string) =>
    p.includes(`${seed.hits}/html-image.png`) || /document is sandboxed and lacks/.test(p);
  expect(pageProblems.filter((p) => !expected(p))).toEqual([]);

  await viewer.getByRole("button", { name: "Raw" }).click();
  await expect(
    viewer.getByText(/<!-- A page that tries to reach out three ways. -->/),
  ).toBeVisible();
});

for (const theme of ["light", "dark"] as const) {
  test(`viewer screenshots, ${theme}: a PDF, code and a CSV`, async ({ page, standin }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await openGeneral(page, standin, theme);
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);

    const pdf = await openFromMessage(page, "Q3 report.pdf");
    // The first PDF loads pdf.js and starts its worker.
    await expect(pdf.getByRole("img", { name: "Page 1 of 3" })).toBeVisible({ timeout: 20_000 });
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `viewer-pdf-${theme}`);
    await page.keyboard.press("Escape");

    const code = await openFromMessage(page, "retry.ts");
    await expect(code.locator(".pm-lines__text").first()).toBeVisible();
    await screenshot(page, `viewer-code-${theme}`);
    await page.keyboard.press("Escape");

    const csv = await openFromMessage(page, "budget.csv");
    await expect(csv.getByRole("table")).toBeVisible();
    await screenshot(page, `viewer-csv-${theme}`);
  });
}
