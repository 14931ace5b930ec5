// Helpers for the conversation flows: the seeded conversations, the composer of the open
// conversation or thread, sending through it, and reading back what the stand-in stored.
import { expect, type Locator, type Page } from "@playwright/test";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import type { Standin } from "./standin";
import { person, type Person } from "./messages-fixtures";

export const MIRA = "mira@example.com";
export const TOMAS = "tomas@example.com";
export const NELKA = "nelka@example.com";

export interface ConversationSeed {
  /** Conversation ids by seed name ("town-hall", "pairing", "agent-chat"…). */
  ids: Record<string, string>;
  /** Atlas member ids by handle. */
  members: Record<string, string>;
  emptyWorkspaceId: string;
}

export const seedConversations = (standin: Standin) =>
  standin.control<ConversationSeed>("POST", "/_control/conversation/seed", {});

export interface ScheduledRecord {
  id: string;
  roomId: string;
  parentId: string | null;
  body: string;
  sendAt: string;
  status: string;
  error: string | null;
}

export const scheduledOnStandin = (standin: Standin) =>
  standin.control<ScheduledRecord[]>("GET", "/_control/scheduled");

export interface StoredMessage {
  id: string;
  body: string;
  parentId: string | null;
  authorMemberId: string | null;
  attachments?: { name: string; size: number }[];
  observerNote?: boolean;
}

/** The conversation's top-level messages as the stand-in stored them, read as `who`. */
export const storedMessages = (who: Person, roomId: string) =>
  who.call<StoredMessage[]>("GET", `/api/rooms/${roomId}/messages`);

export async function lastStored(who: Person, roomId: string): Promise<StoredMessage> {
  const list = await storedMessages(who, roomId);
  return list.at(-1)!;
}

export { person };

/** The open conversation (the main view). */
export const mainView = (page: Page) => page.locator("main.pm-main");

/** The composer's editable box in the main view, or in the thread panel. */
export const composerIn = (scope: Page | Locator) => scope.locator(".pm-composer__input");
export const mainComposer = (page: Page) => composerIn(mainView(page)).first();

export const threadPanel = (page: Page) =>
  page.getByRole("complementary").filter({ has: page.getByRole("heading", { name: "Thread" }) });

/** Opens a conversation from the sidebar by its title (rooms or direct messages); the entry's
 * name also carries its unread count or "Watching", so its label is what is matched. */
export async function openFromSidebar(page: Page, title: string) {
  await page
    .getByRole("complementary", { name: "Sidebar" })
    .getByRole("button")
    .filter({ has: page.getByText(title, { exact: true }) })
    .first()
    .click();
  await expect(page.getByRole("main", { name: `Conversation ${title}` })).toBeVisible();
}

/** Types into the main composer (key by key, so the editor's rules run) and presses Enter. */
export async function typeAndSend(page: Page, text: string) {
  const box = mainComposer(page);
  await box.click();
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
}

/** Drops files on an element as the operating system would. */
export async function dropFiles(
  target: Locator,
  files: { name: string; type: string; size: number }[],
) {
  const transfer = await target.page().evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const f of list)
      data.items.add(new File([new Uint8Array(f.size)], f.name, { type: f.type }));
    return data;
  }, files);
  await target.dispatchEvent("dragenter", { dataTransfer: transfer });
  await target.dispatchEvent("dragover", { dataTransfer: transfer });
  await target.dispatchEvent("drop", { dataTransfer: transfer });
}

/** The outcome panel of a slash command, above the composer. */
export const outcomePanel = (page: Page) => mainView(page).locator(".pm-outcome").first();

export const setCapabilities = (standin: Standin, fields: Record<string, unknown>) =>
  standin.control("PUT", "/_control/capabilities", fields);

export interface CommandCall {
  kind: string;
  memberId: string;
  body: Record<string, unknown> | null;
  commandId?: string;
  todoId?: string;
}

export const commandCalls = (standin: Standin, kind: string) =>
  standin
    .control<CommandCall[]>("GET", "/_control/commands/calls")
    .then((calls) => calls.filter((c) => c.kind === kind));

interface Socket {
  on(event: "message", listener: (data: unknown) => void): void;
  on(event: "open", listener: () => void): void;
  send(data: string): void;
  close(): void;
}

// The stand-in's own WebSocket library: Node 20 has no WebSocket of its own.
const load = createRequire(resolve(import.meta.dirname, "../../tools/standin/package.json"));
const WebSocketClass = load("ws") as new (url: string) => Socket;

export interface Listener {
  /** Every event received so far. */
  events: Record<string, unknown>[];
  of(type: string): Record<string, unknown>[];
  send(frame: Record<string, unknown>): void;
  close(): void;
}

/** A realtime connection as `who`, in Atlas, collecting every event it is sent. */
export async function listenAs(standin: Standin, who: Person): Promise<Listener> {
  const socket = new WebSocketClass(`${standin.url.replace(/^http/, "ws")}/api/ws`);
  const events: Record<string, unknown>[] = [];
  await new Promise<void>((ready) => {
    socket.on("open", () =>
      socket.send(JSON.stringify({ type: "auth", token: who.token, workspaceId: "w-atlas" })),
    );
    socket.on("message", (data) => {
      const event = JSON.parse(String(data)) as Record<string, unknown>;
      if (event.type === "ready") ready();
      else events.push(event);
    });
  });
  return {
    events,
    of: (type) => events.filter((e) => e.type === type),
    send: (frame) => socket.send(JSON.stringify(frame)),
    close: () => socket.close(),
  };
}
