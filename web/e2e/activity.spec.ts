// Activity: a mention read from the list, a saved message with a reminder, and a followed
// thread's new reply seen on its card.
import type { Page } from "@playwright/test";
import { MIRA, NELKA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn, postAs } from "./messages-fixtures";
import { screenshot } from "./screens";

// Each flow signs in, waits for the server and a debounced refresh: slow on a busy machine.
test.beforeEach(() => test.slow());

const activityEntry = (page: Page) =>
  page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: /^Activity/ });

async function openActivity(page: Page, tab?: string) {
  await activityEntry(page).click();
  const main = page.getByRole("main", { name: "Activity" });
  await expect(main.getByRole("heading", { name: "Activity" })).toBeVisible();
  if (tab) await main.getByRole("tab", { name: new RegExp(`^${tab}`) }).click();
  return main;
}

async function mentionMira(standin: Standin, body = "@mira-okafor can you check the launch copy?") {
  return postAs(standin, TOMAS, "general", body);
}

test("a mention marked read in Activity drops the sidebar's count", async ({ page, standin }) => {
  const mira = await openSignedIn(page, standin);
  // The seed's direct message starts unread; this flow starts from nothing.
  await mira.call("POST", "/api/inbox/read-all", { filter: "all" });
  const main = await openActivity(page);
  await expect(main.getByText("All caught up")).toBeVisible();
  await mentionMira(standin);

  await expect(activityEntry(page)).toContainText("1");
  const row = main.getByRole("listitem", { name: "Tomás Berg mentioned you" });
  await expect(row).toContainText("in #general");
  await expect(row).toContainText("can you check the launch copy?");
  await expect(main.getByRole("heading", { name: "Unread 1" })).toBeVisible();

  await row.getByRole("button", { name: "Mark read (e)" }).click();
  await expect(activityEntry(page)).not.toContainText("1");
  await expect(main.getByText("All caught up")).toBeVisible();
  await expect(row.getByRole("button", { name: "Mark unread (e)" })).toBeVisible();
});

test("saves a message with a reminder, marks it done and takes that back", async ({
  page,
  standin,
}) => {
  const mira = await openSignedIn(page, standin);
  const id = await mentionMira(standin, "@mira-okafor the press kit is ready for review");
  const main = await openActivity(page);
  const row = main.getByRole("listitem", { name: "Tomás Berg mentioned you" });
  await row.getByRole("button", { name: "Save for later (s)" }).click();
  await expect(page.getByText("Saved for later", { exact: true })).toBeVisible();

  await main.getByRole("tab", { name: /^Saved/ }).click();
  const saved = main.getByRole("list", { name: "Saved" }).getByRole("listitem");
  await expect(saved).toHaveCount(1);
  await saved.getByRole("button", { name: "Remind me" }).click();
  await page.getByRole("menuitem", { name: /^Tomorrow at 9:00/ }).click();
  await expect(page.getByText("I'll remind you tomorrow at 9:00 AM")).toBeVisible();
  await expect(saved).toContainText("Reminds you tomorrow at 9:00 AM");
  const items = () =>
    mira.call<{ items: { message: { id: string }; reminder: unknown; doneAt: unknown }[] }>(
      "GET",
      "/api/inbox/saved?done=0",
    );
  await expect.poll(async () => (await items()).items[0]?.reminder).toBeTruthy();

  await saved.getByRole("button", { name: "Mark done (e)" }).click();
  await expect(main.getByText(/^Nothing saved\./)).toBeVisible();
  await expect.poll(async () => (await items()).items.length).toBe(0);
  await page.getByRole("button", { name: "Undo" }).click();
  await expect(saved).toHaveCount(1);
  await expect(saved).toContainText("the press kit is ready for review");
  await expect.poll(async () => (await items()).items.map((i) => i.message.id)).toEqual([id]);
});

test("a followed thread's new reply is marked seen once its card has been in view", async ({
  page,
  standin,
}) => {
  const seed = await standin.control<{ rootId: string }>("POST", "/_control/people/seed", {});
  await standin.control("PUT", "/_control/inbox/follow", {
    email: MIRA,
    rootId: seed.rootId,
    following: true,
  });
  const mira = await openSignedIn(page, standin);
  await postAs(standin, NELKA, "general", "Section three, second table.", {
    parentId: seed.rootId,
  });
  const counts = () => mira.call<{ threads: number }>("GET", "/api/inbox/counts");
  await expect.poll(async () => (await counts()).threads).toBe(1);

  const main = await openActivity(page);
  await expect(main.getByRole("tab", { name: "Threads1" })).toBeVisible();
  await main.getByRole("tab", { name: /^Threads/ }).click();
  const card = main.getByRole("list", { name: "Followed threads" }).getByRole("listitem").first();
  await expect(card).toContainText("Where did we land on the launch checklist?");
  await expect(card).toContainText("Section three, second table.");
  // Seen after a moment in view: the "new" mark goes and the server hears of it.
  await expect(card).toContainText("Last reply");
  await expect(card).not.toContainText("1 new");
  await expect.poll(async () => (await counts()).threads).toBe(0);
  await expect(main.getByRole("tab", { name: "Threads", exact: true })).toBeVisible();
});

for (const theme of ["light", "dark"] as const) {
  test(`Activity looks right (${theme})`, async ({ page, standin }) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await openSignedIn(page, standin);
    const main = await openActivity(page);
    await mentionMira(standin);
    await postAs(standin, TOMAS, "general", "@mira-okafor the numbers for Friday are in.");
    await expect(main.getByRole("listitem", { name: "Tomás Berg mentioned you" })).toHaveCount(2);
    await expect(main.getByRole("heading", { name: "Unread 3" })).toBeVisible();
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `activity-${theme}`);
  });
}
