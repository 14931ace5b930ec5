// Settings › Workspace › Connections against the stand-in's Atlas seed: Mira adds a web API
// whose key never comes back, edits and switches it without retyping (the server keeps the
// key), grants a command to Tomás's agent, which waits until Tomás allows it, and grants an
// agent's ask in one room.
import type { Locator, Page } from "@playwright/test";
import {
  openAgentPage,
  pickAgentSection,
  recordedBodies,
  recordedCalls,
  toastWith,
} from "./agent-fixtures";
import { TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, roomIdOf } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

const KEY = "Bearer pay-s3cret-$&";

interface Secrets {
  id: string;
  name: string;
  headers: Record<string, string>;
  env: Record<string, string>;
}

const secretsOf = (standin: Standin) =>
  standin.control<Secrets[]>("GET", "/_control/connections/secrets?workspaceId=w-atlas");

/** Settings › Workspace › Connections, as the signed-in person. */
async function openConnections(page: Page) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^Connections/);
  await expect(page.getByRole("heading", { name: "Connections", level: 2 })).toBeVisible();
}

const entry = (page: Page, title: string) =>
  page.locator(".pm-conn-entry").filter({
    has: page.getByRole("button", { name: new RegExp(`^${title}`) }),
  });

async function openEntry(page: Page, title: string): Promise<Locator> {
  const e = entry(page, title);
  await e
    .getByRole("button", { name: new RegExp(`^${title}`) })
    .first()
    .click();
  await expect(e.getByRole("region")).toBeVisible();
  return e;
}

test("a web API's key goes to the server once; edits and the switch keep it", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openConnections(page);
  await bothThemes(page, "connections-section");

  const api = await openEntry(page, "A web API");
  const form = api.getByRole("form", { name: "Connect A web API" });
  await form.getByPlaceholder("billing").fill("Payments");
  await expect(form.getByPlaceholder("billing")).toHaveValue("payments");
  await form.getByPlaceholder("Our issue tracker").fill("Refunds and payouts");
  await form.getByPlaceholder("https://api.example.com/v1").fill("https://pay.example.com/v2/");
  await form.getByRole("button", { name: "Add a header" }).click();
  await form.getByRole("textbox", { name: "Header name" }).fill("Authorization");
  const value = form.getByLabel("Value of Authorization");
  await expect(value).toHaveAttribute("type", "password");
  await expect(value).toHaveAttribute("autocomplete", "new-password");
  await value.fill(KEY);
  await form.getByRole("button", { name: "Add connection" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "connections-api-form");
  await form.getByRole("button", { name: "Add connection" }).click();
  await expect(
    toastWith(page, "payments is connected. Grant it to the agents that need it."),
  ).toBeVisible();

  // Its own entry opens with its card; the key is only named.
  const own = entry(page, "payments");
  await expect(own.getByRole("region")).toBeVisible();
  const card = own.getByRole("article", { name: "payments" });
  await expect(card).toContainText("Authorization: saved, never shown · stays on the server");
  await expect(page.getByText(KEY)).toHaveCount(0);

  await card.getByRole("button", { name: "Edit payments" }).click();
  const edit = own.getByRole("form", { name: "Edit payments" });
  await expect(edit.getByLabel("Value of Authorization")).toHaveAttribute(
    "placeholder",
    "Saved: type to replace",
  );
  await edit.getByPlaceholder("Our issue tracker").fill("Refunds, payouts and disputes");
  await edit.getByRole("button", { name: "Save" }).click();
  await expect(toastWith(page, "payments is saved")).toBeVisible();
  await card.getByRole("switch", { name: "Use payments" }).click();
  await expect(toastWith(page, "payments is off: no run gets it")).toBeVisible();
  await expect(card).toContainText("off");

  const bodies = (await recordedCalls(standin, "/api/connections"))
    .filter((c) => c.method === "POST" || c.method === "PUT")
    .map((c) => c.body as { enabled: boolean; headers: { key: string; value: string | null }[] });
  expect(bodies.map((b) => [b.enabled, b.headers])).toEqual([
    [true, [{ key: "Authorization", value: "(secret)" }]],
    [true, [{ key: "Authorization", value: null }]],
    [false, [{ key: "Authorization", value: null }]],
  ]);
  const kept = (await secretsOf(standin)).find((s) => s.name === "payments");
  expect(kept?.headers).toEqual({ Authorization: KEY });
});

