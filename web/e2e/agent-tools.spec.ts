// Scout's Tools section against the stand-in's admin seed: Mira switches a tool off and notes
// another, then adds, edits and removes an MCP server whose key never comes back to the page;
// without file storage a tool that needs it shows as inert.
import type { Page, Response } from "@playwright/test";
import {
  openAgentPage,
  pickAgentSection,
  recordedBodies,
  seedAgentAdmin,
  toastWith,
} from "./agent-fixtures";
import { MIRA, setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

const SECRET = "some-secret";

interface Secrets {
  servers: { id: string; name: string; env: Record<string, string> }[];
}

const secretsOf = (standin: Standin, agentId: string) =>
  standin.control<Secrets>("GET", `/_control/agents/${agentId}/secrets`);

const tool = (page: Page, id: string) => page.locator(`[data-tool="${id}"]`);

/** Settings › Agents › Scout › Tools. */
async function openScoutTools(page: Page) {
  await openAgentPage(page);
  await pickAgentSection(page, /^Tools/);
  await expect(page.getByRole("heading", { name: "Tools", level: 3 })).toBeVisible();
}

/** Every body the page is answered with, read as text. */
function recordResponses(page: Page) {
  const reads: Promise<string>[] = [];
  page.on("response", (response: Response) => {
    reads.push(response.text().catch(() => ""));
  });
  return async () => Promise.all(reads);
}

test("Mira turns a tool off, notes another and saves Scout's tools", async ({ page, standin }) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openScoutTools(page);
  await expect(page.getByText(/^7 of 8 Pellmora tools on\./)).toBeVisible();

  await tool(page, "view_page").getByRole("switch").click();
  await expect(page.getByText(/^6 of 8 Pellmora tools on\./)).toBeVisible();
  await tool(page, "read_conversation")
    .getByRole("button", { name: /^Add note/ })
    .click();
  await page
    .getByRole("textbox", { name: "Note on Read conversations" })
    .fill("Read the whole thread first.");
  await page.getByRole("button", { name: "Done" }).click();
  const bar = page.getByRole("region", { name: "Unsaved tools" });
  await expect(bar).toContainText("2 unsaved changes");

  await bar.getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Scout's tools are saved. Its next run uses them.")).toBeVisible();
  await expect(bar).toHaveCount(0);
  expect(await recordedBodies(standin, `/api/agents/${agentId}/tools`, "PUT")).toEqual([
    {
      tools: {
        read_conversation: { note: "Read the whole thread first." },
        view_page: { enabled: false },
      },
      skills: [],
    },
  ]);
  await expect(tool(page, "read_conversation")).toContainText("Read the whole thread first.");
});

test("an MCP server's key goes to the server once and never comes back", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  const responses = recordResponses(page);
  const requestUrls: string[] = [];
  page.on("request", (request) => requestUrls.push(request.url()));
  await openSignedIn(page, standin, MIRA);
  await openScoutTools(page);

  await page.getByRole("button", { name: "Add a server" }).click();
  const form = page.getByRole("form", { name: "New MCP server" });
  await form.getByRole("textbox", { name: "Name" }).fill("linear");
  await form.getByRole("textbox", { name: "Command" }).fill("npx");
  await form.getByRole("textbox", { name: "Arguments" }).fill("-y\n@acme/mcp-server\n");
  await form.getByRole("button", { name: "Add a variable" }).click();
  await form.getByRole("textbox", { name: "Variable name" }).fill("API_KEY");
  const value = form.getByLabel("Value of API_KEY");
  await expect(value).toHaveAttribute("type", "password");
  await value.fill(SECRET);
  await form.getByRole("button", { name: "Add server" }).click();
  await expect(toastWith(page, "Scout has linear from its next run")).toBeVisible();
  await expect(form).toHaveCount(0);
  const server = page.locator(".pm-mcp").filter({ hasText: "linear" });
  await expect(server).toContainText("npx -y @acme/mcp-server");
  await expect(server).toContainText("API_KEY: saved, never shown");
  expect((await secretsOf(standin, agentId)).servers).toEqual([
    expect.objectContaining({ name: "linear", env: { API_KEY: SECRET } }),
  ]);

  // Saved again without typing a value: it is sent as null and the server keeps its own.
  await page.getByRole("button", { name: "Edit linear" }).click();
  const edit = page.getByRole("form", { name: "Edit linear" });
  await expect(edit.getByLabel("Value of API_KEY")).toHaveValue("");
  await expect(edit.getByLabel("Value of API_KEY")).toHaveAttribute(
    "placeholder",
    "Saved: type to replace",
  );
  await edit.getByRole("textbox", { name: "Arguments" }).fill("-y\n@acme/mcp-server\n--verbose");
  await edit.getByRole("button", { name: "Save server" }).click();
  await expect(toastWith(page, "linear is saved")).toBeVisible();
  await expect(server).toContainText("npx -y @acme/mcp-server --verbose");
  const updates = await recordedBodies(standin, `/api/agents/${agentId}/mcp-servers/`, "PUT");
  expect(updates).toEqual([expect.objectContaining({ env: [{ key: "API_KEY", value: null }] })]);
  expect((await secretsOf(standin, agentId)).servers[0]?.env).toEqual({ API_KEY: SECRET });

  const bodies = await responses();
  expect(bodies.length).toBeGreaterThan(0);
  expect(bodies.filter((body) => body.includes(SECRET))).toEqual([]);
  expect(requestUrls.filter((url) => url.includes(SECRET))).toEqual([]);
  expect(page.url()).not.toContain(SECRET);
  const stored = await page.evaluate(() =>
    [localStorage, sessionStorage].flatMap((store) =>
      Object.keys(store).map((key) => `${key}=${store.getItem(key)}`),
    ),
  );
  expect(stored.filter((entry) => entry.includes(SECRET))).toEqual([]);
  await expect(page.locator("body")).not.toContainText(SECRET);

  await server.getByRole("button", { name: "Remove" }).click();
  await server.getByRole("button", { name: "Remove linear?" }).click();
  await expect(toastWith(page, "linear is removed")).toBeVisible();
  await expect(server).toHaveCount(0);
  expect((await secretsOf(standin, agentId)).servers).toEqual([]);
});

test("a tool that needs file storage is inert in a workspace without it", async ({
  page,
  standin,
}) => {
  await seedAgentAdmin(standin);
  await setCapabilities(standin, { files: false });
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin, MIRA);
  await openScoutTools(page);
  await expect(tool(page, "save_file")).toContainText("Needs file storage, which isn't set up");
  await expect(tool(page, "save_file")).toHaveAttribute("data-inert", "true");
  await expect(tool(page, "post_message")).not.toHaveAttribute("data-inert");
  await expect(page.getByText(/^Skills are kept in the workspace's file storage/)).toBeVisible();
});
