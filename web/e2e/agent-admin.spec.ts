// Settings › Agents against the stand-in's admin seed: Mira's Scout with its switcher by
// keyboard and its Activity (cancelling a waiting check-back), and Tomás, whom Scout is shared
// with to use, reading its settings without changing them.
import type { Locator, Page } from "@playwright/test";
import {
  agentSectionNames,
  openedAgentSection,
  pickAgentSection,
  seedAgentAdmin,
} from "./agent-fixtures";
import { MIRA, TOMAS } from "./conversation-fixtures";
import { expect, test } from "./fixtures";
import { openSignedIn } from "./messages-fixtures";
import { openSettingsEntry } from "./session";

test.beforeEach(() => test.slow());

/** Settings › Agents › Scout; answers Scout's page. */
async function openScout(page: Page): Promise<Locator> {
  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: "Scout" }).click();
  const scout = page.getByRole("region", { name: "Scout settings" });
  await expect(scout).toBeVisible();
  return scout;
}

test("Mira switches agents by keyboard and cancels Scout's waiting check-back", async ({
  page,
  standin,
}) => {
  await seedAgentAdmin(standin);
  await openSignedIn(page, standin, MIRA);
  const scout = await openScout(page);
  await expect(
    scout.getByText(/^Ready · on Mira's laptop · Claude Code · Research and release notes$/),
  ).toBeVisible();

  // The switcher: open, move, and close back onto its button.
  const button = scout.getByTitle("Switch agent");
  await button.focus();
  await page.keyboard.press("Enter");
  const switcher = page.getByRole("dialog", { name: "Switch agent" });
  await expect(switcher).toBeVisible();
  const current = switcher.getByRole("menuitemradio", { name: /^Scout/ });
  await expect(current).toBeFocused();
  await expect(current).toHaveAttribute("aria-checked", "true");
  await page.keyboard.press("ArrowUp");
  // Up from the first agent wraps round to the footer's last action.
  await expect(switcher.getByRole("menuitem").last()).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await expect(current).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(switcher).toBeHidden();
  await expect(button).toBeFocused();
  // Escape stayed with the switcher: Settings are still open.
  await expect(scout).toBeVisible();

  await pickAgentSection(page, /^Activity/);
  await expect(openedAgentSection(scout)).toHaveText(/^Activity(23| · 23)$/);
  await expect(scout.getByRole("group", { name: "runs this week" })).toContainText("23");
  await expect(scout.getByRole("group", { name: "average run" })).toContainText("1:24");
  await expect(scout.getByRole("group", { name: "finished without errors" })).toContainText("92%");
  const recent = scout.getByRole("region", { name: "Recent runs" }).getByRole("listitem");
  await expect(recent).toHaveCount(2);
  await expect(recent.first()).toContainText("Summarise yesterday's deploys");

  const checks = scout.getByRole("region", { name: "Check-backs" });
  const waiting = checks
    .getByRole("listitem")
    .filter({ hasText: "Check whether the 0.7 release notes were merged" });
  await expect(waiting).toContainText("Waiting");
  await expect(waiting).toContainText("for you");
  await waiting.getByRole("button", { name: "Cancel" }).click();
  await expect(page.getByRole("status").filter({ hasText: "Check-back cancelled" })).toBeVisible();
  const cancelled = checks
    .getByRole("listitem")
    .filter({ hasText: "Check whether the 0.7 release notes were merged" });
  await expect(cancelled).toContainText("Cancelled");
  await expect(cancelled.getByRole("button", { name: "Cancel" })).toHaveCount(0);

  // The section is remembered: Scout opens at Activity next time.
  await page.keyboard.press("Escape");
  const again = await openScout(page);
  await expect(openedAgentSection(again)).toHaveText(/^Activity/);
});

test("Tomás reads Scout's settings, which only Mira and its managers change", async ({
  page,
  standin,
}) => {
  await seedAgentAdmin(standin);
  await openSignedIn(page, standin, TOMAS);
  const scout = await openScout(page);
  await expect(scout.getByTitle("Switch agent")).toContainText("Mira's");
  await expect(
    scout.getByText("Ready · on Mira's laptop · Claude Code · Research and release notes · Mira's"),
  ).toBeVisible();

  // The owner's name, in full or first only.
  const readOnly = /^Only Mira and the people they let manage Scout can change this\.$/;
  await pickAgentSection(page, /^Overview/);
  await expect(scout.getByText(readOnly)).toBeVisible();
  await expect(scout.getByRole("textbox")).toHaveCount(0);
  const sections: [RegExp, RegExp][] = [
    [/^Runs on/, /^Only Mira and the people they let manage Scout can change where it runs\.$/],
    [/^What it can do/, readOnly],
  ];
  for (const [section, note] of sections) {
    await pickAgentSection(page, section);
    await expect(scout.getByText(note)).toBeVisible();
    await expect(scout.getByRole("button", { name: "Save changes" })).toHaveCount(0);
    await expect(scout.getByRole("textbox")).toHaveCount(0);
  }
  // Only managers see what it takes from its computer.
  const names = await agentSectionNames(scout);
  expect(names.some((n) => n.startsWith("Overview"))).toBe(true);
  expect(names.some((n) => n.startsWith("From "))).toBe(false);
});
