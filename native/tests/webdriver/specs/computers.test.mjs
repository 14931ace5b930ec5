// Connecting this computer to a server, end to end in the real program: sign in to the
// stand-in team server, open Settings → Computers, press "Use this computer" on the card,
// and follow the request through the gateway program beside the executable (the stand-in
// in native/tests/fakes, which records what it was asked) to the card and the tray.

import assert from "node:assert/strict";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  linkSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { Key } from "selenium-webdriver";

import { programBinary, removeFolder, startProgram } from "../session.mjs";
import { press, signIn, startStandin, waitFor, waitForElement, waitForText } from "../standin.mjs";

const fakes = resolve(dirname(fileURLToPath(import.meta.url)), "../../fakes");

// A web process that outlives the program briefly would otherwise still be writing its
// shader cache while the session's folders are removed.
const quiet = { MESA_SHADER_CACHE_DISABLE: "true" };

/**
 * A copy of the program in `place` (a path under a new folder) with the stand-in gateway
 * beside it: the program only looks for its gateway next to its own executable, and whether
 * it owns the background service depends on where that executable is.
 */
function installCopy(t, place) {
  const root = mkdtempSync(join(tmpdir(), "pellmora-computers-"));
  const dir = join(root, place);
  t.after(() => {
    // A run held for the test that failed before letting it go.
    for (const name of readdirSync(dir).filter((n) => n.endsWith(".pid"))) {
      try {
        process.kill(Number(readFileSync(join(dir, name), "utf8").trim()));
      } catch {
        // Ended already.
      }
    }
    removeFolder(root);
  });
  mkdirSync(dir, { recursive: true });
  const exe = join(dir, "pellmora");
  try {
    linkSync(programBinary(), exe);
  } catch {
    copyFileSync(programBinary(), exe);
    chmodSync(exe, 0o755);
  }
  copyFileSync(join(fakes, "pellmora-gateway"), join(dir, "pellmora-gateway"));
  chmodSync(join(dir, "pellmora-gateway"), 0o755);
  const file = (name) => join(dir, name);
  return {
    exe,
    file,
    /** Sets what the stand-in gateway answers to one request ("connect.out", ...). */
    answer(name, content) {
      if (content === null) rmSync(file(name), { force: true });
      else
        writeFileSync(file(name), typeof content === "string" ? content : JSON.stringify(content));
    },
    /** Every call so far, each as its list of arguments. */
    calls() {
      if (!existsSync(file("calls.log"))) return [];
      return readFileSync(file("calls.log"), "utf8")
        .split("\n")
        .filter(Boolean)
        .map((line) => line.split("\t"));
    },
  };
}

/** Calls that change something: the status reads the page and the tray make are left out. */
function changes(calls) {
  return calls.filter(
    (args) => args[0] !== "status" && !(args[0] === "service" && args[1] === "status"),
  );
}

async function value(app, cmd, args) {
  const answer = await app.invoke(cmd, args);
  assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
  return answer.value;
}

/** Opens Settings with Ctrl+, and its Computers page; answers the "This computer" card. */
async function openComputers(app) {
  const { driver } = app;
  await driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "Computers", { within: nav });
  return waitForElement(app, "region", "This computer");
}

/**
 * Presses the card's button and plays the gateway's part: the connect run is held until the
 * gateway's status names the new connection, as a real one's does once it has connected.
 * Answers the token the program handed over.
 */
async function useThisComputer(app, copy, standin, card) {
  copy.answer("connect.mode", "hang");
  await press(app, "Use this computer", { within: card });
  const sleeper = await waitFor("The gateway's connect run", () =>
    existsSync(copy.file("connect.pid"))
      ? Number(readFileSync(copy.file("connect.pid"), "utf8").trim())
      : 0,
  );
  const token = readFileSync(copy.file("connect.stdin"), "utf8").trim();
  copy.answer("status.out", {
    connections: [{ server: standin.url, token, connected: true }],
    running: true,
  });
  copy.answer("service-status.out", { installed: true, running: true });
  copy.answer("connect.mode", null);
  rmSync(copy.file("connect.pid"));
  process.kill(sleeper);
  return token;
}

