// Web storage lives in the program's data folder and survives a restart.

import assert from "node:assert/strict";
import { mkdtempSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { removeFolder, startProgram } from "../session.mjs";

test("local storage is kept across restarts in a private folder", async (t) => {
  const root = mkdtempSync(join(tmpdir(), "pellmora-storage-"));
  t.after(() => removeFolder(root));

  const first = await startProgram({ root });
  t.after(() => first.kill());
  await first.waitForPage();
  await first.driver.executeScript("localStorage.setItem('pellmora.check.v1', 'kept');");
  assert.equal(await first.stop(), 0);

  const folder = join(root, "data", "app.pellmora.desktop", "webview");
  assert.equal(statSync(folder).mode & 0o777, 0o700);

  const second = await startProgram({ root });
  t.after(() => second.kill());
  await second.waitForPage();
  assert.equal(
    await second.driver.executeScript("return localStorage.getItem('pellmora.check.v1');"),
    "kept",
  );
  assert.equal(await second.stop(), 0);
});