test("a command granted to Tomás's agent waits until he allows it", async ({
  page,
  browser,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openConnections(page);
  const mcp = await openEntry(page, "Another MCP server");
  const form = mcp.getByRole("form", { name: "Connect An MCP server" });
  await form.getByPlaceholder("linear").fill("notes");
  await form.getByPlaceholder("npx").fill("npx");
  await form.getByRole("textbox", { name: "Arguments" }).fill("-y\n@acme/notes-mcp@1.2.0");
  await form.getByRole("button", { name: "Add connection" }).click();
  await expect(toastWith(page, "notes is connected.")).toBeVisible();

  const card = entry(page, "notes").getByRole("article", { name: "notes" });
  await expect(card).toContainText("Not granted to any agent yet");
  await card.getByRole("button", { name: "Grant to an agent" }).click();
  const grant = card.getByRole("group", { name: "Grant to an agent" });
  await grant.getByRole("button", { name: "Agent" }).click();
  await page.getByRole("option", { name: "Quill · Tomás's" }).click();
  await expect(grant).toContainText(
    "It runs npx -y @acme/notes-mcp@1.2.0 on Tomás's computer, so it waits for them to allow it.",
  );
  await expect(grant).not.toContainText("Codex can't use SSE servers");
  // The picture without the toast of the add.
  await expect(page.locator(".pm-toast")).toHaveCount(0);
  await bothThemes(page, "connections-grant-form");
  await grant.getByRole("button", { name: "Grant" }).click();
  await expect(toastWith(page, "Granted. Tomás allows it on their computer first.")).toBeVisible();
  await expect(card).toContainText("waits for Tomás");

  // Tomás, in his own browser, allows it in Quill's Tools section.
  const context = await browser.newContext();
  const tomas = await context.newPage();
  await openSignedIn(tomas, standin, TOMAS);
  await openAgentPage(tomas, "Quill");
  await pickAgentSection(tomas, /^Tools/, "Quill");
  const row = tomas
    .getByRole("list", { name: "Granted" })
    .getByRole("listitem")
    .filter({ hasText: "notes" });
  await row.getByRole("button", { name: "Allow on my computer" }).click();
  await expect(toastWith(tomas, "Quill gets notes from its next run")).toBeVisible();
  await context.close();

  await page.reload();
  await openConnections(page);
  const after = (await openEntry(page, "notes")).getByRole("article", { name: "notes" });
  await expect(after).toContainText("Quill");
  await expect(after).not.toContainText("waits for Tomás");
});

test("an agent's ask is granted in one room; cards show grants and usage", async ({
  page,
  standin,
}) => {
  const design = await roomIdOf(standin, "design");
  await openSignedIn(page, standin);
  await openConnections(page);
  await expect(page.getByRole("heading", { name: "2 asks waiting for you" })).toBeVisible();
  await bothThemes(page, "connections-asks");

  // A card with its grants and usage.
  const seeded = (await openEntry(page, "billing")).getByRole("article", { name: "billing" });
  await seeded.getByRole("button", { name: "Usage" }).click();
  await expect(seeded.getByRole("list", { name: "Usage" })).toContainText("GET /invoices/1042");
  await seeded.getByRole("button", { name: "Hide usage" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "connections-card");

  const ask = page.getByRole("listitem", { name: "Quill asks for billing" });
  await expect(ask).toContainText('"To check invoices when people ask about payments"');
  await expect(ask).toContainText("In #design · ");
  await ask.getByRole("button", { name: "Only in some rooms…" }).click();
  await expect(ask.getByRole("button", { name: "Grant in 0 rooms" })).toBeDisabled();
  await ask.getByLabel("#design").check();
  await ask.getByRole("button", { name: "Grant in 1 room" }).click();
  await expect(toastWith(page, "Quill has billing")).toBeVisible();
  await expect(page.getByText("1 ask waiting for you")).toBeVisible();
  const decided = await recordedBodies(standin, "/api/connection-requests", "POST");
  expect(decided).toEqual([{ action: "grant", rooms: [design] }]);

  // The billing card now names Quill in #design.
  await expect(seeded).toContainText("#design");

  // A template's form, with its fields and notes.
  const postgres = await openEntry(page, "Postgres");
  await postgres.getByRole("button", { name: "Connect another Postgres" }).click();
  const form = postgres.getByRole("form", { name: "Connect Postgres" });
  await form.getByRole("button", { name: "Add connection" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "connections-template-form");
});
