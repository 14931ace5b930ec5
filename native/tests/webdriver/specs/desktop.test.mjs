// Desktop integration in the real program, signed in to the stand-in team server: the web
// client's snapshot reaching the tray, the tray's navigation opening things in the main
// window, and keep-awake chosen in Settings reaching its file and the tray panel state.
// Keep-awake holds through the stand-in systemd-inhibit (native/tests/fakes), never the
// real one.

import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { removeFolder, startProgram } from "../session.mjs";
import { press, signIn, startStandin, waitFor, waitForElement } from "../standin.mjs";

const fakes = resolve(dirname(fileURLToPath(import.meta.url)), "../../fakes");

async function value(app, cmd, args) {
  const answer = await app.invoke(cmd, args);
  assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
  return answer.value;
}

/** Whether a process runs (a zombie waiting to be reaped has ended). */
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

/** The tray panel state once `check` holds for it (the page sends snapshots 250 ms late). */
function trayStateWhen(app, what, check) {
  return waitFor(what, async () => {
    const state = await value(app, "tray_state");
    return check(state) ? state : null;
  });
}

/** The name of the conversation the main page shows, e.g. "Conversation general"; or null. */
function shownConversation(app) {
  return app.driver.executeScript(
    `const main = document.querySelector("main[aria-label^='Conversation ']");
     return main && main.getClientRects().length > 0 ? main.getAttribute("aria-label") : null;`,
  );
}

/** Whether the main page shows Settings. */
function settingsShown(app) {
  return app.driver.executeScript(
    `const nav = document.querySelector("nav[aria-label='Settings']");
     return !!nav && nav.getClientRects().length > 0;`,
  );
}

test("signed in, the tray follows the workspace, opens what it asks for and keeps awake", async (t) => {
  const root = mkdtempSync(join(tmpdir(), "pellmora-desktop-"));
  const inhibitLog = join(root, "inhibit.log");
  let app = null;
  let standin = null;
  t.after(async () => {
    if (app) await app.kill();
    if (standin) await standin.stop();
    removeFolder(root);
  });

  standin = await startStandin();
  await standin.reset();
  const seeded = await standin.control("GET", "/_control/state");
  const design = seeded.conversations.find(
    (c) => c.workspaceId === "w-atlas" && c.kind === "room" && c.name === "design",
  );
  assert.ok(design, "the stand-in seeds the Atlas room #design");

  app = await startProgram({
    root: join(root, "program"),
    env: {
      // A web process that outlives the program briefly would otherwise still be writing
      // its shader cache while the session's folders are removed.
      MESA_SHADER_CACHE_DISABLE: "true",
      PATH: `${fakes}:${process.env.PATH}`,
      PELLMORA_FAKE_INHIBIT_LOG: inhibitLog,
    },
  });
  await signIn(app, standin);

  // (a) The web client's snapshot reaches the tray.
  const signedIn = await trayStateWhen(
    app,
    "The tray's snapshot naming Atlas",
    (s) => s.snapshot?.signedIn === true && s.snapshot?.workspaceName === "Atlas",
  );
  const snapshot = signedIn.snapshot;
  assert.equal(snapshot.workspaceId, "w-atlas");
  assert.equal(snapshot.server, standin.url);
  assert.equal(snapshot.serverHost, standin.url.replace(/^https?:\/\//, ""));
  assert.equal(snapshot.me.name, "Mira Okafor");
  assert.deepEqual(
    snapshot.workspaces.map((w) => [w.name, w.current]),
    [
      ["Atlas", true],
      ["Birch Studio", false],
    ],
  );
  // Before anything asks for it, nothing keeps this computer awake.
  assert.equal(signedIn.keepAwake.active, false);
  assert.equal(signedIn.keepAwake.settings.once, null);

  // (b) The tray's navigation: Settings at a tab, then a conversation, which closes Settings.
  assert.notEqual(await shownConversation(app), "Conversation design");
  assert.equal(
    await value(app, "tray_open_main", { target: { kind: "settings", tab: "account" } }),
    null,
  );
  await waitFor("Settings opening from the tray", () => settingsShown(app));
  assert.equal(
    await value(app, "tray_open_main", { target: { kind: "conversation", id: design.id } }),
    null,
  );
  await waitFor(
    "#design opening from the tray",
    async () => (await shownConversation(app)) === "Conversation design",
  );
  assert.equal(await settingsShown(app), false, "opening a conversation closes Settings");

  // (c) Keep awake for an hour from Settings → This device.
  await press(app, "Settings & account");
  const allSettings = await waitForElement(app, "menuitem", "All settings");
  await allSettings.click();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "This device", { within: nav });
  const pressedAt = Date.now();
  await press(app, "1 hour");

  const file = join(app.root, "config", "app.pellmora.desktop", "keep-awake.json");
  const saved = await waitFor("keep-awake.json written", () =>
    existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null,
  );
  const until = saved.once?.until;
  assert.equal(typeof until, "number", JSON.stringify(saved));
  assert.ok(
    until >= pressedAt + 3_600_000 - 1000 && until <= Date.now() + 3_600_000,
    `an hour from the press: ${until - pressedAt} ms`,
  );

  const awake = await trayStateWhen(
    app,
    "The tray panel state showing the hour",
    (s) => s.keepAwake?.settings?.once?.until === until,
  );
  const keepAwake = awake.keepAwake;
  assert.equal(keepAwake.error, null);
  let inhibitor = null;
  if (keepAwake.heldBackByBattery) {
    // A machine on battery power holds back, as the settings ask by default.
    assert.equal(keepAwake.active, false);
  } else {
    assert.equal(keepAwake.active, true);
    assert.deepEqual(keepAwake.reason, { kind: "once", until });
    // The hold went through the stand-in inhibitor, and only once.
    const starts = await waitFor("The inhibitor starting", () =>
      existsSync(inhibitLog) ? readFileSync(inhibitLog, "utf8").split("\n").filter(Boolean) : null,
    );
    assert.equal(starts.length, 1, starts.join("\n"));
    inhibitor = Number(starts[0].split("\t")[0]);
    assert.ok(running(inhibitor), "the inhibitor holds while the computer is kept awake");
  }
  // The settings page shows the same state.
  await waitForElement(app, "button", "Turn off");

  assert.equal(await app.stop(), 0);
  // Quitting releases the hold: the inhibitor does not outlive the program.
  if (inhibitor) await waitFor("The inhibitor ending", () => !running(inhibitor));
});
