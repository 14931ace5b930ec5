// Setting up Mira's stand-in against the stand-in's seeds: from the agent switcher through the
// three steps to its "Stand-in times", where a new time starts and ends early; a second attempt
// points her to the one she has while the switcher's "Stand-in" is disabled; trying it on its
// page shows the scripted answer as her tagged message; and the wizard's reference pictures.
import type { Locator, Page } from "@playwright/test";
import {
  createStandIn,
  MIRAS_STAND_IN,
  openAgentPage,
  openedAgentSection,
  pickAgentSection,
  recordedBodies,
  seedAgentWork,
  STAND_IN_PLAN,
  type AdminSeed,
} from "./agent-fixtures";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

/** Atlas with Mira's computers and no stand-ins. */
async function seed(standin: Standin): Promise<{ admin: AdminSeed; mira: Person }> {
  const admin = await seedAgentWork(standin);
  return { admin, mira: await person(standin, MIRA) };
}

/** Scout's page, then the switcher's premade "Stand-in"; answers the switcher's entry. */
async function switcherStandIn(page: Page): Promise<Locator> {
  await openAgentPage(page);
  await page.getByTitle("Switch agent").click();
  return page
    .getByRole("dialog", { name: "Switch agent" })
    .getByRole("group", { name: "Premade" })
    .getByRole("menuitem", { name: /Stand-in/ });
}

