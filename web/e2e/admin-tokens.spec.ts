// API tokens and "Connect your AI tools" against the stand-in's Atlas seed, in a browser on
// Linux: Mira makes an "Until…" token whose secret shows once and only "Done" closes, then
// revokes it; with tokens turned off Tomás can't make one; the AI tools' steps for Linux; the
// instruction downloaded as AGENTS.md.
import { readFile } from "node:fs/promises";
import type { Page } from "@playwright/test";
import { toastWith } from "./agent-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openSignedIn, person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

const TOMAS = "tomas@example.com";
const FAKE_SECRET = "pat_Xq7mR2vL9sT4wY8zB3nC6dF1gH5jK0pA";

interface TokenRecord {
  id: string;
  name: string;
  expiresAt: string | null;
  revokedAt: string | null;
}

const tokensOf = async (standin: Standin) =>
  (await standin.control<{ tokens: TokenRecord[] }>("GET", "/_control/api-tokens")).tokens;

/** Settings › Account › AI tools and tokens. */
async function openAiTools(page: Page) {
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^AI tools/);
  await expect(page.getByRole("heading", { name: "AI tools and tokens", level: 2 })).toBeVisible();
}

const tokensGroup = (page: Page) =>
  page.locator("[data-settings-group]").filter({
    has: page.getByRole("heading", { name: "API tokens", exact: true }),
  });

async function storageText(page: Page): Promise<string> {
  return page.evaluate(() => JSON.stringify([{ ...localStorage }, { ...sessionStorage }]));
}

test("an “Until…” token shows its secret once, only “Done” closes it, and it can be revoked", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openAiTools(page);
  const group = tokensGroup(page);
  await expect(group.getByText("No tokens yet. Make one to use the CLI or the API.")).toBeVisible();

  await group.getByRole("button", { name: "New token" }).click();
  const dialog = page.getByRole("dialog", { name: "New API token" });
  await dialog.getByPlaceholder("Laptop CLI, deploy script…").fill("Deploy script");
  await dialog.getByRole("button", { name: "Until…" }).click();
  await expect(dialog.getByText("It stops working at the end of that day.")).toBeVisible();
  await dialog.getByRole("button", { name: "Make token" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "admin-tokens-new");
  await dialog.getByRole("button", { name: "Make token" }).click();

  const made = page.getByRole("dialog", { name: "Copy your token" });
  await expect(
    made.getByText("“Deploy script” is ready: read and write · all areas."),
  ).toBeVisible();
  const secret = (await made.locator("[data-secret]").textContent()) ?? "";
  expect(secret).toMatch(/^pat_.{20,}$/);
  const terminal = made.locator(".pm-terminal");
  await expect(terminal).toContainText(
    "curl -fsSL https://download.pellmora.app/pellmora/cli/install.sh | sh",
  );
  await expect(terminal).toContainText(
    `xclip -selection clipboard -o | pellmora login --server ${standin.url} --token-stdin`,
  );
  await expect(terminal).not.toContainText(secret);

  // Neither Escape nor a press on the scrim lets the secret go.
  await page.keyboard.press("Escape");
  await page.mouse.click(5, 5);
  await expect(made).toBeVisible();
  await expect(made.getByRole("button", { name: "Close" })).toBeHidden();
  expect(await storageText(page)).not.toContain(secret);

  await made.getByRole("button", { name: "Done" }).click();
  await expect(made).toBeHidden();
  expect(await storageText(page)).not.toContain(secret);
  expect(page.url()).not.toContain(secret);

  // It ends at 23:59 local, 60 days ahead.
  const [record] = await tokensOf(standin);
  const end = await page.evaluate((at) => {
    const d = new Date(at);
    const today = new Date();
    const days = Math.round(
      (Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) -
        Date.UTC(today.getFullYear(), today.getMonth(), today.getDate())) /
        86_400_000,
    );
    return [days, d.getHours(), d.getMinutes()];
  }, record!.expiresAt!);
  expect(end).toEqual([60, 23, 59]);

  const row = group.locator("[data-settings-row]").filter({ hasText: "Deploy script" });
  await expect(row).toContainText(`pat_…${secret.slice(-4)}`);
  await expect(row).toContainText("Read and write · All areas · Made");
  await expect(row).toContainText("Never used · Expires");
  await bothThemes(page, "admin-tokens-account");

  await row.getByRole("button", { name: "Revoke" }).click();
  await row.getByRole("button", { name: "Revoke it" }).click();
  await expect(toastWith(page, "Revoked “Deploy script”")).toBeVisible();
  await expect(row).toContainText("Revoked");
  await expect(row.getByRole("button", { name: "Revoke" })).toHaveCount(0);
  expect((await tokensOf(standin))[0]!.revokedAt).not.toBeNull();
});

