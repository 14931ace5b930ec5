// Opening Settings at one of the workspace's sections, as the app's own links do.
import type { Page } from "@playwright/test";
import { expect } from "./fixtures";

/** Settings at Workspace › `section`, once its heading shows. */
export async function openWorkspaceSection(page: Page, section: string, heading: string) {
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await page.evaluate(
    (workspaceSection) =>
      window.dispatchEvent(
        new CustomEvent("pellmora:open-settings", {
          detail: { tab: "workspace", workspaceSection },
        }),
      ),
    section,
  );
  await expect(page.getByRole("heading", { name: heading, level: 2 })).toBeVisible();
}
