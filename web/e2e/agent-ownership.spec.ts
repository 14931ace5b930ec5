// Ownership: Mira hands Scout to Nelka, who takes it over from "Handed to you" on her Work
// page; Mira marks a computer as the workspace's and takes Quill over for the workspace.
import { expect as baseExpect, type Browser, type Page } from "@playwright/test";
import {
  openAgentPage,
  openedAgentSection,
  pickAgentSection,
  seedAgentAdmin,
} from "./agent-fixtures";
import { MIRA, NELKA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

/** A page signed in as `email` in a context of its own, in the given theme. */
async function signedInPage(browser: Browser, standin: Standin, email: string, theme: Theme) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  await openSignedIn(page, standin, email);
  return page;
}

/** Opens a section of the agent's page through the sections' select, as this page is narrow. */
async function openSection(page: Page, agent: string, name: RegExp) {
  await expect(page.getByRole("button", { name: `${agent}'s settings` })).toBeVisible();
  await pickAgentSection(page, name, agent);
}

/** The Work page's "Handed to you" list. */
async function handedToYou(page: Page) {
  await page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("button", { name: /^Work/ })
    .click();
  const list = page.getByRole("region", { name: "Handed to you" });
  await expect(list).toBeVisible();
  return list;
}

for (const theme of ["light", "dark"] as const) {
  test(`hand Scout over, and Nelka takes it over from her Work page (${theme})`, async ({
    page,
    browser,
    standin,
    pageProblems,
  }) => {
    const seed = await seedAgentAdmin(standin);
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, MIRA);
    const scout = await openAgentPage(page);
    await openSection(page, "Scout", /^Ownership/);
    await expect(openedAgentSection(scout)).toHaveText(/^Ownership/);
    await expect(
      scout.getByText("Scout is yours: it runs on your computer with your login."),
    ).toBeVisible();

    await scout.getByRole("button", { name: "Hand it to" }).click();
    await page.getByRole("option", { name: "Nelka Dev" }).click();
    await scout.getByRole("button", { name: "Ask them" }).click();
    await expect(scout.getByText("Waiting for Nelka Dev to accept")).toBeVisible();
    await expect(scout.getByText(/^Since /)).toBeVisible();

    const nelka = await signedInPage(browser, standin, NELKA, theme);
    const offers = await handedToYou(nelka);
    await expect(offers.getByText("Mira Okafor wants to hand you Scout")).toBeVisible();
    await expect(offers.getByText("It would run on your computer, with your login.")).toBeVisible();
    await offers.getByRole("button", { name: "Take it over" }).click();

    const dialog = nelka.getByRole("dialog", { name: "Take over Scout" });
    await expect(
      dialog.getByText(
        "It moves to your computer, with your login. Its instructions, tools and sharing come along; the previous owner's MCP servers, private memories, grants and sessions don't.",
      ),
    ).toBeVisible();
    await expect(dialog.getByRole("button", { name: "Your computer" })).toHaveText(
      "Nelka's desktop",
    );
    await screenshot(nelka, `agent-take-over-${theme}`);

    await dialog.getByRole("button", { name: "Take it over" }).click();
    await expect(dialog.getByRole("status")).toHaveText(/^It's yours now\./);
    await dialog.getByRole("button", { name: "Done" }).click();
    await expect(dialog).toBeHidden();
    await expect(nelka.getByRole("region", { name: "Handed to you" })).toBeHidden();

    // The server says so too, and Mira's page no longer waits for an answer.
    const asNelka = await person(standin, NELKA);
    const members = await asNelka.call<{ id: string; agent?: Record<string, unknown> }[]>(
      "GET",
      "/api/members",
    );
    const taken = members.find((m) => m.id === seed.agentId)?.agent;
    baseExpect(taken).toMatchObject({
      ownerMemberId: seed.people.nelka,
      gatewayId: seed.gateways.nelka,
    });
    await expect(scout.getByText("Waiting for Nelka Dev to accept")).toBeHidden();
    expect(pageProblems).toEqual([]);
    await nelka.context().close();
  });
}

test("mark a computer as the workspace's and take an agent over for the workspace", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 860 });
  await openSignedIn(page, standin, MIRA);
  await openSettingsEntry(page, /^Computers/);
  const desktop = page.getByRole("article", { name: "Mira's desktop" });
  const workspaceSwitch = desktop.getByRole("switch", { name: "The workspace's computer" });
  await expect(workspaceSwitch).not.toBeChecked();
  await workspaceSwitch.click();
  await expect(workspaceSwitch).toBeChecked();
  // Someone else's computer isn't Mira's to lend.
  await expect(
    page
      .getByRole("article", { name: "Nelka's desktop" })
      .getByRole("switch", { name: "The workspace's computer" }),
  ).toHaveCount(0);

  // Tomás offers Quill to the workspace; Mira answers as a workspace owner.
  await standin.control("POST", "/_control/agent-transfers", {
    agentId: seed.quillId,
    from: seed.people.tomas,
    to: "workspace",
  });
  await page.keyboard.press("Escape");
  const offers = await handedToYou(page);
  await expect(offers.getByText("Tomás Berg offers the workspace Quill")).toBeVisible();
  await offers.getByRole("button", { name: "Take it over" }).click();
  const dialog = page.getByRole("dialog", { name: "Take over Quill" });
  await expect(dialog.getByRole("button", { name: "Workspace computer" })).toHaveText(
    "Mira's desktop",
  );
  const take = dialog.getByRole("button", { name: "Take it over" });
  await expect(take).toBeDisabled();
  await dialog.getByRole("textbox", { name: "Paid for by" }).fill("The office API key");
  await take.click();
  await expect(dialog.getByRole("status")).toHaveText(/^It's the workspace's now\./);
  await dialog.getByRole("button", { name: "Done" }).click();

  const quill = await openAgentPage(page, "Quill");
  await openSection(page, "Quill", /^Ownership/);
  await expect(openedAgentSection(quill, "Quill")).toHaveText(/^Ownership( · )?Workspace$/);
  await expect(
    quill.getByText(
      "Quill is the workspace's: it runs on a workspace computer, paid for by The office API key, and nobody's personal setup or login.",
    ),
  ).toBeVisible();

  // Drawn again from the workspace's own record of the computer.
  await page
    .getByRole("navigation", { name: "Settings" })
    .getByRole("button", { name: /^Computers/ })
    .click();
  await expect(
    page
      .getByRole("article", { name: "Mira's desktop" })
      .getByRole("switch", { name: "The workspace's computer" }),
  ).toBeChecked();
  expect(pageProblems).toEqual([]);
});
