// Fixtures every end-to-end spec uses: the built client served with the production policy,
// a stand-in team server per worker (reset before each test), and the bridge stub.
import { test as base, expect } from "@playwright/test";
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
    { scope: "worker" },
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
