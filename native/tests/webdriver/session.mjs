// Starts the real program under WebKitWebDriver with folders of its own and hands back a
// WebDriver session, so a test drives the program in a few lines:
//
//   const app = await startProgram();
//   t.after(() => app.kill());
//   assert.deepEqual(await app.invoke("running_bundled"), { ok: true, value: true });
//   assert.equal(await app.stop(), 0);  // ends the session; the program's exit code
//
// The program allows automation only with WEBKIT_INSPECTOR_SERVER (set by the driver) and
// PELLMORA_WEBDRIVER=1. Every request to the driver has a client-side time limit: a
// program that never allows automation would otherwise make the session hang. Never set
// WEBKIT_DISABLE_COMPOSITING_MODE here: screenshots then hang. For the same reason the program
// draws with accelerated compositing here unless PELLMORA_HARDWARE_ACCELERATION says otherwise
// (the benchmarks pass the program's own choice): without a GPU it would choose not to.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { PNG } from "pngjs";
import { Session, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../../..");

// The name the program gives its automation session.
export const BROWSER_NAME = "pellmora";

export function programBinary() {
  return resolve(process.env.PELLMORA_BINARY || join(repo, "build/native/pellmora"));
}

/**
 * How long work the machine does (starting the program or the stand-in, loading a page, a
 * script, a screenshot) may take before a test gives up. Each wait ends when the work is done,
 * so a long limit costs a quiet machine nothing and keeps a busy one from failing a sound test.
 */
export const MACHINE_MS = 60_000;

/** Rejects with `what` when `promise` has not settled within `ms`. */
export function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitForDriver(url, child, output) {
  const end = Date.now() + 15000;
  while (Date.now() < end) {
    if (child.exitCode !== null) {
      throw new Error(`WebKitWebDriver ended (${child.exitCode}):\n${output.join("")}`);
    }
    try {
      const response = await fetch(`${url}/status`, {
        signal: AbortSignal.timeout(1000),
      });
      if (response.ok) return;
    } catch {
      // Not listening yet.
    }
    await sleep(100);
  }
  throw new Error(`WebKitWebDriver didn't start:\n${output.join("")}`);
}

function stopChild(child, signal = "SIGTERM") {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolveStop) => {
    const force = setTimeout(() => child.kill("SIGKILL"), 5000);
    child.once("exit", () => {
      clearTimeout(force);
      resolveStop();
    });
    child.kill(signal);
  });
}

// Processes whose environment points at this run's folders: the program's WebKit helpers
// outlive it for a moment and still write their caches.
export function processesUsing(root) {
  const marker = `XDG_CACHE_HOME=${join(root, "cache")}`;
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${entry}/environ`, "latin1").split("\0").includes(marker)) {
        found.push(Number(entry));
      }
    } catch {
      // Gone already, or not ours to read.
    }
  }
  return found;
}

async function waitForHelpers(root) {
  const end = Date.now() + 10000;
  let left = processesUsing(root);
  while (left.length > 0 && Date.now() < end) {
    await sleep(100);
    left = processesUsing(root);
  }
  for (const pid of left) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // Ended meanwhile.
    }
  }
}

export function removeFolder(path) {
  try {
    rmSync(path, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (error) {
    console.error(`couldn't remove ${path}: ${error.message}`);
  }
}

/** Whether a process with this id is running. */
export function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Polls `check` until it answers something truthy, and answers that. */
export async function waitFor(what, check, ms = MACHINE_MS) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      throw new Error(
        `${what} didn't happen within ${ms / 1000} s${last ? `: ${last.message}` : ""}`,
      );
    }
    await sleep(100);
  }
}

/** Types `sequence` into whatever has the focus. */
export const keys = (app, ...sequence) =>
  app.driver
    .actions()
    .sendKeys(...sequence)
    .perform();

/** Presses `key` with `modifier` held. */
export const chord = (app, modifier, key) =>
  app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();

/**
 * Turns keep-awake on for now with every other rule off, and answers the id of the sleep
 * inhibitor the program starts (the fake one writes its id first in `log` once it runs).
 */
