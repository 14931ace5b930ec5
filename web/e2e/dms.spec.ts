// Direct messages and private rooms end to end against the stand-in: the check before a
// message reaches people outside a private room, bringing an agent in, starting a
// conversation, and archiving and restoring a group conversation.
import type { Page } from "@playwright/test";
import { expect, test, type Standin } from "./fixtures";
import {
  MIRA,
  mainComposer,
  mainView,
  openFromSidebar,
  seedConversations,
  storedMessages,
  typeAndSend,
} from "./conversation-fixtures";
import { openRoom, openSignedIn } from "./messages-fixtures";

interface StandinConversation {
  id: string;
  memberIds: string[];
  agents?: { memberId: string }[];
  archivedAt?: string | null;
}

const conversationOnStandin = async (standin: Standin, id: string) =>
  (
    await standin.control<{ conversations: StandinConversation[] }>("GET", "/_control/state")
  ).conversations.find((c) => c.id === id)!;

async function open(page: Page, standin: Standin) {
  await page.setViewportSize({ width: 1280, height: 820 });
  const seed = await seedConversations(standin);
  const mira = await openSignedIn(page, standin, MIRA);
  return { ...seed, mira };
}

const prompt = (page: Page) =>
  page.getByRole("dialog", { name: "Nelka isn't in #hideout. Add them?" });

