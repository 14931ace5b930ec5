// The program beside the platform floor (pellmora-floor: GTK 3 and one WebKitGTK view), in
// one run, alternating the two (A B A B ...) so a busy machine weighs on both alike:
//
//   cold start       process start -> the main page's load finished (the program's sign-in
//                    screen; the floor: the same built index.html over local HTTP)
//   idle memory      total PSS of the process tree 10 s after that load
//   bridge           the layer's no-op round trip beside a bare script message handler
//   signed-in start  process start -> the sidebar drawn, signed in to the stand-in server
//                    with a stored session: the seeded workspace, then one of 200 rooms
//
//   node native/bench/side_by_side.mjs BUILD_DIR     (scripts/run-bench runs it under a display)
//
// PELLMORA_BENCH_ROUNDS sets the number of pairs (5); PELLMORA_WEB_DIST the built client;
// PELLMORA_BENCH_ONLY some of "start", "bridge", "signed-in" (comma-separated).
// Times come from the probe library preloaded into both, which writes the monotonic clock at
// each load to a pipe; process start is taken here just before the spawn.

import { spawn, execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir, cpus } from "node:os";
import { dirname, extname, join, normalize, resolve, sep } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { processTree, treePss } from "./processes.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const build = resolve(process.argv[2] ?? "build");
const dist = resolve(process.env.PELLMORA_WEB_DIST ?? join(repo, "web/dist"));
const rounds = Number(process.env.PELLMORA_BENCH_ROUNDS ?? 5);
const only = (process.env.PELLMORA_BENCH_ONLY ?? "start,bridge,signed-in").split(",");

const binaries = {
  program: join(build, "native/pellmora"),
  floor: join(build, "native/bench/pellmora-floor"),
  probe: join(build, "native/bench/libpellmora-probe.so"),
  layerTests: join(build, "native/tests/pellmora_integration_tests"),
};
for (const [name, path] of Object.entries(binaries)) {
  if (!existsSync(path)) throw new Error(`No ${name} at ${path}; build ${build} first.`);
}
if (!existsSync(join(dist, "index.html"))) throw new Error(`No built client in ${dist}.`);

// The same driver and stand-in helpers the WebDriver specs use, for the one-time sign-in.
process.env.PELLMORA_BINARY = binaries.program;
const { startProgram, removeFolder, renderingMode } =
  await import("../tests/webdriver/session.mjs");
const { startStandin, signIn, waitFor, STANDIN_EMAIL, STANDIN_PASSWORD } =
  await import("../tests/webdriver/standin.mjs");

const IDLE_MS = 10000;
const LIMIT_MS = 60000;
const ROOMS = 200;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Static files of the built client, and one page that writes a stored session into the
// floor's local storage for this origin.
const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webp": "image/webp",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".wav": "audio/wav",
};
let storedForFloor = {};
function serveClient() {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (path === "/_bench/store") {
      const script = `for (const [k, v] of Object.entries(${JSON.stringify(storedForFloor)}))
        localStorage.setItem(k, v);`;
      res.writeHead(200, { "Content-Type": TYPES[".html"] });
      res.end(`<!doctype html><title>store</title><script>${script}</script>`);
      return;
    }
    const file = normalize(join(dist, path.endsWith("/") ? `${path}index.html` : path));
    if (!file.startsWith(dist + sep) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((done) =>
    server.listen(0, "127.0.0.1", () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}` }),
    ),
  );
}

function folders(root) {
  const out = {
    HOME: join(root, "home"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const dir of Object.values(out)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return out;
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Starts `command` with the probe preloaded and waits for the probe line `want` (an event and
 * a test on the page address). Answers {ms, child, stop()}; stop ends the whole tree.
 */
async function launch(command, args, { env = {}, root, want }) {
  const ownRoot = !root;
  root ??= mkdtempSync(join(tmpdir(), "pellmora-bench-"));
  const fullEnv = {
    ...process.env,
    ...folders(root),
    ...env,
    LD_PRELOAD: binaries.probe,
    PELLMORA_PROBE_FD: "3",
  };
  const lines = [];
  const errors = [];
  const started = process.hrtime.bigint();
  const child = spawn(command, args, { env: fullEnv, stdio: ["ignore", "ignore", "pipe", "pipe"] });
  child.stderr.on("data", (d) => errors.push(d.toString()));
  let tree = [child.pid];
  const stop = async () => {
    tree = processTree(child.pid);
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await Promise.race([exited, sleep(5000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    }
    // The web processes end once the UI process has gone; wait so they weigh on nothing.
    const end = Date.now() + 10000;
    while (tree.some(alive) && Date.now() < end) await sleep(50);
    for (const pid of tree.filter(alive)) process.kill(pid, "SIGKILL");
    if (ownRoot) removeFolder(root);
  };
  try {
    const at = await new Promise((done, fail) => {
      const timer = setTimeout(
        () => fail(new Error(`${want.what} didn't happen within ${LIMIT_MS / 1000} s`)),
        LIMIT_MS,
      );
      child.once("exit", (code, signal) => {
        clearTimeout(timer);
        fail(new Error(`${command} ended (${code ?? signal}) before ${want.what}`));
      });
      createInterface({ input: child.stdio[3] }).on("line", (line) => {
        lines.push(line);
        const [event, ns, uri] = line.split(" ");
        if (event === want.event && want.page.test(uri ?? "")) {
          clearTimeout(timer);
          done(BigInt(ns));
        }
      });
    });
    return { ms: Number(at - started) / 1e6, child, stop, lines, errors };
  } catch (error) {
    await stop();
    error.message += `\nprobe: ${lines.join(" | ")}\nstderr: ${errors.join("").slice(-2000)}`;
    throw error;
  }
}

