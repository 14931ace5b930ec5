// A session's end, a shutdown or `kill` sends SIGTERM (a terminal SIGINT or SIGHUP): the
// program then quits as its Quit does, so the page keeps the draft being typed and the exit
// steps stop the children before the program ends.

import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { inPage } from "../layout.mjs";
import { alive, childrenOf, holdSleepInhibitor, removeFolder, startProgram } from "../session.mjs";
import { signIn, startStandin, waitFor, waitForElement } from "../standin.mjs";

const fakes = resolve(dirname(fileURLToPath(import.meta.url)), "../../fakes");
// A web process still writing its shader cache would outlive the program for no reason.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };

let standin;

before(async () => {
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
});

async function openGeneral(app) {
  const state = await standin.control("GET", "/_control/state");
  const room = state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === "general");
  assert.ok(room, "#general is seeded");
  const answer = await app.invoke("tray_open_main", {
    target: { kind: "conversation", id: room.id },
  });
  assert.equal(answer.ok, true, answer.error);
  await waitFor("#general open with its composer focused", () =>
    inPage(
      app,
      `const box = document.querySelector("main[aria-label='Conversation general'] .pm-composer__input");
       return !!box && box.contains(document.activeElement);`,
    ),
  );
}

const draft = (app) =>
  inPage(
    app,
    `const box = document.querySelector("main .pm-composer:not(.pm-composer--edit) .pm-composer__input");
     return box ? box.innerText.replace(/\\u00a0/g, " ").trim() : null;`,
  );

// SIGINT is left out: the session's wrapper starts the program as a background job, which
// starts it ignoring SIGINT, and the program keeps a signal it was started ignoring.
for (const signal of ["SIGTERM", "SIGHUP"]) {
  test(`${signal} keeps the draft being typed and leaves no child behind`, async (t) => {
    await standin.reset();
    const root = mkdtempSync(join(tmpdir(), "pellmora-signal-"));
    t.after(() => removeFolder(root));
    const log = join(root, "inhibit.log");
    const env = { ...QUIET, PATH: `${fakes}:${process.env.PATH}`, PELLMORA_FAKE_INHIBIT_LOG: log };

    const first = await startProgram({ root, env });
    t.after(() => first.kill());
    await signIn(first, standin);
    // A held sleep inhibitor is a child that only the exit steps end.
    const inhibitor = await holdSleepInhibitor(first, log);

    await openGeneral(first);
    // Sent at once after the last key: the draft is written as the page goes, not later.
    await first.driver.actions().sendKeys("Half a thought").perform();
    const pid = Number(readFileSync(join(root, "pid"), "utf8").trim());
    const children = childrenOf(pid);
    assert.ok(children.includes(inhibitor), "the inhibitor is the program's child");
    process.kill(pid, signal);

    const exitFile = join(root, "exit-code");
    await waitFor("the program ending", () => existsSync(exitFile), 15000);
    assert.equal(readFileSync(exitFile, "utf8").trim(), "0");
    // Reaped before the program ended, not left to end by itself.
    assert.equal(alive(inhibitor), false);
    // WebKit's own helpers follow within moments.
    await waitFor(
      "every child of the program ending",
      () => children.every((child) => !alive(child)),
      10000,
    );
    assert.equal(await first.stop(), 0);

    const second = await startProgram({ root, env: QUIET });
    t.after(() => second.kill());
    await second.waitForPage();
    // The stored session opens the workspace without signing in.
    await waitForElement(second, "button", "Switch workspace", { ms: 20000 });
    await openGeneral(second);
    assert.equal(await draft(second), "Half a thought");
    assert.equal(await second.stop(), 0);
  });
}
