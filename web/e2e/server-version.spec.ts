import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";
import { signIn } from "./session";

const notice = (page: Page) => page.getByRole("region", { name: "Version notice" });

test("a view whose flag the server lacks shows the missing-feature page", async ({
  page,
  standin,
}) => {
  await standin.control("PUT", "/_control/features", { disable: ["knowledge"] });
  await signIn(page, standin);
  const entry = page.getByRole("button", { name: /Knowledge.*Update/ });
  await expect(entry).toHaveAttribute("title", "Knowledge needs a newer Pellmora server");
  // Views the server has are ordinary entries.
  await expect(page.getByRole("button", { name: /Activity.*Update/ })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Activity" })).toBeVisible();
  await entry.click();
  await expect(
    page.getByRole("heading", { name: "Knowledge needs a newer Pellmora server" }),
  ).toBeVisible();
  await expect(page.getByText("Not on this server yet")).toBeVisible();
  await expect(
    page.getByText(
      "Atlas's server is older than this app (it runs Pellmora 0.6.9), so it doesn't have Knowledge yet.",
    ),
  ).toBeVisible();
  // Mira owns Atlas, so she gets the upgrade steps.
  await expect(page.getByText("docker compose pull && docker compose up -d")).toBeVisible();
});

test("a slightly newer server gets a quiet notice that stays dismissed for that version", async ({
  page,
  standin,
}) => {
  await standin.control("PUT", "/_control/server", { version: "0.6.10" });
  await signIn(page, standin);
  await expect(notice(page)).toContainText("Pellmora 0.6.10 is available");
  await expect(notice(page)).toContainText("Installed: 0.6.9 · Server: 0.6.10");
  await notice(page).getByRole("button", { name: "Not for this version" }).click();
  await expect(notice(page)).toHaveCount(0);
  await page.reload();
  await expect(page.getByRole("button", { name: "Switch workspace" })).toContainText("Atlas");
  await expect(notice(page)).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem("pellmora.versionNotice.v1"))).toBe(
    "app-older:0.6.9:0.6.10",
  );
});

test("an old server without a version that lacks a flag needs an update", async ({
  page,
  standin,
}) => {
  await standin.control("PUT", "/_control/server", { versionInWorkspace: false });
  await standin.control("PUT", "/_control/features", { disable: ["git-rules"] });
  await signIn(page, standin);
  await expect(notice(page)).toContainText("Atlas's server needs an update");
  await expect(notice(page)).toContainText(
    "Atlas's server runs an older Pellmora, this app is 0.6.9.",
  );
  await notice(page).getByRole("button", { name: "How to update" }).click();
  const dialog = page.getByRole("dialog", { name: "Update Atlas's server" });
  await expect(dialog).toContainText(
    "The server runs an older Pellmora and this app is 0.6.9. Pellmora's server and apps ship together, so update the server to match.",
  );
  await dialog.getByRole("button", { name: "Close" }).click();
  await notice(page).getByRole("button", { name: "Later" }).click();
  await expect(notice(page)).toHaveCount(0);
});

test("a server on the same version with every flag shows no notice", async ({ page, standin }) => {
  await signIn(page, standin);
  await expect(page.getByRole("button", { name: /Settings & account/ })).toBeVisible();
  await expect(notice(page)).toHaveCount(0);
});
