import { expect, test } from "./fixtures";

test("a plain browser gets the browser title bar, and any path serves the main page", async ({
  page,
  pageProblems,
}) => {
  await page.goto("/settings/account");
  await expect(page.getByRole("heading", { name: "Connect to your server" })).toBeVisible();
  await expect(page.locator("html")).toHaveAttribute("data-titlebar", "browser");
  expect(pageProblems).toEqual([]);
});

test("inside the desktop shell on Linux the system title bar is used", async ({ page, bridge }) => {
  await bridge.install();
  await page.goto("/");
  await expect(page.getByRole("heading", { name: "Connect to your server" })).toBeVisible();
  await expect(page.locator("html")).toHaveAttribute("data-titlebar", "system");
  bridge.handle("app_version", () => "0.6.9");
  const answer = await page.evaluate(() =>
    (
      window as unknown as { __PELLMORA__: { invoke(c: string): Promise<unknown> } }
    ).__PELLMORA__.invoke("app_version"),
  );
  expect(answer).toBe("0.6.9");
  expect(bridge.calls).toContainEqual({ cmd: "app_version", args: {} });
});