test.describe("a private room", () => {
  test("mentioning someone outside it: Cancel, Send without adding, Add and send", async ({
    page,
    standin,
    pageProblems,
  }) => {
    const { ids, members, mira } = await open(page, standin);
    const hideout = ids.hideout!;
    const nelka = members["nelka-dev"]!;
    const bodies = () => storedMessages(mira, hideout).then((list) => list.map((m) => m.body));
    await openRoom(page, "hideout");

    await typeAndSend(page, "@nelka-dev have a look at the plan");
    await expect(prompt(page)).toBeVisible();
    await expect(prompt(page)).toContainText(
      "#hideout is private: Nelka won't see this message or be notified unless added. Once added, they can read everything said here.",
    );
    await expect(prompt(page).getByRole("button", { name: "Add and send" })).toBeFocused();
    await prompt(page).getByRole("button", { name: "Cancel" }).click();
    await expect(prompt(page)).toBeHidden();
    // Not sent: the text stays in the composer.
    await expect(mainComposer(page)).toContainText("have a look at the plan");
    expect(await bodies()).toEqual([]);

    await mainComposer(page).click();
    await page.keyboard.press("Enter");
    await prompt(page).getByRole("button", { name: "Send without adding" }).click();
    await expect.poll(bodies).toEqual(["@nelka-dev have a look at the plan"]);
    expect((await conversationOnStandin(standin, hideout)).memberIds).not.toContain(nelka);

    await typeAndSend(page, "@nelka-dev welcome in");
    await page.keyboard.press("Enter");
    await expect(prompt(page)).toBeHidden();
    await expect
      .poll(async () => (await conversationOnStandin(standin, hideout)).memberIds)
      .toContain(nelka);
    await expect.poll(bodies).toContain("@nelka-dev welcome in");
    expect(pageProblems).toEqual([]);
  });

  test("with a person and an agent: ask about the person, then bring the agent in", async ({
    page,
    standin,
    pageProblems,
  }) => {
    const { ids, members, mira } = await open(page, standin);
    const hideout = ids.hideout!;
    await openRoom(page, "hideout");

    await typeAndSend(page, "@scout price a nightly backup with @nelka-dev today");
    await prompt(page).getByRole("button", { name: "Add and send" }).click();
    const dialog = page.getByRole("dialog", { name: "Bring in an agent" });
    await expect(dialog).toBeVisible();
    await expect(dialog).toContainText("to #hideout, a private room");
    await expect(dialog.getByRole("radio", { name: /Scout/ })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    await expect(dialog.getByRole("textbox", { name: "Brief for Scout" })).toHaveValue(
      "price a nightly backup with @nelka-dev today",
    );
    await expect(dialog).toContainText(
      "Posted as your message, so everyone in #hideout sees the ask. Optional.",
    );
    // Nothing was sent yet, but Nelka is in.
    expect(await storedMessages(mira, hideout)).toEqual([]);
    await expect
      .poll(async () => (await conversationOnStandin(standin, hideout)).memberIds)
      .toContain(members["nelka-dev"]);

    await dialog.getByRole("radio", { name: "Only new" }).check();
    await dialog.getByRole("textbox", { name: "Brief for Scout" }).press("Control+Enter");
    await expect(dialog).toBeHidden();
    await expect
      .poll(async () => (await conversationOnStandin(standin, hideout)).agents)
      .toEqual([expect.objectContaining({ memberId: members.scout })]);
    await expect
      .poll(() => storedMessages(mira, hideout).then((list) => list.map((m) => m.body)))
      .toEqual(["price a nightly backup with @nelka-dev today"]);
    expect(pageProblems).toEqual([]);
  });
});

test.describe("direct messages", () => {
  test("new message: yourself, an existing group, and a new conversation", async ({
    page,
    standin,
  }) => {
    await open(page, standin);
    const sidebar = page.getByRole("complementary", { name: "Sidebar" });
    const dialog = page.getByRole("dialog", { name: "New message" });
    const search = dialog.getByRole("combobox");

    await sidebar.getByRole("button", { name: "New direct message" }).click();
    await expect(search).toBeFocused();
    await expect(dialog.getByText("Recent")).toBeVisible();
    await search.fill("you");
    await page.keyboard.press("Enter");
    await expect(dialog.getByRole("button", { name: "Message yourself" })).toBeVisible();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("main", { name: "Conversation Mira Okafor (you)" })).toBeVisible();

    await sidebar.getByRole("button", { name: "New direct message" }).click();
    await search.fill("@toma");
    await expect(dialog.getByRole("option")).toHaveCount(1);
    await page.keyboard.press("Enter");
    await expect(dialog.getByRole("button", { name: "Remove Tomás Berg" })).toBeVisible();
    await search.fill("nelka");
    await page.keyboard.press("Enter");
    await expect(dialog.getByRole("button", { name: "Remove Nelka Dev" })).toBeVisible();
    await expect(
      dialog.getByText("A group conversation. You can bring agents in once it's started."),
    ).toBeVisible();
    await expect(dialog.getByRole("button", { name: "Open conversation" })).toBeVisible();
    await page.keyboard.press("Backspace");
    await expect(dialog.getByRole("button", { name: "Remove Nelka Dev" })).toHaveCount(0);
    await expect(dialog.getByText("Pick a few people for a group.")).toBeVisible();
    // Mira and Tomás already have a conversation.
    await expect(dialog.getByRole("button", { name: "Open conversation" })).toBeVisible();
    await page.keyboard.press("Control+Enter");
    await expect(page.getByRole("main", { name: "Conversation Tomás" })).toBeVisible();
  });

  test("a group conversation archived and restored", async ({ page, standin, pageProblems }) => {
    const { ids } = await open(page, standin);
    const group = ids["group-three"]!;
    const sidebar = page.getByRole("complementary", { name: "Sidebar" });
    await openFromSidebar(page, "Tomás and Nelka");

    await mainView(page).getByRole("button", { name: "Conversation options" }).click();
    await page.getByRole("menuitem", { name: "Archive conversation" }).click();
    await expect(
      page.getByText("Archived Tomás and Nelka. Restore it from Direct messages › Archived."),
    ).toBeVisible();
    await expect
      .poll(async () => (await conversationOnStandin(standin, group)).archivedAt)
      .toBeTruthy();
    const entry = sidebar
      .getByRole("region", { name: "Direct messages" })
      .getByRole("button", { name: "Tomás and Nelka" });
    await expect(entry).toHaveCount(0);

    await sidebar.getByRole("button", { name: "Archived conversations" }).click();
    const archived = page.getByRole("dialog", { name: "Archived conversations" });
    const row = archived.getByRole("listitem").filter({ hasText: "Tomás and Nelka" });
    await expect(row).toContainText(/Archived today/);
    await row.getByRole("button", { name: "Restore" }).click();
    await expect(page.getByText("Restored Tomás and Nelka for everyone in it.")).toBeVisible();
    await expect(row).toHaveCount(0);
    await expect
      .poll(async () => (await conversationOnStandin(standin, group)).archivedAt)
      .toBeFalsy();
    await archived.getByRole("button", { name: "Close" }).click();
    await expect(entry).toHaveCount(1);
    expect(pageProblems).toEqual([]);
  });
});
