// The scripts a signed-in window fetches before its sidebar is painted stay within a budget,
// so a new area can't quietly grow the start: areas are chunks fetched after the first paint.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { expect, test } from "./fixtures";
import { signIn } from "./session";

const DIST = resolve(process.env.PELLMORA_WEB_DIST || resolve(import.meta.dirname, "../dist"));

// Measured once the agents' cards in rows, the profile card, the scheduled-messages and poll
// dialogs and the update banner's views came on first use: 1,060,516 bytes raw, 349,420 gzip
// (1,194,806 and 404,971 before them; 2,318,572 and 730,463 with every area in the main
// script); about 5 % above that. Raise these only for what the first paint needs. The gzip
// budget went from 420,000 to 422,000 when the meetings provider took on reminders and their
// ring (it listens from the start) and Knowledge and Automations registered their entries:
// 1,243,192 raw, 420,664 gzip, with their client, lists and tag fetched after the first paint.
// Apps took 1,251,000 and 424,000 for their provider, sidebar entry, header count and the route
// to an app (1,248,894 raw, 422,468 gzip), their client, list rules and views fetched later.
// Event cards took 1,258,000 and 429,000: the rows of the room shown decide which card each
// message draws and hold a box of its height until the cards' chunk comes; with the relays'
// pop-over listener, the connections' provider and the details panel's handle, 1,256,313 raw
// and 427,748 gzip (the status dialog left the first paint to make room). The huddle window
// and bar then waited for a huddle: 1,209,960 raw, 410,664 gzip; the registrations of the
// feeds, GitHub, connected accounts, administration and services took it to 1,217,789 raw and
// 414,175 gzip, their views fetched on first use.
const BUDGET = { raw: 1_258_000, gzip: 429_000 };

test("a signed-in window fetches no more script than its budget before the sidebar paints", async ({
  page,
  standin,
  pageProblems,
}) => {
  await signIn(page, standin);
  // The time the sidebar's rooms enter the page, seen from inside it. Not the frame that
  // paints them: on a busy machine that frame comes late, after the chunks the open room asks
  // for once it is drawn, which the sidebar never waited for.
  await page.addInitScript(() => {
    const w = window as unknown as { __sidebarDrawn?: number };
    const seen = () => document.querySelector('[aria-label="Rooms"] button');
    new MutationObserver((_, observer) => {
      if (!seen()) return;
      observer.disconnect();
      w.__sidebarDrawn = performance.now();
    }).observe(document, { childList: true, subtree: true });
  });
  await page.reload();
  await expect(
    page.getByRole("region", { name: "Rooms" }).getByRole("button").first(),
  ).toBeVisible();
  await page.waitForFunction(() => "__sidebarDrawn" in window);
  const scripts = await page.evaluate(() => {
    const drawn = (window as unknown as { __sidebarDrawn: number }).__sidebarDrawn;
    return performance
      .getEntriesByType("resource")
      .filter((e) => e.startTime < drawn && new URL(e.name).pathname.endsWith(".js"))
      .map((e) => new URL(e.name).pathname);
  });
  const files = [...new Set(scripts)].map((path) => readFileSync(resolve(DIST, `.${path}`)));
  const raw = files.reduce((sum, file) => sum + file.length, 0);
  const gzip = files.reduce((sum, file) => sum + gzipSync(file).length, 0);
  test
    .info()
    .annotations.push({ type: "first paint scripts", description: `${raw} raw, ${gzip} gzip` });
  expect(scripts.some((path) => /\/assets\/main-[\w-]+\.js$/.test(path))).toBe(true);
  expect(raw, "raw bytes of script before the sidebar paints").toBeLessThanOrEqual(BUDGET.raw);
  expect(gzip, "gzip bytes of script before the sidebar paints").toBeLessThanOrEqual(BUDGET.gzip);
  expect(pageProblems).toEqual([]);
});