const MAIN_PAGE = /\/index\.html$/;
const loaded = { what: "the main page's load", event: "finished", page: MAIN_PAGE };
const drawn = { what: "the sidebar drawn", event: "shown", page: MAIN_PAGE };

// Both pairs' figures, printed as one row.
const rows = [];
function row(what, unit, pairs, digits = 0) {
  const figure = median(pairs.map((p) => p[0]));
  const floor = median(pairs.map((p) => p[1]));
  const each = pairs.map(([a, b]) => (a / b).toFixed(2)).join(" ");
  rows.push({ what, unit, figure, floor, ratio: figure / floor, each, digits });
}
function printRows() {
  const width = Math.max(...rows.map((r) => r.what.length + r.unit.length + 3));
  console.log(
    `${"what".padEnd(width)}  ${"figure".padStart(8)}  ${"floor".padStart(8)}  ratio  each pair`,
  );
  for (const r of rows) {
    console.log(
      `${`${r.what} (${r.unit})`.padEnd(width)}  ${r.figure.toFixed(r.digits).padStart(8)}  ` +
        `${r.floor.toFixed(r.digits).padStart(8)}  ${r.ratio.toFixed(2).padStart(5)}  ${r.each}`,
    );
  }
}

// How the program said it draws its pages; the floor draws the same way.
let mode = null;

// Cold start and idle memory share each launch: the load time, then the tree's PSS 10 s on.
async function coldStartAndMemory(client) {
  const starts = [];
  const memory = [];
  const parts = [];
  const one = async (command, args) => {
    const run = await launch(command, args, {
      want: loaded,
      env: { PELLMORA_REPORT_RENDERING: "1" },
    });
    mode ??= renderingMode(run.errors.join(""));
    await sleep(IDLE_MS);
    const pss = treePss(run.child.pid);
    await run.stop();
    return [run.ms, pss];
  };
  for (let i = 0; i < rounds; i++) {
    const [aMs, aPss] = await one(binaries.program, []);
    const [bMs, bPss] = await one(binaries.floor, [`${client}/index.html`]);
    starts.push([aMs, bMs]);
    memory.push([aPss.mb, bPss.mb]);
    parts.push([aPss.parts, bPss.parts]);
  }
  row("cold start to the sign-in screen", "ms", starts);
  row("idle memory, PSS of the process tree", "MB", memory, 1);
  return parts.at(-1);
}

const BRIDGE_LINE = /median (\d+) us, 90th percentile (\d+) us/;
async function bridge() {
  const run = async (command, args) => {
    const { stdout } = await promisify(execFile)(command, args, { maxBuffer: 1 << 20 });
    const match = BRIDGE_LINE.exec(stdout);
    if (!match) throw new Error(`No round trip from ${command}:\n${stdout}`);
    return [Number(match[1]), Number(match[2])];
  };
  const medians = [];
  const p90s = [];
  for (let i = 0; i < Math.min(rounds, 3); i++) {
    const a = await run(binaries.layerTests, [
      "--gtest_also_run_disabled_tests",
      "--gtest_filter=LayerTest.DISABLED_BenchNoopRoundTrip",
    ]);
    const b = await run(binaries.floor, ["--bridge", "10000"]);
    medians.push([a[0], b[0]]);
    p90s.push([a[1], b[1]]);
  }
  row("bridge round trip, median of 10,000", "us", medians);
  row("bridge round trip, 90th percentile", "us", p90s);
}

