// The Work view's board over 2,000 cards in Chromium: the client's own component on a page built
// for production (React's production build, as the program runs it), a fresh page per run,
// medians printed. Run by scripts/bench.d/work-board.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build, preview } from "vite";
import { test } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";
import { profiled, traced } from "./profile";

const WEB = resolve(import.meta.dirname, "../..");
const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);
// PELLMORA_BENCH_PROFILE=js profiles the first run's JavaScript (built unminified, for names);
// PELLMORA_BENCH_TRACE=1 totals its main-thread work by event (style, layout, paint, script).
const PROFILE = !!process.env.PELLMORA_BENCH_PROFILE;
const TRACE = !!process.env.PELLMORA_BENCH_TRACE;

test("a 2,000-card board rendered, and a drag carried over its columns", async ({ browser }) => {
  const out = await mkdtemp(join(tmpdir(), "pm-board-bench-"));
  const config = {
    configFile: false as const,
    root: WEB,
    logLevel: "warn" as const,
    mode: "production",
    plugins: [react()],
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: !PROFILE,
      rolldownOptions: { input: resolve(import.meta.dirname, "board.html") },
    },
  };
  await build(config);
  const server = await preview({ ...config, preview: { host: "127.0.0.1", port: 0 } });
  try {
    const url = `${server.resolvedUrls!.local[0]}bench/chromium/board.html`;
    const react: number[] = [];
    const laidOut: number[] = [];
    const painted: number[] = [];
    const runMedians: number[] = [];
    const dragover: number[] = [];
    const enter: number[] = [];
    let facts = "";
    let drag = "";
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      try {
        page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
        await page.goto(url);
        await page.waitForFunction(() => !!window.__pmBoard, undefined, { timeout: 60_000 });
        const work = () => page.evaluate(() => window.__pmBoard!.run());
        const cdp =
          run === 0 && (PROFILE || TRACE) ? await page.context().newCDPSession(page) : null;
        const result = !cdp
          ? await work()
          : PROFILE
            ? await profiled(cdp, "9 renders and 2 drags", work)
            : await traced(cdp, "9 renders and 2 drags", work);
        react.push(...result.renders.map((r) => r.react));
        laidOut.push(...result.renders.map((r) => r.laidOut));
        painted.push(...result.renders.map((r) => r.painted));
        runMedians.push(median(result.renders.map((r) => r.painted)));
        dragover.push(...result.drag.dragover);
        enter.push(...result.drag.enter);
        facts = `${result.cards.toLocaleString("en-US")} cards (${result.renders[0]!.mounted} mounted): ${result.columns.join(", ")}`;
        const d = result.drag;
        drag = [
          `column renders over the drag: ${d.total} (${d.byDragover} by its ${d.dragover.length} dragovers)`,
          ...d.steps.map(
            (s) => `  entering ${s.entered}: re-rendered ${s.rendered.join(", ") || "nothing"}`,
          ),
        ].join("\n");
      } finally {
        await page.close();
      }
    }
    const row = (what: string, values: number[]) =>
      `| ${what} | ${ms(median(values))} | ${ms(Math.min(...values))}–${ms(Math.max(...values))} | ${ms(percentile(values, 0.95))} |`;
    console.log(
      [
        `Chromium ${browser.version()}, ${RUNS} runs of 8 samples; ${facts}`,
        "| what | median | range | 95th percentile |",
        "|---|---|---|---|",
        row("render start to React's commit", react),
        row("render start to cards laid out", laidOut),
        row("render start to the next frame painted", painted),
        row("each run's median to painted", runMedians),
        row("dragover, dispatch through commit", dragover),
        row("entering a column (dragenter and the old one's dragleave)", enter),
        drag,
      ].join("\n"),
    );
  } finally {
    await new Promise<void>((done) => server.httpServer.close(() => done()));
    await rm(out, { recursive: true, force: true });
  }
});
