// Per-body render and emoji search timed in Chromium: the client's own modules on a page served
// by a Vite dev server, many calls per sample, medians printed. Run by scripts/bench.d/messages.
import { createServer as netServer } from "node:net";
import { resolve } from "node:path";
import { createServer } from "vite";
import { test } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";
import type { Timing } from "./render-page";

const WEB = resolve(import.meta.dirname, "../..");
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = netServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

test("render a body and search emoji", async ({ browser }) => {
  const port = await freePort();
  const vite = await createServer({
    root: WEB,
    configFile: resolve(WEB, "vite.config.ts"),
    logLevel: "warn",
    server: { host: "127.0.0.1", port, strictPort: true, hmr: false },
  });
  await vite.listen();
  try {
    // A fresh page per run; each run's medians, then the median of those.
    const perRun = new Map<string, number[]>();
    const all = new Map<string, number[]>();
    let emoji = 0;
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${port}/bench/chromium/render.html`);
      await page.waitForFunction(() => !!window.__pmRender, undefined, { timeout: 60_000 });
      const result = await page.evaluate(() => window.__pmRender!.run());
      emoji = result.emojiCount;
      for (const t of [...result.renders, ...result.searches] as Timing[]) {
        perRun.set(t.name, [...(perRun.get(t.name) ?? []), median(t.samples)]);
        all.set(t.name, [...(all.get(t.name) ?? []), ...t.samples]);
      }
      await page.close();
    }
    const lines = [`Chromium ${browser.version()}, ${RUNS} runs, ${emoji} emoji in the list`];
    lines.push("| what | median per call | 95th percentile of samples |");
    for (const [name, medians] of perRun) {
      lines.push(`| ${name} | ${ms(median(medians))} | ${ms(percentile(all.get(name)!, 0.95))} |`);
    }
    console.log(lines.join("\n"));
  } finally {
    await vite.close();
  }
});
