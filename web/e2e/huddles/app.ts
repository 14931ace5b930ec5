// The huddle specs' shared pieces: huddles on with the fake media library, a second person in
// a browser context of their own, the huddle window, and reference pictures in both themes.
import { expect, test, type Browser, type BrowserContext, type Page } from "@playwright/test";
import type { Standin } from "../standin";
import { MIRA, TOMAS } from "../conversation-fixtures";
import { openRoom, openSignedIn } from "../messages-fixtures";
import { screenshot } from "../screens";
import { withFakeMedia } from "./media";

/**
 * For a test's set-up: the workspace has huddles (and the `more` capabilities), and the
 * context's pages the fake media.
 */
export async function huddlesOn(
  context: BrowserContext,
  standin: Standin,
  more: Record<string, unknown> = {},
): Promise<void> {
  // Whole apps with media in each test: slow to load on a busy machine.
  test.slow();
  await withFakeMedia(context);
  await standin.control("PUT", "/_control/capabilities", { huddles: true, ...more });
}

/** Another person's app: a context of its own, with the fake media library. */
export async function otherPerson(
  browser: Browser,
  appUrl: string,
  standin: Standin,
  email: string,
): Promise<Page> {
  const context = await browser.newContext({ baseURL: appUrl });
  await withFakeMedia(context);
  const page = await context.newPage();
  await openSignedIn(page, standin, email);
  return page;
}

export const huddleWindow = (page: Page) => page.getByRole("region", { name: /^Huddle in / });

/** A person's tile in the huddle window, by its accessible name. */
export const tile = (page: Page, name: RegExp) => huddleWindow(page).getByRole("group", { name });

/** Mira signs in and starts a huddle in #general. */
export async function miraStartsInGeneral(page: Page, standin: Standin): Promise<void> {
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  await page.getByRole("button", { name: /^Start a huddle/ }).click();
}

/** Tomás joins the live huddle in #general from its card; answers his page once `host` has him. */
export async function tomasJoins(
  host: Page,
  browser: Browser,
  appUrl: string,
  standin: Standin,
): Promise<Page> {
  const tomas = await otherPerson(browser, appUrl, standin, TOMAS);
  await openRoom(tomas, "general");
  await tomas
    .locator(".hd-card")
    .filter({ hasText: "Live" })
    .getByRole("button", { name: "Join" })
    .click();
  await expect(tile(host, /^Tomás/)).toBeVisible();
  return tomas;
}

/**
 * Reference pictures of what the page shows now, light then dark: the app follows the system's
 * scheme unless told otherwise, so the page's emulated scheme flips it in place.
 */
export async function bothThemes(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  for (const scheme of ["light", "dark"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await expect(page.locator("html")).toHaveAttribute("data-theme", "system");
    // Two frames: the whole page repainted in the new scheme before the picture.
    await page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
    );
    await screenshot(page, `${name}-${scheme}`);
  }
  await page.emulateMedia({ colorScheme: "light" });
}
