import { defineConfig } from "@playwright/test";
import base from "../../e2e/playwright.config";

// The end-to-end set-up (Debian's Chromium, the built client, the stand-in), one worker so the
// figures don't share the machine with each other, and no time limit but each spec's own.
export default defineConfig({
  ...base,
  testDir: ".",
  testMatch: "*.spec.ts",
  outputDir: "../../test-results/bench",
  fullyParallel: false,
  workers: 1,
  timeout: 0,
  reporter: [["list"]],
});