test("the made token's dialog, with a stand-in secret", async ({ page, standin }) => {
  // The picture shows a fixed secret rather than a real one.
  await page.route("**/api/me/api-tokens", async (route) => {
    if (route.request().method() !== "POST") return route.fallback();
    const answer = await route.fetch();
    const body = (await answer.json()) as { token: { hint: string } };
    await route.fulfill({
      response: answer,
      json: { ...body, token: { ...body.token, hint: FAKE_SECRET.slice(-4) }, secret: FAKE_SECRET },
    });
  });
  await openSignedIn(page, standin);
  await openAiTools(page);
  await tokensGroup(page).getByRole("button", { name: "New token" }).click();
  const dialog = page.getByRole("dialog", { name: "New API token" });
  await dialog.getByPlaceholder("Laptop CLI, deploy script…").fill("Laptop CLI");
  await dialog.getByRole("switch", { name: "Every area" }).uncheck();
  await dialog.getByRole("button", { name: "Files" }).click();
  await dialog.getByText("Read only").click();
  await dialog.getByRole("button", { name: "Make token" }).click();
  const made = page.getByRole("dialog", { name: "Copy your token" });
  await expect(
    made.getByText("“Laptop CLI” is ready: read only · rooms, messages, files."),
  ).toBeVisible();
  await expect(made.locator("[data-secret]")).toHaveText(FAKE_SECRET);
  await bothThemes(page, "admin-tokens-secret");
  await made.getByRole("button", { name: "Done" }).click();
  await expect(made).toBeHidden();
});

