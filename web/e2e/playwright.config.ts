import { availableParallelism } from "node:os";
import { defineConfig } from "@playwright/test";
import { WAIT_MS } from "./waits";

// Debian's Chromium; never a downloaded browser. Each test gets a new context, and the
// browser itself runs on a fresh temporary profile.
export default defineConfig({
  testDir: ".",
  testMatch: "*.spec.ts",
  outputDir: "../test-results",
  fullyParallel: true,
  // Each worker runs a browser and a stand-in server: half the cores keeps both busy. The
  // cores this process may use, so a run pinned to a few cores follows them.
  workers: Math.max(2, Math.floor(availableParallelism() / 2)),
  retries: 0,
  forbidOnly: !!process.env.CI,
  // A test's limit only catches a hang: its waits end on what they wait for, and a small or
  // busy machine takes longer over the same steps. Long flows triple it (`test.slow()`).
  timeout: 60_000,
  expect: { timeout: WAIT_MS },
  reporter: [["list"]],
  use: {
    browserName: "chromium",
    headless: true,
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
    trace: "off",
    screenshot: "off",
    video: "off",
  },
});
