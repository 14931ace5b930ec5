// The event details panel in the real program (WebKitGTK), through WebDriver: a pull request of
// 300 files and 20,000 diff lines from the stand-in, its card's "View details" pressed in the
// page and timed to the next frame painted, then its Files tab the same way (the Chromium
// figures come from web/bench/chromium/event-details.spec.ts).
//
//   node native/bench/event_details_webkit.mjs BUILD_DIR   (scripts/bench.d/event-details, under a display)
//
// PELLMORA_BENCH_ROUNDS sets the number of runs (3); each starts the program afresh and signs in
// through its screens, then times eight rounds (the first, which fetches the panel's chunk, is
// left out).

import { existsSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const build = resolve(process.argv[2] ?? "build");
const rounds = Number(process.env.PELLMORA_BENCH_ROUNDS || 3);
const binary = join(build, "native/pellmora");
if (!existsSync(binary)) throw new Error(`No program at ${binary}; build ${build} first.`);
process.env.PELLMORA_BINARY = binary;

const { renderingMode, startProgram, withTimeout } = await import("../tests/webdriver/session.mjs");
// The test sessions draw with compositing for their screenshots; a benchmark measures the
// program as it chooses for this machine.
const OWN_RENDERING = {
  PELLMORA_HARDWARE_ACCELERATION: process.env.PELLMORA_HARDWARE_ACCELERATION ?? "auto",
};
const { startStandin, signIn, waitFor } = await import("../tests/webdriver/standin.mjs");
const { median, ms, percentile } = await import(join(repo, "web/bench/stats.mjs"));

const ROUNDS = 8;
const STEP_LIMIT_MS = 5 * 60 * 1000;

// One timed round in the page: "View details" on the card to the panel painted, then the Files
// tab to its rows painted, then the panel closed. Times run from just before the click.
const ROUND = `
  const done = arguments[arguments.length - 1];
  const id = arguments[0];
  const until = (found) => new Promise((resolve, reject) => {
    const now = found();
    if (now) return resolve(now);
    const stop = setTimeout(() => { observer.disconnect(); reject(new Error("timed out")); }, 60000);
    const observer = new MutationObserver(() => {
      const el = found();
      if (!el) return;
      observer.disconnect();
      clearTimeout(stop);
      resolve(el);
    });
    observer.observe(document.body, { childList: true, subtree: true, attributes: true });
  });
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const panelOf = () => document.querySelector('aside[aria-label="Pull request details"]');
  (async () => {
    const row = document.querySelector('main .pm-msglist__row[data-message-id="' + id + '"]');
    const view = [...row.querySelectorAll("button")].find((b) => b.textContent.trim() === "View details");
    const t0 = performance.now();
    view.click();
    const panel = await until(panelOf);
    await painted();
    const summary = performance.now() - t0;
    const tab = [...panel.querySelectorAll("[role=tab]")].find((t) => t.textContent.startsWith("Files"));
    const t1 = performance.now();
    tab.click();
    await until(() => tab.getAttribute("aria-selected") === "true" && panel.querySelector(".pm-evd__file"));
    await painted();
    const files = performance.now() - t1;
    const facts = panel.querySelectorAll(".pm-evd__file").length + " file rows, " +
      panel.querySelectorAll(".pm-blocks__diff-line").length + " diff lines drawn";
    panel.querySelector('button[aria-label^="Close details"]').click();
    await until(() => !panelOf());
    await painted();
    return { summary, files, facts };
  })().then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`;

const standin = await startStandin();
const samples = { summary: [], files: [] };
let facts = "";
let size = null;
let version = null;
let mode = null;
try {
  const { roomId, messageId } = await standin.control("POST", "/_control/relays/big-pull", {});
  for (let run = 0; run < rounds; run++) {
    const app = await startProgram({ env: { PELLMORA_REPORT_RENDERING: "1", ...OWN_RENDERING } });
    try {
      await app.waitForPage();
      await app.driver.manage().window().setRect({ width: 1280, height: 900 }).catch(() => {});
      await signIn(app, standin);
      const answer = await app.invoke("tray_open_main", {
        target: { kind: "message", roomId, messageId, parentId: null },
      });
      if (!answer.ok) throw new Error(answer.error);
      await waitFor(
        "the pull request's card",
        () =>
          app.driver.executeScript(
            `const row = document.querySelector('main .pm-msglist__row[data-message-id="' +
               arguments[0] + '"]');
             return !!row && [...row.querySelectorAll("button")].some((b) =>
               b.textContent.trim() === "View details");`,
            messageId,
          ),
        60_000,
      );
      await app.driver.manage().setTimeouts({ script: STEP_LIMIT_MS });
      size ??= await app.driver.executeScript("return `${innerWidth} × ${innerHeight}`;");
      version ??= await app.driver.executeScript("return navigator.userAgent;");
      mode ??= renderingMode(app.output.join(""));
      for (let round = 0; round < ROUNDS; round++) {
        const reply = await withTimeout(
          app.driver.executeAsyncScript(ROUND, messageId),
          STEP_LIMIT_MS,
          "A round",
        );
        if (reply.error) throw new Error(reply.error);
        facts = reply.value.facts;
        if (round === 0) continue;
        samples.summary.push(reply.value.summary);
        samples.files.push(reply.value.files);
      }
      console.log(`run ${run + 1}: ${facts}`);
    } finally {
      await app.stop();
    }
  }
} finally {
  await standin.stop();
}

const row = (what, values) =>
  `| ${what} | ${ms(median(values))} | ${ms(Math.min(...values))}–${ms(Math.max(...values))} | ${ms(percentile(values, 0.95))} |`;
// The load says how far the figures can be trusted on a shared machine.
const load = loadavg()
  .map((l) => l.toFixed(2))
  .join(" ");
console.log(
  [
    `The program (WebKitGTK: ${version}; ${mode ?? "rendering mode not reported"}), ` +
      `${rounds} runs of ${ROUNDS - 1} rounds, page ${size}, load average ${load}; ${facts}`,
    "| what | median | range | 95th percentile |",
    "|---|---|---|---|",
    row("View details, to the next frame painted", samples.summary),
    row("open the Files tab, to the next frame painted", samples.files),
  ].join("\n"),
);
