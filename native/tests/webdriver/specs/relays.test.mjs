// Relays and event cards in the real program: a relay's new token is copied through the
// system clipboard (the page's own ways turned off) and is gone after "Done" and a reload; a
// pull request's file opens on GitHub through the system's opener while the page stays.

import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { heldStill, inPage, settle } from "../layout.mjs";
import { pastedText, turnOffPageClipboard } from "../clipboard.mjs";
import { installRecordingBrowser, openedAddresses } from "../opener.mjs";
import { removeFolder, startProgram } from "../session.mjs";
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
let root;
let opened;
let ids;
let showcaseRoom;

before(async () => {
  standin = await startStandin();
  const showcase = await standin.control("POST", "/_control/messages/showcase", {});
  ids = showcase.ids;
  const state = await standin.control("GET", "/_control/state");
  showcaseRoom = state.conversations.find(
    (c) => c.workspaceId === "w-atlas" && c.name === "showcase",
  );
  assert.ok(ids?.githubPull && showcaseRoom, "the showcase is seeded");
  root = mkdtempSync(join(tmpdir(), "pellmora-relays-"));
  opened = join(root, "opened.log");
  const program = join(root, "program");
  installRecordingBrowser(program, opened);
  app = await startProgram({ root: program, env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 900 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
  if (root) removeFolder(root);
});

/** Settings › Workspace › Relays, with the seeded relays listed. */
async function openRelays() {
  await inPage(
    app,
    `window.dispatchEvent(new CustomEvent("pellmora:open-settings",
       { detail: { tab: "workspace", workspaceSection: "bots" } }));`,
  );
  await waitForElement(app, "heading", "Relays");
  await waitForElement(app, "article", "Pulse", { ms: 20000 });
}

/** What the page holds where it outlives the page: storage and its address. */
const kept = () =>
  inPage(
    app,
    `return JSON.stringify([Object.entries(localStorage), Object.entries(sessionStorage),
       location.href]);`,
  );

test("a relay's new token is copied through the system clipboard and gone after a reload", async () => {
  await openRelays();
  const pulse = await find(app, "article", "Pulse");
  const token = await waitForElement(app, "region", "Token", { within: pulse });
  // The first press arms it, the second makes it.
  await press(app, "Make token", { within: token });
  await press(app, "Make token", { within: token });
  await waitForText(app, "Pulse's token is ready.");

  // The page's own clipboard is turned off: the copy must go through the program.
  await turnOffPageClipboard(app);
  const secret = await inPage(
    app,
    `return document.querySelector("[aria-label=\\"Pulse's token is ready.\\"] [data-secret]")
       .textContent;`,
  );
  assert.match(secret, /^rly_/);
  const issued = await find(app, "region", "Pulse's token is ready.");
  await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, issued);
  const copy = await waitForElement(app, "button", "Copy", { within: issued });
  await heldStill(app, copy, "Copy");
  await copy.click();
  await waitForElement(app, "button", "Copied");
  assert.equal(await pastedText(app), secret);

  await press(app, "Done", { within: issued });
  await waitFor(
    "the secret put away",
    async () => !(await inPage(app, "return document.body.innerHTML;")).includes(secret),
  );
  await app.driver.navigate().refresh();
  await waitForElement(app, "navigation", "Views", { ms: 30000 });
  await openRelays();
  await waitForText(app, `rly_…${secret.slice(-4)}`);
  assert.ok(!(await inPage(app, "return document.body.innerHTML;")).includes(secret));
  assert.ok(!(await kept()).includes(secret), "the secret is kept nowhere");
});

test("a pull request's file opens on GitHub through the system's opener; the page stays", async () => {
  const answer = await app.invoke("tray_open_main", {
    target: { kind: "message", roomId: showcaseRoom.id, messageId: ids.githubPull, parentId: null },
  });
  assert.equal(answer.ok, true, answer.error);
  const row = await waitFor("the pull request's card", () =>
    inPage(
      app,
      `return document.querySelector('main .pm-msglist__row[data-message-id="' + arguments[0] +
         '"]');`,
      ids.githubPull,
    ),
  );
  await settle(app);
  const details = await waitForElement(app, "button", "View details", { within: row });
  await heldStill(app, details, "View details");
  await details.click();
  const panel = await waitForElement(app, "complementary", "Pull request details");
  const files = await waitForElement(app, "tab", "Files", { within: panel });
  await files.click();
  const page = await app.driver.getCurrentUrl();
  await press(app, "docs/retry-timeline.png: Open on GitHub", { within: panel });
  const address = "https://github.com/fernhill/web/blob/retry-uploads/docs/retry-timeline.png";
  await waitFor("the opener receiving the file's address", () =>
    openedAddresses(opened).includes(address),
  );
  assert.equal(await app.driver.getCurrentUrl(), page, "the page did not navigate");
});
