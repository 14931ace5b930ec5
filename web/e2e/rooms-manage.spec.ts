// Room management against the stand-in: pins from the header, archiving with Undo, moving a room
// to another workspace and opening it there, deleting with "#name", and Room details.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import {
  MIRA,
  mainComposer,
  mainView,
  openFromSidebar,
  seedConversations,
} from "./conversation-fixtures";
import { openRoom, openSignedIn, person, postAs, roomIdOf, row } from "./messages-fixtures";
import { screenshot } from "./screens";

const toast = (page: Page, text: string) => page.getByRole("status").filter({ hasText: text });
const roomOptions = (page: Page) => mainView(page).getByRole("button", { name: "Room options" });

async function chooseOption(page: Page, name: string) {
  await roomOptions(page).click();
  await page.getByRole("menu", { name: "Room options" }).getByRole("menuitem", { name }).click();
}

/** A public room Mira makes over REST, so she may archive, move and delete it. */
async function miraRoom(standin: Standin, name: string) {
  const mira = await person(standin, MIRA);
  await mira.call("POST", "/api/rooms", {
    name,
    topic: "Plans for the quarter",
    private: false,
    memberIds: [],
    agentIds: [],
  });
  return mira;
}

test.describe("room management", () => {
  test("pin, Jump to it from the header, and Unpin", async ({ page, standin, pageProblems }) => {
    await page.setViewportSize({ width: 1280, height: 720 });
    const pinned = await postAs(
      standin,
      "tomas@example.com",
      "general",
      "Launch checklist lives here",
    );
    for (let i = 1; i <= 30; i++) {
      await postAs(standin, "tomas@example.com", "general", `Filler message ${i}`);
    }
    const mira = await person(standin, MIRA);
    await mira.call("POST", `/api/messages/${pinned}/pin`);
    await openSignedIn(page, standin);
    await openRoom(page, "general");
    await expect(row(page, pinned)).not.toBeInViewport();

    await mainView(page).getByRole("button", { name: "Pinned (1)" }).click();
    const popover = page.getByRole("region", { name: "Pinned in #general" });
    await expect(popover.getByText("1 message · newest first")).toBeVisible();
    await expect(popover.getByText("Launch checklist lives here")).toBeVisible();
    await expect(popover.getByText(/^Pinned by Mira · today, /)).toBeVisible();
    await popover.getByRole("button", { name: "Jump" }).click();
    await expect(popover).toBeHidden();
    await expect(row(page, pinned)).toBeInViewport();

    await mainView(page).getByRole("button", { name: "Pinned (1)" }).click();
    await popover.getByRole("button", { name: "Unpin" }).click();
    await expect(toast(page, "Unpinned")).toBeVisible();
    // The server's "pin.changed" drops the list; the open pop-over loads it again.
    await expect(popover.getByText("Nothing pinned yet.")).toBeVisible();
    await expect(mainView(page).getByRole("button", { name: "Pinned", exact: true })).toBeVisible();
    expect(pageProblems).toEqual([]);
  });

  test("archive and Undo, archive again, then delete with #name", async ({
    page,
    standin,
    pageProblems,
  }) => {
    await miraRoom(standin, "q3-plans");
    await openSignedIn(page, standin);
    await openFromSidebar(page, "q3-plans");

    await chooseOption(page, "Archive room…");
    const archive = page.getByRole("dialog", { name: "Archive #q3-plans?" });
    await expect(archive.getByText("Agents and automations stop working in it.")).toBeVisible();
    await archive.getByRole("button", { name: "Archive room" }).click();
    await expect(archive).toBeHidden();
    await expect(
      mainView(page).getByText("This room is archived. Restore it to post."),
    ).toBeVisible();
    await toast(page, "Archived #q3-plans").getByRole("button", { name: "Undo" }).click();
    await expect(toast(page, "Restored #q3-plans")).toBeVisible();
    await expect(mainComposer(page)).toBeVisible();

    await chooseOption(page, "Archive room…");
    await page.getByRole("dialog").getByRole("button", { name: "Archive room" }).click();
    const bar = mainView(page).locator(".pm-archived");
    await bar.getByRole("button", { name: "Delete" }).click();
    const remove = page.getByRole("dialog", { name: "Delete #q3-plans?" });
    const field = remove.getByLabel("Type q3-plans to confirm");
    await field.fill("Q3-plans");
    await expect(remove.getByRole("button", { name: "Delete room" })).toBeDisabled();
    await field.fill("#q3-plans");
    await remove.getByRole("button", { name: "Delete room" }).click();
    await expect(toast(page, "Deleted #q3-plans")).toBeVisible();
    // The server's "conversation.removed" takes it out of the sidebar.
    await expect(
      page.getByRole("complementary", { name: "Sidebar" }).getByText("q3-plans", { exact: true }),
    ).toHaveCount(0);
    expect(pageProblems).toEqual([]);
  });

  test('move to "Birch Studio" and "Open it" there', async ({ page, standin, pageProblems }) => {
    const mira = await miraRoom(standin, "q3-plans");
    const general = await mira.call<{ id: string; name: string }[]>("GET", "/api/conversations");
    const room = general.find((c) => c.name === "q3-plans")!;
    await mira.call("POST", `/api/rooms/${room.id}/messages`, { body: "Kickoff on Monday" });
    await openSignedIn(page, standin);
    await openFromSidebar(page, "q3-plans");

    await chooseOption(page, "Move to another workspace…");
    const move = page.getByRole("dialog", { name: "Move #q3-plans to another workspace" });
    await expect(move.getByText(/people who are also in Birch Studio\./)).toBeVisible();
    await expect(
      move.getByRole("switch", { name: "Archive the original afterwards" }),
    ).toBeChecked();
    await move.getByRole("button", { name: "Move" }).click();
    const moved = page.getByRole("dialog", { name: "Moved to Birch Studio" });
    await expect(moved.getByText(/^Moved 1 message\./)).toBeVisible();
    await expect(
      moved.getByText("It is #q3-plans there, and the original is archived here."),
    ).toBeVisible();
    await moved.getByRole("button", { name: "Open it" }).click();

    await expect(toast(page, "Opened #q3-plans in Birch Studio")).toBeVisible();
    await expect(page.getByRole("button", { name: "Switch workspace" })).toContainText(
      "Birch Studio",
    );
    await expect(page.getByRole("main", { name: "Conversation q3-plans" })).toBeVisible();
    await expect(mainView(page).getByText("Kickoff on Monday")).toBeVisible();
    expect(pageProblems).toEqual([]);
  });

  for (const theme of ["light", "dark"] as const) {
    test(`room details screenshot, ${theme}`, async ({ page, standin, pageProblems }) => {
      await page.setViewportSize({ width: 1280, height: 820 });
      await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
      // A private room with an agent in it shows every section.
      await seedConversations(standin);
      const mira = await person(standin, MIRA);
      const members = await mira.call<{ id: string; displayName: string }[]>("GET", "/api/members");
      const scout = members.find((m) => m.displayName === "Scout")!;
      const secret = await roomIdOf(standin, "secret-plans");
      await mira.call("POST", `/api/rooms/${secret}/agents`, { agentId: scout.id, scope: "all" });
      await openSignedIn(page, standin);
      await openFromSidebar(page, "secret-plans");
      await chooseOption(page, "Room details…");
      const details = page.getByRole("dialog", { name: "#secret-plans details" });
      await expect(details.getByText("Reads everything here · added by you")).toBeVisible();
      await page.evaluate(() => document.fonts.ready);
      await screenshot(page, `room-details-${theme}`);
      expect(pageProblems).toEqual([]);
    });
  }
});
