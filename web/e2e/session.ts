// Signing in to the stand-in through the real screens, and opening a Settings entry.
import { expect, type Page } from "@playwright/test";
import type { Standin } from "./standin";

export const PASSWORD = "standin-password";

export const switcher = (page: Page) => page.getByRole("button", { name: "Switch workspace" });

/** Connects to the stand-in and signs in; waits for the workspace "Atlas" unless told not to. */
export async function signIn(
  page: Page,
  standin: Standin,
  { email = "mira@example.com", waitForWorkspace = true } = {},
) {
  await page.goto("/");
  await page.getByLabel("Server address").fill(standin.url.replace(/^http:\/\//, ""));
  await page.getByRole("button", { name: "Connect" }).click();
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(PASSWORD);
  await page.getByRole("button", { name: "Sign in" }).click();
  if (waitForWorkspace) await expect(switcher(page)).toContainText("Atlas");
}

/** Opens Settings with Ctrl+, and picks the navigation entry whose name matches. */
export async function openSettingsEntry(page: Page, entry: RegExp) {
  // The shortcut is the workspace layout's: a press before it is drawn goes nowhere.
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await page.keyboard.press("Control+Comma");
  const nav = page.getByRole("navigation", { name: "Settings" });
  await nav.getByRole("button", { name: entry }).click();
  return nav;
}
