// The desktop shell in the real program: start-up without a tray, huddle pop-outs placed
// beside the main window, reloading closes the pop-outs and the overlay, and quitting runs
// the exit steps (the huddle window's place is written, the sleep inhibitor ends).

import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { alive, holdSleepInhibitor, startProgram, waitFor, withTimeout } from "../session.mjs";

const fakes = resolve(dirname(fileURLToPath(import.meta.url)), "../../fakes");

// A web process that outlives the program briefly would otherwise still be writing its
// shader cache while the session's folders are removed.
const quiet = { MESA_SHADER_CACHE_DISABLE: "true" };

/** Opens a pop-up from the current page, kept as window.__popup; true when one opened. */
function openPopup(app, url = "about:blank") {
  return app.driver.executeScript(
    "window.__popup = window.open(arguments[0]); return window.__popup !== null;",
    url,
  );
}

async function handles(app, count) {
  return waitFor(`${count} windows`, async () => {
    const all = await app.driver.getAllWindowHandles();
    return all.length === count ? all : null;
  });
}

test("starts on its own page, says there is no tray and keeps running", async (t) => {
  const app = await startProgram({ env: quiet });
  t.after(() => app.kill());

  await app.waitForPage();
  assert.match(await app.driver.getCurrentUrl(), /^app:\/\/localhost\//);
  await waitFor("the tray line", () =>
    app.output.join("").includes("Pellmora: no menu bar or tray icon: "),
  );
  assert.deepEqual(await app.invoke("running_bundled"), {
    ok: true,
    value: true,
  });
  assert.deepEqual(await app.invoke("screen_marks_displays"), {
    ok: true,
    value: { displays: [], cursor: null },
  });
  assert.equal(await app.stop(), 0);
});

test("a page pop-up opens a huddle window beside the main window; reloading closes pop-outs", async (t) => {
  const app = await startProgram({ env: quiet });
  t.after(() => app.kill());
  const { driver } = app;

  await app.waitForPage();
  const main = await driver.getWindowHandle();
  const mainRect = await driver.manage().window().getRect();

  assert.equal(await openPopup(app, "https://example.invalid/"), false);
  assert.equal((await driver.getAllWindowHandles()).length, 1);

  assert.equal(await openPopup(app), true);
  const [huddle] = (await handles(app, 2)).filter((h) => h !== main);
  await driver.switchTo().window(huddle);
  const rect = await waitFor("the huddle window's place", async () => {
    const r = await driver.manage().window().getRect();
    return r.width === 760 ? r : null;
  });
  assert.deepEqual(rect, {
    x: mainRect.x + mainRect.width - 760 - 40,
    y: mainRect.y + 72,
    width: 760,
    height: 540,
  });

  await driver.switchTo().window(main);
  assert.deepEqual(await app.invoke("huddle_window_focus"), {
    ok: true,
    value: true,
  });
  assert.deepEqual(await app.invoke("screen_marks_expect"), {
    ok: true,
    value: null,
  });
  assert.equal(await openPopup(app), true);
  await handles(app, 3);

  await withTimeout(driver.navigate().refresh(), 20000, "Reloading");
  await handles(app, 1);
  await app.waitForPage();
  assert.deepEqual(await app.invoke("huddle_window_focus"), {
    ok: true,
    value: false,
  });
  assert.equal(await app.stop(), 0);
});

test("quitting writes the huddle window's place and ends the sleep inhibitor", async (t) => {
  const own = mkdtempSync(join(tmpdir(), "pellmora-shell-"));
  t.after(() => rmSync(own, { recursive: true, force: true }));
  const log = join(own, "inhibit.log");
  const app = await startProgram({
    env: {
      ...quiet,
      XDG_CONFIG_HOME: join(own, "config"),
      PATH: `${fakes}:${process.env.PATH}`,
      PELLMORA_FAKE_INHIBIT_LOG: log,
    },
  });
  t.after(() => app.kill());
  const { driver } = app;

  await app.waitForPage();
  const inhibitor = await holdSleepInhibitor(app, log);
  assert.ok(alive(inhibitor));

  const main = await driver.getWindowHandle();
  assert.equal(await openPopup(app), true);
  const [huddle] = (await handles(app, 2)).filter((h) => h !== main);
  await driver.switchTo().window(huddle);
  await driver.manage().window().setRect({ x: 260, y: 140 });
  await driver.switchTo().window(main);

  const file = join(own, "config", "app.pellmora.desktop", "huddle-window.json");
  assert.equal(existsSync(file), false);
  assert.equal(await app.stop(), 0);

  const saved = JSON.parse(readFileSync(file, "utf8"));
  assert.deepEqual(Object.keys(saved), ["x", "y", "width", "height"]);
  assert.equal(saved.x, 260);
  assert.equal(saved.y, 140);
  assert.equal(alive(inhibitor), false);
});