test("owners see working tokens with their people, and turn tokens off", async ({
  page,
  standin,
}) => {
  await standin.control("POST", "/_control/api-tokens", {
    memberId: (await person(standin, TOMAS)).memberId,
    name: "Deploy script",
    hint: "4be2",
    lastUsedAt: new Date(Date.now() - 3 * 3_600_000).toISOString(),
    expiresAt: new Date(Date.now() + 84 * 86_400_000).toISOString(),
  });
  await openSignedIn(page, standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSettingsEntry(page, /^API tokens/);
  await expect(page.getByRole("heading", { name: "API tokens", level: 2 })).toBeVisible();
  const working = page.locator("[data-settings-group]").filter({ hasText: "Working · 1" });
  await expect(working).toContainText("Tomás Berg · used 3 h ago · ends in 84 days");
  await bothThemes(page, "admin-tokens-workspace");

  await page.getByRole("switch", { name: "Allow API tokens" }).uncheck();
  await expect(toastWith(page, "API tokens are off")).toBeVisible();
  await expect(page.getByText("Off: no token works in this workspace")).toBeVisible();
  await bothThemes(page, "admin-tokens-workspace-off");
});

test("with tokens off, a member reads why and gets no “New token”", async ({ page, standin }) => {
  const mira = await person(standin, "mira@example.com");
  await mira.call("PUT", "/api/workspace/api-tokens/settings", { enabled: false });

  await openSignedIn(page, standin, TOMAS);
  await openAiTools(page);
  await expect(
    page.getByText(
      "A workspace owner turned API tokens off here: none of them work, and new ones can't be made.",
    ),
  ).toBeVisible();
  await expect(
    page.getByText(
      "A workspace owner turned API tokens off here, so apps can't sign in to Atlas for now.",
    ),
  ).toBeVisible();
  await expect(page.getByRole("button", { name: "New token" })).toHaveCount(0);
  await expect(page.getByRole("button", { name: /^Make a token for/ })).toHaveCount(0);
  await bothThemes(page, "admin-tokens-off-member");

  await page
    .getByRole("navigation", { name: "Settings" })
    .getByRole("button", { name: /^API tokens/ })
    .click();
  await expect(
    page.getByText("Workspace owners see everyone's tokens here and can turn tokens off."),
  ).toBeVisible();
  await bothThemes(page, "admin-tokens-workspace-member");
});

test("“Connect your AI tools” on Linux, and the instruction downloaded as AGENTS.md", async ({
  page,
  standin,
}) => {
  await openSignedIn(page, standin);
  await openAiTools(page);
  const part = page.locator('[data-settings-part="ai-tools"]');
  await expect(part.getByRole("tab", { name: "Linux" })).toHaveAttribute("aria-selected", "true");
  await expect(part).toContainText(
    "curl -fsSL https://download.pellmora.app/pellmora/cli/install.sh | sh",
  );
  await expect(part).toContainText(
    "It goes in ~/.local/bin; open a new terminal if it isn't found.",
  );
  await expect(part).toContainText(
    `xclip -selection clipboard -o | pellmora login --server ${standin.url} --token-stdin`,
  );
  await expect(part).toContainText("On Wayland, use wl-paste instead of xclip.");
  await expect(part.getByRole("tab", { name: "Claude Code" })).toHaveAttribute(
    "aria-selected",
    "true",
  );
  await expect(part).toContainText(
    `claude mcp add --scope user pellmora -- pellmora mcp --server ${standin.url}`,
  );
  await bothThemes(page, "admin-tokens-connect");

  await part.getByRole("tab", { name: "Claude Desktop" }).click();
  await expect(
    part.getByText("Claude Desktop isn't available on Linux. Use Claude Code or another MCP app."),
  ).toBeVisible();
  await expect(part).not.toContainText("claude_desktop_config.json");
  await part.getByRole("tab", { name: "Codex" }).click();
  await expect(part).toContainText("Add this to ~/.codex/config.toml.");
  await expect(part).toContainText(`args = ["mcp", "--server", "${standin.url}"]`);
  await part.getByRole("tab", { name: "macOS" }).click();
  await part.getByRole("tab", { name: "Claude Desktop" }).click();
  await expect(part).toContainText(
    'Add this to ~/Library/Application Support/Claude/claude_desktop_config.json. If the file already has "mcpServers", add the "pellmora" entry inside it.',
  );
  await expect(part).toContainText(`"command": "pellmora"`);

  // A token preset for the app: no host name in a browser.
  await part.getByRole("button", { name: "Make a token for Claude Desktop" }).click();
  const dialog = page.getByRole("dialog", { name: "New API token" });
  await expect(dialog.getByPlaceholder("Laptop CLI, deploy script…")).toHaveValue(
    "Claude Desktop on this computer",
  );
  await expect(dialog.getByRole("button", { name: "90 days" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(dialog.getByRole("button", { name: "Agents and runs" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  await expect(dialog.getByRole("button", { name: "Polls" })).toHaveAttribute(
    "aria-pressed",
    "false",
  );
  await dialog.getByRole("button", { name: "Cancel" }).click();

  // The instruction follows the room until it's edited.
  const text = part.getByRole("textbox", { name: "Instruction" });
  await expect(text).toHaveValue(/### Updates on <project>/);
  await part.getByRole("button", { name: "Room for the project's updates" }).click();
  await page.getByRole("option", { name: "#general" }).click();
  await expect(text).toHaveValue(/### Updates on general\n/);
  await expect(text).toHaveValue(/Pellmora is my team's workspace \(Atlas at /);
  await text.fill("Only this.");
  await part.getByRole("textbox", { name: "Project" }).fill("Hollin");
  await expect(text).toHaveValue("Only this.");
  await part.getByRole("button", { name: "Start over" }).click();
  await expect(text).toHaveValue(/### Updates on Hollin\n/);
  await part.getByRole("button", { name: "Download as AGENTS.md" }).scrollIntoViewIfNeeded();
  await bothThemes(page, "admin-tokens-instruction");

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    part.getByRole("button", { name: "Download as AGENTS.md" }).click(),
  ]);
  expect(download.suggestedFilename()).toBe("AGENTS.md");
  const saved = await readFile((await download.path())!, "utf8");
  expect(saved).toBe(await text.inputValue());
  await expect(toastWith(page, "Downloaded AGENTS.md")).toBeVisible();
});
