// The composer and thread figures in Chromium: the built client against the stand-in, timed in
// the page by probe/conversation-probe.js (on top of probe/room-probe.js) through the steps of
// probe/conversation-run.mjs. Run by scripts/bench.d/conversation (PELLMORA_WEB_DIST picks the
// built client).
import { resolve } from "node:path";
import { expect, test } from "../../e2e/fixtures";
import { signIn } from "../../e2e/session";
import { profiled, traced } from "./profile";
import { measureConversation, seedThread, summarize, ROOM } from "../probe/conversation-run.mjs";

const PROBES = ["room-probe.js", "conversation-probe.js"].map((name) =>
  resolve(import.meta.dirname, "../probe", name),
);
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);
// Steps to profile (JavaScript self time) or trace (main-thread events) in the first run, e.g.
// PELLMORA_BENCH_PROFILE=typing,openThread (the steps are named in conversation-run.mjs).
const steps = (name: string) => new Set((process.env[name] ?? "").split(",").filter(Boolean));
const PROFILE = steps("PELLMORA_BENCH_PROFILE");
const TRACE = steps("PELLMORA_BENCH_TRACE");

test("composer and thread figures", async ({ browser, standinServer, appUrl }) => {
  const runs = [];
  for (let run = 0; run < RUNS; run++) {
    const seeded = await seedThread(standinServer);
    const context = await browser.newContext({
      baseURL: appUrl,
      viewport: { width: 1280, height: 800 },
    });
    const page = await context.newPage();
    for (const path of PROBES) await page.addInitScript({ path });
    await signIn(page, standinServer);
    await expect(page.getByRole("main", { name: `Conversation ${ROOM}` })).toBeVisible();
    await expect(page.locator(`main [id="message-${seeded.rootId}"]`)).toBeVisible();
    // The composer is its own chunk, loaded after the view.
    await expect(page.locator("main.pm-main .pm-composer__input")).toBeVisible();
    const call = (name: string, ...args: unknown[]) =>
      page.evaluate(
        ([n, a]) => {
          // eslint-disable-next-line @typescript-eslint/no-explicit-any
          const w = window as any;
          const f = w.__pmConv[n as string] ?? w.__pmBench[n as string];
          return f(...(a as unknown[]));
        },
        [name, args] as const,
      );
    const press = (key: string) => page.keyboard.press(key === " " ? "Space" : key);
    const cdp =
      run === 0 && PROFILE.size + TRACE.size > 0 ? await context.newCDPSession(page) : null;
    let count = 0;
    const step = <T>(label: string, work: () => Promise<T>) => {
      const name = `${label} ${(count += 1)}`;
      if (cdp && PROFILE.has(label)) return profiled(cdp, name, work);
      if (cdp && TRACE.has(label)) return traced(cdp, name, work);
      return work();
    };
    runs.push(
      await measureConversation(
        call,
        press,
        standinServer,
        seeded,
        (line: string) => console.log(`run ${run + 1}: ${line}`),
        step,
      ),
    );
    await context.close();
  }
  console.log(`Chromium ${browser.version()}, ${RUNS} runs, window 1280 × 800\n${summarize(runs)}`);
});
