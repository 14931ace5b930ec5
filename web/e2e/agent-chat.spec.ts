// A private chat with an agent: Scout opened from the sidebar answers a starter question while
// its pill goes Working → Ready; "About this agent"; muting the chat; and the chat of an agent
// that was removed, still readable and read-only.
import type { Page } from "@playwright/test";
import { openScoutChat, signInAfterChatSeed } from "./agent-fixtures";
import { mainComposer, mainView } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { screenshot } from "./screens";

// Each flow signs in, seeds the chat and steps a run: slow on a busy machine.
test.beforeEach(() => test.slow());

interface RunRecord {
  id: string;
  status: string;
  roomId: string;
}

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const runsIn = async (standin: Standin, roomId: string) =>
  (await standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs")).runs.filter(
    (r) => r.roomId === roomId,
  );

const recorded = async (standin: Standin, prefix: string) =>
  (
    await standin.control<Recorded>(
      "GET",
      `/_control/recorded?prefix=${encodeURIComponent(prefix)}`,
    )
  ).calls
    .filter((c) => c.method !== "GET")
    .map((c) => [c.method, c.path, c.body]);

const header = (page: Page) => mainView(page).locator(".pm-pane-header");
const pill = (page: Page) => header(page).locator(".pm-chat__pill");
const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function openScout(page: Page, standin: Standin, theme: "light" | "dark" = "light") {
  const seed = await signInAfterChatSeed(page, standin, { theme });
  await openScoutChat(page);
  return seed;
}

for (const theme of ["light", "dark"] as const) {
  test(`Scout answers a starter while its pill goes Working → Ready (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await page.clock.install();
    await page.setViewportSize({ width: 1280, height: 860 });
    const { chatId } = await openScout(page, standin, theme);
    const view = mainView(page);
    await expect(view.getByRole("heading", { name: "Scout @scout" })).toBeVisible();
    await expect(
      header(page).getByText("Private chat · only you can see this · Research and release notes"),
    ).toBeVisible();
    await expect(pill(page)).toHaveText("Ready");
    await expect(view.getByText("Ask Scout anything.")).toBeVisible();
    await expect(view.getByText(/It runs on your laptop with [a-z-]+ access\.$/)).toBeVisible();
    await expect(mainComposer(page)).toHaveAttribute("aria-label", "Ask Scout anything…");
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `agent-chat-empty-${theme}`);

    const before = (await runsIn(standin, chatId)).length;
    await view.getByRole("button", { name: "What can you help me with?" }).click();
    await expect(view.getByText("What can you help me with?")).toBeVisible();
    await expect.poll(async () => (await runsIn(standin, chatId)).length).toBe(before + 1);
    const run = (await runsIn(standin, chatId)).at(-1)!;
    expect(run.status).toBe("queued");

    await standin.control("PATCH", `/_control/runs/${run.id}`, { status: "running" });
    await expect(pill(page)).toHaveText("Working");
    await standin.control("POST", `/_control/runs/${run.id}/reply`, {
      body: "I can dig through the release notes and **summarise** what changed.",
    });
    await expect(view.locator("strong", { hasText: "summarise" })).toBeVisible();
    await expect(pill(page)).toHaveText("Ready");
    await screenshot(page, `agent-chat-talking-${theme}`);
    expect(pageProblems).toEqual([]);
  });
}

test("About this agent tells whose it is and where it runs, and gives focus back", async ({
  page,
  standin,
}) => {
  await openScout(page, standin);
  const options = mainView(page).getByRole("button", { name: "Chat options" });
  await options.click();
  const menu = page.getByRole("menu", { name: "Chat options" });
  await expect(menu.getByRole("menuitem", { name: "Agent settings" })).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await expect(menu.getByRole("menuitem", { name: "About this agent" })).toBeFocused();
  await page.keyboard.press("Enter");
  const about = page.getByRole("dialog", { name: "About Scout" });
  const row = (label: string) =>
    about.locator(".pm-chat__about-row").filter({ has: page.getByText(label, { exact: true }) });
  await expect(row("Owner").locator("dd")).toHaveText("You");
  await expect(row("Computer").locator("dd")).toHaveText("Mira's laptop · online");
  await expect(row("Access").locator("dd")).toHaveText(/ in ~\/code\/app\/$/);
  await expect(row("Purpose").locator("dd")).toHaveText("Research and release notes");
  await expect(about.getByRole("button", { name: "Agent settings" })).toBeVisible();
  await screenshot(page, "agent-chat-about-light");
  await page.keyboard.press("Escape");
  await expect(about).toBeHidden();
  await expect(options).toBeFocused();
});

test("muting the chat says so and sends the choice", async ({ page, standin }) => {
  const { chatId } = await openScout(page, standin);
  await mainView(page).getByRole("button", { name: "Chat options" }).click();
  const nothing = page.getByRole("menuitemradio", { name: "Nothing" });
  await expect(page.getByRole("menuitemradio", { name: "Every message" })).toHaveAttribute(
    "aria-checked",
    "true",
  );
  await nothing.click();
  await expect(toast(page, "Muted your chat with Scout")).toBeVisible();
  expect(await recorded(standin, `/api/rooms/${chatId}/notify`)).toEqual([
    ["PUT", `/api/rooms/${chatId}/notify`, { notify: "off" }],
  ]);
  await mainView(page).getByRole("button", { name: "Chat options" }).click();
  await expect(page.getByRole("menuitemradio", { name: "Nothing" })).toHaveAttribute(
    "aria-checked",
    "true",
  );
});

test("a removed agent's chat stays readable, read-only, and offers nothing it can't do", async ({
  page,
  standin,
}) => {
  const { agentId } = await openScout(page, standin);
  await standin.control("POST", "/_control/live/event", {
    event: { type: "member.removed", memberId: agentId },
  });
  const view = page.getByRole("main", { name: "Conversation Removed agent" });
  await expect(view.getByRole("heading", { name: "Removed agent" })).toBeVisible();
  await expect(pill(page)).toHaveText("Removed");
  await expect(
    view.getByText("This agent was removed. You can still read this chat, but nobody will answer."),
  ).toBeVisible();
  await expect(mainComposer(page)).toHaveAttribute("aria-label", "This chat is read-only.");
  await expect(mainComposer(page)).toHaveAttribute("contenteditable", "false");
  await view.getByRole("button", { name: "Chat options" }).click();
  await expect(page.getByRole("menu", { name: "Chat options" }).getByRole("menuitem")).toHaveText([
    "About this agent",
    "Past conversations…",
  ]);
  await screenshot(page, "agent-chat-removed-light");
});

test("the memory panel drops under its button and gives the focus back when closed", async ({
  page,
  standin,
}) => {
  await page.setViewportSize({ width: 1280, height: 860 });
  await openScout(page, standin);
  const button = mainView(page).getByRole("button", { name: /^What Scout remembers here/ });
  await button.click();
  const panel = page.getByRole("dialog", { name: "What Scout remembers here" });
  await expect(panel).toBeFocused();
  const [under, box] = [await button.boundingBox(), await panel.boundingBox()];
  expect(box!.y).toBeGreaterThan(under!.y + under!.height - 1);
  expect(box!.x + box!.width).toBeLessThanOrEqual(1280);
  await screenshot(page, "agent-chat-memory-light");
  await page.keyboard.press("Escape");
  await expect(panel).toBeHidden();
  await expect(button).toBeFocused();
});
