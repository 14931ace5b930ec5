// Mira's stand-in page against the stand-in's seeds: a new time from now until tomorrow 09:00
// stands in at once and ends early with its summary, the notices over the times follow what
// the server says about her computers, and the page's reference pictures in both themes.
import type { Locator, Page } from "@playwright/test";
import {
  createStandIn,
  MIRAS_STAND_IN,
  openedAgentSection,
  pickAgentSection,
  seedAgentWork,
  STAND_IN_PLAN,
} from "./agent-fixtures";
import { MIRA } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, person, type Person } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

/** Lays out Mira, her laptop and nothing of stand-ins; makes hers on the laptop by REST. */
async function seedStandIn(standin: Standin): Promise<{ mira: Person; agentId: string }> {
  const seed = await seedAgentWork(standin);
  const mira = await person(standin, MIRA);
  return { mira, agentId: await createStandIn(mira, seed.gateways.laptop) };
}

/** Settings › Agents › Mira's stand-in; answers its page. */
async function openStandIn(page: Page): Promise<Locator> {
  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: new RegExp(`^${MIRAS_STAND_IN}`) }).click();
  const frame = page.getByRole("region", { name: `${MIRAS_STAND_IN} settings` });
  await expect(frame).toBeVisible();
  return frame;
}

/** Shows another agent, then the stand-in again: its record is fetched afresh. */
async function reopenStandIn(page: Page): Promise<Locator> {
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: /^Scout/ }).click();
  await expect(page.getByRole("region", { name: "Scout settings" })).toBeVisible();
  await nav.getByRole("button", { name: new RegExp(`^${MIRAS_STAND_IN}`) }).click();
  const frame = page.getByRole("region", { name: `${MIRAS_STAND_IN} settings` });
  await expect(frame).toBeVisible();
  return frame;
}

const toast = (page: Page, text: string) =>
  page.getByRole("status").or(page.getByRole("alert")).filter({ hasText: text });

test("Mira adds a stand-in time from now and ends it early", async ({
  page,
  standin,
  pageProblems,
}) => {
  const { mira, agentId } = await seedStandIn(standin);
  await openSignedIn(page, standin, MIRA);
  const frame = await openStandIn(page);
  await pickAgentSection(page, /^Stand-in times/, MIRAS_STAND_IN);
  await expect(openedAgentSection(frame, MIRAS_STAND_IN)).toHaveText(/^Stand-in times$/);
  await expect(frame.locator(".pm-agent-head__status")).toHaveText(
    "Not standing in right now · Stand-in · Only you can see it",
  );
  await expect(
    frame.getByText("No stand-in time set. Add one, or type /away when you leave."),
  ).toBeVisible();

  await frame.getByRole("button", { name: "New time" }).click();
  const editor = frame.getByRole("region", { name: "A new time" });
  await expect(editor).toBeVisible();
  await expect(
    editor.getByRole("group", { name: "Ends" }).getByRole("combobox", { name: "Time" }),
  ).toHaveValue("9:00 AM");
  await editor.getByRole("button", { name: "Stand in for me" }).click();
  await expect(
    toast(page, `${MIRAS_STAND_IN} stands in for you until tomorrow at 9:00 AM`),
  ).toBeVisible();
  await expect(editor).toHaveCount(0);

  const coming = frame.getByRole("region", { name: "Now and coming up" });
  const row = coming.getByRole("listitem");
  await expect(row).toHaveCount(1);
  await expect(row).toContainText(/^Today, \d{1,2}:\d{2} [AP]M – Tomorrow, 9:00 AMNow/);
  await expect(row).toContainText("While you're away, everywhere you're mentioned or messaged");
  await expect(openedAgentSection(frame, MIRAS_STAND_IN)).toHaveText(/^Stand-in times( · )?Now$/);
  await expect(frame.locator(".pm-agent-head__status")).toHaveText(
    "Standing in until tomorrow at 9:00 AM · Stand-in · Only you can see it",
  );
  const record = await mira.call<{ periods: { active: boolean; endsAt: string }[] }>(
    "GET",
    `/api/stand-ins/${agentId}`,
  );
  expect(record.periods).toEqual([expect.objectContaining({ active: true })]);

  await row.getByRole("button", { name: "End now" }).click();
  await row.getByRole("button", { name: "End it now and get the summary" }).click();
  await expect(toast(page, "Ended. Its summary is in your chat with it.")).toBeVisible();
  await expect(
    coming.getByText("No stand-in time set. Add one, or type /away when you leave."),
  ).toBeVisible();
  const past = frame.getByRole("region", { name: "Past" });
  await expect(past.getByRole("listitem")).toContainText("Ended early");
  await expect(past.getByRole("button")).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});

test("the notices over the times follow Mira's computers", async ({ page, standin }) => {
  const { agentId } = await seedStandIn(standin);
  const set = (body: Record<string, unknown>) =>
    standin.control("PUT", `/_control/stand-ins/${agentId}`, body);
  await set({ gatewayReady: false, waiting: 1, computersOnline: 0 });
  await openSignedIn(page, standin, MIRA);
  let frame = await openStandIn(page);
  await pickAgentSection(page, /^Stand-in times/, MIRAS_STAND_IN);
  await expect(
    frame.getByText(
      "Mira's laptop's gateway is too old to run stand-ins. Update it: until then it only posts your away note.",
    ),
  ).toBeVisible();
  await expect(frame.getByText(/waiting for one of your computers/)).toHaveCount(0);

  await set({ gatewayReady: null, waiting: 2 });
  frame = await reopenStandIn(page);
  await expect(
    frame.getByText(
      "2 replies are waiting for one of your computers. Your away note went up; turn a computer on and it replies.",
    ),
  ).toBeVisible();

  await set({ waiting: 0 });
  frame = await reopenStandIn(page);
  await expect(
    frame.getByText(
      "None of your computers is on right now. It posts your away note at once, and replies when one is back.",
    ),
  ).toBeVisible();

  await set({ computersOnline: null });
  frame = await reopenStandIn(page);
  await expect(frame.getByRole("button", { name: "New time" })).toBeVisible();
  await expect(frame.getByText(/None of your computers is on/)).toHaveCount(0);
});

for (const theme of ["light", "dark"] as const) {
  test(`the stand-in page on its times (${theme})`, async ({ page, standin, pageProblems }) => {
    const { mira, agentId } = await seedStandIn(standin);
    const day = (offset: number, hour: number) => {
      const d = new Date();
      return new Date(d.getFullYear(), d.getMonth(), d.getDate() + offset, hour).toISOString();
    };
    const periods = `/api/stand-ins/${agentId}/periods`;
    await mira.call("POST", periods, {
      startsAt: new Date().toISOString(),
      endsAt: day(1, 9),
      ...STAND_IN_PLAN,
      instructions: "I'm on leave until Monday. For hollin-api questions, point people to Joren.",
    });
    await mira.call("POST", periods, {
      startsAt: day(3, 9),
      endsAt: day(3, 17),
      ...STAND_IN_PLAN,
      mode: "unanswered",
      places: ["dms", "threads"],
    });
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin, MIRA);
    const frame = await openStandIn(page);
    await pickAgentSection(page, /^Stand-in times/, MIRAS_STAND_IN);
    await expect(
      frame.getByRole("region", { name: "Now and coming up" }).getByRole("listitem"),
    ).toHaveCount(2);
    await screenshot(page, `standin-page-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}
