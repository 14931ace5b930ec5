// The GitHub App panel in Settings › Workspace › Connections, against the stand-in's Atlas:
// Mira connects GitHub by manifest and install, removes an installation two rooms followed,
// and sets an app up by hand, the key gone from the page once saved.
import type { Locator, Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, person, roomIdOf } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

const KEY = "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n-----END RSA PRIVATE KEY-----";

const setApp = (standin: Standin, body: Record<string, unknown>) =>
  standin.control("PUT", "/_control/github", { workspaceId: "w-atlas", ...body });

/** Settings › Workspace › Connections with the GitHub entry open. */
async function openGithub(page: Page): Promise<Locator> {
  await page.setViewportSize({ width: 1280, height: 1000 });
  await openSettingsEntry(page, /^Connections/);
  const entry = page.locator(".pm-conn-entry").filter({
    has: page.getByRole("button", { name: /^GitHub/ }),
  });
  await entry
    .getByRole("button", { name: /^GitHub/ })
    .first()
    .click();
  const panel = entry.getByTestId("github-app-panel");
  await expect(panel).toBeVisible();
  return panel;
}

/** Mira follows a repository in a room through the REST API. */
async function follow(standin: Standin, room: string, repository: string) {
  const mira = await person(standin, "mira@example.com");
  await mira.call("POST", `/api/rooms/${await roomIdOf(standin, room)}/github`, { repository });
}

test("the owner connects GitHub by manifest, then install", async ({ page, standin }) => {
  await setApp(standin, { configured: false });
  await openSignedIn(page, standin);
  const panel = await openGithub(page);
  await expect(panel.getByText(/Opens GitHub in your browser/)).toBeVisible();
  await bothThemes(page, "github-app-not-connected");

  const opened = page.waitForEvent("popup");
  await panel.getByRole("button", { name: "Connect GitHub" }).click();
  const github = await opened;
  await expect(github.getByRole("heading", { name: "App created" })).toBeVisible();
  await expect(panel.getByText(/Choose the account or organization/)).toBeVisible();
  await expect(panel.getByText("Finish in your browser.")).toBeVisible();
  await expect(panel.getByText("Not installed anywhere yet.")).toBeVisible();
  await bothThemes(page, "github-app-waiting");

  await github.getByRole("link", { name: "Install it" }).click();
  await expect(github.getByRole("heading", { name: "Installed" })).toBeVisible();
  await expect(toastWith(page, "GitHub is connected on fernhill.")).toBeVisible();
  await expect(panel.getByText("Finish in your browser.")).toBeHidden();
  await expect(panel.getByRole("list", { name: "Installed on" })).toHaveText(/fernhill/);
  await github.close();
});

test("removing an installation says which rooms stopped following", async ({ page, standin }) => {
  await setApp(standin, {
    configured: true,
    verified: true,
    installations: [
      { id: 7, account: "fernhill" },
      { id: 8, account: "mira", type: "User" },
    ],
  });
  await follow(standin, "general", "fernhill/atlas");
  await follow(standin, "design", "fernhill/site");
  await openSignedIn(page, standin);
  const panel = await openGithub(page);

  const chip = panel.getByRole("listitem").filter({ hasText: "fernhill" });
  await chip.getByRole("button", { name: "Remove" }).click();
  await chip.getByRole("button", { name: "Remove fernhill" }).click();
  await expect(
    toastWith(page, "fernhill removed: 2 rooms stopped following its repositories."),
  ).toBeVisible();
  await expect(panel.getByRole("list", { name: "Installed on" })).not.toHaveText(/fernhill/);
  await expect(panel.getByRole("list", { name: "Installed on" })).toHaveText(/mira/);
});

test("people on GitHub: who connected, the reminder, and the links", async ({ page, standin }) => {
  const tomas = await person(standin, "tomas@example.com");
  const nelka = await person(standin, "nelka@example.com");
  await setApp(standin, {
    configured: true,
    verified: true,
    signIn: true,
    installations: [{ id: 7, account: "fernhill" }],
    links: [
      {
        memberId: tomas.memberId,
        login: "tomas-b",
        status: "confirmed",
        signedInAt: "2026-12-01T09:00:00Z",
        actsAsSelf: true,
      },
      { memberId: nelka.memberId, login: "nelka", status: "confirmed" },
    ],
  });
  await openSignedIn(page, standin);
  const panel = await openGithub(page);
  const people = panel.getByRole("region", { name: "People on GitHub" });
  await expect(people).toContainText("1 of 3 people have connected GitHub.");
  await expect(people.getByRole("listitem").filter({ hasText: "@tomas-b" })).toContainText(
    "Connected",
  );
  await expect(people.getByRole("listitem").filter({ hasText: "@nelka" })).toContainText(
    "Needs to reconnect",
  );
  await people.scrollIntoViewIfNeeded();
  await bothThemes(page, "github-app-connected-people");

  await expect(people).toContainText("1 person hasn't connected yet.");
  await people.getByRole("button", { name: "Remind them" }).click();
  await expect(people).toContainText(
    "Send a direct message from you to the 1 person who haven't connected, asking them to?",
  );
  await people.getByRole("button", { name: "Send" }).click();
  await expect(toastWith(page, "Reminded 1 person")).toBeVisible();
});

test("setting the app up by hand sends the key once and clears it", async ({ page, standin }) => {
  await setApp(standin, { configured: false });
  await openSignedIn(page, standin);
  const panel = await openGithub(page);
  await panel.locator("summary", { hasText: "Advanced" }).click();
  await panel.locator("summary", { hasText: "Or set it up by hand" }).click();

  const save = panel.getByRole("button", { name: "Save", exact: true });
  await panel.getByLabel("App ID").fill("12a34");
  await expect(panel.getByLabel("App ID")).toHaveValue("1234");
  const key = panel.getByLabel("Private key");
  await expect(key).toHaveAttribute("autocomplete", "off");
  await expect(key).toHaveAttribute("spellcheck", "false");
  await key.fill(KEY);
  await expect(save).toBeDisabled();
  const secret = panel.getByLabel("Webhook secret");
  await expect(secret).toHaveAttribute("type", "password");
  await secret.fill("hook-s3cret");
  await save.click();
  await expect(toastWith(page, "Saved. Verify it with GitHub next.")).toBeVisible();
  await expect(key).toHaveValue("");
  await expect(secret).toHaveValue("");
  await expect(
    panel.getByText("Leave empty to keep the one saved. It's never shown again."),
  ).toBeVisible();

  const [sent] = await recordedBodies(standin, "/api/workspace/github", "PUT");
  expect(sent).toEqual({ appId: 1234, privateKey: "(secret)", webhookSecret: "(secret)" });

  await panel.getByRole("button", { name: "Verify" }).click();
  await expect(toastWith(page, "Verified with GitHub")).toBeVisible();
});
