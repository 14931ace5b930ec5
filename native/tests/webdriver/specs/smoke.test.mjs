// The real program starts on its own page, answers a command through the page's bridge
// and exits cleanly when the WebDriver session ends.

import assert from "node:assert/strict";
import { hostname } from "node:os";
import { test } from "node:test";

import { startProgram } from "../session.mjs";

test("the program starts on its page, answers through the bridge and exits cleanly", async (t) => {
  const app = await startProgram();
  t.after(() => app.kill());

  await app.waitForPage();
  assert.match(await app.driver.getCurrentUrl(), /^app:\/\/localhost\//);
  assert.equal(await app.driver.getTitle(), "Pellmora");
  assert.equal(await app.driver.executeScript("return window.__PELLMORA_SHELL__ === true;"), true);

  assert.deepEqual(await app.invoke("running_bundled"), {
    ok: true,
    value: true,
  });
  const host = await app.invoke("local_hostname");
  assert.equal(host.ok, true);
  assert.equal(host.value, hostname());
  assert.deepEqual(await app.invoke("no_such_command"), {
    ok: false,
    error: "command no_such_command not found",
  });

  assert.equal(await app.stop(), 0);
});

test("a session's first window is the main window and new windows come after it", async (t) => {
  const app = await startProgram();
  t.after(() => app.kill());
  await app.waitForPage();
  const main = await app.driver.getWindowHandle();
  assert.equal(await app.driver.executeScript("return window.__PELLMORA__.label;"), "main");
  assert.equal(await app.driver.executeScript("return document.visibilityState;"), "visible");

  await app.driver.switchTo().newWindow("window");
  const handles = await app.driver.getAllWindowHandles();
  assert.equal(handles.length, 2);
  assert.notEqual(await app.driver.getWindowHandle(), main);
  await app.waitForPage();
  assert.match(await app.driver.executeScript("return window.__PELLMORA__.label;"), /^automation-/);

  assert.equal(await app.stop(), 0);
});