test("using this computer connects the gateway, installs its service and tells the tray", async (t) => {
  const standin = await startStandin();
  t.after(() => standin.stop());
  const copy = installCopy(t, "app");
  const app = await startProgram({
    env: { ...quiet, PELLMORA_REAL_BINARY: copy.exe, PELLMORA_SERVICE_OWNER: "1" },
  });
  t.after(() => app.kill());

  await signIn(app, standin);
  const card = await openComputers(app);
  await waitForText(app, "Use this computer for agents");

  const token = await useThisComputer(app, copy, standin, card);
  assert.match(token, /^pc_[A-Za-z0-9_-]{20,200}$/);
  await waitForText(app, "Mira's computer runs agents Starting…");

  // The token reached the gateway on its standard input, never on its command line.
  const calls = copy.calls();
  assert.deepEqual(changes(calls), [
    ["connect", "--server", standin.url, "--token-stdin", "--json"],
    ["service", "install", "--json"],
  ]);
  assert.ok(calls.every((args) => !args.includes(token)));

  // What a real gateway does once it has connected: the server marks it online.
  const gateway = await standin.control("POST", "/_control/gateways/online", {
    token,
    hostname: "workstation",
    version: "0.6.9",
    claudeCodeVersion: "2.1.4",
  });
  assert.equal(gateway.name, "Mira's computer");
  await waitForText(
    app,
    "Mira's computer runs agents Online · in the background, even when Pellmora is closed",
  );

  const state = await value(app, "tray_state");
  assert.deepEqual(state.local, {
    available: true,
    error: null,
    managesService: true,
    service: { installed: true, running: true },
    status: { connections: [{ server: standin.url, token, connected: true }], running: true },
  });

  // The page remembers which computer this is, by the token's last characters only.
  const binding = await app.driver.executeScript(
    "return JSON.parse(localStorage.getItem(arguments[0]));",
    `pellmora.thisMac.v1:${standin.url}|w-atlas`,
  );
  assert.deepEqual(binding, { gatewayId: gateway.id, tokenSuffix: token.slice(-6) });

  assert.equal(await app.stop(), 0);
});

test("a copy that isn't the installed app connects without the service; a refused connect removes the new computer", async (t) => {
  const standin = await startStandin();
  t.after(() => standin.stop());
  // A development build: its executable sits in a build folder.
  const copy = installCopy(t, "target/release");
  const app = await startProgram({
    env: { ...quiet, PELLMORA_REAL_BINARY: copy.exe, PELLMORA_SERVICE_OWNER: "" },
  });
  t.after(() => app.kill());

  await signIn(app, standin);
  const card = await openComputers(app);
  await waitForText(app, "Use this computer for agents");
  const before = await value(app, "tray_state");
  assert.deepEqual(before.local, {
    available: true,
    error: null,
    managesService: false,
    service: null,
    status: null,
  });

  // The gateway refuses: its own message shows unchanged, the computer made for this attempt
  // is removed again, and the tray keeps what it knew.
  copy.answer("connect.err", "starting\nThe server refused this computer's token.\n");
  copy.answer("connect.code", "3");
  await press(app, "Use this computer", { within: card });
  await waitForText(app, "The server refused this computer's token.");
  const refused = readFileSync(copy.file("connect.stdin"), "utf8").trim();
  await waitFor("The refused computer's removal", () =>
    standin.control("POST", "/_control/gateways/online", { token: refused }).then(
      () => false,
      (error) => error.message.includes("404"),
    ),
  );
  assert.deepEqual((await value(app, "tray_state")).local, before.local);
  await waitForText(app, "Use this computer for agents");

  copy.answer("connect.err", null);
  copy.answer("connect.code", null);
  const token = await useThisComputer(app, copy, standin, card);
  assert.notEqual(token, refused);
  await waitForText(app, "Mira's computer runs agents Starting…");
  assert.deepEqual(changes(copy.calls()), [
    ["connect", "--server", standin.url, "--token-stdin", "--json"],
    ["connect", "--server", standin.url, "--token-stdin", "--json"],
  ]);
  const local = (await value(app, "tray_state")).local;
  assert.equal(local.managesService, false);
  assert.deepEqual(local.status.connections, [{ server: standin.url, token, connected: true }]);
  assert.equal(await app.stop(), 0);
});
