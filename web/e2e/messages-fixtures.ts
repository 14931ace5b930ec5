// Helpers for the message flows: people acting through the stand-in's REST API, the showcase
// room, the app opened straight into a workspace, and the geometry of the message list.
import { expect, type Page } from "@playwright/test";
import type { Standin } from "./standin";

export const PASSWORD = "standin-password";

export interface Showcase {
  roomId: string;
  /** Message ids by what they show ("poll", "interactive", "hostile"…). */
  ids: Record<string, string>;
}

export const seedShowcase = (standin: Standin) =>
  standin.control<Showcase>("POST", "/_control/messages/showcase", {});

export async function roomIdOf(standin: Standin, name: string): Promise<string> {
  const state = await standin.control<{
    conversations: { id: string; name?: string; workspaceId: string }[];
  }>("GET", "/_control/state");
  const room = state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === name);
  if (!room) throw new Error(`No room ${name} on the stand-in.`);
  return room.id;
}

export interface Person {
  token: string;
  userId: string;
  /** Their member id in Atlas. */
  memberId: string;
  name: string;
  email: string;
  /** Calls the stand-in's REST API as this person, in Atlas; throws with the server's error. */
  call<T = unknown>(method: string, path: string, body?: unknown): Promise<T>;
}

export async function person(standin: Standin, email: string): Promise<Person> {
  const reply = await fetch(`${standin.url}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const { token, me } = (await reply.json()) as {
    token: string;
    me: { user: { id: string; name: string } };
  };
  const atlas = await fetch(`${standin.url}/api/me`, {
    headers: { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" },
  });
  const { member } = (await atlas.json()) as { member: { id: string } };
  return {
    token,
    userId: me.user.id,
    memberId: member.id,
    name: me.user.name,
    email,
    call: async <T>(method: string, path: string, body?: unknown) => {
      const response = await fetch(standin.url + path, {
        method,
        headers: {
          Authorization: `Bearer ${token}`,
          "X-Workspace-Id": "w-atlas",
          ...(body === undefined ? {} : { "Content-Type": "application/json" }),
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const reply = (await response.json()) as T & { error?: string };
      if (!response.ok) throw new Error(`${method} ${path}: ${reply.error ?? response.status}`);
      return reply;
    },
  };
}

/** Opens the app already signed in as `email` (the account stored as sign-in leaves it). */
export async function openSignedIn(page: Page, standin: Standin, email = "mira@example.com") {
  const who = await person(standin, email);
  const record = {
    accounts: [
      { server: standin.url, token: who.token, userId: who.userId, name: who.name, email },
    ],
    active: { server: standin.url, workspaceId: "w-atlas" },
    pendingServer: null,
  };
  await page.addInitScript((value) => {
    // Init scripts run in every frame too; the locked-down previews have no storage.
    if (window !== window.top) return;
    if (!sessionStorage.getItem("e2e-signed-in")) {
      localStorage.setItem("pellmora.accounts.v2", value);
      sessionStorage.setItem("e2e-signed-in", "1");
    }
  }, JSON.stringify(record));
  await page.goto("/");
  await expect(page.getByRole("button", { name: "Switch workspace" })).toContainText("Atlas");
  return who;
}

export async function openRoom(page: Page, name: string) {
  await page.getByRole("region", { name: "Rooms" }).getByRole("button", { name }).click();
  await expect(page.getByRole("main", { name: `Conversation ${name}` })).toBeVisible();
}

export const row = (page: Page, id: string) => page.locator(`[id="message-${id}"]`);

/** A member of the stand-in writes a message, as the server would take it. */
export const postAs = (
  standin: Standin,
  email: string,
  room: string,
  body: string,
  extra: Record<string, unknown> = {},
) =>
  standin
    .control<{ message: { id: string } }>("POST", "/_control/live/message", {
      email,
      roomName: room,
      body,
      ...extra,
    })
    .then((r) => r.message.id);

export interface ListGeometry {
  scrollTop: number;
  /** Pixels between the bottom of the view and the end of the list. */
  fromEnd: number;
  /** The first row at least partly in view, and its top relative to the list's top edge. */
  firstVisible: string | null;
  offset: number;
  rows: number;
}

/** The geometry of the main view's message list (its scrolling element holds the rows). */
export function listGeometry(
  page: Page,
  trackId?: string,
): Promise<ListGeometry & { tracked: number | null }> {
  return page.evaluate((tracked) => {
    const main = document.querySelector("main");
    const rows = [...(main?.querySelectorAll<HTMLElement>("article.pm-msg") ?? [])];
    let scroller: HTMLElement | null = rows[0]?.parentElement ?? null;
    while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) {
      scroller = scroller.parentElement;
    }
    if (!scroller) throw new Error("No scrolling message list on the page.");
    const box = scroller.getBoundingClientRect();
    const first = rows.find((r) => r.getBoundingClientRect().bottom > box.top + 1) ?? null;
    const mark = tracked ? document.getElementById(tracked) : null;
    return {
      scrollTop: scroller.scrollTop,
      fromEnd: scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop,
      firstVisible: first?.id ?? null,
      offset: first ? first.getBoundingClientRect().top - box.top : 0,
      rows: rows.length,
      tracked: mark ? mark.getBoundingClientRect().top - box.top : null,
    };
  }, trackId ?? null);
}

/** Scrolls the message list to a position: "top", "bottom" or pixels from the top. */
export function scrollList(page: Page, to: "top" | "bottom" | number) {
  return page.evaluate((where) => {
    const row = document.querySelector("main article.pm-msg");
    let scroller = row?.parentElement ?? null;
    while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) {
      scroller = scroller.parentElement;
    }
    if (!scroller) throw new Error("No scrolling message list on the page.");
    scroller.scrollTop =
      where === "top" ? 0 : where === "bottom" ? scroller.scrollHeight : Number(where);
  }, to);
}

/** A PNG drawn by the page's canvas: a filled circle, `size` pixels square. */
export async function drawnPng(page: Page, size: number, color: string): Promise<Buffer> {
  const data = await page.evaluate(
    ([s, c]) => {
      const canvas = document.createElement("canvas");
      canvas.width = s;
      canvas.height = s;
      const g = canvas.getContext("2d")!;
      g.fillStyle = c;
      g.beginPath();
      g.arc(s / 2, s / 2, s / 2 - 1, 0, Math.PI * 2);
      g.fill();
      return canvas.toDataURL("image/png").split(",")[1]!;
    },
    [size, color] as const,
  );
  return Buffer.from(data, "base64");
}

export interface Call {
  kind: string;
  memberId: string;
  messageId: string;
  relayId?: string;
  blockId?: string;
  body: Record<string, unknown> | null;
}

export const callsOf = (standin: Standin, kind: string) =>
  standin
    .control<Call[]>("GET", "/_control/messages/calls")
    .then((calls) => calls.filter((c) => c.kind === kind));

export const messageRecord = (standin: Standin, id: string) =>
  standin.control<{
    message: Record<string, unknown> & {
      reactions: { emoji: string; memberIds: string[] }[];
      poll?: {
        options: { id: string; text: string; votes: number; voterIds: string[] }[];
        closedAt: string | null;
      };
      blockState?: Record<string, Record<string, unknown>>;
      pinned: boolean;
    };
    ballots: Record<string, string[]> | null;
    savedBy: string[];
  }>("GET", `/_control/messages/message/${id}`);

/** Hovers a row so its hover actions show, and answers them. */
export async function hoverActions(page: Page, id: string) {
  const target = row(page, id);
  await target.scrollIntoViewIfNeeded();
  await target.hover();
  return target;
}
