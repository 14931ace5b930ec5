// A whiteboard of 500 strokes redrawn in Chromium: the client's own drawing code on a page
// served by a Vite dev server, a fresh page per run, medians printed. Run by
// scripts/bench.d/draw-redraw.
import { test } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";
import { withDevServer } from "./devServer";

const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);

test("redraw a whiteboard of 500 strokes", async ({ browser }) => {
  await withDevServer("draw.html", async (url) => {
    const medians: number[] = [];
    const all: number[] = [];
    let strokes = 0;
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1300, height: 820 } });
      try {
        await page.goto(url);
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
  });
});
