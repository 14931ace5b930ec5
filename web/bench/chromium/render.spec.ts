// Per-body render and emoji search timed in Chromium: the client's own modules on a page served
// by a Vite dev server, many calls per sample, medians printed. Run by scripts/bench.d/messages.
import { test, type Browser } from "@playwright/test";
import { median, ms, percentile } from "../stats.mjs";
import { withDevServer } from "./devServer";
import type { Timing } from "./render-page";

const RUNS = Number(process.env.PELLMORA_BENCH_ROUNDS || 5);

/** Serves the bench pages from a Vite dev server while `work` runs. */
const withPages = (work: (url: string) => Promise<void>) => withDevServer("render.html", work);

/** Per-call medians of each named timing over the runs, and the 95th percentile of all samples. */
function table(timings: Timing[][]): string[] {
  const perRun = new Map<string, number[]>();
  const all = new Map<string, number[]>();
  for (const run of timings) {
    for (const t of run) {
      perRun.set(t.name, [...(perRun.get(t.name) ?? []), median(t.samples)]);
      all.set(t.name, [...(all.get(t.name) ?? []), ...t.samples]);
    }
  }
  const lines = ["| what | median per call | 95th percentile of samples |"];
  for (const [name, medians] of perRun) {
    lines.push(`| ${name} | ${ms(median(medians))} | ${ms(percentile(all.get(name)!, 0.95))} |`);
  }
  return lines;
}

async function onPage<T>(browser: Browser, url: string, work: () => Promise<T>): Promise<T> {
  const page = await browser.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => !!window.__pmRender, undefined, { timeout: 60_000 });
    return await page.evaluate(work);
  } finally {
    await page.close();
  }
}

test("render a body and search emoji", async ({ browser }) => {
  await withPages(async (url) => {
    // A fresh page per run; each run's medians, then the median of those.
    const runs: Timing[][] = [];
    let emoji = 0;
    for (let run = 0; run < RUNS; run++) {
      const result = await onPage(browser, url, () => window.__pmRender!.run());
      emoji = result.emojiCount;
      runs.push([...result.renders, ...result.searches]);
    }
    const head = `Chromium ${browser.version()}, ${RUNS} runs, ${emoji} emoji in the list`;
    console.log([head, ...table(runs)].join("\n"));
  });
});

test("mention suggestions over 5,000 members", async ({ browser }) => {
  await withPages(async (url) => {
    const runs: Timing[][] = [];
    let members = 0;
    for (let run = 0; run < RUNS; run++) {
      const result = await onPage(browser, url, () => window.__pmRender!.suggestions());
      members = result.count;
      runs.push(result.keys);
    }
    const head = `Chromium ${browser.version()}, ${RUNS} runs, ${members} members, per key`;
    console.log([head, ...table(runs)].join("\n"));
  });
});