// Room entries drawn in the sidebar.
const roomsShown = (n) =>
  `document.querySelectorAll('aside[aria-label="Sidebar"] section[aria-label="Rooms"] li').length >= ${n}`;

/**
 * Signs the program in once through its screens (WebDriver), keeps its folders as the stored
 * session, and copies the session into the floor's storage for the served client. Answers
 * the roots and the number of rooms the sidebar shows.
 */
async function storedSession(standin, client, email, password) {
  const programRoot = mkdtempSync(join(tmpdir(), "pellmora-bench-signed-in-"));
  const app = await startProgram({ root: programRoot });
  let rooms;
  let stored;
  try {
    await signIn(app, standin, { email, password });
    rooms = await waitFor("the rooms listed", () =>
      app.driver.executeScript(
        `return document.querySelectorAll('aside[aria-label="Sidebar"] section[aria-label="Rooms"] li').length;`,
      ),
    );
    stored = await app.driver.executeScript(
      "return Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]));",
    );
  } finally {
    await app.stop();
  }
  const floorRoot = mkdtempSync(join(tmpdir(), "pellmora-bench-floor-signed-in-"));
  storedForFloor = stored;
  const setup = await launch(binaries.floor, [`${client}/_bench/store`], {
    root: floorRoot,
    want: { what: "the session stored", event: "finished", page: /\/_bench\/store$/ },
  });
  // Local storage reaches the disk shortly after it is written.
  await sleep(2000);
  await setup.stop();
  return { programRoot, floorRoot, rooms };
}

async function signedInStart(client) {
  const standin = await startStandin();
  try {
    const seeded = await storedSession(standin, client, STANDIN_EMAIL, STANDIN_PASSWORD);
    const roomsUser = {
      name: "Rooms Bench",
      email: "rooms@example.com",
      password: "rooms-password",
    };
    const names = Array.from({ length: ROOMS }, (_, i) => `room-${String(i + 1).padStart(3, "0")}`);
    await standin.seed({
      users: [roomsUser],
      workspaces: [
        { name: "Two Hundred", members: [{ email: roomsUser.email, role: "owner" }], rooms: names },
      ],
    });
    const many = await storedSession(standin, client, roomsUser.email, roomsUser.password);
    for (const [what, session] of [
      [`signed-in start, seeded workspace (${seeded.rooms} rooms)`, seeded],
      [`signed-in start, ${ROOMS} rooms`, many],
    ]) {
      const env = {
        PELLMORA_PROBE_WAIT_FOR: roomsShown(session.rooms),
        PELLMORA_PROBE_PAGE: "index.html",
      };
      const times = [];
      // One start of each first, untimed: the first start after signing in settles stored state.
      for (let i = -1; i < rounds; i++) {
        const a = await launch(binaries.program, [], {
          env,
          root: session.programRoot,
          want: drawn,
        });
        await a.stop();
        const b = await launch(binaries.floor, [`${client}/index.html`], {
          env,
          root: session.floorRoot,
          want: drawn,
        });
        await b.stop();
        if (i >= 0) times.push([a.ms, b.ms]);
      }
      row(what, "ms", times);
    }
    for (const s of [seeded, many]) {
      removeFolder(s.programRoot);
      removeFolder(s.floorRoot);
    }
  } finally {
    await standin.stop();
  }
}

const { server, url: client } = await serveClient();
try {
  const load = await promisify(execFile)("uptime", []).then((r) => r.stdout.trim());
  console.log(`side by side with the floor, ${rounds} pairs, ${cpus().length} cores; ${load}`);
  const parts = only.includes("start") ? await coldStartAndMemory(client) : null;
  if (only.includes("bridge")) await bridge();
  if (only.includes("signed-in")) await signedInStart(client);
  printRows();
  if (mode) console.log(`the program and the floor: ${mode}`);
  const mb = (p) =>
    Object.entries(p)
      .map(([name, kb]) => `${name} ${(kb / 1024).toFixed(1)}`)
      .join(", ");
  if (parts) {
    console.log(
      `idle memory by process (MB), last pair: program: ${mb(parts[0])}; floor: ${mb(parts[1])}`,
    );
  }
} finally {
  server.close();
}
