// Fixtures every end-to-end spec uses: the built client served with the production policy,
// a stand-in team server per worker (reset before each test), and the bridge stub.
import { test as base, expect, type Page } from "@playwright/test";
import { resolve } from "node:path";
import { bridgeStub, type BridgeStub } from "./bridge";
import { launchStandin, type Standin } from "./standin";
import { serveDist } from "./static-server";

export { expect, launchStandin, type Standin, type BridgeStub };

// PELLMORA_WEB_DIST lets several people build and test side by side.
const DIST = resolve(process.env.PELLMORA_WEB_DIST || resolve(import.meta.dirname, "../dist"));

interface WorkerFixtures {
  /** Address of the built client. */
  appUrl: string;
  standinServer: Standin;
}

interface TestFixtures {
  /** This worker's stand-in team server, reset to its seed for the test. */
  standin: Standin;
  /** Another stand-in server, started for the test: a second team's server. */
  secondStandin: Standin;
  bridge: BridgeStub;
  /** Content-security-policy violations and page errors seen during the test. */
  pageProblems: string[];
}

export const test = base.extend<TestFixtures, WorkerFixtures>({
  appUrl: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, provide) => {
      const server = await serveDist(DIST);
      await provide(server.url);
      await server.close();
    },
    { scope: "worker" },
  ],
  standinServer: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, provide) => {
      const standin = await launchStandin();
      await provide(standin);
      await standin.stop();
    },
    // Beyond the stand-in's own start limit, so that one says what went wrong.
    { scope: "worker", timeout: 90_000 },
  ],
  standin: async ({ standinServer }, provide) => {
    await standinServer.reset();
    await provide(standinServer);
  },
  // eslint-disable-next-line no-empty-pattern
  secondStandin: async ({}, provide) => {
    const standin = await launchStandin();
    await provide(standin);
    await standin.stop();
  },
  baseURL: async ({ appUrl }, provide) => provide(appUrl),
  bridge: async ({ page }, provide) => provide(bridgeStub(page)),
  pageProblems: async ({ page }, provide) => {
    const problems: string[] = [];
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
    page.on("console", (message) => {
      if (message.type() === "error" && /Content Security Policy/i.test(message.text())) {
        problems.push(message.text());
      }
    });
    await provide(problems);
  },
});

/**
 * How far ahead `pauseClock` first stops the page's clock. The clock runs on in real time while
 * the call travels; the page's timers due in between run once, before the test starts counting.
 */
const PAUSE_AHEAD_MS = 1_000;

/**
 * Stops the page's installed clock: from here on its time moves only by `runFor` and
 * `fastForward`. Called before the action whose time a test counts, never after it. Answers
 * the page's time where it stopped.
 */
export async function pauseClock(page: Page): Promise<number> {
  // A busy machine can take seconds to deliver the call, and the clock refuses a mark it has
  // passed: then the mark goes further ahead.
  for (let ahead = PAUSE_AHEAD_MS; ; ahead *= 2) {
    const at = (await page.evaluate(() => Date.now())) + ahead;
    try {
      await page.clock.pauseAt(at);
      return at;
    } catch (error) {
      if (ahead >= 60_000 || !String(error).includes("Cannot fast-forward to the past")) {
        throw error;
      }
    }
  }
}

/** Runs `act` with the page's clock stopped, so what it brings (a toast) stays until checked. */
export async function whileClockPaused(page: Page, act: () => Promise<void>): Promise<void> {
  await pauseClock(page);
  await act();
  await page.clock.resume();
}
