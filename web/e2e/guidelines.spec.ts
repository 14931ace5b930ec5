// A conversation's guideline for agents and its default answering agent: a guideline written,
// refused over 4,000 characters and cleared in a room's details, one written for a direct
// message, and "How agents respond" with one candidate (set at once) and two (picked).
import type { Page } from "@playwright/test";
import { MIRA, mainView, openFromSidebar } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openRoom, openSignedIn, person, roomIdOf } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

type Theme = "light" | "dark";

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const sent = async (standin: Standin, prefix: string) =>
  (await standin.control<Recorded>("GET", `/_control/recorded?prefix=${prefix}`)).calls
    .filter((c) => c.method === "PUT")
    .map((c) => [c.path, c.body]);

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function openDetails(page: Page, room: string) {
  await openRoom(page, room);
  await mainView(page).getByRole("button", { name: "Room options" }).click();
  await page
    .getByRole("menu", { name: "Room options" })
    .getByRole("menuitem", { name: "Room details…" })
    .click();
  return page.getByRole("dialog", { name: `#${room} details` });
}

for (const theme of ["light", "dark"] as const) {
  test(`a room's guideline is written, refused over the limit, and cleared (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.setViewportSize({ width: 1280, height: 860 });
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme as Theme);
    const general = await roomIdOf(standin, "general");
    await openSignedIn(page, standin, MIRA);
    const details = await openDetails(page, "general");
    const card = details.getByRole("region", { name: "Guideline for agents" });
    await expect(card).toContainText(
      "Every agent working in #general is told this, alongside its own instructions.",
    );
    await expect(card).toContainText("No guideline yet.");

    await card.getByRole("button", { name: "Write one" }).click();
    const text = card.getByRole("textbox", { name: "Guideline for agents" });
    await text.fill("**Staging** is the default.\n- Release notes live in docs/releases/.");
    await expect(card).toContainText("67 / 4,000 · Markdown");
    await card.getByRole("button", { name: "Save" }).click();
    await expect(
      toast(page, "Guideline saved. Agents here follow it from their next run."),
    ).toBeVisible();
    await expect(card.locator("strong", { hasText: "Staging" })).toBeVisible();
    await expect(card).toContainText(/Updated by you · /);
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `guideline-${theme}`);

    await card.getByRole("button", { name: "Edit" }).click();
    await text.fill("x".repeat(4001));
    const counter = card.getByText("4,001 / 4,000 · Markdown");
    await expect(counter).toHaveClass(/pm-guideline__count--over/);
    await expect(card.getByRole("button", { name: "Save" })).toBeDisabled();
    await text.press("Control+Enter");
    await expect(text).toBeVisible();
    if (theme === "light") await screenshot(page, "guideline-over-light");

    await card.getByRole("button", { name: "Clear" }).click();
    await expect(toast(page, "Guideline cleared")).toBeVisible();
    await expect(card).toContainText("No guideline yet.");
    expect(await sent(standin, "/api/rooms/")).toEqual([
      [
        `/api/rooms/${general}/guideline`,
        { text: "**Staging** is the default.\n- Release notes live in docs/releases/." },
      ],
      [`/api/rooms/${general}/guideline`, { text: "" }],
    ]);
    expect(pageProblems).toEqual([]);
  });
}

test("a direct message's guideline is written in its dialog", async ({ page, standin }) => {
  await openSignedIn(page, standin, MIRA);
  await openFromSidebar(page, "Tomás");
  await mainView(page).getByRole("button", { name: "Write a guideline for agents" }).click();
  const dialog = page.getByRole("dialog", { name: "Guideline for agents" });
  await expect(dialog).toContainText("Every agent working in this conversation is told this");
  await dialog.getByRole("textbox").fill("Answer Tomás in Swedish.");
  await dialog.getByRole("textbox").press("Control+Enter");
  await expect(dialog).toHaveCount(0);
  await expect(
    toast(page, "Guideline saved. Agents here follow it from their next run."),
  ).toBeVisible();
  expect(await sent(standin, "/api/rooms/")).toEqual([
    [
      expect.stringMatching(/^\/api\/rooms\/[^/]+\/guideline$/),
      { text: "Answer Tomás in Swedish." },
    ],
  ]);
  await expect(
    mainView(page).getByRole("button", { name: "Guideline for agents", exact: true }),
  ).toBeVisible();
});

test("a default agent: set at once with one candidate, picked among two", async ({
  page,
  standin,
  pageProblems,
}) => {
  // A private room with Scout in it: only Scout may answer there.
  const mira = await person(standin, MIRA);
  const members = await mira.call<{ id: string; handle?: string }[]>("GET", "/api/members");
  const idOf = (handle: string) => members.find((m) => m.handle === handle)!.id;
  const launch = await mira.call<{ id: string }>("POST", "/api/rooms", {
    name: "launch",
    topic: "",
    private: true,
    memberIds: [],
    agentIds: [],
  });
  await mira.call("POST", `/api/rooms/${launch.id}/agents`, {
    agentId: idOf("scout"),
    scope: "all",
  });
  const general = await roomIdOf(standin, "general");
  await openSignedIn(page, standin, MIRA);
  const section = (details: ReturnType<Page["getByRole"]>) =>
    details.getByRole("region", { name: "How agents respond" });

  let details = await openDetails(page, "launch");
  await expect(section(details)).toContainText("Mention an agent with @ to put it to work here.");
  await section(details)
    .getByRole("radio", { name: /^A default agent answers/ })
    .check();
  await expect(toast(page, "Scout answers in #launch now")).toBeVisible();
  await expect(section(details)).toContainText(
    "Its owner's sharing and approval settings still apply to everyone who posts.",
  );
  await page.keyboard.press("Escape");
  await expect(details).toHaveCount(0);

  // #general is public: Scout and Quill both may, so it waits for a pick.
  details = await openDetails(page, "general");
  await section(details)
    .getByRole("radio", { name: /^A default agent answers/ })
    .check();
  const pick = section(details).getByRole("button", { name: "Default agent" });
  await expect(pick).toHaveText(/Pick an agent…/);
  await screenshot(page, "guideline-responder-light");
  await pick.click();
  await page.getByRole("option", { name: "Quill · @quill · Tomás's" }).click();
  await expect(toast(page, "Quill answers in #general now")).toBeVisible();
  await section(details)
    .getByRole("radio", { name: /^Only when mentioned/ })
    .check();
  await expect(toast(page, "Agents in #general answer only when mentioned")).toBeVisible();

  expect(await sent(standin, "/api/rooms/")).toEqual([
    [`/api/rooms/${launch.id}/responder`, { agentId: idOf("scout") }],
    [`/api/rooms/${general}/responder`, { agentId: idOf("quill") }],
    [`/api/rooms/${general}/responder`, { agentId: null }],
  ]);
  expect(pageProblems).toEqual([]);
});
