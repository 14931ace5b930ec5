// Feeds in Settings › Workspace › Connections against the stand-in: Mira connects Jira (its URL
// and secret shown once), the stand-in delivers an event or turns one away, Linear asks for
// its secret back, a token is saved, replaced and removed, and posting in rooms switches.
import type { Locator, Page } from "@playwright/test";
import { recordedBodies, toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

const FEEDS = "/api/workspace/feeds";

/** The feed's entry in Settings › Workspace › Connections, opened. */
async function feedEntry(page: Page, label: string): Promise<Locator> {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^Connections/);
  const head = page.getByRole("button", { name: new RegExp(`^${label}`) }).first();
  const entry = page.locator(".pm-conn-entry").filter({ has: head });
  await head.click();
  const body = entry.getByRole("region", { name: label, exact: true });
  await expect(body).toBeVisible();
  return body;
}

const deliver = (standin: Standin, service: string, error?: string) =>
  standin.control("POST", "/_control/feeds/deliver", { service, ...(error ? { error } : {}) });

const stepTitles = (panel: Locator) => panel.locator(".pm-step__title");

test("the owner connects Jira: the URL and secret once, then events turn it connected", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  let jira = await feedEntry(page, "Jira");
  await expect(
    jira.getByText("Connecting gives you a URL and a secret to add in Jira: that's all."),
  ).toBeVisible();
  await jira.scrollIntoViewIfNeeded();
  await bothThemes(page, "feeds-panel-before");

  await jira.getByRole("button", { name: "Connect Jira" }).click();
  const url = jira.locator(".pm-feed__copy").filter({ hasText: "URL" }).locator("code");
  const secret = jira.locator(".pm-feed__copy").filter({ hasText: "Secret" }).locator("code");
  await expect(url).toHaveText(/\/api\/feed-hooks\/jira\/[0-9a-f]{32}$/);
  await expect(secret).toHaveText(/^[0-9a-f]{40}$/);
  await expect(jira.getByText(/^Shown only now: copy both before you leave\./)).toBeVisible();
  // The server made the secret: no paste step, so waiting is step 2.
  await expect(stepTitles(jira)).toHaveText([
    "Add Pellmora in Jira",
    "Wait for Jira's first event",
  ]);
  await expect(jira.locator(".pm-step__number").last()).toHaveText("2");
  await bothThemes(page, "feeds-panel-steps");

  const shownSecret = (await secret.textContent()) ?? "";
  const hint = ((await url.textContent()) ?? "").slice(-4);
  await page.reload();
  jira = await feedEntry(page, "Jira");
  await expect(
    jira.getByText(
      `URL ending …${hint}, with the secret Pellmora made. Lost them? Connect again below.`,
    ),
  ).toBeVisible();
  await expect(page.getByText(shownSecret)).toHaveCount(0);
  await expect(jira.getByText("Nothing from Jira yet.")).toBeVisible();
  await expect(jira.getByText("waiting for its first event")).toBeVisible();

  await deliver(standin, "jira", "The signature didn't match.");
  await page.reload();
  jira = await feedEntry(page, "Jira");
  await expect(
    jira.getByText("The last one was turned away: The signature didn't match."),
  ).toBeVisible();
  await expect(jira.getByText("last event turned away")).toBeVisible();

  await deliver(standin, "jira");
  await page.reload();
  jira = await feedEntry(page, "Jira");
  await expect(jira.getByRole("heading", { name: "Connected to Jira" })).toBeVisible();
  await expect(jira.getByText("Last event just now")).toBeVisible();
  await expect(jira.locator(".pm-badge", { hasText: /^connected$/ })).toBeVisible();
  await expect(
    page.getByRole("button", { name: /^Jira/ }).locator(".pm-badge", { hasText: "Connected" }),
  ).toBeVisible();
  await jira.scrollIntoViewIfNeeded();
  await bothThemes(page, "feeds-panel-connected");
});

