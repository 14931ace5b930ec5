// Scout's "Where it's been" and Test recall in Settings › Agents › Scout › Memory, against the
// stand-in's chat seed: an episode drawer keeps focus inside, closes on Escape and gives focus
// back, and "Show" reaches the memory in the list; a recall test asks once the message goes
// quiet and again at once when "Asked by" changes.
import type { Page } from "@playwright/test";
import { NOON_ZONE, openScoutMemory, signInAfterChatSeed } from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";
import { person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

// The seed's episodes are a few hours, a day and days old: at noon they fall under "Today",
// "Yesterday" and "This week" whatever the hour.
test.use({ timezoneId: NOON_ZONE });

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

const SETUP = { viewport: { width: 1280, height: 900 }, clock: true } as const;

/** Settings › Agents › Scout › Memory, then one of its tabs. */
async function openMemoryTab(page: Page, tab: RegExp) {
  await openScoutMemory(page);
  await page
    .getByRole("tablist", { name: "Scout's memory" })
    .getByRole("tab", { name: tab })
    .click();
}

const recallQuestions = async (standin: Standin, agentId: string) =>
  (
    await standin.control<Recorded>(
      "GET",
      `/_control/recorded?prefix=/api/agents/${agentId}/memory/test`,
    )
  ).calls
    .filter((c) => c.method === "POST")
    .map((c) => c.body);

async function shoot(page: Page, name: string) {
  await page.evaluate(() => document.fonts.ready);
  await screenshot(page, name);
}

for (const theme of ["light", "dark"] as const) {
  test(`an episode drawer keeps focus inside and closes on Escape (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    await signInAfterChatSeed(page, standin, { ...SETUP, theme });
    await openMemoryTab(page, /^Where it's been/);
    const panel = page.getByRole("tabpanel", { name: "Where it's been" });
    await expect(panel).toContainText(
      "The huddles, threads and chats Scout was in over the last 30 days that you can read.",
    );
    await expect(panel.getByRole("heading", { level: 3 })).toHaveText([
      "Today",
      "Yesterday",
      "This week",
      "Earlier",
    ]);
    const staging = panel.getByRole("listitem").filter({ hasText: "Where's the staging URL?" });
    await expect(staging).toContainText(
      "2 messages: too short to summarise, so a run reads the messages.",
    );
    await shoot(page, `memory-episodes-${theme}`);

    const opener = panel.getByRole("button", { name: "Huddle “Release sync”" });
    await opener.click();
    const drawer = page.getByRole("dialog", { name: "Huddle “Release sync”" });
    await expect(drawer.getByRole("region", { name: "Minutes" })).toContainText(
      "Releases move to Thursdays after the 14:00 check-in",
    );
    await expect(drawer).toContainText("Scout: answered");
    await expect(drawer.getByRole("region", { name: "Who took part" })).toContainText("You");
    await expect(drawer.getByRole("region", { name: "Actions" })).toContainText(
      "Renew the Windows signing certificate",
    );
    await expect(drawer.getByRole("region", { name: "Memories learned from it" })).toContainText(
      "Releases go out on Thursdays after the 14:00 check-in",
    );
    await expect(drawer).toBeFocused();
    await shoot(page, `memory-episode-drawer-${theme}`);
    if (theme === "dark") return;

    // Tab and Shift+Tab go round inside the drawer.
    const close = drawer.getByRole("button", { name: "Close" });
    const last = drawer.getByRole("button", { name: "Open the huddle's thread" });
    await page.keyboard.press("Tab");
    await expect(close).toBeFocused();
    await page.keyboard.press("Shift+Tab");
    await expect(last).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(close).toBeFocused();

    // Escape closes it, and the page keeps Settings open with focus back on the episode.
    await page.keyboard.press("Escape");
    await expect(drawer).toHaveCount(0);
    await expect(opener).toBeFocused();
    await expect(panel).toBeVisible();

    // A private place's drawer, and "Show" for one of its memories.
    await panel.getByRole("button", { name: "Thread “Changelog wording”" }).click();
    const changelog = page.getByRole("dialog", { name: "Thread “Changelog wording”" });
    await expect(changelog).toContainText(
      "Private. It's recalled only for people who can read #releases.",
    );
    const limit = changelog
      .getByRole("listitem")
      .filter({ hasText: "The history import takes at most 20 sessions at once." });
    await limit.getByRole("button", { name: "Show" }).click();
    await expect(changelog).toHaveCount(0);
    const list = page.getByRole("tabpanel", { name: "Memories" });
    await expect(
      list.getByRole("listitem").filter({ hasText: "The history import takes at most 20" }),
    ).toBeInViewport();
    expect(pageProblems).toEqual([]);
  });
}

for (const theme of ["light", "dark"] as const) {
  test(`a recall test asks once the message is quiet and at once for another asker (${theme})`, async ({
    page,
    standin,
    pageProblems,
  }) => {
    const seed = await signInAfterChatSeed(page, standin, { ...SETUP, theme });
    const mira = (await person(standin, MIRA)).memberId;
    const tomas = (await person(standin, TOMAS)).memberId;
    await openMemoryTab(page, /^Test recall/);
    const panel = page.getByRole("tabpanel", { name: "Test recall" });
    await expect(panel.getByRole("button", { name: "Asked by" })).toHaveText("Mira Okafor (you)");
    await expect(panel.getByRole("button", { name: "In" })).toHaveText("#general");
    await expect(panel.getByRole("region", { name: "Matches this message" })).toContainText(
      "Type a message to see what matches it.",
    );
    await expect.poll(() => recallQuestions(standin, seed.agentId)).toHaveLength(1);

    // Typing waits for 350 ms of quiet, then asks once.
    await pauseClock(page);
    const message = panel.getByRole("textbox", { name: "What you'd ask Scout" });
    await message.pressSequentially("How long does CI take for the desktop build?");
    await page.clock.runFor(349);
    expect(await recallQuestions(standin, seed.agentId)).toHaveLength(1);
    await page.clock.runFor(1);
    await page.clock.resume();
    const matches = panel.getByRole("region", { name: "Matches this message" });
    await expect(matches).toContainText(
      "CI takes about 12 minutes; the desktop build is the slow part.",
    );
    await expect(
      matches
        .getByRole("listitem")
        .filter({ hasText: "CI takes about 12 minutes" })
        .locator("mark"),
    ).toHaveText(["take", "desktop", "build"]);
    await shoot(page, `memory-recall-${theme}`);
    if (theme === "dark") return;

    // Another asker is asked about at once.
    await panel.getByRole("button", { name: "Asked by" }).click();
    await page.getByRole("option", { name: "Tomás Berg" }).click();
    await expect(
      panel.getByRole("textbox", { name: "What Tomás Berg would ask Scout" }),
    ).toBeVisible();
    const left = panel.getByRole("region", { name: "Left out, though they match" });
    await expect(left).toContainText("Release notes use plain past tense");
    await expect(panel.getByRole("region", { name: "Core" })).not.toContainText(
      "Mira prefers short bullet summaries",
    );
    expect(await recallQuestions(standin, seed.agentId)).toEqual([
      { askerId: mira, roomId: expect.any(String), message: "" },
      {
        askerId: mira,
        roomId: expect.any(String),
        message: "How long does CI take for the desktop build?",
      },
      {
        askerId: tomas,
        roomId: expect.any(String),
        message: "How long does CI take for the desktop build?",
      },
    ]);
    expect(pageProblems).toEqual([]);
  });
}
