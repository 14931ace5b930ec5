// Apps from the outside in: the directory and "New app", a conversation's apps tab and its way
// back, the sidebar's pinned apps, and the app cards in a conversation.
import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openRoom, openSignedIn, seedShowcase } from "./messages-fixtures";

/** Page problems besides Chromium's report on the showcase's hostile message (nothing runs). */
const beyondHostileParse = (problems: string[]) =>
  problems.filter((p) => !p.startsWith("Executing inline event handler violates"));

async function openDirectory(page: Page) {
  const views = page.getByRole("navigation", { name: "Views" });
  const apps = views.getByRole("button", { name: /^Apps\b/ });
  if (!(await apps.isVisible())) await views.getByRole("button", { name: "More" }).click();
  await apps.click();
  await expect(page.getByRole("main", { name: "Apps" })).toBeVisible();
}

/** Fills "New app" with "Launch tracker" and the chart glyph in plum, then creates it. */
async function createLaunchTracker(page: Page, screens?: string) {
  const dialog = page.getByRole("dialog", { name: "New app" });
  await expect(dialog).toBeVisible();
  await dialog.getByPlaceholder("Launch tracker").fill("Launch tracker");
  await dialog.getByRole("radio", { name: "Chart", exact: true }).click();
  await dialog.getByRole("radio", { name: "Plum" }).click();
  await expect(dialog.getByRole("radio", { name: "Chart", exact: true })).toHaveAttribute(
    "aria-checked",
    "true",
  );
  if (screens) await bothThemes(page, screens);
  await dialog.getByRole("button", { name: "Create the draft" }).click();
  await expect(dialog).toBeHidden();
}

// Each flow signs in and walks several screens in both themes: slow on a busy machine.
test.beforeEach(() => test.slow());

