// Relays' messages in the showcase draw their cards: event cards with their chips and
// "View details", a relay's card read as an event, compact and classic cards; and pictures of
// each in both themes.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, row, seedShowcase } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** The message's row with its card in the middle of the view. */
async function showCard(page: Page, id: string) {
  const target = row(page, id);
  await target.evaluate((el) => el.scrollIntoView({ block: "start" }));
  const card = target.locator(".pm-evcard").first();
  await card.evaluate((el) => el.scrollIntoView({ block: "center" }));
  await expect(card).toBeVisible();
  return target;
}

test("the showcase's relay messages show their cards", async ({ page, standin, pageProblems }) => {
  const { ids } = await seedShowcase(standin);
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");

  // A relay's card with a state reads as an event card, with its details on offer.
  const charts = await showCard(page, ids.charts!);
  await expect(charts.locator(".pm-evcard__title")).toHaveText("Weekly numbers");
  await expect(charts.getByText("On track")).toBeVisible();
  const details = charts.getByRole("button", { name: "View details" });
  await expect(details).toHaveAttribute("aria-expanded", "false");
  await details.click();
  await expect(details).toHaveAttribute("aria-expanded", "true");
  await details.click();
  await expect(details).toHaveAttribute("aria-expanded", "false");

  // A relay's card with only a title keeps the classic layout, in the relay's frame.
  const release = await showCard(page, ids.interactive!);
  await expect(release.locator(".pm-relaycard .pm-evcard--classic")).toContainText("Release 2.4");
  await expect(release.getByRole("button", { name: "View details" })).toHaveCount(0);
  expect(pageProblems.filter((p) => !p.startsWith("Executing inline event handler"))).toEqual(
    [],
  );
});

test("event card pictures", async ({ page, standin }) => {
  const { ids } = await seedShowcase(standin);
  await page.setViewportSize({ width: 1200, height: 860 });
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");
  for (const [name, id] of [
    ["event-card-relay", ids.charts!],
    ["event-card-classic", ids.interactive!],
  ] as const) {
    await showCard(page, id);
    await bothThemes(page, name);
  }
});
