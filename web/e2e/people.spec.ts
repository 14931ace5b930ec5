// People end to end against the stand-in: another person's status and presence on their card,
// opened by hover and by click, and the card in both themes.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { MIRA, NELKA, mainView } from "./conversation-fixtures";
import { openRoom, openSignedIn, postAs } from "./messages-fixtures";
import { screenshot } from "./screens";

// Nelka's zone is Asia/Kolkata: five and a half hours ahead of a computer on UTC.
test.use({ timezoneId: "UTC", locale: "en-US" });

async function openGeneral(page: Page, standin: Standin) {
  await standin.control("POST", "/_control/people/seed", {});
  await standin.control("PUT", "/_control/people/status", {
    email: NELKA,
    status: { emoji: "🗓️", text: "In a meeting" },
    expiresInMinutes: 60,
  });
  await standin.control("PUT", "/_control/people/presence", { online: [NELKA, MIRA], away: [] });
  await postAs(standin, NELKA, "general", "I'll take the onboarding review this afternoon.");
  await page.setViewportSize({ width: 1280, height: 820 });
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
}

const nelkaName = (page: Page) =>
  mainView(page).locator(".pm-msg__name", { hasText: "Nelka Dev" }).last();
const nelkaCard = (page: Page) => page.getByRole("dialog", { name: "Nelka Dev's profile" });

test("another person's status shows beside their name and on their hover card", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openGeneral(page, standin);
  const badge = mainView(page)
    .getByRole("img", { name: /^In a meeting · until / })
    .last();
  await expect(badge).toHaveText("🗓️");

  await nelkaName(page).hover();
  const card = nelkaCard(page);
  await expect(card).toBeVisible();
  await expect(card).toContainText("In a meeting");
  await expect(card).toContainText(/Until \d{1,2}:\d\d [AP]M/);
  await expect(card).toContainText("Active");
  await expect(card).toContainText("@nelka · she/her");
  await expect(card).toContainText("Product designer");
  await expect(card).toContainText("local · 5.5 hours ahead of you");
  // A hover card leaves focus where it was, and goes once the pointer leaves.
  await expect(card).not.toBeFocused();
  await page.mouse.move(1200, 780);
  await expect(card).toBeHidden();

  // A click pins it: it takes focus, Escape gives focus back to the name.
  await nelkaName(page).click();
  await expect(card).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(card).toBeHidden();
  await expect(nelkaName(page)).toBeFocused();

  // "Message" starts the direct message and opens it.
  await nelkaName(page).click();
  await card.getByRole("button", { name: "Message" }).click();
  await expect(page.getByRole("main", { name: "Conversation Nelka" })).toBeVisible();
  // The header reads the same snapshot.
  await expect(mainView(page)).toContainText("Online · Product designer");
  expect(pageProblems).toEqual([]);
});

test("a status cleared elsewhere leaves the card and the badge", async ({ page, standin }) => {
  await openGeneral(page, standin);
  await expect(
    mainView(page)
      .getByRole("img", { name: /^In a meeting/ })
      .last(),
  ).toBeVisible();
  await standin.control("PUT", "/_control/people/status", { email: NELKA, status: null });
  await expect(mainView(page).getByRole("img", { name: /^In a meeting/ })).toHaveCount(0);
  await nelkaName(page).click();
  await expect(nelkaCard(page)).toBeVisible();
  await expect(nelkaCard(page)).not.toContainText("In a meeting");
});

for (const theme of ["light", "dark"] as const) {
  test(`profile card screenshot, ${theme}`, async ({ page, standin }) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openGeneral(page, standin);
    await page.evaluate(() => document.fonts.ready);
    await nelkaName(page).click();
    const card = nelkaCard(page);
    await expect(card).toContainText("In a meeting");
    // Right of the name, within the window.
    const name = (await nelkaName(page).boundingBox())!;
    const box = (await card.boundingBox())!;
    expect(box.width).toBe(304);
    expect(box.x).toBe(name.x + name.width + 8);
    expect(box.y + box.height).toBeLessThanOrEqual(820 - 8);
    await screenshot(page, `profile-card-${theme}`);
  });
}
