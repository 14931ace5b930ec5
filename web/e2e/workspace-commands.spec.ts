// Settings › Commands against the stand-in: Mira writes /deploy-staging and finds it in the /
// menu at once, uses it, and reads its use back; pictures of the page, editor and uses.
import type { Page } from "@playwright/test";
import { toastWith } from "./agent-fixtures";
import { commandCalls, mainComposer, mainView } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { openWorkspaceSection } from "./workspace-commands-fixtures";
import { openRoom, openSignedIn } from "./messages-fixtures";

test.beforeEach(() => test.slow());

const openCommands = (page: Page) => openWorkspaceSection(page, "commands", "Commands");

/** The workspace without the seed's commands. */
const noCommands = (standin: Standin) =>
  standin.control("PUT", "/_control/commands/catalogue", { custom: [] });

test("Mira makes /deploy-staging and finds it in the / menu at once", async ({
  page,
  standin,
  pageProblems,
}) => {
  await noCommands(standin);
  await page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(page, standin);
  // The / menu read once before the command exists: the new one must show without waiting.
  await openRoom(page, "general");
  await mainComposer(page).click();
  await page.keyboard.type("/");
  await expect(page.getByRole("listbox", { name: "Commands" })).toBeVisible();
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");

  await openCommands(page);
  await expect(page.getByText("No commands yet. This is what they look like")).toBeVisible();
  await page.getByRole("button", { name: "New command" }).click();
  const editor = page.getByRole("dialog", { name: "New command" });
  const name = editor.getByPlaceholder("deploy-staging");
  await name.fill("todo");
  await expect(editor.getByText("/todo is a built-in command.")).toBeVisible();
  await name.fill("/Deploy-Staging");
  await editor.getByPlaceholder("Deploy a branch to staging").fill("Deploy a branch to staging");
  await editor.getByRole("textbox", { name: "Instructions" }).fill("Deploy {text} to staging.");
  await editor.getByRole("textbox", { name: "Folder" }).fill("apps/api");
  await editor.getByRole("switch", { name: "Needs approval" }).click();
  await bothThemes(page, "workspace-commands-editor");
  await editor.getByRole("button", { name: "Save" }).click();
  await expect(
    toastWith(page, "/deploy-staging is ready. Type / in a message to use it."),
  ).toBeVisible();
  const row = page.locator('[data-command="deploy-staging"]');
  await expect(row).toContainText("Needs approval");
  await expect(row).toContainText("in apps/api · everyone · 0 uses");
  await expect(page.getByText("1 command", { exact: true })).toBeVisible();
  await bothThemes(page, "workspace-commands-page");

  await page.keyboard.press("Escape");
  await openRoom(page, "general");
  await mainComposer(page).click();
  await page.keyboard.type("/deploy");
  const menu = page.getByRole("listbox", { name: "Commands" });
  await expect(menu).toContainText("deploy-staging");
  await expect(menu).toContainText("Deploy a branch to staging");
  await page.keyboard.press("Control+A");
  await page.keyboard.type("/deploy-staging main");
  await page.keyboard.press("Escape");
  await page.keyboard.press("Enter");
  // A workspace command shows what it will post, and runs on "Run".
  await mainView(page).getByRole("button", { name: "Run", exact: true }).click();
  await expect.poll(async () => (await commandCalls(standin, "custom")).length).toBe(1);

  await openCommands(page);
  await expect(row).toContainText("1 use, last today");
  await row.getByRole("button", { name: "Uses" }).click();
  const uses = page.getByRole("dialog", { name: "/deploy-staging · uses" });
  await expect(uses).toContainText("/deploy-staging main");
  await expect(uses).toContainText("Waiting for approval");
  await expect(uses).toContainText("Mira Okafor · #general · today");
  await bothThemes(page, "workspace-commands-uses");
  await page.keyboard.press("Escape");

  await row.getByRole("button", { name: "Turn off" }).click();
  await expect(row).toContainText("Off");
  await row.getByRole("button", { name: "Remove", exact: true }).click();
  await row.getByRole("button", { name: "Remove /deploy-staging" }).click();
  await expect(toastWith(page, "/deploy-staging is removed.")).toBeVisible();
  await expect(page.getByText("No commands yet. This is what they look like")).toBeVisible();
  expect(pageProblems).toEqual([]);
});

test("the catch-up agent is saved for the workspace and read back", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openSignedIn(page, standin);
  await openCommands(page);
  const select = page.getByRole("button", { name: "What /catchup uses" });
  await expect(select).toContainText("Ask each person");
  await select.click();
  await page.getByRole("option").nth(1).click();
  const chosen = (await select.textContent())!.trim();
  await expect(
    toastWith(page, `/catchup uses ${chosen} unless someone picks their own.`),
  ).toBeVisible();
  await page.reload();
  await openCommands(page);
  await expect(page.getByRole("button", { name: "What /catchup uses" })).toContainText(chosen);
  expect(pageProblems).toEqual([]);
});
