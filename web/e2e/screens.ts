// Reference pictures for review: attached to every run, written to e2e/screens only with
// PELLMORA_UPDATE_SCREENS=1, never compared.
import { writeFile } from "node:fs/promises";
import { resolve } from "node:path";
import { test, type Page } from "@playwright/test";

export const SCREENS = resolve(import.meta.dirname, "screens");

export async function screenshot(page: Page, name: string): Promise<void> {
  const shot = await page.screenshot({ animations: "disabled" });
  await test.info().attach(name, { body: shot, contentType: "image/png" });
  if (process.env.PELLMORA_UPDATE_SCREENS === "1") {
    await writeFile(resolve(SCREENS, `${name}.png`), shot);
  }
}
