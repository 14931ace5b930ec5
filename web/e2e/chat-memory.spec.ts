// The chat memory panel against the stand-in: teaching Scout something, forgetting with Undo
// (nothing reaches the server) and without (the forget is sent after the undo window), and a
// recall check.
import type { Page } from "@playwright/test";
import { openScoutChat, signInAfterChatSeed } from "./agent-fixtures";
import { expect, pauseClock, test, type Standin } from "./fixtures";

test.beforeEach(() => test.slow());

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

/** The requests under `prefix` that were more than reads. */
const sent = async (standin: Standin, prefix: string) =>
  (
    await standin.control<Recorded>(
      "GET",
      `/_control/recorded?prefix=${encodeURIComponent(prefix)}`,
    )
  ).calls
    .filter((c) => c.method !== "GET")
    .map(({ method, path, body }) => ({ method, path, body }));

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

test("Scout's chat memory: remember, forget with and without Undo, and a recall check", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await signInAfterChatSeed(page, standin, { clock: true });
  const memories = `/api/agents/${seed.agentId}/memories`;
  const chat = await openScoutChat(page);

  // The panel opens with focus and lists what Scout learned in this chat.
  const memoryButton = chat.getByRole("button", { name: /^What Scout remembers here/ });
  await memoryButton.click();
  const panel = page.getByRole("dialog", { name: "What Scout remembers here" });
  await expect(panel).toBeFocused();
  const here = panel.getByRole("region", { name: "From this chat" });
  const reviews = here.getByRole("listitem").filter({
    hasText: "Mira reviews release notes on Wednesday afternoons.",
  });
  await expect(reviews).toContainText("You added it");
  const forYou = panel.getByRole("region", { name: "Kept for you" });
  const keptBefore = Number(await forYou.locator(".pm-chat-memory__count").textContent());

  // Remember: Mira owns Scout, so it's kept for all her requests.
  await expect(panel.getByText("For your requests, wherever you ask Scout.")).toBeVisible();
  await panel.getByRole("textbox", { name: "Remember something" }).fill("I'm off on Fridays");
  await pauseClock(page);
  await panel.getByRole("button", { name: "Remember" }).click();
  await expect(toast(page, "Scout will remember it")).toBeVisible();
  await page.clock.resume();
  await expect(panel.getByRole("textbox", { name: "Remember something" })).toHaveValue("");
  await expect(forYou.locator(".pm-chat-memory__count")).toHaveText(String(keptBefore + 1));
  expect(await sent(standin, memories)).toEqual([
    { method: "POST", path: memories, body: { content: "I'm off on Fridays" } },
  ]);

  // Forget, then Undo within the window: the row comes back and nothing is sent.
  await pauseClock(page);
  await reviews
    .getByRole("button", { name: "Forget “Mira reviews release notes on Wednesday”" })
    .click();
  await expect(reviews).toHaveCount(0);
  await toast(page, "Scout will forget it").getByRole("button", { name: "Undo" }).click();
  // Pressing the toast's Undo leaves the panel open.
  await expect(panel).toBeVisible();
  await expect(reviews).toHaveCount(1);
  await page.clock.fastForward(10_000);
  expect((await sent(standin, memories)).filter((c) => c.method === "DELETE")).toEqual([]);

  // Forget without Undo: the forget goes out once the window has passed.
  await reviews
    .getByRole("button", { name: "Forget “Mira reviews release notes on Wednesday”" })
    .click();
  await expect(reviews).toHaveCount(0);
  await page.clock.fastForward(4_000);
  expect((await sent(standin, memories)).filter((c) => c.method === "DELETE")).toEqual([]);
  await page.clock.fastForward(600);
  await expect
    .poll(async () => (await sent(standin, memories)).filter((c) => c.method === "DELETE"))
    .toEqual([{ method: "DELETE", path: expect.stringMatching(`^${memories}/`), body: null }]);
  await expect(reviews).toHaveCount(0);

  // A recall check: one request once typing stops, with the matching words marked.
  await panel.getByRole("button", { name: "Check what it would recall for a question" }).click();
  const question = panel.getByRole("textbox", { name: "A question, as you'd ask Scout here" });
  await expect(question).toBeFocused();
  await expect(
    panel.getByText("Nothing is sent or counted: it shows what a run here would be given."),
  ).toBeVisible();
  await question.pressSequentially("Where do the draft release notes go?");
  await page.clock.fastForward(399);
  const test = `/api/agents/${seed.agentId}/memory/test`;
  expect(await sent(standin, test)).toEqual([]);
  await page.clock.fastForward(1);
  await expect
    .poll(() => sent(standin, test))
    .toEqual([
      {
        method: "POST",
        path: test,
        body: {
          askerId: expect.any(String),
          roomId: seed.chatId,
          message: "Where do the draft release notes go?",
        },
      },
    ]);
  const answer = panel.locator(".pm-chat-memory__answer");
  await expect(answer.locator("p").first()).toHaveText(
    "A run here gets 5 core memories and the 4 memories that match best. These match your question:",
  );
  const draft = answer.getByRole("listitem").filter({ hasText: "Draft release notes go in" });
  await expect(draft.locator("mark")).toHaveText(["draft", "release", "notes"]);
  await expect(answer.getByRole("listitem")).toHaveCount(4);
  await expect(answer).toContainText(
    "1 memory matches but isn't for a run here: Kept for Tomás in #general",
  );
  expect(pageProblems).toEqual([]);
});
