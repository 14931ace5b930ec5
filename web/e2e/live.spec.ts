// The live workspace between two people on the stand-in server: messages, counts, typing, and
// a dropped connection. The workspace is shown by a bare harness page built for these tests
// (until the app shell mounts the live store), served with the production policy.
import react from "@vitejs/plugin-react";
import type { BrowserContext, Page } from "@playwright/test";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import { expect, pauseClock, test as base, type Standin } from "./fixtures";
import { serveDist } from "./static-server";

const WEB = resolve(import.meta.dirname, "..");
const HARNESS = "src/lib/live/harness/index.html";
const PASSWORD = "standin-password";

interface Person {
  page: Page;
  /** Their row in the conversation list. */
  row(title: string): ReturnType<Page["getByRole"]>;
  connection: ReturnType<Page["getByRole"]>;
  open(title: string): Promise<void>;
}

const test = base.extend<
  { openAs: (email: string, options?: { clock?: boolean }) => Promise<Person> },
  { harnessUrl: string }
>({
  harnessUrl: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, provide) => {
      const out = mkdtempSync(join(tmpdir(), "pellmora-live-"));
      await build({
        configFile: false,
        root: WEB,
        base: "/",
        logLevel: "warn",
        plugins: [react()],
        build: {
          outDir: out,
          emptyOutDir: true,
          assetsInlineLimit: 0,
          modulePreload: { polyfill: false },
          rolldownOptions: { input: { live: resolve(WEB, HARNESS) } },
        },
      });
      const server = await serveDist(out);
      await provide(`${server.url}/${HARNESS}`);
      await server.close();
      rmSync(out, { recursive: true, force: true });
    },
    { scope: "worker" },
  ],
  openAs: async ({ browser, harnessUrl, standin }, provide) => {
    const contexts: BrowserContext[] = [];
    await provide(async (email, options = {}) => {
      const reply = await fetch(`${standin.url}/api/auth/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email, password: PASSWORD }),
      });
      const { token, me } = (await reply.json()) as {
        token: string;
        me: { user: { id: string; name: string } };
      };
      const record = {
        accounts: [{ server: standin.url, token, userId: me.user.id, name: me.user.name, email }],
        active: { server: standin.url, workspaceId: "w-atlas" },
        pendingServer: null,
      };
      const context = await browser.newContext();
      contexts.push(context);
      await context.addInitScript((value) => {
        localStorage.setItem("pellmora.accounts.v2", value);
      }, JSON.stringify(record));
      const page = await context.newPage();
      if (options.clock) await page.clock.install();
      await page.goto(harnessUrl);
      const connection = page.getByRole("status", { name: "Connection" });
      await expect(connection).toHaveText("Live");
      const list = page.getByRole("list", { name: "Conversations" });
      return {
        page,
        connection,
        row: (title) => list.getByRole("listitem", { name: title, exact: true }),
        open: async (title) => {
          await list.getByRole("button", { name: title, exact: true }).click();
          await expect(page.getByRole("region", { name: `Room ${title}` })).toBeVisible();
        },
      };
    });
    for (const context of contexts) await context.close();
  },
});

// Two browsers and two sign-ins per test.
test.slow();

async function roomId(standin: Standin, name: string): Promise<string> {
  const state = await standin.control<{
    conversations: { id: string; name?: string; workspaceId: string }[];
  }>("GET", "/_control/state");
  return state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === name)!.id;
}

test("a message sent by one person reaches the other with unread and mention counts", async ({
  openAs,
  pageProblems,
}) => {
  const mira = await openAs("mira@example.com");
  const nelka = await openAs("nelka@example.com");
  await expect(nelka.row("general")).toContainText("3 unread, 0 mentions");

  await mira.open("general");
  await mira.page
    .getByRole("textbox", { name: "Message" })
    .fill("Morning @nelka-dev, the deploy is green.");
  await mira.page.getByRole("button", { name: "Send" }).click();

  // The sender sees the server's echo of her own message, without counting it.
  await expect(mira.page.getByRole("list", { name: "Messages" })).toContainText(
    "Mira Okafor: Morning @nelka-dev, the deploy is green.",
  );
  await expect(mira.row("general")).toContainText("0 unread, 0 mentions");
  await expect(nelka.row("general")).toContainText("4 unread, 1 mentions");

  // Opening the room reads it.
  await nelka.open("general");
  await expect(nelka.row("general")).toContainText("0 unread, 0 mentions");
  await expect(nelka.page.getByRole("list", { name: "Messages" })).toContainText(
    "Mira Okafor: Morning @nelka-dev, the deploy is green.",
  );
  expect(pageProblems).toEqual([]);
});

test("typing in one window shows in the other", async ({ openAs }) => {
  const mira = await openAs("mira@example.com");
  const nelka = await openAs("nelka@example.com");
  await mira.open("general");
  await nelka.open("general");
  const typing = nelka.page.getByLabel("Typing");
  await mira.page.getByRole("textbox", { name: "Message" }).fill("Let me check");
  await expect(typing).toHaveText("Mira Okafor is typing…");
  await mira.page.getByRole("textbox", { name: "Message" }).fill("");
  await expect(typing).toHaveText("");
});

test("a dropped connection shows the retry, reconnects and reloads", async ({
  openAs,
  standin,
}) => {
  const nelka = await openAs("nelka@example.com", { clock: true });
  await nelka.open("general");
  await pauseClock(nelka.page);

  // The server goes away; what happens meanwhile reaches nobody.
  await standin.control("PUT", "/_control/live/sockets", { refuse: true });
  await expect(nelka.connection).toHaveText("Offline, retrying in 1 s");
  await standin.control("POST", "/_control/live/message", {
    email: "tomas@example.com",
    roomName: "general",
    body: "Did anyone see @nelka-dev today?",
  });
  await nelka.page.clock.runFor(1000);
  await expect(nelka.connection).toHaveText("Offline, retrying in 2 s");

  // Back: "Retry now" connects at once, and the workspace and the open room reload.
  await standin.control("PUT", "/_control/live/sockets", { refuse: false });
  await nelka.page.getByRole("button", { name: "Retry now" }).click();
  await expect(nelka.connection).toHaveText("Live");
  await expect(nelka.page.getByRole("list", { name: "Messages" })).toContainText(
    "Tomás Berg: Did anyone see @nelka-dev today?",
  );

  // A change the socket never hears of shows with the second reload, 3 s later.
  const design = await roomId(standin, "design");
  await standin.control("POST", "/_control/live/event", {
    quiet: true,
    event: { type: "conversation.updated", conversation: { id: design, name: "design-review" } },
  });
  await nelka.page.clock.runFor(2900);
  await expect(nelka.row("design")).toBeVisible();
  await nelka.page.clock.runFor(100);
  await expect(nelka.row("design-review")).toBeVisible();
});
