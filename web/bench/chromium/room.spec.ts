// The room figures in Chromium: the built client against the stand-in, a room of 3,000
// messages, timed in the page by probe/room-probe.js through the steps of probe/room-run.mjs.
// Run by scripts/bench.d/messages (PELLMORA_WEB_DIST picks the built client).
import { resolve } from "node:path";
import { expect, test } from "../../e2e/fixtures";
import { PASSWORD, signIn } from "../../e2e/session";
import { measureRoom, seedRooms, summarize, OTHER_ROOM } from "../probe/room-run.mjs";
import { profiled, traced } from "./profile";

const PROBE = resolve(import.meta.dirname, "../probe/room-probe.js");
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);
// Steps to profile (JavaScript self time) or trace (main-thread events) in the first run, e.g.
// PELLMORA_BENCH_PROFILE=open,olderPage,awaitArrival,openPicker,sweep.
const steps = (name: string) => new Set((process.env[name] ?? "").split(",").filter(Boolean));
const PROFILE = steps("PELLMORA_BENCH_PROFILE");
const TRACE = steps("PELLMORA_BENCH_TRACE");

test("room figures", async ({ browser, standinServer, appUrl }) => {
  const runs = [];
  for (let run = 0; run < RUNS; run++) {
    const seeded = await seedRooms(standinServer, "mira@example.com", PASSWORD);
    const context = await browser.newContext({
      baseURL: appUrl,
      viewport: { width: 1280, height: 800 },
    });
    const page = await context.newPage();
    await page.addInitScript({ path: PROBE });
    await signIn(page, standinServer);
    await expect(page.getByRole("main", { name: `Conversation ${OTHER_ROOM}` })).toBeVisible();
    await expect(page.locator(`#message-${seeded.otherLastId}`)).toBeVisible();
    const evaluate = (name: string, args: unknown[]) =>
      page.evaluate(
        // eslint-disable-next-line @typescript-eslint/no-explicit-any
        ([n, a]) => (window as any).__pmBench[n as string](...(a as unknown[])),
        [name, args] as const,
      );
    const cdp =
      run === 0 && PROFILE.size + TRACE.size > 0 ? await context.newCDPSession(page) : null;
    const call = (name: string, ...args: unknown[]) => {
      const label = `${name}(${args.join(", ")})`;
      if (cdp && PROFILE.has(name)) return profiled(cdp, label, () => evaluate(name, args));
      if (cdp && TRACE.has(name)) return traced(cdp, label, () => evaluate(name, args));
      return evaluate(name, args);
    };
    runs.push(
      await measureRoom(call, standinServer, seeded, (line: string) =>
        console.log(`run ${run + 1}: ${line}`),
      ),
    );
    await context.close();
  }
  console.log(`Chromium ${browser.version()}, ${RUNS} runs, window 1280 × 800\n${summarize(runs)}`);
});
