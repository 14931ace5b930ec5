// The room figures of the messages area in the real program (WebKitGTK), through WebDriver:
// the same steps and in-page timing as the Chromium bench (web/bench/probe/room-run.mjs and
// room-probe.js), against the stand-in with a room of 3,000 messages.
//
//   node native/bench/messages_webkit.mjs BUILD_DIR   (scripts/bench.d/messages, under a display)
//
// PELLMORA_BENCH_ROUNDS sets the number of runs (3); each starts the program afresh and signs
// in through its screens. The program's page is the one built into BUILD_DIR. Where perf is
// installed, one more run, not counted in the figures, samples the program's processes
// during the first open and the scroll and prints where their time went
// (PELLMORA_BENCH_PROFILE=0 leaves it out).

import { readFileSync, existsSync } from "node:fs";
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
const { startStandin, signIn, waitFor, STANDIN_EMAIL, STANDIN_PASSWORD } =
  await import("../tests/webdriver/standin.mjs");
const { measureRoom, seedRooms, summarize, OTHER_ROOM } = await import(
  join(repo, "web/bench/probe/room-run.mjs")
);

const { canProfile, formatProfile, profileDuring } = await import("./engine_profile.mjs");
const { treePss } = await import("./processes.mjs");
const PROFILED_STEPS = new Set(["open", "sweep"]);
const profiling = process.env.PELLMORA_BENCH_PROFILE !== "0" && canProfile();

const PROBE = readFileSync(join(repo, "web/bench/probe/room-probe.js"), "utf8");
const STEP_LIMIT_MS = 15 * 60 * 1000;

/** Runs window.__pmBench[name](...args) in the page and answers its result. */
function caller(app) {
  return async (name, ...args) => {
    const reply = await withTimeout(
      app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve()
           .then(() => window.__pmBench[arguments[0]](...arguments[1]))
           .then((value) => done({ value: value === undefined ? null : value }),
                 (error) => done({ error: String((error && error.message) || error) }));`,
        name,
        args,
      ),
      STEP_LIMIT_MS,
      `The step ${name}`,
    );
    if (reply.error) throw new Error(`${name}: ${reply.error}`);
    return reply.value;
  };
}

const script = (app, source, ...args) => app.driver.executeScript(source, ...args);

const standin = await startStandin();
const runs = [];
const profiles = [];
let size = null;
let version = null;
let mode = null;
try {
  for (let run = 0; run < rounds + (profiling ? 1 : 0); run++) {
    const profiled = run === rounds;
    const seeded = await seedRooms(standin, STANDIN_EMAIL, STANDIN_PASSWORD);
    const app = await startProgram({
      env: { PELLMORA_REPORT_RENDERING: "1", ...OWN_RENDERING },
    });
    try {
      await app.waitForPage();
      await app.driver
        .manage()
        .window()
        .setRect({ width: 1280, height: 800 })
        .catch(() => {});
      // The probe goes in before signing in, so it wraps the socket the client opens.
      await script(app, PROBE);
      await signIn(app, standin);
      await waitFor(`Conversation ${OTHER_ROOM} showing its newest row`, () =>
        script(
          app,
          `return !!document.querySelector('main[aria-label="Conversation ${OTHER_ROOM}"]') &&
                  !!document.getElementById(arguments[0]);`,
          `message-${seeded.otherLastId}`,
        ),
      );
      // A page that was loaded again lost the probe: put it back and have the socket reopen.
      const opened = await script(
        app,
        "return window.__pmBench ? window.__pmBench.socket.opened : -1;",
      );
      if (opened <= 0) {
        await script(app, PROBE);
        await standin.control("POST", "/_control/drop-sockets", {});
        await waitFor("The socket opening again", () =>
          script(app, "return window.__pmBench.socket.opened > 0;"),
        );
      }
      await app.driver.manage().setTimeouts({ script: STEP_LIMIT_MS });
      size ??= await script(app, "return `${innerWidth} × ${innerHeight}`;");
      version ??= await script(app, "return navigator.userAgent;");
      mode ??= renderingMode(app.output.join(""));
      const call = caller(app);
      const memory = {};
      const measured = await measureRoom(
        profiled ? profiledCall(call, app.root) : weighedCall(call, app.root, memory),
        standin,
        seeded,
        (line) => console.log(`${profiled ? "profiled run" : `run ${run + 1}`}: ${line}`),
      );
      if (!profiled) runs.push({ ...measured, memory });
    } finally {
      await app.stop();
    }
  }
} finally {
  await standin.stop();
}

/** Samples the first call of each profiled step; the others run as they are. */
function profiledCall(call, root) {
  return async (name, ...args) => {
    if (!PROFILED_STEPS.has(name) || profiles.some((p) => p.name === name)) {
      return call(name, ...args);
    }
    const { value, rows } = await profileDuring(root, () => call(name, ...args));
    profiles.push({ name, rows });
    return value;
  };
}

/** Takes the memory of the program's processes before the scroll to the top and back, and after. */
function weighedCall(call, root, memory) {
  return async (name, ...args) => {
    if (name !== "sweep") return call(name, ...args);
    const pid = Number(readFileSync(join(root, "pid"), "utf8").trim());
    memory.before = treePss(pid).mb;
    const value = await call(name, ...args);
    // What the scroll let go of is given back on the engine's next collections.
    await new Promise((r) => setTimeout(r, 5000));
    memory.after = treePss(pid).mb;
    return value;
  };
}

// The load says how far the figures can be trusted on a shared machine.
const load = loadavg()
  .map((l) => l.toFixed(2))
  .join(" ");
console.log(
  `The program (WebKitGTK: ${version}; ${mode ?? "rendering mode not reported"}), ` +
    `${rounds} runs, page ${size}, load average ${load}\n${summarize(runs)}`,
);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
if (runs.length) {
  const before = median(runs.map((r) => r.memory.before));
  const after = median(runs.map((r) => r.memory.after));
  console.log(
    `Memory of the program's processes (PSS), scrolled to the top and back: ` +
      `${before.toFixed(1)} MB before, ${after.toFixed(1)} MB after (${(after / before).toFixed(2)}×; target ≤ 1.2×)`,
  );
}
for (const { name, rows } of profiles) {
  console.log(
    `Where the time went during "${name}" (perf, by process and library):\n${formatProfile(rows)}`,
  );
}
