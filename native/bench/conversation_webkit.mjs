// The composer and thread figures in the real program (WebKitGTK), through WebDriver: the same
// steps and in-page timing as the Chromium bench (web/bench/probe/conversation-run.mjs, on
// room-probe.js and conversation-probe.js), against the stand-in with a thread of 1,000 replies.
//
//   node native/bench/conversation_webkit.mjs BUILD_DIR   (scripts/bench.d/conversation, under a display)
//
// PELLMORA_BENCH_ROUNDS sets the number of runs (3); each starts the program afresh and signs
// in through its screens. Keys are real key presses sent through WebDriver to the focused page.

import { readFileSync, existsSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../..");
const build = resolve(process.argv[2] ?? "build");
const rounds = Number(process.env.PELLMORA_BENCH_ROUNDS || 3);
const binary = join(build, "native/pellmora");
if (!existsSync(binary))
  throw new Error(`No program at ${binary}; build ${build} first.`);
process.env.PELLMORA_BINARY = binary;

const { renderingMode, startProgram, withTimeout } =
  await import("../tests/webdriver/session.mjs");
// The test sessions draw with compositing for their screenshots; a benchmark measures the
// program as it chooses for this machine.
const OWN_RENDERING = {
  PELLMORA_HARDWARE_ACCELERATION: process.env.PELLMORA_HARDWARE_ACCELERATION ?? "auto",
};
const { startStandin, signIn, waitFor } =
  await import("../tests/webdriver/standin.mjs");
const { measureConversation, seedThread, summarize, ROOM } = await import(
  join(repo, "web/bench/probe/conversation-run.mjs")
);

const PROBES = ["room-probe.js", "conversation-probe.js"]
  .map((name) => readFileSync(join(repo, "web/bench/probe", name), "utf8"))
  .join("\n");
const STEP_LIMIT_MS = 15 * 60 * 1000;
// WebDriver's code point for the Backspace key.
const KEYS = { Backspace: "\uE003" };

/** Runs window.__pmConv[name] (else window.__pmBench[name]) in the page; answers its result. */
function caller(app) {
  return async (name, ...args) => {
    const reply = await withTimeout(
      app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const f = window.__pmConv[arguments[0]] || window.__pmBench[arguments[0]];
         Promise.resolve()
           .then(() => f(...arguments[1]))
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

const script = (app, source, ...args) =>
  app.driver.executeScript(source, ...args);

const standin = await startStandin();
const runs = [];
let size = null;
let version = null;
let mode = null;
try {
  for (let run = 0; run < rounds; run++) {
    const seeded = await seedThread(standin);
    const app = await startProgram({ env: { PELLMORA_REPORT_RENDERING: "1", ...OWN_RENDERING } });
    try {
      await app.waitForPage();
      await app.driver
        .manage()
        .window()
        .setRect({ width: 1280, height: 800 })
        .catch(() => {});
      // The probes go in before signing in, so the socket the client opens is wrapped.
      await script(app, PROBES);
      await signIn(app, standin);
      await waitFor(
        `Conversation ${ROOM} with the thread's root and the composer`,
        () =>
          script(
            app,
            `return !!document.querySelector('main[aria-label="Conversation ${ROOM}"]') &&
                  !!document.getElementById(arguments[0]) &&
                  !!document.querySelector("main.pm-main .pm-composer__input");`,
            `message-${seeded.rootId}`,
          ),
      );
      // A page that was loaded again lost the probes: put them back and reopen the socket.
      const opened = await script(
        app,
        "return window.__pmConv && window.__pmBench ? window.__pmBench.socket.opened : -1;",
      );
      if (opened <= 0) {
        await script(app, PROBES);
        await standin.control("POST", "/_control/drop-sockets", {});
        await waitFor("The socket opening again", () =>
          script(app, "return window.__pmBench.socket.opened > 0;"),
        );
      }
      await app.driver.manage().setTimeouts({ script: STEP_LIMIT_MS });
      size ??= await script(app, "return `${innerWidth} × ${innerHeight}`;");
      version ??= await script(app, "return navigator.userAgent;");
      mode ??= renderingMode(app.output.join(""));
      const press = (key) =>
        app.driver
          .actions()
          .sendKeys(KEYS[key] ?? key)
          .perform();
      runs.push(
        await measureConversation(caller(app), press, standin, seeded, (line) =>
          console.log(`run ${run + 1}: ${line}`),
        ),
      );
    } finally {
      await app.stop();
    }
  }
} finally {
  await standin.stop();
}

// The load says how far the figures can be trusted on a shared machine.
const load = loadavg()
  .map((l) => l.toFixed(2))
  .join(" ");
console.log(
  `The program (WebKitGTK: ${version}; ${mode ?? "rendering mode not reported"}), ` +
    `${rounds} runs, page ${size}, load average ${load}\n${summarize(runs)}`,
);
