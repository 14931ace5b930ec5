// Scout's What it can do and From Mira's laptop against the stand-in's admin seed: Mira lets it
// edit files and saves; a rule that would be Full access in disguise never leaves the page, an
// allowed one is added and removed, a common tool adds its rules; then her laptop's setup before
// and after its gateway reports it, its use as the laptop's defaults, and the new-agent wizard
// starting from them.
import type { Page } from "@playwright/test";
import {
  openAgentPage,
  pickAgentSection,
  recordedBodies,
  seedAgentAdmin,
  toastWith,
  unsavedBar,
} from "./agent-fixtures";
import { MIRA } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** Settings › Agents › Scout, then the section whose name matches. */
async function openScoutSection(page: Page, name: RegExp, heading: string) {
  const frame = await openAgentPage(page);
  await pickAgentSection(page, name);
  await expect(frame.getByRole("heading", { name: heading, level: 3 })).toBeVisible();
  return frame;
}

const INVENTORY = {
  claude: {
    instructions: true,
    allowRules: 3,
    denyRules: 1,
    mcpServers: [
      { name: "linear", type: "http", target: "https://mcp.linear.app/mcp", hasSecrets: true },
    ],
    skills: [
      { name: "pdf", description: "Read and fill PDFs." },
      { name: "slides", description: "Make slide decks." },
    ],
    plugins: ["release-notes"],
    commands: ["review", "ship"],
    subagents: ["critic"],
    hookEvents: ["PreToolUse"],
  },
  codex: null,
};

test("Mira lets Scout edit files, refuses a rule that allows any command, and adds and removes one", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, MIRA);
  const frame = await openScoutSection(page, /^What it can do/, "What it can do");
  const rulesPath = `/api/agents/${agentId}/permission-rules`;

  await expect(
    frame.getByText(
      "Scout can read files in its folder, read git history, read GitHub issues and pull requests and use the web. Anything else, it is told no.",
    ),
  ).toBeVisible();
  const starts = frame.getByRole("group", { name: "Starts from" });
  await expect(starts.getByRole("radio", { name: /^Researcher/ })).toBeChecked();

  // Editing with the same groups and web is the Repo helper's set.
  await frame
    .getByRole("group", { name: /^Files/ })
    .getByRole("radio", { name: /^Can edit files/ })
    .check();
  await expect(starts.getByRole("radio", { name: /^Repo helper/ })).toBeChecked();
  await expect(unsavedBar(page)).toContainText("2 unsaved changes");
  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();
  expect(await recordedBodies(standin, `/api/agents/${agentId}`, "PATCH")).toEqual([
    { template: "repo_helper", accessLevel: "edit" },
  ]);
  await expect(
    frame.getByText(
      /^Scout can read and edit files in its folder, .* run its tests and builds and use the web\./,
    ),
  ).toBeVisible();

  // The saved template brings its own rules: the list is fetched again and folds them.
  const folded = frame.getByText(
    "12 rules from its command groups: Read git history, Read GitHub issues and pull requests, its template",
  );
  await expect(folded).toBeVisible();
  await frame.getByRole("button", { name: "Show" }).click();
  await expect(frame.locator(".pm-rules__rule", { hasText: "Bash(npm test:*)" })).toContainText(
    "template",
  );
  await frame.getByRole("button", { name: "Hide" }).click();
  await expect(frame.getByText("Bash(npm test:*)")).toHaveCount(0);
  await expect(
    frame.locator(".pm-rules__rule", { hasText: "WebFetch(domain:docs.github.com)" }),
  ).toContainText(/from a request · Mira · /);

  const field = frame.getByRole("textbox", { name: "Add a rule" });
  await expect(field).toHaveAttribute("placeholder", "Bash(npm run lint:*)");
  await field.fill("Bash(*)");
  await frame.getByRole("button", { name: "Add", exact: true }).click();
  await expect(frame.getByRole("alert")).toContainText("Full access in disguise");
  expect(await recordedBodies(standin, rulesPath, "POST")).toEqual([]);

  await field.fill("Bash(npm run lint:*)");
  await expect(frame.getByRole("alert")).toHaveCount(0);
  await frame.getByRole("button", { name: "Add", exact: true }).click();
  const added = frame.locator(".pm-rules__rule", { hasText: "Bash(npm run lint:*)" });
  await expect(added).toContainText(/added · Mira · Today/);
  await expect(field).toHaveValue("");
  expect(await recordedBodies(standin, rulesPath, "POST")).toEqual([
    { rule: "Bash(npm run lint:*)" },
  ]);

  await added.getByRole("button", { name: "Remove Bash(npm run lint:*)" }).click();
  await expect(toastWith(page, "Scout asks before Bash(npm run lint:*) again")).toBeVisible();
  await expect(added).toHaveCount(0);

  // A common tool adds each of its rules and leaves the list of offers.
  await frame.getByRole("button", { name: "ffmpeg", exact: true }).click();
  await expect(toastWith(page, "Scout runs ffmpeg without asking")).toBeVisible();
  await expect(frame.locator(".pm-rules__rule", { hasText: "Bash(ffprobe:*)" })).toBeVisible();
  await expect(frame.getByRole("button", { name: "ffmpeg", exact: true })).toHaveCount(0);
  expect((await recordedBodies(standin, rulesPath, "POST")).slice(1)).toEqual([
    { rule: "Bash(ffmpeg:*)" },
    { rule: "Bash(ffprobe:*)" },
  ]);
});

