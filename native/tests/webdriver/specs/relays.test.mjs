// Relays and event cards in the real program: a relay's new token is copied through the
// system clipboard (the page's own ways turned off) and is gone after "Done" and a reload; the
// details panel lies over the card's row and its hover bar; a pull request's file opens on
// GitHub through the system's opener while the page stays.

import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { heldStill, inPage, settle } from "../layout.mjs";
import { coveredLayers } from "../layout-covering.mjs";
import { pastedText, turnOffPageClipboard } from "../clipboard.mjs";
import { installRecordingBrowser, openedAddresses } from "../opener.mjs";
import { removeFolder, startProgram } from "../session.mjs";
import {
  find,
  press,
  pressToConfirm,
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
  await pressToConfirm(app, "Make token", { within: token });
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

/** The pull request's row in the conversation, opened as from a notification. */
async function pullRequestRow() {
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
  return row;
}

// Each line of the panel, and what the page hits at its middle: the panel itself, when
// nothing of the conversation beneath is drawn over it.
const PANEL_LINES = `
  const panel = arguments[0];
  const lines = [];
  const walker = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.data.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) {
      if (r.width < 1 || r.height < 1 || r.bottom > innerHeight || r.right > innerWidth) continue;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      lines.push({ text: node.data.trim(), inPanel: !!hit && panel.contains(hit),
        hit: hit ? (hit.closest("[class]") || hit).getAttribute("class") : null });
    }
  }
  return JSON.stringify(lines);`;

test("the details panel lies over the card's row, and the row shows no hover bar under it", async () => {
  const row = await pullRequestRow();
  const details = await waitForElement(app, "button", "View details", { within: row });
  await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, details);
  await heldStill(app, details, "View details");
  // Over the row, so its hover bar shows.
  await app.driver.actions().move({ origin: details }).perform();
  await app.driver.actions().clear();
  await waitFor("the row's hover bar", () =>
    inPage(app, `return !!arguments[0].querySelector(".pm-msg-actions");`, row),
  );
  // The pointer stays where the click left it, over the row beneath the panel.
  await details.click();
  const panel = await waitForElement(app, "complementary", "Pull request details");
  await waitForText(app, "Repository");
  await inPage(
    app,
    `const line = [...arguments[0].querySelectorAll("*")].find((el) =>
       el.childElementCount === 0 && el.textContent.trim() === "Repository");
     line.scrollIntoView({ block: "center" });`,
    panel,
  );
  await settle(app);

  const lines = JSON.parse(await inPage(app, PANEL_LINES, panel));
  assert.ok(
    lines.some((l) => l.text === "Repository"),
    "the panel shows its Repository line",
  );
  assert.deepEqual(
    lines.filter((l) => !l.inPanel),
    [],
    "every line of the panel is drawn on top",
  );
  assert.equal(
    await inPage(
      app,
      `const bar = arguments[0].querySelector(".pm-msg-actions");
       return !!bar && bar.getClientRects().length > 0;`,
      row,
    ),
    false,
    "the row under the scrim shows no hover bar",
  );
  assert.deepEqual(await coveredLayers(app), []);

  await press(app, "Close details (Esc)", { within: panel });
  await waitFor(
    "the panel closing",
    async () => !(await find(app, "complementary", "Pull request details")),
  );
});

test("a pull request's file opens on GitHub through the system's opener; the page stays", async () => {
  const row = await pullRequestRow();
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
