// A whiteboard of 500 strokes redrawn in Chromium (goal: a redraw fits in a frame). The
// client's own drawing code on a page served by a Vite dev server; medians printed. Run by
// scripts/bench.d/draw-redraw.
import { createServer as netServer } from "node:net";
import { resolve } from "node:path";
import { createServer } from "vite";
import { test } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";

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

test("redraw a whiteboard of 500 strokes", async ({ browser }) => {
  const port = await freePort();
  const vite = await createServer({
    root: WEB,
    configFile: resolve(WEB, "vite.config.ts"),
    logLevel: "warn",
    server: { host: "127.0.0.1", port, strictPort: true, hmr: false },
  });
  await vite.listen();
  try {
    const medians: number[] = [];
    const all: number[] = [];
    let strokes = 0;
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
      try {
        await page.goto(`http://127.0.0.1:${port}/bench/chromium/draw.html`);
        await page.waitForFunction(() => !!window.__pmDraw, undefined, { timeout: 60_000 });
        strokes = await page.evaluate(() => window.__pmDraw!.strokes);
        const samples = await page.evaluate(() => window.__pmDraw!.run());
        medians.push(median(samples));
        all.push(...samples);
      } finally {
        await page.close();
      }
    }
    console.log(
      [
        `Chromium ${browser.version()}, ${RUNS} runs, ${strokes} strokes on 1280 × 800`,
        "| what | median per redraw | 95th percentile of samples |",
        `| redraw | ${ms(median(medians))} | ${ms(percentile(all, 0.95))} |`,
      ].join("\n"),
    );
  } finally {
    await vite.close();
  }
});