/** Picks `option` from the select labelled `field`. */
async function choose(page: Page, field: string, option: string | RegExp) {
  await page.getByRole("button", { name: field, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
}

const toast = (page: Page, text: string) =>
  page.getByRole("status").or(page.getByRole("alert")).filter({ hasText: text });

test("Mira sets up her stand-in, starts a time and ends it early", async ({
  page,
  standin,
  pageProblems,
}) => {
  const { admin } = await seed(standin);
  await openSignedIn(page, standin, MIRA);
  await (await switcherStandIn(page)).click();

  const wizard = page.getByRole("region", { name: "New stand-in" });
  await expect(wizard.getByRole("heading", { name: "New stand-in" })).toBeVisible();
  await expect(wizard.getByText("Where does it run?")).toBeVisible();
  // Her online computers come first, by name.
  await expect(wizard.getByRole("button", { name: "Computer" })).toHaveText("Mira's desktop");
  await choose(page, "Computer", "Mira's laptop");
  await wizard.getByRole("button", { name: "Next" }).click();

  await expect(wizard.getByText("How should it stand in for you?")).toBeVisible();
  await wizard.getByRole("checkbox", { name: /^Group DMs/ }).uncheck();
  await wizard.getByRole("textbox", { name: "Away note" }).fill("Mira is on leave until Monday.");
  await wizard.getByRole("button", { name: "Next" }).click();

  await expect(wizard.getByText("Ready to create your stand-in?")).toBeVisible();
  await expect(
    wizard.getByText(
      "While you're away, mentions in rooms, direct messages to you, threads you're in",
    ),
  ).toBeVisible();
  await wizard.getByRole("button", { name: "Create stand-in" }).click();

  // Its page, on its times.
  const frame = page.getByRole("region", { name: `${MIRAS_STAND_IN} settings` });
  await expect(frame).toBeVisible();
  await expect(openedAgentSection(frame, MIRAS_STAND_IN)).toHaveText(/^Stand-in times$/);
  const [sent] = await recordedBodies(standin, "/api/stand-ins", "POST");
  expect(sent).toEqual({
    gatewayId: admin.gateways.laptop,
    defaults: {
      ...STAND_IN_PLAN,
      places: ["room_mentions", "dms", "threads"],
      awayNote: "Mira is on leave until Monday.",
    },
  });

  await frame.getByRole("button", { name: "New time" }).click();
  const editor = frame.getByRole("region", { name: "A new time" });
  await editor.getByRole("button", { name: "Stand in for me" }).click();
  await expect(
    toast(page, `${MIRAS_STAND_IN} stands in for you until tomorrow at 9:00 AM`),
  ).toBeVisible();
  const row = frame.getByRole("region", { name: "Now and coming up" }).getByRole("listitem");
  await expect(row).toContainText("Now");
  await expect(row).toContainText(
    "While you're away, mentions in rooms, direct messages to you, threads you're in",
  );
  await row.getByRole("button", { name: "End now" }).click();
  await row.getByRole("button", { name: "End it now and get the summary" }).click();
  await expect(toast(page, "Ended. Its summary is in your chat with it.")).toBeVisible();
  await expect(frame.getByRole("region", { name: "Past" }).getByRole("listitem")).toContainText(
    "Ended early",
  );
  expect(pageProblems).toEqual([]);
});

test("a second stand-in is refused: the switcher's entry is off and the flow points to hers", async ({
  page,
  standin,
}) => {
  const { admin, mira } = await seed(standin);
  const agentId = await createStandIn(mira, admin.gateways.laptop);
  await openSignedIn(page, standin, MIRA);
  const entry = await switcherStandIn(page);
  await expect(entry).toBeDisabled();
  await expect(entry).toHaveAttribute(
    "title",
    "You already have a stand-in: there's one per person.",
  );
  await page.keyboard.press("Escape");

  // Settings › Agents › new with the stand-in's job, as any part of the app can open it.
  await page.evaluate(() =>
    window.dispatchEvent(
      new CustomEvent("pellmora:open-settings", {
        detail: { tab: "agents", agentId: "new", premade: "stand_in" },
      }),
    ),
  );
  const taken = page.getByRole("region", { name: "You have a stand-in" });
  await expect(taken.getByRole("heading", { name: "You have a stand-in" })).toBeVisible();
  await expect(
    taken.getByText(
      "Each person has one stand-in in a workspace. Set up a time it stands in for you from its page.",
    ),
  ).toBeVisible();
  await taken.getByRole("button", { name: "Open my stand-in" }).click();
  const frame = page.getByRole("region", { name: `${MIRAS_STAND_IN} settings` });
  await expect(openedAgentSection(frame, MIRAS_STAND_IN)).toHaveText(/^Stand-in times/);
  // Still only the one.
  expect(await mira.call<{ agentId?: string }>("GET", "/api/stand-ins/mine")).toEqual({
    agentId,
  });
});

test("trying it on its page shows what it would say, as Mira's tagged message", async ({
  page,
  standin,
  pageProblems,
}) => {
  const { admin, mira } = await seed(standin);
  const agentId = await createStandIn(mira, admin.gateways.laptop);
  await standin.control("POST", "/_control/stand-ins/preview", {
    reasons: ["Your status doesn't say you're away."],
    reply: "Yes, **still November 3**. Joren has the details.",
    notes: ["It pointed them to Joren, as you asked."],
    heldBack: true,
    ranOn: "Mira's laptop",
  });
  await openSignedIn(page, standin, MIRA);
  await openAgentPage(page, "Scout");
  await page.getByTitle("Switch agent").click();
  await page.getByRole("menuitemradio", { name: new RegExp(`^${MIRAS_STAND_IN}`) }).click();
  const frame = page.getByRole("region", { name: `${MIRAS_STAND_IN} settings` });
  await pickAgentSection(page, /^Try it/, MIRAS_STAND_IN);

  const panel = frame.getByRole("region", { name: "Try it" });
  await panel.getByRole("button", { name: "Try it" }).click();
  await expect(panel.getByText("Write a message to try it with.")).toBeVisible();
  await panel
    .getByRole("textbox", { name: "Message" })
    .fill("Are we still launching on November 3?");
  await choose(page, "Where", "Direct messages to you");
  await choose(page, "As if from", /^Tomás/);
  await panel.getByRole("button", { name: "Try it" }).click();

  await expect(
    panel.getByText("Right now it wouldn't step in: Your status doesn't say you're away."),
  ).toBeVisible();
  await expect(panel.getByRole("heading", { name: "It would reply" })).toBeVisible();
  const message = panel.getByRole("article");
  await expect(message.getByText("Stand-in for Mira")).toBeVisible();
  await expect(message.locator("strong")).toHaveText("still November 3");
  await expect(panel.getByRole("listitem")).toHaveText([
    "The answer check held its reply back: this is what it would say instead.",
    "It pointed them to Joren, as you asked.",
    "Ran on Mira's laptop. Nothing was posted.",
  ]);
  expect(await recordedBodies(standin, "/api/stand-ins/preview", "POST")).toEqual([
    {
      body: "Are we still launching on November 3?",
      place: "dms",
      roomId: null,
      asker: "Tomás",
      agentId,
    },
  ]);
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`the stand-in wizard's review with a try (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await seed(standin);
    await standin.control("POST", "/_control/stand-ins/preview", {
      reply:
        "Hi Tomás, Mira is out until Monday. **Launch is still November 3**; Joren can confirm.",
      ranOn: "Mira's laptop",
    });
    await page.setViewportSize({ width: 1280, height: 1100 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, MIRA);
    await (await switcherStandIn(page)).click();
    const wizard = page.getByRole("region", { name: "New stand-in" });
    await choose(page, "Computer", "Mira's laptop");
    await wizard.getByRole("button", { name: "Next" }).click();
    await wizard.getByRole("button", { name: "Next" }).click();
    await wizard.getByRole("switch", { name: "Stand in for me from now on" }).check();
    await wizard.getByRole("textbox", { name: "Message" }).fill("Are we still on for November 3?");
    await wizard.getByRole("button", { name: "Try it" }).click();
    await expect(wizard.getByText("Ran on Mira's laptop. Nothing was posted.")).toBeVisible();
    await wizard.getByRole("heading", { name: "It would reply" }).scrollIntoViewIfNeeded();
    await screenshot(page, `standin-setup-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}
