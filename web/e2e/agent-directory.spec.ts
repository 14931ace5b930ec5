// The agent directory: Mira publishes Scout's first version and lets others copy it; Nelka
// makes her own from the directory and lands on the copy's Versions, whose mark reads "Update"
// once Mira publishes a second version.
import { expect as baseExpect, type Page } from "@playwright/test";
import { openAgentPage, openedAgentSection, seedAgentAdmin, toastWith } from "./agent-fixtures";
import { MIRA, NELKA } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

/** Scout shared with everyone (so Nelka sees it), with an example, v1 and copying allowed. */
async function publishScout(mira: Person, agentId: string) {
  await mira.call("PUT", `/api/agents/${agentId}/sharing`, {
    mode: "everyone",
    people: [],
    requireApproval: false,
  });
  await mira.call("PATCH", `/api/agents/${agentId}`, {
    examples: [{ request: "What changed in the API this week?", outcome: "A short release note" }],
  });
  await mira.call("POST", `/api/agents/${agentId}/config-versions`, { summary: "First cut" });
  await mira.call("PUT", `/api/agents/${agentId}/config-sharing`, { shared: true });
}

/** Settings › Agents › the switcher's "Agent directory". */
async function openDirectory(page: Page) {
  await openAgentPage(page, "Scout");
  await page.getByTitle("Switch agent").click();
  await page.getByRole("menuitem", { name: "Agent directory" }).click();
  await expect(page.getByRole("heading", { name: "Agent directory" })).toBeVisible();
}

for (const theme of ["light", "dark"] as const) {
  test(`Nelka copies Scout from the directory, and sees Mira's update (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const seed = await seedAgentAdmin(standin);
    const mira = await person(standin, MIRA);
    await publishScout(mira, seed.agentId);
    // Nelka's desktop has only Codex: Scout's Claude Code is missing there.
    await standin.control("PUT", `/_control/gateways/${seed.gateways.nelka}/info`, {
      runtimes: [{ runtime: "codex", version: "0.55.0", signedIn: true }],
    });

    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, NELKA);
    await openDirectory(page);

    const card = page.getByRole("listitem", { name: "Scout" });
    await expect(card.getByText("@scout")).toBeVisible();
    await expect(card.getByText("v1", { exact: true })).toBeVisible();
    await expect(
      card.getByText("“What changed in the API this week?” → A short release note"),
    ).toBeVisible();
    await expect(
      card.getByText(/^Online · Runs on Mira's laptop · .*Latest: First cut$/),
    ).toBeVisible();
    await screenshot(page, `agent-directory-${theme}`);

    await card.getByRole("button", { name: "Make my own" }).click();
    const dialog = page.getByRole("dialog", { name: "Make your own Scout" });
    await expect(dialog.getByRole("textbox", { name: "Name" })).toHaveValue("My Scout");
    const runsOn = dialog.getByRole("button", { name: "Runs on" });
    const missing = dialog.getByRole("list", { name: "What it still needs" });
    await expect(runsOn).toHaveText("Nelka's desktop");
    await expect(missing).toHaveText("Claude Code isn't on Nelka's desktop.");
    // The check runs again on each change of computer.
    await runsOn.click();
    await page.getByRole("option", { name: "Choose later" }).click();
    await expect(dialog.getByText("It has everything it needs there.")).toBeVisible();
    await runsOn.click();
    await page.getByRole("option", { name: "Nelka's desktop" }).click();
    await expect(missing).toHaveText("Claude Code isn't on Nelka's desktop.");

    await dialog.getByRole("button", { name: "Make my agent" }).click();
    await expect(
      toastWith(page, "My Scout is yours. A few things are left to set up."),
    ).toBeVisible();
    const copy = page.getByRole("region", { name: "My Scout settings" });
    await expect(copy).toBeVisible();
    await expect(openedAgentSection(copy, "My Scout")).toHaveText(/^Versions$/);

    const asNelka = await person(standin, NELKA);
    const members = await asNelka.call<
      { id: string; displayName: string; agent?: Record<string, unknown> }[]
    >("GET", "/api/members");
    const made = members.find((m) => m.displayName === "My Scout")?.agent;
    baseExpect(made).toMatchObject({
      ownerMemberId: seed.people.nelka,
      gatewayId: seed.gateways.nelka,
      copiedFrom: { agentId: seed.agentId, version: 1 },
    });

    // Mira changes Scout and publishes again: the copy has an update waiting.
    await mira.call("PATCH", `/api/agents/${seed.agentId}`, {
      instructions: "Keep release notes under 200 words.",
    });
    await mira.call("POST", `/api/agents/${seed.agentId}/config-versions`, {
      summary: "Shorter notes",
    });
    await expect(openedAgentSection(copy, "My Scout")).toHaveText(/^Versions( · )?Update$/);
    expect(pageProblems).toEqual([]);
  });
}