export async function holdSleepInhibitor(app, log) {
  const settings = await app.invoke("keep_awake_set", {
    settings: {
      once: null,
      schedules: [],
      whileAgents: false,
      onlyOnPower: false,
      keepDisplay: false,
    },
  });
  assert.equal(settings.ok, true, settings.error);
  const once = await app.invoke("keep_awake_once");
  assert.equal(once.ok, true, once.error);
  assert.equal(once.value.active, true);
  return waitFor("the sleep inhibitor", () =>
    existsSync(log) ? Number(readFileSync(log, "utf8").split("\t")[0]) : 0,
  );
}

/** The live processes whose parent is `pid`. */
export function childrenOf(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The name in brackets may hold spaces; the parent's id is the second field after it.
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) found.push(Number(entry));
    } catch {
      // Gone already.
    }
  }
  return found;
}

// The driver leaves the program running when a session fails; end it ourselves.
async function stopProgram(pidFile, exitFile) {
  if (!existsSync(pidFile) || existsSync(exitFile)) return;
  const pid = Number(readFileSync(pidFile, "utf8").trim());
  if (!pid || !alive(pid)) return;
  process.kill(pid, "SIGTERM");
  const end = Date.now() + 5000;
  while (alive(pid) && Date.now() < end) await sleep(100);
  if (alive(pid)) process.kill(pid, "SIGKILL");
}

// Asks the driver for a session with a time limit of our own, then hands it to selenium.
async function newSession(url, { timeout, ...capabilities }) {
  let response;
  try {
    response = await fetch(`${url}/session`, {
      method: "POST",
      headers: { "content-type": "application/json; charset=utf-8" },
      body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
      signal: AbortSignal.timeout(timeout),
    });
  } catch (error) {
    if (error.name === "TimeoutError") {
      throw new Error(`Starting the WebDriver session took longer than ${timeout / 1000} s`);
    }
    throw error;
  }
  const body = await response.json().catch(() => ({}));
  const value = body.value ?? {};
  if (!response.ok || !value.sessionId) {
    throw new Error(`The driver refused the session: ${value.message ?? response.status}`);
  }
  const executor = new Executor(new HttpClient(url));
  executor.w3c = true;
  return new WebDriver(new Session(value.sessionId, value.capabilities ?? {}), executor);
}

/**
 * How the program draws its pages ("rendering with(out) accelerated compositing (why)"), from
 * what it wrote on standard error when started with PELLMORA_REPORT_RENDERING=1; null when
 * it wrote no such line.
 */
export function renderingMode(stderr) {
  const prefix = "Pellmora: rendering ";
  const line = stderr.split("\n").find((l) => l.startsWith(prefix));
  return line ? line.slice("Pellmora: ".length).trim() : null;
}

/**
 * Starts WebKitWebDriver and the program, and opens a session on the program's main window.
 *
 * options.env             extra environment for the program (and the driver)
 * options.args            launch arguments for the program
 * options.sessionTimeout  how long the session may take to start, in ms (MACHINE_MS)
 * options.root            a folder of the caller's for the program's folders, kept afterwards
 * options.binary          the program to start instead of programBinary() (a copy with
 *                         fakes beside it)
 */
