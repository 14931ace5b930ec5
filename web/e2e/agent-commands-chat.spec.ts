// The agent chat and private-answer commands end to end against the stand-in: /catchup asking
// once which agent and remembering it, /model with Undo in Scout's chat, /remember and /grant
// with Undo, and /tldr and /draft finishing with the agent's text.
import type { Page } from "@playwright/test";
import { openScoutChat, seedAgentWork, toastWith } from "./agent-fixtures";
import {
  MIRA,
  TOMAS,
  commandCalls,
  mainComposer,
  outcomePanel,
  typeAndSend,
} from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openRoom, openSignedIn, postAs, type Person } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** Mira in #general, after Tomás wrote something there. */
async function miraInGeneral(page: Page, standin: Standin): Promise<Person> {
  await postAs(standin, TOMAS, "general", "The release moved to Thursday: the API review slipped.");
  const mira = await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  return mira;
}

/** The coming Friday (a week on when it is Friday), at its last second. */
function comingFriday(now: Date): { end: Date; phrase: string } {
  const ahead = (5 - now.getDay() + 7) % 7 || 7;
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate() + ahead, 23, 59, 59);
  const month = end.toLocaleString("en-US", { month: "short" });
  const phrase = ahead === 1 ? "tomorrow" : ahead < 7 ? "Fri" : `${month} ${end.getDate()}`;
  return { end, phrase };
}

test("/catchup with no default agent asks which once and remembers it", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentWork(standin);
  await miraInGeneral(page, standin);

  await typeAndSend(page, "/catchup");
  const panel = outcomePanel(page);
  await expect(panel).toContainText("Which agent catches you up?");
  await expect(panel).toContainText(
    "It answers in your private chat with it. Pellmora remembers your pick.",
  );
  await panel.getByRole("button", { name: /Scout/ }).click();
  const toast = toastWith(page, "Scout is catching you up on #general, in your private chat.");
  await expect(toast).toBeVisible();
  const calls = await commandCalls(standin, "catchup");
  expect(calls.at(-1)!.body).toMatchObject({ agentId, remember: true, threadRootId: null });

  // The second time the remembered agent answers without asking.
  await typeAndSend(page, "/catchup");
  await expect
    .poll(async () => (await commandCalls(standin, "catchup")).length)
    .toBe(calls.length + 1);
  expect((await commandCalls(standin, "catchup")).at(-1)!.body).toMatchObject({
    agentId: null,
    remember: false,
  });
  await expect(
    toastWith(page, "Scout is catching you up on #general, in your private chat."),
  ).toBeVisible();
  await expect(panel).toHaveCount(0);

  await toastWith(page, "Scout is catching you up")
    .getByRole("button", { name: "Open chat" })
    .click();
  await expect(page.getByRole("main", { name: "Conversation Scout" })).toBeVisible();
});

test("/model shows, sets opus and Undo goes back in Scout's chat", async ({ page, standin }) => {
  const { chatId } = await seedAgentWork(standin);
  const mira = await openSignedIn(page, standin, MIRA);
  await openScoutChat(page);
  const model = () =>
    mira.call<{ model: string | null }>("GET", `/api/agent-chats/${chatId}/model`);

  await typeAndSend(page, "/model");
  await expect(toastWith(page, "This chat uses Scout's own model")).toBeVisible();

  await typeAndSend(page, "/model opus");
  const set = toastWith(page, "This chat now uses opus.");
  await expect(set).toBeVisible();
  await expect.poll(async () => (await model()).model).toBe("opus");
  await set.getByRole("button", { name: "Undo" }).click();
  await expect.poll(async () => (await model()).model).toBeNull();

  await typeAndSend(page, "/model two words");
  await expect(outcomePanel(page)).toContainText(
    "That isn't a model name. Try /model sonnet, /model opus or /model default.",
  );
});

test("/remember and /grant with Undo", async ({ page, standin }) => {
  const { agentId } = await seedAgentWork(standin);
  const mira = await openSignedIn(page, standin, MIRA);
  await openRoom(page, "general");
  const memories = () =>
    mira
      .call<{ content: string }[]>("GET", `/api/agents/${agentId}/memories`)
      .then((list) => list.map((m) => m.content));

  await typeAndSend(page, "/remember @scout Staging deploys happen on Tuesdays");
  const remembered = toastWith(page, "Scout will remember that.");
  await expect(remembered).toBeVisible();
  await expect.poll(memories).toContain("Staging deploys happen on Tuesdays");
  await remembered.getByRole("button", { name: "Undo" }).click();
  await expect.poll(memories).not.toContain("Staging deploys happen on Tuesdays");

  const friday = comingFriday(new Date());
  const grants = () =>
    mira.call<{ text: string; expiresAt: string }[]>("GET", `/api/agents/${agentId}/grants`);
  await typeAndSend(page, "/grant @scout You may restart staging until Fri");
  const granted = toastWith(
    page,
    `Granted until ${friday.phrase}. It's in Scout's Memory › Permissions.`,
  );
  await expect(granted).toBeVisible();
  const [grant] = await grants();
  expect(grant!.text).toBe("You may restart staging");
  // The whole Friday, its last minute included.
  expect(new Date(grant!.expiresAt).getTime()).toBe(friday.end.getTime());
  await granted.getByRole("button", { name: "Undo" }).click();
  await expect.poll(async () => (await grants()).length).toBe(0);
});

test("/tldr asks which agent, then shows its summary; /draft fills the box", async ({
  page,
  standin,
}) => {
  await seedAgentWork(standin);
  const mira = await miraInGeneral(page, standin);

  await typeAndSend(page, "/tldr");
  const panel = outcomePanel(page);
  await expect(panel).toContainText("Which agent helps you with this?");
  await panel.getByRole("button", { name: /Scout/ }).click();
  await expect(panel).toContainText("Scout's summary");
  await expect(panel.locator("strong")).toHaveText("In short:");
  await expect(panel).toContainText("The release moved to Thursday: the API review slipped.");
  await expect(panel).toContainText("Only you see this. Nothing was posted.");
  await panel.getByRole("button", { name: "Close" }).click();
  // A shown answer leaves the command in the box.
  await expect(mainComposer(page)).toHaveText("/tldr");
  await mainComposer(page).click();
  await page.keyboard.press("ControlOrMeta+a");
  await page.keyboard.press("Backspace");

  // The pick is remembered: /draft asks no more, and its draft lands in the box.
  await typeAndSend(page, "/draft");
  await expect(mainComposer(page)).toHaveText(
    "Thanks, Tomás! I'll look into it today and get back to you.",
  );
  const drafts = await commandCalls(standin, "ephemeral");
  expect(drafts.map((c) => [c.body?.kind, c.body?.remember])).toEqual([
    ["tldr", true],
    ["draft", false],
  ]);
  expect(drafts.every((c) => c.memberId === mira.memberId)).toBe(true);
});
