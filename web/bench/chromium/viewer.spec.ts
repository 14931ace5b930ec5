// The text viewer painting a 2 MiB, 20,000-line log in Chromium: the client's own component on
// a page served by a Vite dev server, a fresh page per run, medians printed. Run by
// scripts/bench.d/viewer.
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

test("a 2 MiB, 20,000-line log painted in the text viewer", async ({ browser }) => {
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
    let size = { bytes: 0, lines: 0 };
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
      try {
        await page.goto(`http://127.0.0.1:${port}/bench/chromium/viewer.html`);
        await page.waitForFunction(() => !!window.__pmViewer, undefined, { timeout: 60_000 });
        const result = await page.evaluate(() => window.__pmViewer!.run());
        size = { bytes: result.bytes, lines: result.lines };
        medians.push(median(result.samples));
        all.push(...result.samples);
      } finally {
        await page.close();
      }
    }
    console.log(
      [
        `Chromium ${browser.version()}, ${RUNS} runs, ${size.bytes.toLocaleString("en-US")} bytes in ${size.lines.toLocaleString("en-US")} lines`,
        "| what | median | 95th percentile of samples |",
        `| mount to painted lines | ${ms(median(medians))} | ${ms(percentile(all, 0.95))} |`,
      ].join("\n"),
    );
  } finally {
    await vite.close();
  }
});
