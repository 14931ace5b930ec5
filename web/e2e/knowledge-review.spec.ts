// Knowledge beyond its own view, end to end against the stand-in: a bio written through the API
// on a profile card, an owner trusting an agent and shortening the review period in Settings,
// and a message saved to knowledge reviewed from the toast and approved (pictures in both themes).
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { MIRA, TOMAS, mainView } from "./conversation-fixtures";
import { hoverActions, openRoom, openSignedIn, person, postAs } from "./messages-fixtures";
import { screenshot } from "./screens";
import { openSettingsEntry } from "./session";

test.use({ timezoneId: "UTC", locale: "en-US" });

interface Kept {
  settings: Record<string, { reviewDays: number; trustedAgentIds: string[] }>;
  proposals: { id: string; state: string }[];
}

const kept = (standin: Standin) => standin.control<Kept>("GET", "/_control/knowledge/review");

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
  await openRoom(page, "general");
  await mainView(page).locator(".pm-msg__name", { hasText: "Tomás Berg" }).last().click();
  const card = page.getByRole("dialog", { name: "Tomás Berg's profile" });
  await expect(card).toContainText("Looks after Billing · Invoices");
  await expect(card).toContainText("Working on Ship the new plans");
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
