// The tray's commands in the real program, which starts without a tray here (the test
// display has no status area): the panel state, snapshots feeding keep-awake, sizing and
// hiding a panel that was never opened, bringing the main window forward with a target,
// and pausing agents without a gateway program.

import assert from "node:assert/strict";
import { test } from "node:test";

import { startProgram } from "../session.mjs";

// A web process that outlives the program briefly would otherwise still be writing its
// shader cache while the session's folders are removed.
const quiet = { MESA_SHADER_CACHE_DISABLE: "true" };

/** Records the tray's events that reach the main page, in window.__trayEvents. */
function listen(app) {
  return app.driver.executeScript(`
    window.__trayEvents = [];
    for (const name of ["tray:navigate", "tray:gateway", "tray:state"])
      window.__PELLMORA__.listen(name, (e) => window.__trayEvents.push(e));`);
}

function events(app) {
  return app.driver.executeScript("return window.__trayEvents;");
}

async function value(app, cmd, args) {
  const answer = await app.invoke(cmd, args);
  assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
  return answer.value;
}

test("the panel state and the panel commands answer without a tray", async (t) => {
  const app = await startProgram({ env: quiet });
  t.after(() => app.kill());
  await app.waitForPage();

  const state = await value(app, "tray_state");
  assert.deepEqual(Object.keys(state), ["keepAwake", "local", "snapshot"]);
  // Without a tray there are no gateway status reads.
  assert.equal(state.local, null);
  assert.equal(state.keepAwake.platform, "linux");

  // The panel was never opened: sizing only stores the height, hiding does nothing.
  assert.equal(await value(app, "tray_size_panel", { height: 1200 }), null);
  assert.equal(await value(app, "tray_hide_panel"), null);
  assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  const refused = await app.invoke("tray_size_panel", { height: "tall" });
  assert.equal(refused.ok, false);

  assert.equal(await app.stop(), 0);
});

test("a snapshot is kept as sent and its workingHere reaches keep-awake", async (t) => {
  const app = await startProgram({ env: quiet });
  t.after(() => app.kill());
  await app.waitForPage();

  // The main page sends snapshots of its own; read back in the same breath as ours, and
  // try again if the page's came in between.
  let state;
  for (let attempt = 0; attempt < 20; attempt++) {
    const snapshot = { signedIn: true, connection: "online", workingHere: 3, mark: attempt };
    assert.equal(await value(app, "tray_set_state", { snapshot }), null);
    state = await value(app, "tray_state");
    if (state.snapshot.mark === attempt) break;
  }
  assert.equal(state.snapshot.workingHere, 3);
  assert.equal(state.keepAwake.workingHere, 3);

  const missing = await app.invoke("tray_set_state", {});
  assert.equal(missing.ok, false);
  assert.equal(await app.stop(), 0);
});

test("tray_open_main sends its target to the main window and nothing without one", async (t) => {
  const app = await startProgram({ env: quiet });
  t.after(() => app.kill());
  await app.waitForPage();
  await listen(app);

  assert.equal(await value(app, "tray_open_main", { target: null }), null);
  assert.equal(await value(app, "tray_open_main"), null);
  assert.equal(await value(app, "tray_open_main", { target: { kind: "todos" } }), null);
  const navigations = (await events(app)).filter((e) => e.event === "tray:navigate");
  assert.deepEqual(navigations, [{ event: "tray:navigate", payload: { kind: "todos" } }]);
  assert.equal(await app.stop(), 0);
});

test("pausing agents without a gateway program fails and tells no window", async (t) => {
  const app = await startProgram({ env: { ...quiet, PELLMORA_SERVICE_OWNER: "1" } });
  t.after(() => app.kill());
  await app.waitForPage();
  await listen(app);

  for (const cmd of ["gateway_pause", "gateway_resume"]) {
    assert.deepEqual(await app.invoke(cmd), {
      ok: false,
      error: "This build of Pellmora doesn't include the gateway.",
    });
  }
  assert.deepEqual(
    (await events(app)).filter((e) => e.event === "tray:gateway"),
    [],
  );
  assert.equal(await app.stop(), 0);
});
