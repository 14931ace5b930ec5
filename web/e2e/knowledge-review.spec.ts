// Knowledge kept checked and decided on, end to end against the stand-in: bios on profile cards
// (written through the API and in the app), an owner trusting an agent and shortening the review
// period in Settings, an agent's proposal approved with changes from the list, a due fact
// reviewed on its page, and a message saved to knowledge reviewed from the toast and approved
// (pictures in both themes).
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { MIRA, TOMAS, mainView } from "./conversation-fixtures";
import { openKnowledge, reader, row, seedPage } from "./knowledge-fixtures";
import { hoverActions, openRoom, openSignedIn, person, postAs } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.use({ timezoneId: "UTC", locale: "en-US" });

interface Kept {
  settings: Record<string, { reviewDays: number; trustedAgentIds: string[] }>;
  proposals: { id: string; state: string }[];
}

const kept = (standin: Standin) => standin.control<Kept>("GET", "/_control/knowledge/review");

/** Tomás's card, opened from his message in #general, shows the bio both tests write. */
async function expectBioOnCard(page: Page) {
  await openRoom(page, "general");
  await mainView(page).locator(".pm-msg__name", { hasText: "Tomás Berg" }).last().click();
  const card = page.getByRole("dialog", { name: "Tomás Berg's profile" });
  await expect(card).toContainText("Looks after Billing · Invoices");
  await expect(card).toContainText("Working on Ship the new plans");
}

test("a bio written through the API shows on its writer's profile card", async ({
  page,
  standin,
  pageProblems,
}) => {
  const tomas = await person(standin, TOMAS);
  await tomas.call("PUT", `/api/knowledge/bios/${tomas.memberId}`, {
    responsibilities: "- Billing\n- Invoices",
    goals: "Ship the new plans",
    more: "",
  });
  await postAs(standin, TOMAS, "general", "Invoices go out on the first.");
  await openSignedIn(page, standin, MIRA);
  await expectBioOnCard(page);
  expect(pageProblems).toEqual([]);
});

test("an owner trusts an agent and shortens the review period in Settings", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin, MIRA);
  await openSettingsEntry(page, /^Knowledge/);
  const scout = page.getByRole("switch", { name: "Scout" });
  await expect(scout).not.toBeChecked();
  await expect(page.getByText("@scout · Mira Okafor's")).toBeVisible();
  await scout.click();
  await expect(scout).toBeChecked();
  await page.getByRole("radio", { name: /After 30 days/ }).click();
  await expect(page.getByRole("radio", { name: /After 30 days/ })).toBeChecked();

  const atlas = (await kept(standin)).settings["w-atlas"]!;
  const members = await (
    await person(standin, MIRA)
  ).call<{ id: string; handle: string }[]>("GET", "/api/members");
  expect(atlas).toEqual({
    reviewDays: 30,
    trustedAgentIds: [members.find((m) => m.handle === "scout")!.id],
  });
});

test("a bio written in the app shows on its writer's profile card", async ({
  page,
  standin,
  pageProblems,
}) => {
  await postAs(standin, TOMAS, "general", "Invoices go out on the first.");
  await openSignedIn(page, standin, TOMAS);
  await openKnowledge(page);
  await page.getByRole("button", { name: "People", exact: true }).click();
  await row(page, "Tomás Berg (you)").click();
  await expect(
    reader(page).getByText(
      "Tell the team (and their agents) what you look after and what you're working on.",
    ),
  ).toBeVisible();
  await reader(page).getByRole("button", { name: "Write your bio" }).click();
  await reader(page)
    .getByRole("textbox", { name: /^Responsibilities/ })
    .fill("- Billing\n- Invoices");
  await reader(page)
    .getByRole("textbox", { name: /^Current goals/ })
    .fill("Ship the new plans");
  await reader(page).getByRole("button", { name: "Save" }).click();
  await expect(reader(page).getByRole("region", { name: "Current goals" })).toContainText(
    "Ship the new plans",
  );
  await expect(reader(page).getByRole("button", { name: "History" })).toBeVisible();

  await expectBioOnCard(page);
  expect(pageProblems).toEqual([]);
});

