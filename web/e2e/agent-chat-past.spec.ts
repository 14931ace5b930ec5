// An agent chat's share and history: the chat copied as Markdown (the clipboard's exact text),
// the last answer shared to #general and opened there, a new conversation started, the old one
// reopened from Past conversations and continued.
import type { Page } from "@playwright/test";
import { NOON_ZONE, OFFSET_HOURS, openScoutChat, signInAfterChatSeed } from "./agent-fixtures";
import { MIRA, mainComposer, mainView } from "./conversation-fixtures";
import { expect, test, whileClockPaused, type Standin } from "./fixtures";
import { person } from "./messages-fixtures";
import { screenshot } from "./screens";

test.beforeEach(() => test.slow());

test.use({ permissions: ["clipboard-read", "clipboard-write"], timezoneId: NOON_ZONE });

/** "9:05 AM" in the page's zone, as the chat writes times. */
function timeOf(iso: string | number): string {
  const local = new Date(new Date(iso).getTime() + OFFSET_HOURS * 3_600_000);
  const h = local.getUTCHours();
  const minutes = String(local.getUTCMinutes()).padStart(2, "0");
  return `${h % 12 === 0 ? 12 : h % 12}:${minutes} ${h < 12 ? "AM" : "PM"}`;
}

interface RunRecord {
  id: string;
  status: string;
  triggerMessageId: string;
}

interface Recorded {
  calls: { method: string; path: string; body: unknown }[];
}

interface Stored {
  id: string;
  body: string;
  kind: string;
  authorMemberId: string | null;
  createdAt: string;
}

const ASK = "Which release notes are still missing for 0.7?";
const ANSWER =
  "Two are missing: the **icons** change and the signing-cert renewal. Everything else is written up.";
const ANSWER_TEXT =
  "Two are missing: the icons change and the signing-cert renewal. Everything else is written up.";

const toast = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

async function menuItem(page: Page, menu: "Share" | "Chat options", item: string) {
  await mainView(page).getByRole("button", { name: menu, exact: true }).click();
  await page.getByRole("menu", { name: menu }).getByRole("menuitem", { name: item }).click();
}

const newestRun = async (standin: Standin) =>
  (await standin.control<{ runs: RunRecord[] }>("GET", "/_control/runs")).runs.at(-1) ?? null;

