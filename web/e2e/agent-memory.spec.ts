// Scout's memory list in Settings › Agents › Scout › Memory, against the stand-in's chat seed:
// the owner filters, pins, fixes with an expiry, keeps one that needs a check, and forgets one
// with Undo (nothing sent) and one without; Tomás, who doesn't own Scout, flags one for Mira.
// A list of hundreds mounts only the rows near its view, and what is open in a row outlasts it.
import type { Locator, Page } from "@playwright/test";
import { openScoutMemory, signInAfterChatSeed } from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, pauseClock, test, whileClockPaused, type Standin } from "./fixtures";
import { person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

/** What the page sent to Scout's memory, reads left out. */
const changes = async (standin: Standin, agentId: string) =>
  (
    await standin.control<Recorded>(
      "GET",
      `/_control/recorded?prefix=/api/agents/${agentId}/memories`,
    )
  ).calls
    .filter((c) => c.method !== "GET")
    .map((c) => [c.method, c.path.slice(`/api/agents/${agentId}`.length), c.body]);

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

const SETUP = { viewport: { width: 1280, height: 900 }, theme: "light", clock: true } as const;

/** Scout's memory list, the section's mark reading `count`. */
async function openMemory(page: Page, count: number) {
  await openScoutMemory(page, count);
  return page.getByRole("tabpanel", { name: "Memories" });
}

const row = (list: Locator, text: string) => list.getByRole("listitem").filter({ hasText: text });

/**
 * A memory's row, brought into view: the list mounts only the rows near its view, so the pane
 * is scrolled a screen at a time from the top until the row is there.
 */
async function reach(page: Page, list: Locator, text: string): Promise<Locator> {
  const found = row(list, text);
  const pane = page.locator(".pm-settings__scroller");
  await pane.evaluate((el) => el.scrollTo({ top: 0 }));
  for (;;) {
    await twoFrames(page);
    if ((await found.count()) > 0) break;
    const moved = await pane.evaluate((el) => {
      const before = el.scrollTop;
      el.scrollBy({ top: el.clientHeight });
      return el.scrollTop !== before;
    });
    if (!moved) break;
  }
  await found.scrollIntoViewIfNeeded();
  return found;
}

/** After the page has painted twice more: a scroll's rows are mounted. */
const twoFrames = (page: Page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );

async function liveCount(standin: Standin, email: string, agentId: string) {
  const who = await person(standin, email);
  const list = await who.call<{ supersededBy?: string | null }[]>(
    "GET",
    `/api/agents/${agentId}/memories`,
  );
  return list.filter((m) => !m.supersededBy).length;
}

test("the owner filters, pins, fixes with an expiry, keeps one, and forgets with Undo", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await signInAfterChatSeed(page, standin, SETUP);
  const count = await liveCount(standin, MIRA, seed.agentId);
  const list = await openMemory(page, count);
  await expect(page.getByRole("tab", { name: `Memories ${count}` })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(page.getByRole("group", { name: "Recalled per run" })).toContainText(
    "Last 7 days, 23 runs",
  );
  await expect(list.getByRole("note")).toContainText(
    "2 memories are from before memory was kept per person and conversation, so they're Mira Okafor's alone until checked. Someone asked you to check one memory. Keep, fix or forget each.",
  );

  // Filter: the kind chip, a search, then what needs a check.
  await list.getByRole("button", { name: /^People \d+$/ }).click();
  await expect(list.getByRole("listitem")).toHaveCount(4);
  await list.getByRole("searchbox", { name: "Search Scout's memories" }).fill("Nelka");
  await expect(list.getByRole("listitem")).toHaveCount(2);
  await list.getByRole("button", { name: "Clear search" }).click();
  await list.getByRole("button", { name: /^All \d+$/ }).click();
  await list.getByRole("button", { name: "Show them" }).click();
  await expect(list.getByRole("button", { name: "Show", exact: true })).toHaveText("Needs a check");
  await expect(list.getByRole("listitem")).toHaveCount(3);
  await screenshot(page, "memory-list-check-light");

  // Keep the one from before per-person memory.
  const layout = row(list, "The app lives in ~/code/app");
  await expect(layout.getByText("Check it")).toBeVisible();
  await whileClockPaused(page, async () => {
    await layout.getByRole("button", { name: "Keep" }).click();
    await expect(toast(page, "Kept")).toBeVisible();
  });
  await expect(list.getByRole("listitem")).toHaveCount(2);

  // Back to everything; pin a workspace memory.
  await list.getByRole("button", { name: "Show", exact: true }).click();
  await page.getByRole("option", { name: "Everything" }).click();
  const staging = row(list, "Staging runs at staging.atlas.dev");
  await whileClockPaused(page, async () => {
    await staging.getByRole("button", { name: "Pin" }).click();
    await expect(toast(page, "Pinned: it's in every prompt now")).toBeVisible();
  });
  await expect(
    list.getByRole("region", { name: "Core" }).getByText("Staging runs at staging.atlas.dev"),
  ).toBeVisible();
  await expect(row(list, "Staging runs at staging.atlas.dev")).toContainText("In every prompt");

  // Fix a memory's text and give it 90 days, by the menu's expiry entry.
  const away = await reach(page, list, "Mira is away 23–27 December");
  await away.getByRole("button", { name: "More for this memory" }).click();
  const menu = page.getByRole("menu", { name: "More for this memory" });
  await expect(menu.getByRole("menuitem").first()).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(menu).toBeHidden();
  await expect(away.getByRole("button", { name: "More for this memory" })).toBeFocused();
  await away.getByRole("button", { name: "More for this memory" }).click();
  await menu.getByRole("menuitem", { name: /^Expires .*: change it$/ }).click();
  const fix = list.getByRole("group", { name: "Fix this memory" });
  await fix
    .getByRole("textbox", { name: "Memory" })
    .fill("Mira is away 23–28 December; route release questions to Tomás.");
  await fix.getByRole("button", { name: "Expires" }).click();
  await page.getByRole("option", { name: "Expires: in 90 days" }).click();
  const fixedAt = await page.evaluate(() => Date.now());
  await whileClockPaused(page, async () => {
    await fix.getByRole("button", { name: "Save" }).click();
    await expect(
      toast(page, "Fixed. Sessions that saw the old version start fresh."),
    ).toBeVisible();
  });
  await expect(row(list, "Mira is away 23–28 December").getByText(/Fixed by you/)).toBeVisible();

  const sent = await changes(standin, seed.agentId);
  expect(sent.slice(0, 2)).toEqual([
    ["PUT", "/memories/mem-repo-layout", { reviewed: true }],
    ["PUT", "/memories/mem-staging-url", { pinned: true }],
  ]);
  const [method, path, body] = sent[2] as [string, string, { content: string; expiresAt: string }];
  expect([method, path, Object.keys(body).sort()]).toEqual([
    "PUT",
    "/memories/mem-away-december",
    ["content", "expiresAt"],
  ]);
  expect(body.content).toBe("Mira is away 23–28 December; route release questions to Tomás.");
  const days = (Date.parse(body.expiresAt) - fixedAt) / 86_400_000;
  expect(days).toBeGreaterThan(89.99);
  expect(days).toBeLessThan(90.01);

  // Forget, then Undo: nothing is sent. Forget again and let the undo time pass.
  const hotfix = "For a hotfix: branch from the last tag";
  await reach(page, list, hotfix);
  await pauseClock(page);
  await row(list, hotfix).getByRole("button", { name: "Forget" }).dispatchEvent("click");
  await expect(row(list, hotfix)).toHaveCount(0);
  await expect(page.getByRole("tab", { name: `Memories ${count - 1}` })).toBeVisible();
  await toast(page, "Scout will forget it")
    .getByRole("button", { name: "Undo" })
    .dispatchEvent("click");
  await expect(row(list, hotfix)).toHaveCount(1);
  await page.clock.runFor(10_000);
  expect(await changes(standin, seed.agentId)).toHaveLength(3);

  await row(list, hotfix).getByRole("button", { name: "Forget" }).dispatchEvent("click");
  await page.clock.runFor(4_400);
  expect(await changes(standin, seed.agentId)).toHaveLength(3);
  await page.clock.runFor(100);
  await page.clock.resume();
  await expect
    .poll(async () => (await changes(standin, seed.agentId)).slice(3).map((c) => c.slice(0, 2)))
    .toEqual([["DELETE", "/memories/mem-hotfix"]]);
  await expect(row(list, hotfix)).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});

for (const theme of ["light", "dark"] as const) {
  test(`someone who doesn't own Scout flags a memory for Mira (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const seed = await signInAfterChatSeed(page, standin, { ...SETUP, email: TOMAS, theme });
    const count = await liveCount(standin, TOMAS, seed.agentId);
    const list = await openMemory(page, count);
    await expect(page.getByText(/^You see what you could read yourself\./)).toHaveText(
      "You see what you could read yourself. Mira Okafor owns Scout and manages the rest; Flag it asks them to check a memory.",
    );
    await expect(list).toContainText("Mira Okafor manages Scout's memory.");
    await page.evaluate(() => document.fonts.ready);
    await screenshot(page, `memory-list-${theme}`);
    if (theme === "dark") return;

    const staging = row(list, "Staging runs at staging.atlas.dev");
    await expect(staging.getByRole("button", { name: "Pin" })).toHaveCount(0);
    const flag = staging.getByRole("button", { name: "Flag it" });
    await expect(flag).toHaveAttribute("title", "Ask Mira Okafor to check it");
    await whileClockPaused(page, async () => {
      await flag.click();
      await expect(toast(page, "Flagged. Mira Okafor will see it needs a check.")).toBeVisible();
    });
    await expect(flag).toHaveCount(0);
    await expect(staging).toContainText("Flagged by you");
    expect((await changes(standin, seed.agentId)).map((c) => c.slice(0, 2))).toEqual([
      ["POST", "/memories/mem-staging-url/flag"],
    ]);
    expect(pageProblems).toEqual([]);
  });
}

test("a long list mounts the rows near the view, keeps a half-typed fix through a scroll, and shows its last", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await signInAfterChatSeed(page, standin, { ...SETUP, clock: false });
  // The oldest of those never recalled: the list's last row.
  const far = "Changelog entries name the pull request";
  await standin.control("POST", "/_control/memories", {
    agentId: seed.agentId,
    content: far,
    scope: "workspace",
    episode: "ep-changelog-thread",
    roomId: "releases",
  });
  const added = 300;
  await Promise.all(
    Array.from({ length: added }, (_, i) =>
      standin.control("POST", "/_control/memories", {
        agentId: seed.agentId,
        content: `Long list note ${String(i).padStart(3, "0")}`,
        scope: "workspace",
      }),
    ),
  );
  const count = await liveCount(standin, MIRA, seed.agentId);
  const list = await openMemory(page, count);
  const recalled = list.getByRole("region", { name: "Recalled when they match" });
  const rows = recalled.getByRole("listitem");
  const total = Number(await rows.first().getAttribute("aria-setsize"));
  expect(total).toBeGreaterThan(added);
  expect(await rows.count()).toBeLessThan(60);

  // Fix a row, half typed, then leave it for the search box.
  const first = rows.filter({ has: page.getByRole("button", { name: "Fix" }) }).first();
  const id = await first.getAttribute("id");
  const fixing = page.locator(`[id="${id}"]`);
  await fixing.getByRole("button", { name: "Fix" }).click();
  await fixing.getByRole("textbox", { name: "Memory" }).press("End");
  await fixing.getByRole("textbox", { name: "Memory" }).pressSequentially(" (half typed)");
  await list.getByRole("searchbox", { name: "Search Scout's memories" }).focus();

  // At the pane's end the list's last row is in view; the row with the form is gone.
  const pane = page.locator(".pm-settings__scroller");
  await pane.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
  const last = rows.last();
  await expect(last).toHaveAttribute("aria-posinset", String(total));
  await expect(last).toBeInViewport();
  await expect(fixing).toHaveCount(0);

  await pane.evaluate((el) => el.scrollTo({ top: 0 }));
  await expect(fixing.getByRole("textbox", { name: "Memory" })).toHaveValue(/ \(half typed\)$/);
  await expect(list.getByRole("searchbox", { name: "Search Scout's memories" })).toBeFocused();

  // "Show" in the drawer of where a memory was learned reaches it at the list's far end.
  await page.getByRole("tab", { name: /^Where it's been/ }).click();
  await page
    .getByRole("tabpanel", { name: "Where it's been" })
    .getByRole("button", { name: "Thread “Changelog wording”" })
    .click();
  await page
    .getByRole("dialog", { name: "Thread “Changelog wording”" })
    .getByRole("listitem")
    .filter({ hasText: far })
    .getByRole("button", { name: "Show" })
    .click();
  const shown = row(list, far);
  await expect(shown).toBeInViewport();
  expect(Number(await shown.getAttribute("aria-posinset"))).toBeGreaterThan(added);
  expect(pageProblems).toEqual([]);
});