test("an agent's proposal is approved with the decider's changes from the Knowledge list", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedPage(standin, {
    title: "How We Deploy",
    body: "Press the button.",
    editPolicy: "owners",
  });
  await standin.control("POST", "/_control/knowledge/proposals", {
    agent: "scout",
    for: "tomas",
    page: "How We Deploy",
    body: "Press the button.\nTell #ops.",
    summary: "Mention the ops room",
  });
  await openSignedIn(page, standin, MIRA);
  await openKnowledge(page);
  await expect(page.getByText(/1 waiting for you/)).toBeVisible();
  const waiting = page.getByRole("list", { name: "Proposals" });
  await expect(waiting).toContainText("Scout proposed an edit to How We Deploy");
  await expect(waiting).toContainText("For Tomás Berg");
  await waiting.getByRole("button", { name: "Review" }).click();

  const dialog = page.getByRole("dialog", { name: "Edit to How We Deploy" });
  await expect(dialog).toContainText("Scout, working for Tomás Berg, proposed this");
  await expect(dialog.getByRole("list", { name: "What changes" })).toContainText("+Tell #ops.");
  await dialog.getByRole("button", { name: "Edit first" }).click();
  await dialog.getByRole("button", { name: "Markdown", exact: true }).click();
  await dialog
    .getByRole("textbox", { name: "Page text, in Markdown" })
    .fill("Press the button.\nTell #ops and #support.");
  await dialog.getByRole("button", { name: "Approve with my changes" }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText("Approved: the page is updated.")).toBeVisible();
  await expect(reader(page)).toContainText("Tell #ops and #support.");
  await expect(page.getByRole("list", { name: "Proposals" })).toHaveCount(0);

  await reader(page).getByRole("button", { name: "History", exact: true }).click();
  const versions = page
    .getByRole("dialog", { name: "History of How We Deploy" })
    .getByRole("list", { name: "Versions" });
  await expect(versions.getByRole("button", { name: /^v2/ })).toContainText("Approved a proposal");
  expect(pageProblems).toEqual([]);
});

test("a fact that fell due is reviewed on its page and shows as checked", async ({
  page,
  standin,
  pageProblems,
}) => {
  await seedPage(standin, { title: "How We Deploy", body: "Press the button." });
  await standin.control("POST", "/_control/knowledge/facts", {
    page: "How We Deploy",
    text: "Prod deploys stop at 4pm on Fridays",
    owner: "mira",
  });
  await standin.control("POST", "/_control/knowledge/due", { page: "How We Deploy" });
  await openSignedIn(page, standin, MIRA);
  await openKnowledge(page);
  await expect(page.getByText(/1 of your facts due for review/)).toBeVisible();
  await row(page, "How We Deploy").click();

  const facts = reader(page).getByRole("region", { name: "Facts" });
  await expect(facts).toContainText("1 kept checked · 1 due for review");
  await expect(facts).toContainText("Review due");
  await facts.getByRole("button", { name: "Review", exact: true }).click();
  const form = facts.getByRole("form", { name: "Review this fact" });
  await form.getByRole("radio", { name: /It changed/ }).check();
  await form
    .getByRole("textbox", { name: "What it is now" })
    .fill("Prod deploys stop at 3pm on Fridays");
  await form.getByRole("textbox", { name: "Evidence" }).fill("The deploy calendar");
  await form.getByRole("button", { name: "Save and mark checked" }).click();

  await expect(facts).toContainText("Prod deploys stop at 3pm on Fridays");
  await expect(facts).toContainText("Checked");
  await expect(facts).toContainText("by Mira Okafor");
  await expect(facts).not.toContainText("Review due");
  await expect(page.getByText(/of your facts due for review/)).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});

async function saveToKnowledge(page: Page, standin: Standin) {
  const id = await postAs(
    standin,
    TOMAS,
    "general",
    "**Refunds**\nRefunds take five working days.\nAsk #billing for anything longer.",
  );
  await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  const target = await hoverActions(page, id);
  await target.getByRole("button", { name: "More actions" }).click();
  await page.getByRole("menuitem", { name: /Save to knowledge/ }).click();
  await expect(
    page.getByText("Proposed in Knowledge. Only #general's members can see it."),
  ).toBeVisible();
  await page.getByRole("button", { name: "Review" }).click();
  const dialog = page.getByRole("dialog", { name: "New page: Refunds" });
  await expect(dialog).toContainText("Mira Okafor proposed this");
  await expect(dialog.getByRole("list", { name: "What changes" })).toContainText(
    "+Refunds take five working days.",
  );
  return dialog;
}

test("a message saved to knowledge is reviewed from the toast and approved", async ({
  page,
  standin,
  pageProblems,
}) => {
  const dialog = await saveToKnowledge(page, standin);
  await dialog.getByRole("button", { name: "Approve" }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText("Approved: the page is made.")).toBeVisible();
  expect((await kept(standin)).proposals.map((p) => p.state)).toEqual(["approved"]);
  const overview = await (
    await person(standin, TOMAS)
  ).call<{ pages: { title: string }[] }>("GET", "/api/knowledge");
  expect(overview.pages.map((p) => p.title)).toContain("Refunds");
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`proposal dialog, editing first, ${theme}`, async ({ page, standin }) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await page.setViewportSize({ width: 1280, height: 860 });
    const dialog = await saveToKnowledge(page, standin);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `knowledge-proposal-${theme}`);
    await dialog.getByRole("button", { name: "Edit first" }).click();
    await expect(dialog.getByRole("button", { name: "Approve with my changes" })).toBeEnabled();
    await screenshot(page, `knowledge-proposal-editing-${theme}`);
  });
}
