// The huddle specs' shared pieces: a second person in a browser context of their own, the
// huddle window, and reference pictures in both themes.
import { expect, type Browser, type Page } from "@playwright/test";
import type { Standin } from "../standin";
import { openSignedIn } from "../messages-fixtures";
import { screenshot } from "../screens";
import { withFakeMedia } from "./media";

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

/**
 * Reference pictures of what the page shows now, light then dark: the app follows the system's
 * scheme unless told otherwise, so the page's emulated scheme flips it in place.
 */
export async function bothThemes(page: Page, name: string): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  for (const scheme of ["light", "dark"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    await expect(page.locator("html")).toHaveAttribute("data-theme", "system");
    await screenshot(page, `${name}-${scheme}`);
  }
  await page.emulateMedia({ colorScheme: "light" });
}