test("a chat is copied, its answer shared, and an earlier conversation reopened and continued", async ({
  page,
  standin,
  pageProblems,
}) => {
  const seed = await signInAfterChatSeed(page, standin, { clock: true });
  const mira = await person(standin, MIRA);
  const chat = await openScoutChat(page);

  // Mira asks; Scout answers in the chat.
  await mainComposer(page).click();
  await page.keyboard.type(ASK);
  await page.keyboard.press("Enter");
  await expect.poll(async () => (await newestRun(standin))?.status).toBe("queued");
  const run = (await newestRun(standin))!;
  await standin.control("POST", `/_control/runs/${run.id}/reply`, { body: ANSWER });
  await expect(chat.getByText(/^Two are missing:/)).toBeVisible();

  // Copy chat as Markdown: the exact text, times in the page's zone.
  const stored = await mira.call<Stored[]>("GET", `/api/rooms/${seed.chatId}/messages`);
  const [asked, answered] = stored.filter((m) => m.kind === "message");
  expect([asked?.body, answered?.body]).toEqual([ASK, ANSWER]);
  let copiedAt = 0;
  await whileClockPaused(page, async () => {
    copiedAt = await page.evaluate(() => Date.now());
    await menuItem(page, "Share", "Copy chat as Markdown");
    await expect(toast(page, "Chat copied as Markdown")).toBeVisible();
  });
  const askTime = timeOf(asked!.createdAt);
  const answerTime = timeOf(answered!.createdAt);
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    [
      "# Private chat with Scout (@scout)",
      `_Atlas · copied Today, ${timeOf(copiedAt)}_`,
      `## Today, ${askTime}`,
      "",
      `**Mira Okafor** · ${askTime}`,
      ASK,
      ...(answerTime === askTime ? [] : [`## Today, ${answerTime}`]),
      "",
      `**Scout** · ${answerTime}`,
      ANSWER,
      "",
    ].join("\n"),
  );

  // Share the last answer to #general, then open it there.
  await menuItem(page, "Share", "Share last answer to a room…");
  const dialog = page.getByRole("dialog", { name: "Share Scout's answer" });
  await expect(dialog.locator("blockquote")).toHaveText(ANSWER_TEXT);
  await expect(dialog.getByRole("radio", { name: "#general" })).toBeChecked();
  await screenshot(page, "agent-chat-past-share-answer");
  await whileClockPaused(page, async () => {
    await dialog.getByRole("button", { name: "Share in #general" }).click();
    await expect(dialog).toBeHidden();
    await toast(page, "Shared in #general").getByRole("button", { name: "Open" }).click();
  });
  const general = page.getByRole("main", { name: "Conversation general" });
  await expect(general.getByText("Shared from my private chat with Scout:")).toBeVisible();
  await expect(general.getByText(/^Two are missing:/)).toBeVisible();
  const shares = await standin.control<Recorded>(
    "GET",
    `/_control/recorded?prefix=${encodeURIComponent(`/api/agent-chats/${seed.chatId}/share`)}`,
  );
  expect(shares.calls.map((c) => c.body)).toEqual([
    { messageId: answered!.id, toRoomId: expect.any(String) },
  ]);

  // A new conversation: the chat starts empty.
  await openScoutChat(page);
  await whileClockPaused(page, async () => {
    await menuItem(page, "Chat options", "Start a new conversation");
    await expect(
      toast(
        page,
        "New conversation. Scout starts fresh; the last one is under Past conversations.",
      ),
    ).toBeVisible();
  });
  await expect(chat.getByText("Ask Scout anything.")).toBeVisible();
  await expect(chat.getByText(/^Two are missing:/)).toBeHidden();

  // Reopen the earlier one from Past conversations; it's dated from when it started.
  const listed = await mira.call<{ id: string; title: string; startedAt: string }[]>(
    "GET",
    `/api/agent-chats/${seed.chatId}/conversations`,
  );
  const started = `Today, ${timeOf(listed.find((c) => c.title === ASK)!.startedAt)}`;
  await menuItem(page, "Chat options", "Past conversations…");
  const past = page.getByRole("dialog", { name: "Past conversations" });
  const row = past.getByRole("button", { name: new RegExp(`^${ASK.replace(/[.?]/g, "\\$&")}`) });
  await expect(row).toContainText(`${started} · 2 messages`);
  await expect(past.getByRole("button", { name: /· current$/ })).toHaveCount(1);
  await row.click();
  await expect(past).toBeHidden();
  await expect(chat.getByText(`Earlier conversation · ${started} · ${ASK}`)).toBeVisible();
  await expect(chat.getByText(/^Two are missing:/)).toBeVisible();
  await expect(
    chat.getByRole("textbox", { name: "Continue this conversation to reply in it." }),
  ).toBeVisible();
  await screenshot(page, "agent-chat-past-conversation");

  // Continue it: the banner goes and the conversation is the chat's own again.
  await whileClockPaused(page, async () => {
    await chat.getByRole("button", { name: "Continue this conversation" }).click();
    await expect(
      toast(page, `Back in “${ASK}”. Scout picks up its session from your next message.`),
    ).toBeVisible();
  });
  await expect(chat.getByText(/^Earlier conversation ·/)).toBeHidden();
  await expect(chat.getByText(/^Two are missing:/)).toBeVisible();
  await expect(chat.getByRole("textbox", { name: "Ask Scout anything…" })).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("an imported conversation is taken back out of the chat", async ({
  page,
  standin,
  pageProblems,
}) => {
  const TITLE = "Tidy up the settings dialog";
  const seed = await signInAfterChatSeed(page, standin, { clock: true });
  const chat = await openScoutChat(page);

  await menuItem(page, "Chat options", "Past conversations…");
  const past = page.getByRole("dialog", { name: "Past conversations" });
  await past.getByRole("button", { name: new RegExp(`^${TITLE}.* · from Codex$`) }).click();
  const banner = chat.getByRole("status").filter({ hasText: "Imported from Codex" });
  await expect(banner).toContainText(`Imported from Codex · `);
  await expect(banner).toContainText(` · ${TITLE}`);
  await expect(banner).toContainText(" on Mira's laptop.");
  await screenshot(page, "agent-chat-past-import");

  await banner.getByRole("button", { name: "Remove" }).click();
  await whileClockPaused(page, async () => {
    await banner.getByRole("button", { name: "Take it out of this chat" }).click();
    await expect(
      toast(page, `Took “${TITLE}” out of this chat. It's still on Mira's laptop.`),
    ).toBeVisible();
  });
  await expect(banner).toBeHidden();
  const removed = await standin.control<Recorded>(
    "GET",
    `/_control/recorded?prefix=${encodeURIComponent(`/api/agent-chats/${seed.chatId}/history/imports/`)}`,
  );
  expect(removed.calls.map((c) => c.method)).toEqual(["DELETE"]);

  await menuItem(page, "Chat options", "Past conversations…");
  await expect(
    past.getByRole("button", { name: /^Wire up the release notes generator/ }),
  ).toBeVisible();
  await expect(past.getByRole("button", { name: new RegExp(`^${TITLE}`) })).toHaveCount(0);
  expect(pageProblems).toEqual([]);
});
