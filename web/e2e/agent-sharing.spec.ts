// Scout's Sharing section and its grants, against the stand-in's admin seed: Mira shares Scout
// with Nelka, who sees it at once; "Only me" counts one change; an approval in advance taken
// back with two requests waiting sends them back to Mira; a permission granted until today
// ends at the day's last second; and reference pictures in both themes.
import type { Locator, Page } from "@playwright/test";
import {
  openAgentPage,
  openedAgentSection,
  pickAgentSection,
  recordedBodies,
  seedAgentAdmin,
  toastWith,
  unsavedBar,
  type AdminSeed,
} from "./agent-fixtures";
import { MIRA, NELKA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

/** Merges fields into Scout's agent record on the stand-in, as another device would. */
const setScout = (standin: Standin, fields: Record<string, unknown>) =>
  standin.control("PUT", "/_control/agents/Scout", fields);

/** Scout's page on its Sharing section, signed in as Mira. */
async function openSharing(page: Page, standin: Standin): Promise<Locator> {
  await openSignedIn(page, standin, MIRA);
  const scout = await openAgentPage(page);
  await pickAgentSection(page, /^Sharing/);
  await expect(scout.getByRole("heading", { name: "Sharing", level: 3 })).toBeVisible();
  return scout;
}

/** The "When someone else asks" choice's "Ask me first". */
const askFirst = (scout: Locator) =>
  scout
    .getByRole("group", { name: /^When someone else asks/ })
    .getByRole("radio", { name: /^Ask me first/ });

/** Picks `option` in the select named `name` within `scope`. */
async function choose(scope: Locator, name: string, option: string) {
  await scope.getByRole("button", { name, exact: true }).click();
  await scope.page().getByRole("option", { name: option, exact: true }).click();
}

test("Mira shares Scout with Nelka to mention and edit, asking first; Nelka sees it", async ({
  page,
  browser,
  appUrl,
  standin,
  pageProblems,
}) => {
  const seed: AdminSeed = await seedAgentAdmin(standin);
  const other = await browser.newContext({ baseURL: appUrl });
  const nelka = await other.newPage();
  await openSignedIn(nelka, standin, NELKA);
  const nelkaAgents = nelka.getByRole("region", { name: "Agents" });
  await expect(nelkaAgents.getByRole("button", { name: /^Scout/ })).toHaveCount(0);

  const scout = await openSharing(page, standin);
  await expect(
    scout.getByText(
      "Whoever asks, it runs on Mira's laptop with your Claude Code login. It can read files there, not change them.",
    ),
  ).toBeVisible();
  await expect(scout.getByRole("radio", { name: /^Specific people/ })).toBeChecked();
  await expect(scout.getByRole("button", { name: "Tomás Berg's access" })).toHaveText(
    "Can mention",
  );

  await choose(scout, "Nelka Dev's access", "Can mention and edit");
  await askFirst(scout).check();
  await expect(unsavedBar(page)).toContainText("2 unsaved changes");
  await unsavedBar(page).getByRole("button", { name: "Save sharing" }).click();
  await expect(toastWith(page, "Sharing saved")).toBeVisible();
  await expect(unsavedBar(page)).toHaveCount(0);

  expect(await recordedBodies(standin, `/api/agents/${seed.agentId}/sharing`, "PUT")).toEqual([
    {
      mode: "people",
      people: [
        { memberId: seed.people.nelka, permission: "manage" },
        { memberId: seed.people.tomas, permission: "use" },
      ].sort((a, b) => (a.memberId < b.memberId ? -1 : 1)),
      requireApproval: true,
    },
  ]);
  await expect(openedAgentSection(scout)).toHaveText(/^Sharing( · )?2$/);
  // Sharing with approval opens the parts that need it.
  await expect(scout.getByRole("region", { name: "Backup approvers" })).toBeVisible();
  await expect(scout.getByRole("region", { name: "Approved in advance" })).toBeVisible();

  await expect(nelkaAgents.getByRole("button", { name: /^Scout/ })).toBeVisible();

  // "Only me" after "Specific people": one change, and no approval choice.
  await scout.getByRole("radio", { name: /^Only me/ }).check();
  await expect(unsavedBar(page)).toContainText("1 unsaved change");
  await expect(scout.getByRole("group", { name: /^When someone else asks/ })).toHaveCount(0);
  await expect(scout.getByRole("heading", { name: "People" })).toHaveCount(0);
  await unsavedBar(page).getByRole("button", { name: "Discard" }).click();
  await expect(scout.getByRole("radio", { name: /^Specific people/ })).toBeChecked();
  await expect(askFirst(scout)).toBeChecked();

  await other.close();
  expect(pageProblems).toEqual([]);
});

test("taking back an approval with two requests waiting sends them back to Mira", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await seedAgentAdmin(standin);
  await setScout(standin, { requireApproval: true });
  const scout = await openSharing(page, standin);

  const advance = scout.getByRole("region", { name: "Approved in advance" });
  await expect(
    advance.getByText("Nobody yet: everyone else's requests wait for you."),
  ).toBeVisible();
  const form = advance.getByRole("region", { name: "Approve someone in advance" });
  await expect(form.getByRole("button", { name: "Approve in advance" })).toBeDisabled();
  await choose(form, "Who", "Tomás Berg");
  await choose(form, "How many a day", "Up to 3 runs a day");
  await form.getByRole("switch", { name: "Run commands" }).click();
  await form.getByRole("button", { name: "Approve in advance" }).click();
  await expect(toastWith(page, "They can start it without waiting now")).toBeVisible();

  const [body] = (await recordedBodies(
    standin,
    `/api/agents/${seed.agentId}/access-policies`,
    "POST",
  )) as Record<string, unknown>[];
  expect(body).toMatchObject({
    requesterId: seed.people.tomas,
    roomIds: null,
    maxRunsPerDay: 3,
    allowDelegation: false,
    allows: { edits: true, commands: false, web: true, draftPr: false, repositories: null },
  });

  const row = advance.getByRole("listitem").filter({ hasText: "Tomás Berg" });
  await expect(row).toContainText(/anywhere it's asked · until .* · 0 of 3 today · no commands/);

  await standin.control("POST", `/_control/agents/Scout/access-policies/tomas/waiting`, {
    count: 2,
  });
  await row.getByRole("button", { name: "Take back" }).click();
  await expect(toastWith(page, "Taken back. 2 waiting requests come to you.")).toBeVisible();
  await expect(
    advance.getByText("Nobody yet: everyone else's requests wait for you."),
  ).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("a permission granted until today ends at 23:59:59 that day", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await seedAgentAdmin(standin);
  await openSignedIn(page, standin, MIRA);
  const scout = await openAgentPage(page);
  await pickAgentSection(page, /^Memory/);
  const grants = scout.getByRole("region", { name: "Permissions you've granted" });
  await expect(
    grants.getByText(
      "None yet. When Scout asks for access, you can grant it from its card, or add one here.",
    ),
  ).toBeVisible();

  await grants.getByRole("button", { name: "Add a permission" }).click();
  await grants
    .getByRole("textbox", { name: "Permission" })
    .fill("You may push to the staging branch of hollin-api.");
  await grants.getByRole("button", { name: "Choose Until from a calendar" }).click();
  const calendar = page.getByRole("dialog", { name: "Until" });
  // The calendar takes the keys once it shows: its day to start from has the focus.
  await expect(calendar.locator("[data-focus]")).toBeFocused();
  await calendar.getByRole("button", { name: "Today", exact: true }).click();
  await grants.getByRole("button", { name: "Add permission" }).click();

  await expect(grants.getByRole("listitem")).toHaveText(
    "You may push to the staging branch of hollin-api.Until today · MiraEditRemove",
  );
  const [sent] = (await recordedBodies(standin, `/api/agents/${seed.agentId}/grants`, "POST")) as {
    expiresAt: string;
  }[];
  const local = await page.evaluate((iso) => {
    const d = new Date(iso);
    const now = new Date();
    return {
      sameDay: d.toDateString() === now.toDateString(),
      time: [d.getHours(), d.getMinutes(), d.getSeconds()],
    };
  }, sent!.expiresAt);
  expect(local).toEqual({ sameDay: true, time: [23, 59, 59] });
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`Scout's Sharing section (${theme})`, async ({ page, standin, pageProblems }) => {
    await seedAgentAdmin(standin);
    await setScout(standin, { requireApproval: true });
    await page.setViewportSize({ width: 1280, height: 1000 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    const scout = await openSharing(page, standin);
    await expect(askFirst(scout)).toBeChecked();
    await expect(
      scout
        .getByRole("region", { name: "Backup approvers" })
        .getByText("Nobody: only you approve."),
    ).toBeVisible();
    await screenshot(page, `agent-sharing-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}
