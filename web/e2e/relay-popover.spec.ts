// A relay's pop-over card from its name in a message: what it says, the ways it closes, and
// "Message" landing in the viewer's conversation with the relay, opened again the second time.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, person, seedShowcase } from "./messages-fixtures";

// The showcase and both themes' pictures take most of the default time on a busy machine.
test.beforeEach(() => test.slow());

const card = (page: Page) => page.getByRole("dialog", { name: /, relay$/ });
const nameIn = (page: Page, relayId: string) =>
  page.getByRole("main").locator(`.pm-msg__name[data-relay-id="${relayId}"]`).first();

async function openShowcase(page: Page, standin: Standin) {
  await page.setViewportSize({ width: 1280, height: 820 });
  await seedShowcase(standin);
  const mira = await openSignedIn(page, standin);
  await openRoom(page, "showcase");
  return mira;
}

/** The seeded relays, and Ledger posting in #general with a token its owner Mira makes. */
async function ledgerPostsInGeneral(page: Page, standin: Standin) {
  await page.setViewportSize({ width: 1280, height: 820 });
  await standin.control("POST", "/_control/relays/seed", {});
  const mira = await person(standin, "mira@example.com");
  const { secret } = await mira.call<{ secret: string }>(
    "POST",
    "/api/workspace/bots/relay-ledger/token",
    {},
  );
  const posted = await fetch(`${standin.url}/api/relay/messages`, {
    method: "POST",
    headers: { Authorization: `Bearer ${secret}`, "Content-Type": "application/json" },
    body: JSON.stringify({ room: "#general", text: "This week's numbers are in." }),
  });
  expect(posted.ok).toBe(true);
  await openSignedIn(page, standin);
  await openRoom(page, "general");
  return mira;
}

test("a relay's name opens its card, which closes and messages it", async ({
  page,
  standin,
  pageProblems,
}) => {
  const mira = await ledgerPostsInGeneral(page, standin);
  const ledger = nameIn(page, "relay-ledger");
  await ledger.scrollIntoViewIfNeeded();
  await ledger.click();
  await expect(card(page)).toHaveAccessibleName("Ledger, relay");
  await expect(card(page)).toContainText("@ledger");
  await expect(card(page)).toContainText("Weekly numbers, release checks and the books.");
  // Mira, the owner, made it.
  await expect(card(page)).toContainText("You made it.");

  // Beside the name, 288 px wide, inside the window.
  const nameBox = (await ledger.boundingBox())!;
  const box = (await card(page).boundingBox())!;
  expect(Math.round(box.width)).toBe(288);
  expect(Math.round(box.x)).toBe(Math.round(nameBox.x + nameBox.width + 8));
  expect(box.y).toBeGreaterThanOrEqual(8);
  expect(box.y + box.height).toBeLessThanOrEqual(820 - 8);
  await bothThemes(page, "relay-popover");

  await ledger.click();
  await expect(card(page)).toBeHidden();
  await ledger.click();
  await expect(card(page)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(card(page)).toBeHidden();
  await expect(ledger).toBeFocused();
  await ledger.click();
  await expect(card(page)).toBeVisible();
  await page.getByRole("main").getByRole("heading").first().click({ force: true });
  await expect(card(page)).toBeHidden();

  await ledger.click();
  await card(page).getByRole("button", { name: "Message" }).click();
  await expect(card(page)).toBeHidden();
  await expect(page.getByRole("main", { name: "Conversation Ledger" })).toBeVisible();
  const relayDms = async () =>
    (
      await mira.call<{ id: string; purpose?: string; relay?: { id: string } }[]>(
        "GET",
        "/api/conversations",
      )
    ).filter((c) => c.purpose === "relay_dm" && c.relay?.id === "relay-ledger");
  await expect.poll(async () => (await relayDms()).length).toBe(1);

  // The second time the same conversation opens.
  await openRoom(page, "general");
  await nameIn(page, "relay-ledger").scrollIntoViewIfNeeded();
  await nameIn(page, "relay-ledger").click();
  await card(page).getByRole("button", { name: "Message" }).click();
  await expect(page.getByRole("main", { name: "Conversation Ledger" })).toBeVisible();
  expect((await relayDms()).length).toBe(1);
  expect(pageProblems).toEqual([]);
});

test("the GitHub relay's card says whose it is and has no Message", async ({ page, standin }) => {
  await openShowcase(page, standin);
  const github = nameIn(page, "relay-github");
  await github.scrollIntoViewIfNeeded();
  await github.click();
  await expect(card(page)).toHaveAccessibleName("GitHub, relay");
  await expect(card(page)).toContainText(
    "Posts what happens on GitHub in the rooms that follow a repository.",
  );
  await expect(card(page)).toContainText("The workspace's GitHub relay.");
  await expect(card(page).getByRole("button", { name: "Message" })).toHaveCount(0);
  await bothThemes(page, "relay-popover-github");
});
