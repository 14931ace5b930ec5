// One app's page against the stand-in and its test app: the frame protocol end to end (init, a
// fresh token, a theme change, a record opened in Data, a page elsewhere closing the app), the
// side panel, and a release's life: publish, roll back, move, archive and restore.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, seedShowcase } from "./messages-fixtures";

interface ShowcaseApps {
  roomId: string;
  apps: { board: string; links: string; requests: Record<string, string> };
}

// Long flows with pictures in both themes.
test.beforeEach(() => test.slow());

const seedApps = (standin: Standin) => seedShowcase(standin) as unknown as Promise<ShowcaseApps>;

const sendOpenApp = (page: Page, detail: Record<string, unknown>) =>
  page.evaluate(
    (d) => window.dispatchEvent(new CustomEvent("pellmora:open-app", { detail: d })),
    detail,
  );

/**
 * Asks the shell to open an app, the way cards and lists do, once the Apps page is up (its
 * directory first: see the report on a request made while the page's chunk is still coming).
 */
async function openApp(page: Page, detail: Record<string, unknown>) {
  await sendOpenApp(page, {});
  await expect(page.getByRole("heading", { name: "Apps", level: 1 })).toBeVisible();
  await sendOpenApp(page, detail);
}

const frameOf = (page: Page, scope = "main") =>
  page.locator(scope).locator("iframe.pm-appframe__frame").contentFrame();

/** Makes "Launch tracker" in #general as Mira, with nothing published. */
async function launchTracker(standin: Standin): Promise<string> {
  const { app } = await standin.control<{ app: { id: string } }>("POST", "/_control/apps", {
    room: "general",
    by: "mira",
    name: "Launch tracker",
    icon: "rocket",
    template: "dashboard",
  });
  return app.id;
}

test("the app's frame: its init, a fresh token, the theme, and a page elsewhere closing it", async ({
  page,
  standin,
  pageProblems,
}) => {
  const mira = await openSignedIn(page, standin);
  await sendOpenApp(page, {});
  await page.getByRole("button", { name: "New app" }).first().click();
  const dialog = page.getByRole("dialog", { name: "New app" });
  await dialog.getByRole("textbox", { name: "Name" }).fill("Launch tracker");
  await dialog.getByRole("button", { name: "Create the draft" }).click();

  const main = page.getByRole("main");
  await expect(main.getByRole("heading", { name: "Launch tracker" })).toBeVisible();
  const frameEl = main.locator("iframe.pm-appframe__frame");
  await expect(frameEl).toHaveAttribute("sandbox", "allow-scripts allow-forms");
  await expect(frameEl).toHaveAttribute("referrerpolicy", "no-referrer");
  expect(await frameEl.getAttribute("allow")).toBeNull();

  const app = frameOf(page);
  await expect(app.getByTestId("app-status")).toHaveText("Ready");
  await expect(app.getByTestId("app-session")).toHaveText(/^[0-9a-f]{32}$/);
  const session = await app.getByTestId("app-session").textContent();
  const token = (await app.getByTestId("app-token").textContent()) ?? "";
  expect(token.length).toBeGreaterThan(8);
  // Only the frame's own token goes into the frame, never the user's.
  expect(token).not.toBe(mira.token);
  await expect(app.getByTestId("app-env")).toHaveText("preview");
  await expect(app.getByTestId("app-viewer")).toContainText("@");
  // Nothing is live: the draft shows, with its banner.
  await expect(main.getByRole("status").filter({ hasText: "Draft." })).toContainText(
    "Nobody else sees it until it's published. It shows the preview's data.",
  );

  await app.getByRole("button", { name: "Ask for a token" }).click();
  await expect(app.getByTestId("app-token-answer")).toHaveText(/^ask-1 \S+$/);

  // A second hello in the same session is ignored: the session stays.
  await app.getByRole("button", { name: "Say hello again" }).click();
  await expect(app.getByTestId("app-hellos")).toHaveText("2");
  await expect(app.getByTestId("app-session")).toHaveText(session!);

  await page.emulateMedia({ colorScheme: "dark" });
  await expect(app.getByTestId("app-theme-mode")).toHaveText("dark");
  await page.emulateMedia({ colorScheme: "light" });
  await expect(app.getByTestId("app-theme-mode")).toHaveText("light");
  await bothThemes(page, "apps-page-draft");

  await app.getByRole("button", { name: "Go elsewhere" }).click();
  await expect(main).toContainText(
    "This app opened another page. Pages outside the app can't use its data, so Pellmora closed it.",
  );
  await expect(main.locator("iframe")).toHaveCount(0);
  await bothThemes(page, "apps-page-closed");
  await main.getByRole("button", { name: "Reload the app" }).first().click();
  const again = frameOf(page);
  await expect(again.getByTestId("app-status")).toHaveText("Ready");
  await expect(again.getByTestId("app-session")).not.toHaveText(session!);
  expect(pageProblems).toEqual([]);
});

