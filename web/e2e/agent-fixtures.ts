// Helpers for the agent chat and memory flows: the stand-in's chat seed (Scout, Mira's chat
// with it, its memories and episodes), signing in after it, and opening Scout's chat or memory.
import { expect, type Locator, type Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { openSignedIn } from "./messages-fixtures";
import { openSettingsEntry } from "./session";
import type { Standin } from "./standin";

export interface ChatSeed {
  chatId: string;
  agentId: string;
  gatewayId: string;
}

/** Sets up (or resets) Scout, its computers, memories and episodes, and Mira's chat with it. */
export const seedAgentChat = (standin: Standin) =>
  standin.control<ChatSeed>("POST", "/_control/agents/chat-seed", {});

export interface SignInSetup {
  /** Who signs in; Mira, Scout's owner, when not given. */
  email?: string;
  theme?: "light" | "dark";
  viewport?: { width: number; height: number };
  /** Installs the page clock before the page opens. */
  clock?: boolean;
}

/** Seeds the chat, then opens the app signed in. */
export async function signInAfterChatSeed(
  page: Page,
  standin: Standin,
  { email = MIRA, theme, viewport, clock = false }: SignInSetup = {},
): Promise<ChatSeed> {
  const seed = await seedAgentChat(standin);
  if (viewport) await page.setViewportSize(viewport);
  if (theme) await page.addInitScript((t) => localStorage.setItem("pellmora.theme.v1", t), theme);
  if (clock) await page.clock.install();
  await openSignedIn(page, standin, email);
  return seed;
}

/** Opens Scout's chat from the sidebar's agents; answers the chat view. */
export async function openScoutChat(page: Page): Promise<Locator> {
  await page
    .getByRole("region", { name: "Agents" })
    .getByRole("button", { name: /^Scout/ })
    .click();
  const chat = page.getByRole("main", { name: "Conversation Scout" });
  await expect(chat).toBeVisible();
  return chat;
}

/** Settings › Agents › Scout › Memory; with `count`, checks that the section's mark reads it. */
export async function openScoutMemory(page: Page, count?: number): Promise<void> {
  // The shell listens for the Settings shortcut once the workspace shows.
  await expect(
    page.getByRole("region", { name: "Agents" }).getByRole("button", { name: /^Scout/ }),
  ).toBeVisible();
  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: "Scout" }).click();
  await expect(page.getByRole("heading", { name: "Scout", level: 2 })).toBeVisible();
  const sections = page.getByRole("tablist", { name: "Scout's settings" });
  if (await sections.isVisible()) {
    await sections
      .getByRole("tab", { name: count === undefined ? /^Memory/ : `Memory ${count}` })
      .click();
  } else {
    // Narrow: the sections are a select whose options carry their marks.
    await page.getByRole("button", { name: "Scout's settings" }).click();
    await page
      .getByRole("option", { name: count === undefined ? /^Memory/ : `Memory · ${count}` })
      .click();
  }
  await expect(page.getByRole("heading", { name: "Memory", level: 3 })).toBeVisible();
}
