// The event details panel for a pull request of 300 files and 20,000 diff lines in Chromium
// (goal: under 100 ms): the client's own panel on a page built for production (React's
// production build, as the program runs it), a fresh page per run, medians printed. Run by
// scripts/bench.d/event-details.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build, preview } from "vite";
import { test } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";

const WEB = resolve(import.meta.dirname, "../..");
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);
const ROUNDS = 8;

test("the details panel of a pull request of 300 files and 20,000 diff lines", async ({
  browser,
}) => {
  const out = await mkdtemp(join(tmpdir(), "pm-event-details-bench-"));
  const config = {
    configFile: false as const,
    root: WEB,
    logLevel: "warn" as const,
    mode: "production",
    plugins: [react()],
    build: {
      outDir: out,
      emptyOutDir: true,
      rolldownOptions: { input: resolve(import.meta.dirname, "event-details.html") },
    },
  };
  await build(config);
  const server = await preview({ ...config, preview: { host: "127.0.0.1", port: 0 } });
  try {
    const url = `${server.resolvedUrls!.local[0]}bench/chromium/event-details.html`;
    const samples = { summary: [] as number[], files: [] as number[], react: [] as number[] };
    let facts = "";
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      try {
        page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
        await page.goto(url);
        await page.waitForFunction(() => !!window.__pmEventDetails, undefined, {
          timeout: 60_000,
        });
        const result = await page.evaluate((n) => window.__pmEventDetails!.run(n), ROUNDS);
        // The first round of a page pays for its first layout of everything: left out.
        samples.summary.push(...result.summary.slice(1).map((s) => s.painted));
        samples.files.push(...result.filesTab.slice(1).map((s) => s.painted));
        samples.react.push(...result.filesTab.slice(1).map((s) => s.react));
        facts = result.facts;
      } finally {
        await page.close();
      }
    }
    const row = (what: string, values: number[]) =>
      `| ${what} | ${ms(median(values))} | ${ms(Math.min(...values))}–${ms(Math.max(...values))} | ${ms(percentile(values, 0.95))} |`;
    console.log(
      [
        `Chromium ${browser.version()}, ${RUNS} runs of ${ROUNDS - 1} samples; ${facts}`,
        "| what | median | range | 95th percentile |",
        "|---|---|---|---|",
        row("mount on Summary, to the next frame painted", samples.summary),
        row("open the Files tab, to React's commit", samples.react),
        row("open the Files tab, to the next frame painted", samples.files),
      ].join("\n"),
    );
  } finally {
    await new Promise<void>((done) => server.httpServer.close(() => done()));
    await rm(out, { recursive: true, force: true });
  }
});