test("an app opens a record in its Data tab, and records changing reach it", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  const { apps } = await seedApps(standin);
  await openApp(page, { appId: apps.board, tab: "app" });
  const main = page.getByRole("main");
  await expect(main.getByRole("heading", { name: "Release board" })).toBeVisible();
  const app = frameOf(page);
  await expect(app.getByTestId("app-status")).toHaveText("Ready");
  await expect(app.getByTestId("app-env")).toHaveText("live");

  await standin.control("POST", `/_control/apps/${apps.board}/records-changed`, {
    env: "live",
    entity: "tasks",
    ids: ["t-1"],
    change: "updated",
  });
  await expect(app.getByTestId("app-records-changed")).toHaveText(
    JSON.stringify({ entity: "tasks", ids: ["t-1"], change: "updated" }),
  );
  // The other environment's changes aren't this frame's.
  await standin.control("POST", `/_control/apps/${apps.board}/records-changed`, {
    env: "preview",
    entity: "tasks",
    ids: ["t-2"],
    change: "updated",
  });
  await app.getByRole("button", { name: "Ask for a token" }).click();
  await expect(app.getByTestId("app-token-answer")).toHaveText(/^ask-1 /);
  await expect(app.getByTestId("app-records-changed")).toContainText('"t-1"');

  await app.getByRole("button", { name: "Open a record" }).click();
  await expect(main.getByRole("tab", { name: "Data" })).toHaveAttribute("aria-selected", "true");
  await expect(main.getByRole("complementary", { name: "Record" })).toBeVisible();
});

test("beside the conversation: popped out, resized, and back in the main pane", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 1400, height: 860 });
  await openSignedIn(page, standin);
  const { apps } = await seedApps(standin);
  await openApp(page, { appId: apps.links });
  const main = page.getByRole("main");
  await expect(main.getByRole("heading", { name: "Team links" })).toBeVisible();
  await expect(main.getByText("Workspace", { exact: true })).toBeVisible();
  await expect(frameOf(page).getByTestId("app-status")).toHaveText("Ready");

  // Its agent changes the draft: the page picks it up and says so.
  await standin.control("POST", `/_control/apps/${apps.links}/draft`, {});
  const changed = main.getByRole("status").filter({ hasText: "The draft has changes" });
  await expect(changed).toContainText("The draft has changes that aren't published.");
  await bothThemes(page, "apps-page-changed");
  await changed.getByRole("button", { name: "Preview the draft" }).click();
  const draft = main.getByRole("status").filter({ hasText: "Draft." });
  await expect(draft).toContainText(
    "Not published yet: people see v1. It shows the preview's data.",
  );
  await expect(frameOf(page).getByTestId("app-env")).toHaveText("preview");
  await draft.getByRole("button", { name: "Open live" }).click();
  await expect(frameOf(page).getByTestId("app-env")).toHaveText("live");

  await main.getByRole("button", { name: "Pop out beside the conversation" }).click();

  const panel = page.getByRole("complementary", { name: "App" });
  await expect(panel.getByRole("heading", { name: "Team links" })).toBeVisible();
  await expect(panel.getByRole("tablist")).toHaveCount(0);
  await expect(frameOf(page, ".pm-apppanel").getByTestId("app-status")).toHaveText("Ready");
  await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(460);
  await bothThemes(page, "apps-page-panel");

  const handle = page.getByRole("separator", { name: "Resize app" });
  const grip = (await handle.boundingBox())!;
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  await page.mouse.move(grip.x + grip.width / 2 - 80, grip.y + grip.height / 2, { steps: 6 });
  await page.mouse.up();
  await expect.poll(async () => Math.round((await panel.boundingBox())!.width)).toBe(540);
  expect(await page.evaluate(() => localStorage.getItem("pellmora.appPanel.width"))).toBe("540");

  await panel.getByRole("button", { name: "Open in the main pane" }).click();
  await expect(panel).toBeHidden();
  await expect(main.getByRole("heading", { name: "Team links" })).toBeVisible();
});

