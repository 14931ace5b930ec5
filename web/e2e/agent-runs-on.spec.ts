// Scout's Runs on in Settings › Agents against the stand-in's admin seed: Mira moves it to
// Codex (its model clears) and saves, picks the Gemini CLI its computer found and then a custom
// command that reads back as the same words, and meets a computer whose gateway reports nothing.
import type { Page } from "@playwright/test";
import {
  openAgentPage,
  pickAgentSection,
  recordedBodies,
  seedAgentAdmin,
  toastWith,
  unsavedBar,
} from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

/** The changes the page sent for an agent. */
const patches = (standin: Standin, agentId: string) =>
  recordedBodies(standin, `/api/agents/${agentId}`, "PATCH");

/** Picks `option` from the select named `field`. */
async function choose(page: Page, field: string, option: string | RegExp) {
  await page.getByRole("button", { name: field, exact: true }).click();
  await page.getByRole("option", { name: option }).click();
}

/** Settings › Agents › Scout › Runs on; answers the page's frame. */
async function openRunsOn(page: Page) {
  const frame = await openAgentPage(page);
  await pickAgentSection(page, /^Runs on/);
  await expect(frame.getByRole("heading", { name: "Runs on", level: 3 })).toBeVisible();
  return frame;
}

/** The Runs on entry of the section list as it reads, mark included. */
async function runsOnEntry(page: Page): Promise<string> {
  const tabs = page.getByRole("tablist", { name: "Scout's settings" });
  if (await tabs.isVisible()) {
    return (await tabs.getByRole("tab", { name: /^Runs on/ }).textContent()) ?? "";
  }
  await page.getByRole("button", { name: "Scout's settings" }).click();
  const entry = (await page.getByRole("option", { name: /^Runs on/ }).textContent()) ?? "";
  await page.keyboard.press("Escape");
  return entry;
}

test("Mira moves Scout to Codex: the model clears, Codex's models are offered, and it saves", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, MIRA);
  const frame = await openRunsOn(page);

  await expect(frame.getByText("Mira's laptop is online.")).toBeVisible();
  await expect(
    frame.getByText("Every run uses your computer and your Claude Code login, whoever asks."),
  ).toBeVisible();
  await expect(page.locator(".pm-agent-head__status")).toContainText("Claude Code");
  await expect(frame.getByRole("button", { name: "Runs with" })).toHaveText("Claude Code 2.1.3");

  await choose(page, "Model", "Opus · most capable");
  await expect(unsavedBar(page)).toContainText("1 unsaved change");
  expect(await runsOnEntry(page)).toContain("Unsaved");

  await choose(page, "Runs with", "Codex 0.55.0");
  await expect(frame.getByRole("button", { name: "Model" })).toHaveText("Default (Codex's choice)");
  await frame.getByRole("button", { name: "Model" }).click();
  await expect(page.getByRole("option")).toHaveText([
    "Default (Codex's choice)",
    "gpt-5-codex",
    "gpt-5",
  ]);
  await page.getByRole("option", { name: "gpt-5", exact: true }).click();
  await expect(frame.getByRole("radio", { name: /^Visible in Codex/ })).toBeEnabled();

  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();
  await expect(unsavedBar(page)).toHaveCount(0);
  expect(await patches(standin, agentId)).toEqual([{ runtime: "codex", model: "gpt-5" }]);
  await expect(page.locator(".pm-agent-head__status")).toContainText("Codex");
  await expect.poll(() => runsOnEntry(page)).not.toContain("Unsaved");
  await expect(
    frame.getByText("Every run uses your computer and your Codex login, whoever asks."),
  ).toBeVisible();
});

test("Mira picks the Gemini CLI her laptop found, then a custom command that reads back as typed words", async ({
  page,
  standin,
}) => {
  const { agentId } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, MIRA);
  let frame = await openRunsOn(page);

  await choose(page, "Runs with", "Other agent (ACP)");
  await expect(frame.getByRole("button", { name: "ACP agent" })).toHaveText("Gemini CLI");
  await expect(frame.getByText("gemini --experimental-acp")).toBeVisible();
  await expect(frame.getByText("/usr/local/bin/gemini")).toBeVisible();
  await expect(
    frame.getByRole("list", { name: "What it can do" }).getByRole("listitem"),
  ).toHaveText([
    "gemini-cli 0.9.0",
    "Continues its sessions",
    "Takes images",
    "2 models",
    "Asks before acting",
  ]);
  await expect(frame.getByRole("radio", { name: /^Visible/ })).toBeDisabled();

  await choose(page, "ACP agent", "Custom command…");
  const command = frame.getByRole("textbox", { name: "Command" });
  await expect(command).toHaveAttribute("placeholder", "my-agent --acp");
  // The last quote is left open: it runs to the end.
  await command.fill(`my-agent "" --name 'two words' "say \\"hi\\"`);
  await unsavedBar(page).getByRole("button", { name: "Save changes" }).click();
  await expect(toastWith(page, "Saved Scout")).toBeVisible();
  expect(await patches(standin, agentId)).toEqual([
    {
      runtime: "acp",
      acp: { preset: null, command: "my-agent", args: ["", "--name", "two words", 'say "hi"'] },
    },
  ]);

  // Opened afresh, the saved words show quoted where they need it, the empty one as "".
  await page.reload();
  frame = await openRunsOn(page);
  await expect(frame.getByRole("button", { name: "ACP agent" })).toHaveText("Custom command…");
  await expect(frame.getByRole("textbox", { name: "Command" })).toHaveValue(
    `my-agent "" --name "two words" "say \\"hi\\""`,
  );
  await expect(page.locator(".pm-agent-head__status")).toContainText("my-agent");
});

test("a computer whose gateway reports no runtimes shows the plain names and says to update it", async ({
  page,
  standin,
}) => {
  const { gateways } = await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, MIRA);
  const frame = await openRunsOn(page);
  await expect(frame.getByRole("button", { name: "Runs with" })).toHaveText("Claude Code 2.1.3");

  await standin.control("PUT", `/_control/gateways/${gateways.laptop}/info`, { runtimes: [] });
  await expect(
    frame.getByText("Its gateway is older and doesn't say what it has. Update it to see."),
  ).toBeVisible();
  await frame.getByRole("button", { name: "Runs with" }).click();
  await expect(page.getByRole("option")).toHaveText(["Claude Code", "Codex", "Other agent (ACP)"]);
});

test("Tomás, who may only use Scout, reads where it runs without fields", async ({
  page,
  standin,
}) => {
  await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1720, height: 1000 });
  await openSignedIn(page, standin, TOMAS);
  const frame = await openRunsOn(page);

  await expect(
    frame.getByText("Every run uses Mira's computer and their Claude Code login, whoever asks."),
  ).toBeVisible();
  await expect(
    frame.getByText("Only Mira and the people they let manage Scout can change where it runs."),
  ).toBeVisible();
  await expect(frame.locator(".pm-runs-on__fact")).toHaveText([
    "ComputerMira's laptop",
    "Runs withClaude Code",
    "ModelDefault model",
    "Folder~/code/app/",
    "Each requestHeadless",
  ]);
  await expect(frame.getByRole("button", { name: "Computers" })).toHaveCount(0);
  await expect(frame.getByRole("button", { name: "Runs with" })).toHaveCount(0);
  await expect(unsavedBar(page)).toHaveCount(0);
});
