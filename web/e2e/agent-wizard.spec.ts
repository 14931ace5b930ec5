// The new-agent wizard against the stand-in's admin seed: Nelka, who has no agents, goes from
// the empty state to her first agent and its chat; a handle typed to one Scout already has sends
// her back to the first step; the layout's "pellmora:new-agent" event preselects a computer.
import type { Locator, Page } from "@playwright/test";
import { seedAgentAdmin } from "./agent-fixtures";
import { MIRA, NELKA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

async function signInAs(page: Page, standin: Standin, email: string, theme?: "light" | "dark") {
  const seed = await seedAgentAdmin(standin);
  if (theme) await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, email);
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  return seed;
}

/** Opens the layout's new-agent page through the app bus. */
async function newAgentPage(page: Page, detail?: { gatewayId: string }): Promise<Locator> {
  await page.evaluate(
    (d) => window.dispatchEvent(new CustomEvent("pellmora:new-agent", { detail: d })),
    detail,
  );
  const wizard = page.getByRole("region", { name: "New agent" });
  await expect(wizard.getByRole("heading", { name: "What is it for?" })).toBeVisible();
  return wizard;
}

/** Picks `option` from the select labelled `field`. */
async function choose(page: Page, scope: Locator, field: string, option: string | RegExp) {
  await scope.getByRole("button", { name: field, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
}

test("Nelka creates her first agent from the empty state and opens its chat", async ({
  page,
  standin,
}) => {
  await signInAs(page, standin, NELKA);
  await openSettingsEntry(page, /^Agents/);
  await expect(page.getByRole("heading", { name: "No agents yet." })).toBeVisible();
  await page.getByRole("button", { name: "New agent", exact: true }).click();

  const wizard = page.getByRole("region", { name: "New agent" });
  await expect(wizard.getByRole("heading", { name: "What is it for?" })).toBeVisible();
  await wizard.getByRole("textbox", { name: "Name" }).fill("Ünïcode Bot!");
  await expect(wizard.getByText("People mention it as @unicode-bot")).toBeVisible();
  await wizard.getByRole("textbox", { name: "Purpose" }).fill("Fix bugs in our API");
  await expect(wizard.getByRole("radio", { name: /^Builder/ })).toBeChecked();
  await wizard.getByRole("button", { name: "Next" }).click();

  await expect(wizard.getByRole("heading", { name: "Where does it run?" })).toBeVisible();
  await expect(wizard.getByRole("button", { name: "Computer", exact: true })).toContainText(
    "Nelka's desktop",
  );
  await choose(page, wizard, "Model", /^Opus/);
  await expect(wizard.getByRole("button", { name: "Model", exact: true })).toContainText("Opus");
  await choose(page, wizard, "Runs with", /^Codex/);
  // Another runtime, so the model goes back to its default.
  await expect(wizard.getByRole("button", { name: "Model", exact: true })).toContainText(
    "Default (Codex's choice)",
  );
  await wizard.getByRole("button", { name: "Next" }).click();

  await expect(
    wizard.getByRole("heading", { name: "Ready to create Ünïcode Bot!?" }),
  ).toBeVisible();
  await expect(wizard.getByText("Nelka's desktop · Codex · default model")).toBeVisible();
  await wizard.getByRole("button", { name: "Create and open a private chat" }).click();
  await expect(page.getByRole("main", { name: "Conversation Ünïcode Bot!" })).toBeVisible();
});

test("a handle another member has sends Nelka back to the first step", async ({
  page,
  standin,
}) => {
  await signInAs(page, standin, NELKA);
  const wizard = await newAgentPage(page);
  await wizard.getByRole("textbox", { name: "Name" }).fill("Scout Two");
  await wizard.getByRole("button", { name: "Change" }).click();
  await wizard.getByRole("textbox", { name: "Handle" }).fill("scout");
  await wizard.getByRole("button", { name: "Next" }).click();
  await wizard.getByRole("button", { name: "Next" }).click();
  await wizard.getByRole("button", { name: "Create agent" }).click();

  await expect(wizard.getByRole("heading", { name: "What is it for?" })).toBeVisible();
  await expect(wizard.getByText("Another member already uses that handle.")).toBeVisible();
  await expect(wizard.getByRole("textbox", { name: "Handle" })).toHaveValue("scout");
});

for (const theme of ["light", "dark"] as const) {
  test(`the new-agent event preselects the computer it names (${theme})`, async ({
    page,
    standin,
  }) => {
    await page.setViewportSize({ width: 1280, height: 860 });
    const seed = await signInAs(page, standin, MIRA, theme);
    const wizard = await newAgentPage(page, { gatewayId: seed.gateways.mini });
    await wizard.getByRole("textbox", { name: "Name" }).fill("Release Scribe");
    await wizard.getByRole("textbox", { name: "Purpose" }).fill("Release notes");
    await screenshot(page, `agent-wizard-${theme}`);
    await wizard.getByRole("button", { name: "Next" }).click();
    await expect(wizard.getByRole("button", { name: "Computer", exact: true })).toContainText(
      "Old mini (offline)",
    );
    await expect(
      wizard.getByText("Old mini is offline. Requests wait until it's back."),
    ).toBeVisible();

    // Closing the page leaves the workspace as it was.
    await wizard.getByRole("button", { name: "Close" }).click();
    await expect(wizard).toBeHidden();
  });
}