test("Mira's laptop's setup before and after it reports, used for new agents and followed by the wizard", async ({
  page,
  standin,
}) => {
  const { agentId, gateways } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, MIRA);

  // Something to tell the laptop's defaults from the wizard's own.
  const frame = await openScoutSection(page, /^What it can do/, "What it can do");
  await frame
    .getByRole("group", { name: "Starts from" })
    .getByRole("radio", { name: /^Builder/ })
    .check();
  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();

  await pickAgentSection(page, /^From Mira's laptop/);
  await expect(frame.getByRole("heading", { name: "From Mira's laptop", level: 3 })).toBeVisible();
  await expect(
    frame.getByText(
      "Not reported yet: Mira's laptop's gateway hasn't said what it has. Restart or update its gateway and it will, within a minute of connecting.",
    ),
  ).toBeVisible();
  await expect(frame.getByRole("switch", { name: "Everything from my setup" })).toBeChecked();

  await standin.control("PUT", `/_control/gateways/${gateways.laptop}/inventory`, {
    inventory: INVENTORY,
  });
  // Opened again, the section asks again.
  await pickAgentSection(page, /^Overview/);
  await pickAgentSection(page, /^From Mira's laptop/);
  await expect(frame.getByRole("checkbox", { name: /^My instructions/ })).toBeChecked();
  await expect(
    frame.getByText("3 allowed and 1 refused in ~/.claude/settings.json."),
  ).toBeVisible();
  await expect(frame.getByText("All 2: pdf, slides")).toBeVisible();
  await expect(
    frame.getByText(
      "Claude Code loads your settings for it as it does for you, hooks (1) included.",
    ),
  ).toBeVisible();

  await frame.getByRole("checkbox", { name: /^linear/ }).check();
  await frame.getByRole("checkbox", { name: /^My subagents/ }).uncheck();
  const useForNew = frame.getByRole("button", { name: "Use for new agents here" });
  await expect(useForNew).toBeDisabled();
  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();
  await expect(useForNew).toBeEnabled();
  await useForNew.click();
  await expect(
    toastWith(page, "New agents on Mira's laptop start from Scout's setup"),
  ).toBeVisible();
  const inherit = {
    instructions: true,
    settingsRules: true,
    mcpServers: ["linear"],
    skills: "all",
    plugins: "all",
    commands: true,
    subagents: false,
  };
  expect(await recordedBodies(standin, `/api/agents/${agentId}`, "PATCH")).toEqual([
    {
      template: "builder",
      accessLevel: "edit",
      commandGroups: ["git-read", "git-write", "gh-read", "test-build"],
    },
    { inherit },
  ]);
  expect(
    await recordedBodies(standin, `/api/gateways/${gateways.laptop}/agent-defaults`, "PUT"),
  ).toEqual([
    {
      template: "builder",
      accessLevel: "edit",
      commandGroups: ["git-read", "git-write", "gh-read", "test-build"],
      web: true,
      inherit,
    },
  ]);

  // The wizard on the laptop starts from those defaults.
  await page.getByTitle("Switch agent").click();
  await page.getByRole("menuitem", { name: "New agent" }).click();
  const name = page.getByRole("textbox", { name: "Name" });
  await name.fill("Tester");
  await page.getByRole("button", { name: "Next" }).click();
  await page.getByRole("button", { name: "Computer", exact: true }).click();
  await page.getByRole("option", { name: /^Mira's laptop/ }).click();
  await page.getByRole("button", { name: "Back" }).click();
  await expect(page.getByText("Mira's laptop's defaults for new agents.")).toBeVisible();
  await expect(
    page.getByRole("group", { name: /^Starts as/ }).getByRole("radio", { name: /^Builder/ }),
  ).toBeChecked();
  await page.getByRole("button", { name: "Next" }).click();
  await page.getByRole("button", { name: "Next" }).click();
  await expect(
    page.getByText(
      "Part of your Claude Code setup: instructions, permission rules, skills, plugins, slash commands, and 1 MCP server.",
    ),
  ).toBeVisible();
  await expect(page.getByText(/^Tester can read and edit files in its folder/)).toBeVisible();
});
