// Search (Ctrl+K) and sharing a thread publicly, against the stand-in.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import { setCapabilities, threadPanel } from "./conversation-fixtures";
import { openRoom, openSignedIn } from "./messages-fixtures";
import { screenshot } from "./screens";

const REPLY = "The launch checklist lives in the design doc, section three.";
const ROOT = "Where did we land on the launch checklist?";

interface PeopleSeed {
  generalId: string;
  rootId: string;
  replyId: string;
}

/** Nelka becomes @nelka, and #general gets a thread: Tomás asks, Nelka answers. */
const seedPeople = (standin: Standin) =>
  standin.control<PeopleSeed>("POST", "/_control/people/seed", {});

async function open(page: Page, standin: Standin) {
  await page.setViewportSize({ width: 1280, height: 820 });
  const seed = await seedPeople(standin);
  await openSignedIn(page, standin);
  await openRoom(page, "general");
  return seed;
}

/** Ctrl+K from outside the composer (inside it, Ctrl+K makes a link). */
async function pressSearchKey(page: Page) {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press("Control+k");
}

const searchDialog = (page: Page) => page.getByRole("dialog", { name: "Search Atlas" });

test.describe("search", () => {
  test('Ctrl+K "from:@nelka" lists her and opens her reply in its thread', async ({
    page,
    standin,
    pageProblems,
  }) => {
    const seed = await open(page, standin);
    await pressSearchKey(page);
    const dialog = searchDialog(page);
    await expect(dialog.getByRole("textbox", { name: "Search" })).toBeFocused();
    await page.keyboard.type("from:@nelka");

    const people = dialog.getByRole("group", { name: "People & agents" });
    await expect(people.getByRole("option")).toHaveCount(1);
    await expect(people.getByRole("option")).toContainText("Nelka Dev");
    const messages = dialog.getByRole("group", { name: /^Messages · / });
    const found = messages.getByRole("option").filter({ hasText: "section three" });
    await expect(found).toContainText("#general · in thread");

    // Down from the person to her reply, then Enter.
    await page.keyboard.press("ArrowDown");
    await expect(found).toHaveAttribute("aria-selected", "true");
    await expect(found).toContainText("Jump");
    await page.keyboard.press("Enter");

    await expect(dialog).toBeHidden();
    const thread = threadPanel(page);
    await expect(thread).toContainText(ROOT);
    await expect(thread.locator(`[id="message-${seed.replyId}"]`)).toContainText(REPLY);
    expect(pageProblems).toEqual([]);
  });

  test("Ctrl+F searches only the open room, and the chip lifts the scope", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    await page.keyboard.press("Control+f");
    const field = searchDialog(page).getByRole("textbox", { name: "Search" });
    await expect(field).toHaveAttribute("placeholder", "Search messages in #general");
    await page.keyboard.type("checklist");
    await expect(
      searchDialog(page).getByRole("group", { name: "Messages · 2" }).getByRole("option"),
    ).toHaveCount(2);
    await searchDialog(page).getByTitle("Search everywhere").click();
    await expect(field).toHaveAttribute("placeholder", "Search messages, rooms, people and agents");
    await page.keyboard.press("Escape");
    await expect(searchDialog(page)).toBeHidden();
  });
});

test.describe("sharing a thread", () => {
  test("make a public link to a thread and copy it", async ({ page, standin, bridge }) => {
    const copied: string[] = [];
    bridge.handle("plugin:clipboard|write_text", (args) => {
      copied.push((args as { text: string }).text);
    });
    await bridge.install();
    await setCapabilities(standin, { publicLinks: true });
    await open(page, standin);

    // The root has a reply, so search opens it as a thread.
    await pressSearchKey(page);
    await page.keyboard.type("where did we land");
    const root = searchDialog(page).getByRole("option").filter({ hasText: "Where did we land" });
    await expect(root).toHaveAttribute("aria-selected", "true");
    await page.keyboard.press("Enter");
    const thread = threadPanel(page);
    await expect(thread).toContainText(REPLY);

    await thread.getByRole("button", { name: "Share this thread publicly" }).click();
    const dialog = page.getByRole("dialog", { name: "Share this thread publicly" });
    await expect(dialog).toContainText("Thread in #general");
    await expect(dialog).toContainText(REPLY);
    await expect(dialog).toContainText("Stops working at the end of");
    await dialog.getByRole("button", { name: "Make the link" }).click();

    await expect(dialog).toContainText("Anyone with this link can see it until");
    const address = await dialog.getByRole("textbox", { name: "Link" }).inputValue();
    expect(address).toContain(`${standin.url}/api/public/`);
    await dialog.getByRole("button", { name: "Copy", exact: true }).click();
    await expect(page.getByText("Link copied", { exact: true })).toBeVisible();
    expect(copied).toEqual([address]);
    await expect(dialog.getByRole("region", { name: "Links to this thread" })).toContainText(
      "Made by you",
    );

    // The address works without signing in.
    const publicPage = await (await fetch(address)).text();
    expect(publicPage).toContain("section three");
  });
});

for (const theme of ["light", "dark"] as const) {
  test(`search screenshot, ${theme}`, async ({ page, standin }) => {
    await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
    await open(page, standin);
    await page.evaluate(() => document.fonts.ready);
    await pressSearchKey(page);
    await page.keyboard.type("from:@nelka");
    await expect(
      searchDialog(page)
        .getByRole("group", { name: /^Messages · / })
        .getByRole("option"),
    ).not.toHaveCount(0);
    await screenshot(page, `search-${theme}`);
  });
}
