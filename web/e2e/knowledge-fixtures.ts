// The Knowledge view in end-to-end tests: opening it, its reader and list rows, and pages made
// on the stand-in.
import type { Page } from "@playwright/test";
import { expect, type Standin } from "./fixtures";

export interface Seeded {
  id: string;
  slug: string;
}

export const seedPage = (standin: Standin, body: Record<string, unknown>) =>
  standin.control<Seeded>("POST", "/_control/knowledge/pages", body);

export async function openKnowledge(page: Page) {
  await page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: /^Knowledge/ })
    .click();
  await expect(page.getByRole("heading", { name: "Knowledge", exact: true })).toBeVisible();
}

export const reader = (page: Page) => page.getByRole("region", { name: "Reader" });

export const row = (page: Page, name: string) =>
  page.locator(".pm-kb-row").filter({ hasText: name }).first();