test("a release's life: preview and publish the waiting one, roll back, move, archive, restore", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  const { apps } = await seedApps(standin);
  await openApp(page, { appId: apps.board });
  const main = page.getByRole("main");
  const header = main.locator(".pm-apppage__header");
  await expect(header).toContainText("v2");
  const request = main.getByRole("status").filter({ hasText: "asks to publish a new version." });
  await expect(request).toContainText("Adds milestones to the board.");
  await expect(frameOf(page).getByTestId("app-status")).toHaveText("Ready");
  await bothThemes(page, "apps-page-request");

  await request.getByRole("button", { name: "Preview it" }).click();
  await expect(header).toContainText("Waiting to be published");
  await expect(frameOf(page).getByTestId("app-env")).toHaveText("preview");
  await request.getByRole("button", { name: "Publish" }).click();
  await expect(page.getByText("Published", { exact: true })).toBeVisible();
  await expect(header).toContainText("v3");
  await expect(request).toHaveCount(0);

  await main.getByRole("tab", { name: "Versions" }).click();
  const versions = main.getByRole("region", { name: "Versions" });
  const v1 = versions
    .locator("li")
    .filter({ hasText: "Earlier release" })
    .filter({ hasText: "v1" });
  await expect(v1).toContainText("5 files");
  await expect(versions).toContainText("Rolling back changes the app, not its data");
  await bothThemes(page, "apps-page-versions");
  await v1.getByRole("button", { name: "Roll back" }).click();
  await v1.getByRole("button", { name: "Bring back v1" }).click();
  await expect(page.getByText("v1 is live again")).toBeVisible();
  await expect(versions).toContainText("Rolled back to v1");

  await main.getByRole("tab", { name: "Settings" }).click();
  const where = main.getByRole("region", { name: "Where it lives" });
  await expect(where).toContainText("#showcase");
  await bothThemes(page, "apps-page-settings");
  await where.getByRole("button", { name: "Move to" }).click();
  await page.getByRole("option", { name: "#general" }).click();
  // Everyone in #general is in #showcase already; its one reading automation pauses.
  await expect(where).toContainText("No one new will be able to open it.");
  await expect(where).toContainText(
    "1 automation in other rooms reads its records and will pause.",
  );
  await where.getByRole("button", { name: "Move it" }).click();
  await where.getByRole("button", { name: "Move to #general" }).click();
  await expect(page.getByText("Moved to #general")).toBeVisible();
  await expect(header).toContainText("#general");

  const archive = main.getByRole("region", { name: "Archive" });
  await archive.getByRole("button", { name: "Archive this app" }).click();
  await archive.getByRole("button", { name: "Archive it" }).click();
  await expect(page.getByText("Archived", { exact: true }).first()).toBeVisible();
  await main.getByRole("tab", { name: "App" }).click();
  const banner = main.getByRole("alert").filter({ hasText: "Archived." });
  await expect(banner).toContainText("Nobody can open it until it's restored.");
  await expect(main.locator("iframe")).toHaveCount(0);
  await bothThemes(page, "apps-page-archived");
  await banner.getByRole("button", { name: "Restore" }).click();
  await expect(page.getByText("Restored")).toBeVisible();
  await expect(frameOf(page).getByTestId("app-status")).toHaveText("Ready");
});

test("settings: who sees it, an allowed address as typed, and an agent allowed to publish", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  const appId = await launchTracker(standin);
  await openApp(page, { appId, tab: "settings" });
  const main = page.getByRole("main");
  const connections = main.getByRole("region", { name: "Connections" });
  await expect(connections).toContainText("Pellmora only");
  await connections.getByRole("textbox").fill("  API.Example.COM/V1/ ");
  await connections.getByRole("button", { name: "Allow" }).click();
  await expect(page.getByText("https://api.example.com/V1 allowed")).toBeVisible();
  // The client keeps the path's case; the stand-in may fold it.
  await expect(connections.locator("code")).toHaveText(/^https:\/\/api\.example\.com\/v1$/i);

  const grants = main.getByRole("region", { name: "Publishing without asking" });
  await expect(grants).toContainText("Agents ask every time");
  await grants.getByRole("button", { name: "Agent" }).click();
  await page.getByRole("option", { name: "@scout" }).click();
  await grants.getByRole("button", { name: "Let it publish" }).click();
  await expect(page.getByText("It publishes this app without asking now")).toBeVisible();
  await expect(grants).toContainText("@scout");

  const who = main.getByRole("region", { name: "Who sees it" });
  await who.getByText("Everyone in the workspace").click();
  await expect(page.getByText("Everyone in the workspace sees it now")).toBeVisible();
  await expect(main.locator(".pm-apppage__header")).toContainText("Workspace");
});
