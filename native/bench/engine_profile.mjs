// Where the program's time goes while a benchmark step runs: perf samples every process of
// the run (the program, WebKit's web and network processes) and the report sums them by
// process and library, so a frame over its target shows how much of it is the engine's
// (WebKit's style, layout and painting, JavaScriptCore, the GL rasteriser) and how much our
// script. Symbols are mostly stripped in Debian's WebKit; the libraries are enough to tell.

import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { processesUsing } from "../tests/webdriver/session.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Whether perf can sample here (installed, and allowed to attach to our own processes). */
export function canProfile() {
  const probe = spawnSync("perf", ["--version"], { encoding: "utf8" });
  return probe.status === 0;
}

/**
 * Runs `step` while perf samples the run's processes; answers the step's value and the
 * rows of the report, by process and library, largest first (what is under 0.5 % left out).
 */
export async function profileDuring(root, step) {
  const pids = processesUsing(root);
  const folder = mkdtempSync(join(tmpdir(), "pellmora-profile-"));
  const data = join(folder, "perf.data");
  const recorder = spawn(
    "perf",
    ["record", "-e", "cpu-clock", "-F", "999", "-p", pids.join(","), "-o", data],
    { stdio: ["ignore", "ignore", "pipe"] },
  );
  const ended = new Promise((resolve) => recorder.on("exit", resolve));
  let errors = "";
  recorder.stderr.on("data", (d) => (errors += d));
  // perf attaches in a moment; a step that starts sooner loses only its first samples.
  await sleep(300);
  let value;
  try {
    value = await step();
  } finally {
    recorder.kill("SIGINT");
    await ended;
  }
  try {
    if (!existsSync(data)) throw new Error(`perf recorded nothing: ${errors.trim()}`);
    const out = spawnSync(
      "perf",
      ["report", "-i", data, "--stdio", "--sort", "comm,dso", "--percent-limit", "0.5"],
      { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 },
    );
    return { value, rows: parseReport(out.stdout) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The rows of `perf report --sort comm,dso`: percent, process name, library. */
export function parseReport(text) {
  const rows = [];
  for (const line of text.split("\n")) {
    const m = /^\s*([\d.]+)%\s+(\S.*?)\s{2,}(\S.*?)\s*$/.exec(line);
    if (m) rows.push({ percent: Number(m[1]), process: m[2], library: m[3] });
  }
  return rows;
}

/** A short table of the report for the benchmark's output. */
export function formatProfile(rows) {
  return rows
    .map((r) => `  ${r.percent.toFixed(1).padStart(5)} %  ${r.process.padEnd(16)} ${r.library}`)
    .join("\n");
}