export async function startProgram(options = {}) {
  const binary = options.binary ? resolve(options.binary) : programBinary();
  if (!existsSync(binary))
    throw new Error(`No program at ${binary}; build it or set PELLMORA_BINARY.`);

  // A caller's root folder is kept, so a later start finds what this one left there.
  const root = options.root ?? mkdtempSync(join(tmpdir(), "pellmora-webdriver-"));
  const folders = {
    HOME: join(root, "home"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const dir of Object.values(folders)) mkdirSync(dir, { recursive: true, mode: 0o700 });

  // The driver starts the binary it is given; this small wrapper records the program's
  // process id, so nothing outlives the test, and its exit code, so a test can tell a
  // clean exit from a kill.
  const exitFile = join(root, "exit-code");
  const pidFile = join(root, "pid");
  const wrapper = join(root, "pellmora");
  writeFileSync(
    wrapper,
    [
      "#!/bin/sh",
      '"$PELLMORA_REAL_BINARY" "$@" &',
      'echo $! > "$PELLMORA_PID_FILE"',
      "wait $!",
      'echo $? > "$PELLMORA_EXIT_FILE"',
      "",
    ].join("\n"),
  );
  chmodSync(wrapper, 0o755);

  const env = {
    PELLMORA_HARDWARE_ACCELERATION: "always",
    ...process.env,
    ...folders,
    PELLMORA_WEBDRIVER: "1",
    PELLMORA_REAL_BINARY: binary,
    PELLMORA_EXIT_FILE: exitFile,
    PELLMORA_PID_FILE: pidFile,
    ...options.env,
  };
  delete env.WEBKIT_DISABLE_COMPOSITING_MODE;

  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const output = [];
  const child = spawn("WebKitWebDriver", [`--port=${port}`], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.on("data", (d) => output.push(d.toString()));
  child.stderr.on("data", (d) => output.push(d.toString()));

  const cleanUp = async () => {
    await stopChild(child);
    await stopProgram(pidFile, exitFile);
    await waitForHelpers(root);
    if (!options.root) removeFolder(root);
    else for (const file of ["exit-code", "pid"]) rmSync(join(root, file), { force: true });
  };

  let driver;
  try {
    await waitForDriver(url, child, output);
    driver = await newSession(url, {
      browserName: BROWSER_NAME,
      "webkitgtk:browserOptions": { binary: wrapper, args: options.args ?? [] },
      timeout: options.sessionTimeout ?? MACHINE_MS,
    });
    await withTimeout(
      driver.manage().setTimeouts({ script: MACHINE_MS, pageLoad: MACHINE_MS, implicit: 0 }),
      MACHINE_MS,
      "Setting the session's time limits",
    );
  } catch (error) {
    await cleanUp();
    error.message += `\nDriver output:\n${output.join("")}`;
    throw error;
  }

  let stopped = false;
  const app = {
    driver,
    root,
    output,

    /** Waits until the main page has loaded and its script has rendered into #root. */
    async waitForPage() {
      await withTimeout(
        driver.wait(
          () =>
            driver.executeScript(
              "return document.readyState === 'complete' && !!document.getElementById('root');",
            ),
          15000,
        ),
        MACHINE_MS,
        "Loading the main page",
      );
    },

    /**
     * Calls a command through the page's bridge global and reports how it settled:
     * {ok: true, value} or {ok: false, error}.
     */
    invoke(cmd, args = {}) {
      return withTimeout(
        driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
           window.__PELLMORA__.invoke(arguments[0], arguments[1]).then(
             (value) => done({ ok: true, value: value === undefined ? null : value }),
             (error) => done({ ok: false, error: typeof error === "string" ? error : String(error) }));`,
          cmd,
          args,
        ),
        25000,
        `Calling ${cmd}`,
      );
    },

    /** A picture of one element, cropped from the window's screenshot. */
    async elementScreenshot(element) {
      const [shot, rect, ratio] = await Promise.all([
        withTimeout(driver.takeScreenshot(), MACHINE_MS, "Taking a screenshot"),
        element.getRect(),
        driver.executeScript("return window.devicePixelRatio || 1;"),
      ]);
      const page = PNG.sync.read(Buffer.from(shot, "base64"));
      const x = Math.max(0, Math.round(rect.x * ratio));
      const y = Math.max(0, Math.round(rect.y * ratio));
      const width = Math.min(page.width - x, Math.round(rect.width * ratio));
      const height = Math.min(page.height - y, Math.round(rect.height * ratio));
      const out = new PNG({ width, height });
      PNG.bitblt(page, out, x, y, width, height, 0, 0);
      return PNG.sync.write(out);
    },

    /**
     * What became of the program, for a failure's message: whether it still runs, and the
     * last lines it and the driver wrote.
     */
    aftermath() {
      const code = existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : null;
      const tail = output.join("").split("\n").slice(-40).join("\n");
      const state = code === null ? "The program still runs." : `The program ended (${code}).`;
      return `${state}\nLast output of the program and the driver:\n${tail}`;
    },

    /** Ends the session and answers the program's exit code (null if it had to be killed). */
    async stop() {
      if (stopped) return null;
      stopped = true;
      try {
        await withTimeout(driver.quit(), 15000, "Ending the WebDriver session");
      } catch {
        // The exit code below tells whether the program still ended.
      }
      const end = Date.now() + 15000;
      while (!existsSync(exitFile) && Date.now() < end) await sleep(100);
      const code = existsSync(exitFile) ? Number(readFileSync(exitFile, "utf8").trim()) : null;
      await cleanUp();
      return code;
    },

    /** For t.after(): stops whatever is still running, ignoring failures. */
    async kill() {
      if (!stopped) await app.stop().catch(() => {});
    },
  };
  return app;
}
