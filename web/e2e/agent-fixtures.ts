// Helpers for the agent chat and memory flows: the stand-in's chat seed (Scout, Mira's chat
// with it, its memories and episodes), signing in after it, and opening Scout's chat or memory.
import { expect, type Locator, type Page } from "@playwright/test";
import { MIRA } from "./conversation-fixtures";
import { openSignedIn, type Person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";
import type { Standin } from "./standin";

export interface ChatSeed {
  chatId: string;
  agentId: string;
  gatewayId: string;
}

/**
 * A fixed-offset zone where it is about noon now, so every time a flow writes, and the seed's
 * times counted back from now, fall where the flow expects them: a "Today" label can't turn
 * into "Yesterday" halfway, whatever the hour the tests run.
 */
export const OFFSET_HOURS = (() => {
  const offset = 12 - new Date().getUTCHours();
  return offset > 12 ? offset - 24 : offset;
})();
export const NOON_ZONE =
  OFFSET_HOURS === 0
    ? "Etc/UTC"
    : `Etc/GMT${OFFSET_HOURS > 0 ? "-" : "+"}${Math.abs(OFFSET_HOURS)}`;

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

/** What the admin seed laid out (see tools/standin/src/agentAdminSeed.ts). */
export interface AdminSeed {
  agentId: string;
  chatId: string;
  quillId: string;
  followupId: string;
  gateways: { laptop: string; desktop: string; mini: string; nelka: string };
  people: { mira: string; tomas: string; nelka: string };
}

/** Scout with its settings, computers, statistics and check-backs; Nelka with none of her own. */
export const seedAgentAdmin = (standin: Standin, body: { hostname?: string } = {}) =>
  standin.control<AdminSeed>("POST", "/_control/agents/admin-seed", body);

/** The admin seed, with no stand-ins, to-dos, follows, catch-up agents or chat models yet. */
export async function seedAgentWork(standin: Standin): Promise<AdminSeed> {
  const admin = await seedAgentAdmin(standin);
  await standin.control("POST", "/_control/work-seed", {});
  return admin;
}

/** Mira's stand-in, by the name the stand-in server gives it. */
export const MIRAS_STAND_IN = "Mira's stand-in";

/** The defaults a stand-in made over REST stands in with. */
export const STAND_IN_PLAN = {
  mode: "away",
  waitMinutes: 30,
  places: ["room_mentions", "dms", "group_dms", "threads"],
  instructions: "",
  awayNote: "",
};

/** Makes `owner`'s stand-in on `gatewayId` over REST; answers its agent id. */
export async function createStandIn(owner: Person, gatewayId: string): Promise<string> {
  const { member } = await owner.call<{ member: { id: string } }>("POST", "/api/stand-ins", {
    gatewayId,
    defaults: STAND_IN_PLAN,
  });
  return member.id;
}

export interface RecordedCall {
  method: string;
  path: string;
  body: unknown;
}

/** The REST calls the page made to paths starting with `prefix`, only `method` ones if given. */
export async function recordedCalls(
  standin: Standin,
  prefix: string,
  method?: string,
): Promise<RecordedCall[]> {
  const { calls } = await standin.control<{ calls: RecordedCall[] }>(
    "GET",
    `/_control/recorded?prefix=${encodeURIComponent(prefix)}`,
  );
  return method ? calls.filter((c) => c.method === method) : calls;
}

/** The bodies of those calls. */
export const recordedBodies = async (standin: Standin, prefix: string, method?: string) =>
  (await recordedCalls(standin, prefix, method)).map((c) => c.body);

export const toastWith = (page: Page, text: string) =>
  page.locator(".pm-toast").filter({ hasText: text }).first();

/** A section's save bar. */
export const unsavedBar = (page: Page) => page.getByRole("region", { name: "Unsaved changes" });

/** Settings › Agents showing `agent`'s page (switching to it when another shows); its frame. */
export async function openAgentPage(page: Page, agent = "Scout"): Promise<Locator> {
  // The shell listens for the Settings shortcut once the workspace shows.
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await openSettingsEntry(page, /^Agents/);
  const frame = page.getByRole("region", { name: `${agent} settings` });
  if (!(await frame.isVisible())) {
    await page.getByTitle("Switch agent").click();
    await page.getByRole("menuitemradio", { name: new RegExp(`^${agent}`) }).click();
  }
  await expect(frame).toBeVisible();
  return frame;
}

/** Opens a section of the agent's page: a tab, or on a narrow page an option of the select. */
export async function pickAgentSection(page: Page, name: RegExp, agent = "Scout") {
  const tabs = page.getByRole("tablist", { name: `${agent}'s settings` });
  if (await tabs.isVisible()) {
    await tabs.getByRole("tab", { name }).click();
  } else {
    await page.getByRole("button", { name: `${agent}'s settings` }).click();
    await page.getByRole("option", { name }).click();
  }
}

/** The sections' names with their marks as tabs read them ("Activity23"), on any width. */
export async function agentSectionNames(frame: Locator, agent = "Scout"): Promise<string[]> {
  const tabs = frame.getByRole("tablist", { name: `${agent}'s settings` });
  if (await tabs.isVisible()) return tabs.getByRole("tab").allTextContents();
  const select = frame.getByRole("button", { name: `${agent}'s settings` });
  await select.click();
  const names = await frame.page().getByRole("option").allTextContents();
  await select.click();
  // The select's options read "Activity · 23".
  return names.map((n) => n.replace(" · ", ""));
}

/** The open section as its tab or the sections' select shows it, with its mark. */
export const openedAgentSection = (frame: Locator, agent = "Scout") =>
  frame
    .getByRole("tablist", { name: `${agent}'s settings` })
    .getByRole("tab", { selected: true })
    .or(frame.getByRole("button", { name: `${agent}'s settings` }));
