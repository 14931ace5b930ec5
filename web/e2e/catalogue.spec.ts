import { resolve } from "node:path";
import { expect, test } from "./fixtures";

// Reference pictures for review; refreshed with PELLMORA_UPDATE_SCREENS=1, never compared.
const SCREENS = resolve(import.meta.dirname, "screens");

for (const theme of ["light", "dark"] as const) {
  test(`the design-system catalogue renders in the ${theme} theme`, async ({
    page,
    pageProblems,
  }, testInfo) => {
    const consoleErrors: string[] = [];
    const requests: string[] = [];
    page.on("console", (m) => {
      if (m.type() === "error") consoleErrors.push(m.text());
    });
    page.on("request", (r) => requests.push(r.url()));
    await page.clock.install({ time: new Date(2026, 9, 14, 15, 20) });

    await page.goto(`/catalogue.html?theme=${theme}`);
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await expect(page.getByRole("heading", { name: "Design system" })).toBeVisible();
    // The icon drawings arrive in their own chunk.
    await expect(page.locator("svg[data-icon='bell'] svg").first()).toBeAttached();
    await page.clock.runFor(500);
    await expect(page.getByRole("status", { name: "Loading" }).first()).toBeVisible();
    await page.evaluate(() => document.fonts.ready);

    const colors = await page.evaluate(() => {
      const css = getComputedStyle(document.documentElement);
      return {
        room: css.getPropertyValue("--surface-room").trim(),
        font: getComputedStyle(document.body).fontFamily,
      };
    });
    expect(colors.room).toBe(theme === "dark" ? "#1c1b19" : "#fff");
    expect(colors.font).toContain("Instrument Sans Variable");

    // Everything comes from the page's own origin, and only the fonts in use are fetched.
    const origin = new URL(page.url()).origin;
    expect(requests.filter((u) => !u.startsWith(origin) && !u.startsWith("data:"))).toEqual([]);
    const fonts = requests.filter((u) => /\.woff2?$/.test(u)).map((u) => u.split("/").pop()!);
    expect(fonts.length).toBeGreaterThan(0);
    for (const f of fonts) expect(f).toMatch(/^instrument-sans-/);

    expect(pageProblems).toEqual([]);
    expect(consoleErrors).toEqual([]);

    const shot = await page.screenshot({ fullPage: true, animations: "disabled" });
    await testInfo.attach(`catalogue-${theme}`, { body: shot, contentType: "image/png" });
    if (process.env.PELLMORA_UPDATE_SCREENS === "1") {
      await page.screenshot({
        path: resolve(SCREENS, `catalogue-${theme}.png`),
        fullPage: true,
        animations: "disabled",
      });
    }
  });
}