test("the directory: an empty workspace, then New app makes and opens the draft", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin);
  await openDirectory(page);
  const main = page.getByRole("main", { name: "Apps" });
  await expect(main).toContainText("No apps yet. Ask an agent for a dashboard");
  await main.getByRole("button", { name: "New app" }).first().click();
  const dialog = page.getByRole("dialog", { name: "New app" });
  await expect(dialog).toContainText("The quickest way is to ask an agent");
  await expect(dialog.getByRole("button", { name: "Create the draft" })).toBeDisabled();
  await expect(dialog).toContainText("Where it lives");
  await createLaunchTracker(page, "apps-new-app");

  // The draft opens at once, and the list has it.
  await expect(page.getByRole("heading", { name: "Launch tracker" })).toBeVisible();
  await expect(page.getByRole("main")).toContainText("Draft.");
  await page.getByRole("button", { name: "Back to all apps" }).click();
  const tile = page.getByRole("list", { name: "Apps" }).getByRole("button", {
    name: /Launch tracker/,
  });
  await expect(tile).toContainText("Draft");
  await expect(tile.locator("svg.pm-app-icon")).toHaveAttribute("data-tone", "plum");
  await expect(main).toContainText("1 app you can open in Atlas");

  // With the app open again, the sidebar's own Apps entry leads back to the directory.
  await tile.click();
  await expect(page.getByRole("heading", { name: "Launch tracker" })).toBeVisible();
  await openDirectory(page);
  await expect(main.getByRole("list", { name: "Apps" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Back to all apps" })).toBeHidden();
  expect(pageProblems).toEqual([]);
});

test("the directory over the showcase: search, where, archived, the banner, and pinning", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedShowcase(standin);
  await openSignedIn(page, standin);
  await openDirectory(page);
  const main = page.getByRole("main", { name: "Apps" });
  const grid = main.getByRole("list", { name: "Apps" });
  await expect(grid.getByRole("button", { name: /Release board/ })).toContainText(
    "Waiting for you",
  );
  await expect(main.getByRole("status")).toContainText(
    "Release board waits for you to publish it.",
  );
  await bothThemes(page, "apps-directory");

  await main.getByRole("searchbox", { name: "Search apps" }).fill("links");
  await expect(grid.getByRole("listitem")).toHaveCount(1);
  await main.getByRole("searchbox", { name: "Search apps" }).fill("nothing like this");
  await expect(main).toContainText("No apps match.");
  await main.getByRole("searchbox", { name: "Search apps" }).fill("");
  await main.getByRole("tab", { name: "Archived" }).click();
  await expect(main).toContainText("Nothing archived.");
  await main.getByRole("tab", { name: "In use" }).click();

  // "Review" opens the first waiting app on its versions.
  await main.getByRole("button", { name: "Review" }).click();
  await expect(page.getByRole("tab", { name: /Versions/ })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  // Pinned, it shows under the sidebar's Apps entry and opens from there.
  await page.getByRole("button", { name: "Pin to the sidebar" }).click();
  const pinned = page.getByRole("list", { name: "Pinned apps" });
  await expect(pinned.getByRole("button", { name: "Release board" })).toBeVisible();
  await openRoom(page, "general");
  await pinned.getByRole("button", { name: "Release board" }).click();
  await expect(page.getByRole("heading", { name: "Release board" })).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("a conversation's apps: the empty tab, New app there, and back to its apps", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin);
  await openRoom(page, "general");
  const conversation = page.getByRole("main", { name: "Conversation general" });
  await conversation.getByRole("button", { name: "Apps in this conversation" }).click();
  const tab = conversation.getByRole("region", { name: "Apps in #general" });
  await expect(tab).toContainText("No apps here yet");
  await expect(tab).toContainText(
    "@agent make a dashboard of our launch checklist with a progress chart",
  );
  await bothThemes(page, "apps-conversation-empty");

  await tab.getByRole("button", { name: "New app" }).click();
  await expect(page.getByRole("dialog", { name: "New app" })).not.toContainText("Where it lives");
  await createLaunchTracker(page);
  await expect(page.getByRole("heading", { name: "Launch tracker" })).toBeVisible();

  // Back from the app: the conversation opens on its apps, now with the tracker and a count.
  await page.getByRole("button", { name: "Back to the apps in #general" }).click();
  const back = page.getByRole("main", { name: "Conversation general" });
  const list = back.getByRole("region", { name: "Apps in #general" });
  await expect(list.getByRole("button", { name: /Launch tracker/ })).toBeVisible();
  const toggle = back.getByRole("button", { name: "Back to the conversation", pressed: true });
  await expect(toggle).toBeVisible();
  await bothThemes(page, "apps-conversation-tab");
  await toggle.click();
  await expect(back.getByRole("button", { name: "Apps in this conversation (1)" })).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("the cards: publishing from a request with a day's standing, and the others", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedShowcase(standin);
  await openSignedIn(page, standin);
  await openRoom(page, "showcase");
  const room = page.getByRole("main", { name: "Conversation showcase" });
  const request = room.getByRole("article", { name: "Release board" }).filter({
    hasText: "asks to publish a new version",
  });
  await request.scrollIntoViewIfNeeded();
  await expect(request).toContainText("Waiting");
  await expect(request).toContainText("Its code mentions api.example.com, cdn.example.net.");
  await bothThemes(page, "apps-cards");

  await request.getByRole("button", { name: "Next time" }).click();
  await page.getByRole("option", { name: "Let Scout publish for 24 hours" }).click();
  await request.getByRole("button", { name: "Publish" }).click();
  await expect(page.getByText("Release board is published")).toBeVisible();
  await expect(request).toContainText(/Published as v3/);
  await expect(request.getByRole("button", { name: "Publish" })).toHaveCount(0);

  // The standing shows in the app's settings.
  await room
    .getByRole("article", { name: "Release board" })
    .filter({ hasText: "is live" })
    .first()
    .getByRole("button", { name: "Open", exact: true })
    .click();
  await expect(page.getByRole("heading", { name: "Release board" })).toBeVisible();
  await page.getByRole("tab", { name: "Settings" }).click();
  await expect(page.getByRole("main")).toContainText("@scout");
  expect(beyondHostileParse(pageProblems)).toEqual([]);
});
