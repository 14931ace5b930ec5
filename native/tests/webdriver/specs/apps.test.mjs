// An app in the real program: its frame, loaded from the server at 127.0.0.1 inside the
// program's own page, gets its init; a script in that frame finds neither the bridge nor its
// message handler, and can't reach the program's page to ask it, so nothing it tries reaches a
// command or an event; and once the frame goes to another page its session is gone and the page
// says so, until "Reload the app".

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { inPage } from "../layout.mjs";
import { startProgram, withTimeout } from "../session.mjs";
import {
  find,
  press,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
} from "../standin.mjs";

const ENV = { MESA_SHADER_CACHE_DISABLE: "true" };

let standin;
let app;
let appId;

before(async () => {
  standin = await startStandin();
  ({
    app: { id: appId },
  } = await standin.control("POST", "/_control/apps", {
    room: "general",
    by: "mira",
    name: "Launch tracker",
    icon: "rocket",
    template: "dashboard",
  }));
  app = await startProgram({ env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

/** Opens Launch tracker from the Apps directory, as a person does from the sidebar. */
async function openTracker() {
  if (await find(app, "button", "Back to all apps")) {
    await press(app, "Back to all apps");
  } else {
    const views = await waitForElement(app, "navigation", "Views");
    if (!(await find(app, "button", "Apps", views))) await press(app, "More", { within: views });
    await press(app, "Apps", { within: views });
  }
  const tile = await waitFor("Launch tracker's tile", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main .pm-apptile__button")].find((b) =>
         !hidden(b) && b.textContent.includes("Launch tracker")) || null;`,
    ),
  );
  await tile.click();
  await waitForElement(app, "button", "Back to all apps");
}

/** The app's frame in the main view, once there. */
function appFrame() {
  return waitFor("the app's frame", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main iframe.pm-appframe__frame")]
         .find((f) => !hidden(f)) || null;`,
    ),
  );
}

/** Runs `fn` with the driver inside the app's frame, then returns to the program's page. */
async function insideFrame(fn) {
  const frame = await appFrame();
  await app.driver.switchTo().frame(frame);
  try {
    return await fn();
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

/** The test app's shown facts, by their ids ("status", "session", "env"…). */
function facts(...ids) {
  return withTimeout(
    app.driver.executeScript(
      `return JSON.stringify(Object.fromEntries(arguments[0].map((id) =>
         [id, (document.getElementById(id) || {}).textContent || null])));`,
      ids,
    ),
    10000,
    "Reading the test app",
  ).then(JSON.parse);
}

/** Waits until the test app in the frame has its init, and answers its facts. */
function initOfFrame() {
  return waitFor("the app's init", async () => {
    const shown = await facts("status", "session", "token", "env", "api-base", "app");
    return shown.status === "Ready" ? shown : null;
  });
}

// Runs in the frame: every way a script there could try the bridge. The handler lives in a
// script world of the program's page alone, and the page's way to it is an event on the top
// window, which a frame of another origin can't touch. Should a handler ever show up here, the
// forged messages' answers are listed too.
const FORGE = `
  const done = arguments[arguments.length - 1];
  const [settings] = arguments;
  (async () => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers.pellmora;
    const out = { bridge: typeof window.__PELLMORA__, shellFlag: window.__PELLMORA_SHELL__ === true,
      webkit: typeof window.webkit, handler: !!handler };
    const invoke = { t: "invoke", p: "x", c: 1, cmd: "keep_awake_set", args: { settings } };
    try {
      const request = new CustomEvent("pellmora:send",
        { cancelable: true, detail: "1" + JSON.stringify(invoke) });
      out.relay = window.top.dispatchEvent(request) ? "not taken" : "taken";
    } catch (error) {
      out.relay = error.name;
    }
    if (handler) {
      out.answers = {};
      const tries = {
        invokeWithGuessedKey: { ...invoke, k: "0".repeat(64) },
        emitWithGuessedKey: { k: "0".repeat(64), t: "emit", label: "main", event: "frame-probe",
          payload: "forged" },
      };
      for (const [name, message] of Object.entries(tries)) {
        try {
          out.answers[name] = { answered: await handler.postMessage(JSON.stringify(message)) };
        } catch (error) {
          out.answers[name] = { refused: String((error && error.message) || error) };
        }
      }
    }
    done(JSON.stringify(out));
  })().catch((error) => done(JSON.stringify({ failed: String(error) })));`;

test("an app's frame gets its init, and nothing in it reaches the program's commands", async () => {
  await openTracker();
  const frame = await appFrame();
  const attributes = JSON.parse(
    await app.driver.executeScript(
      `const f = arguments[0];
       return JSON.stringify({ src: f.src, sandbox: f.getAttribute("sandbox"),
         referrer: f.getAttribute("referrerpolicy"), top: location.protocol });`,
      frame,
    ),
  );
  assert.ok(attributes.src.startsWith(`${standin.url}/`), attributes.src);
  assert.match(standin.url, /^http:\/\/127\.0\.0\.1:/);
  assert.equal(attributes.top, "app:");
  assert.equal(attributes.sandbox, "allow-scripts allow-forms");
  assert.equal(attributes.referrer, "no-referrer");

  const init = await insideFrame(initOfFrame);
  assert.match(init.session, /^[0-9a-f]{32}$/);
  assert.ok(init.token.length > 8, init.token);
  assert.equal(init.env, "preview");
  assert.equal(init.app, `Launch tracker (${appId})`);

  // The program's page listens for the event the frame tries to send it.
  await app.driver.executeScript(
    `window.__probeHeard = [];
     window.__PELLMORA__.listen("frame-probe", (e) => window.__probeHeard.push(e.payload));`,
  );
  const before = await app.invoke("keep_awake_state");
  assert.equal(before.ok, true, before.error);
  const changed = { ...before.value.settings, keepDisplay: !before.value.settings.keepDisplay };

  const forged = JSON.parse(
    await insideFrame(() =>
      withTimeout(app.driver.executeAsyncScript(FORGE, changed), 20000, "Trying the bridge"),
    ),
  );
  assert.deepEqual(forged, {
    bridge: "undefined",
    shellFlag: false,
    webkit: "undefined",
    handler: false,
    relay: "SecurityError",
  });

  // Nothing changed: an event of the page's own comes after anything the frame sent, and is
  // the only one heard; the setting the frame tried to change is as it was.
  await app.driver.executeScript(`window.__PELLMORA__.emitTo("main", "frame-probe", "own");`);
  await waitFor("the page's own event", () =>
    app.driver.executeScript(`return window.__probeHeard.includes("own");`),
  );
  assert.deepEqual(await app.driver.executeScript("return window.__probeHeard;"), ["own"]);
  const after = await app.invoke("keep_awake_state");
  assert.deepEqual(after.value.settings, before.value.settings);
  // The same change from the program's page does take: the frame's would have shown.
  const own = await app.invoke("keep_awake_set", { settings: changed });
  assert.equal(own.ok, true, own.error);
  assert.equal(
    (await app.invoke("keep_awake_state")).value.settings.keepDisplay,
    !before.value.settings.keepDisplay,
  );
  await app.invoke("keep_awake_set", { settings: before.value.settings });
});

test("a frame that goes to another page loses its session until the app is reloaded", async () => {
  await openTracker();
  const first = await insideFrame(async () => {
    const init = await initOfFrame();
    const elsewhere = await waitFor("the app's buttons", () =>
      app.driver.executeScript(`return document.getElementById("go-elsewhere");`),
    );
    await elsewhere.click();
    return init;
  });

  await waitForText(
    app,
    "This app opened another page. Pages outside the app can't use its data, so Pellmora closed it.",
  );
  assert.equal(
    await inPage(
      app,
      `return [...document.querySelectorAll("main iframe")].filter((f) => !hidden(f)).length;`,
    ),
    0,
  );

  await press(app, "Reload the app");
  const again = await insideFrame(initOfFrame);
  assert.match(again.session, /^[0-9a-f]{32}$/);
  assert.notEqual(again.session, first.session);
});