test("Linear asks for its secret back: never sent blank, cleared once sent", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  const linear = await feedEntry(page, "Linear");
  await linear.getByRole("button", { name: "Connect Linear" }).click();
  await expect(stepTitles(linear)).toHaveText([
    "Add Pellmora in Linear",
    "Paste the signing secret Linear shows",
    "Wait for Linear's first event",
  ]);
  await expect(linear.locator(".pm-step__number").last()).toHaveText("3");
  await expect(linear.getByText(/^Shown only now: copy it before you leave\./)).toBeVisible();

  const field = linear.getByRole("textbox", { name: "Signing secret" });
  await expect(field).toHaveAttribute("type", "password");
  await expect(field).toHaveAttribute("autocomplete", "new-password");
  await expect(field).toHaveAttribute("spellcheck", "false");
  await field.fill("   ");
  await field.press("Enter");
  await expect(linear.getByRole("button", { name: "Save" })).toBeDisabled();

  await field.fill(" whsec_linear ");
  await field.press("Enter");
  await expect(
    toastWith(page, "Secret saved. Rooms can follow a team once Linear sends its first event."),
  ).toBeVisible();
  await expect(field).toHaveValue("");
  await expect(field).toHaveAttribute("placeholder", "Saved. Paste a new one to replace it");
  expect(await recordedBodies(standin, `${FEEDS}/linear`, "PUT")).toEqual([{ secret: "(secret)" }]);
  const kept = await standin.control<{ sources: { secret: string }[] }>("GET", "/_control/feeds");
  expect(kept.sources[0]!.secret).toBe("whsec_linear");
});

test("a token is saved, replaced and removed; an empty Save sends nothing; posting switches", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  const vercel = await feedEntry(page, "Vercel");
  await vercel.getByRole("button", { name: "Connect Vercel" }).click();
  await vercel.getByRole("textbox", { name: "Secret" }).fill("vercel-secret");
  await vercel.getByRole("button", { name: "Save" }).click();
  await expect(vercel.getByText("waiting for its first event")).toBeVisible();

  const buttons = vercel.getByRole("region", { name: "Buttons" });
  const token = buttons.getByRole("textbox", { name: "Vercel token" });
  await expect(token).toHaveAttribute("placeholder", "Access token");
  await token.press("Enter");
  await expect(buttons.getByRole("button", { name: "Save" })).toBeDisabled();
  await token.fill("vc_token_1234");
  await token.press("Enter");
  await expect(toastWith(page, "Token saved")).toBeVisible();
  await expect(buttons.getByText("Token saved, ends …1234")).toBeVisible();

  await buttons.getByRole("button", { name: "Replace" }).click();
  await buttons.getByRole("textbox", { name: "Vercel token" }).fill("vc_token_5678");
  await buttons.getByRole("button", { name: "Save" }).click();
  await expect(buttons.getByText("Token saved, ends …5678")).toBeVisible();

  await buttons.getByRole("button", { name: "Remove" }).click();
  await buttons.getByRole("button", { name: "Remove token" }).click();
  await expect(toastWith(page, "Token removed")).toBeVisible();
  await expect(buttons.getByRole("textbox", { name: "Vercel token" })).toBeVisible();
  expect(
    (await recordedBodies(standin, `${FEEDS}/vercel`, "PUT")).filter(
      (b) => "token" in (b as object),
    ),
  ).toEqual([{ token: "(secret)" }, { token: "(secret)" }, { token: "" }]);

  const posting = vercel.getByRole("switch", { name: "Post in rooms" });
  await expect(posting).toBeChecked();
  await posting.click();
  await expect(toastWith(page, "Vercel stopped posting in rooms")).toBeVisible();
  await expect(posting).not.toBeChecked();
  await posting.click();
  await expect(toastWith(page, "Vercel posts in rooms again")).toBeVisible();
  await expect(posting).toBeChecked();
  expect(
    (await recordedBodies(standin, `${FEEDS}/vercel`, "PUT")).filter(
      (b) => "enabled" in (b as object),
    ),
  ).toEqual([{ enabled: false }, { enabled: true }]);
});
