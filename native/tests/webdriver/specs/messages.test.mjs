// Messages in the real program, where WebKitGTK differs from Chromium: the list keeps the
// first visible row still when older messages arrive (this engine has no scroll anchoring of
// its own), a link in a message reaches the system's opener while the page stays, the emoji
// data chunk and the custom-emoji style sheet work under the page's policy, "Copy" on a
// code block goes through the system clipboard, and a row's menu shows whole in the window.

import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { pastedText, turnOffPageClipboard } from "../clipboard.mjs";
import { installRecordingBrowser, openedAddresses } from "../opener.mjs";
import { removeFolder, startProgram } from "../session.mjs";
import { callAsMira, press, signIn, startStandin, waitFor, waitForElement } from "../standin.mjs";

async function openConversation(app, id, name) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(`#${name} opening`, () =>
    app.driver.executeScript(
      `const main = document.querySelector("main[aria-label='Conversation ${name}']");
       return !!main && !!main.querySelector(".pm-msglist__row[data-message-id]");`,
    ),
  );
}

// The first row whose bottom is below the scroller's top: its id and its offset from that top.
const FIRST_VISIBLE = `
  const scroller = document.querySelector("main .pm-msglist__scroller");
  const top = scroller.getBoundingClientRect().top;
  for (const row of scroller.querySelectorAll(".pm-msglist__row[data-message-id]")) {
    const box = row.getBoundingClientRect();
    if (box.bottom > top + 1) return { id: row.dataset.messageId, offset: box.top - top };
  }
  return null;`;

const rowOffset = (app, id) =>
  inPage(
    app,
    `const scroller = document.querySelector("main .pm-msglist__scroller");
     const row = scroller.querySelector('.pm-msglist__row[data-message-id="' + arguments[0] + '"]');
     return row ? row.getBoundingClientRect().top - scroller.getBoundingClientRect().top : null;`,
    id,
  );

/**
 * A reset stand-in and a folder for one test; they go after it, and so does the program put in
 * `held.app`.
 */
async function freshStandin(t, name) {
  const held = { root: mkdtempSync(join(tmpdir(), `pellmora-${name}-`)), app: null, standin: null };
  t.after(async () => {
    if (held.app) await held.app.kill();
    if (held.standin) await held.standin.stop();
    removeFolder(held.root);
  });
  held.standin = await startStandin();
  await held.standin.reset();
  return held;
}

/** Atlas's room of this name, as the stand-in holds it. */
async function roomNamed(standin, name) {
  const state = await standin.control("GET", "/_control/state");
  return state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === name);
}

test("messages: older pages keep their place, links reach the opener, emoji and copy work", async (t) => {
  const held = await freshStandin(t, "messages");
  const { root, standin } = held;
  const program = join(root, "program");
  const opened = join(root, "opened.log");
  const bulk = await standin.control("POST", "/_control/messages/bulk", {
    roomName: "general",
    count: 400,
  });
  const showcase = await standin.control("POST", "/_control/messages/showcase", {});
  const general = await roomNamed(standin, "general");
  const showcaseRoom = await roomNamed(standin, "showcase");
  assert.ok(general && showcaseRoom && bulk.count === 400 && showcase);

  installRecordingBrowser(program, opened);
  const app = await startProgram({ root: program, env: { MESA_SHADER_CACHE_DISABLE: "true" } });
  held.app = app;
  await signIn(app, standin);

  // (a) An older page arrives above: the first visible row stays within 2 px.
  await openConversation(app, general.id, "general");
  await settle(app);
  await inPage(app, `document.querySelector("main .pm-msglist__scroller").scrollTop = 300;`);
  await settle(app);
  const before = await inPage(app, FIRST_VISIBLE);
  assert.ok(before, "a row is visible");
  // Only rows near the view are mounted: rows drawn above it at their real height move the view
  // with them, so where it ended up is read rather than assumed; the page shows as more height.
  const { scrollTop: from, scrollHeight: heightBefore } = await inPage(
    app,
    `const { scrollTop, scrollHeight } = document.querySelector("main .pm-msglist__scroller");
     return { scrollTop, scrollHeight };`,
  );
  await inPage(app, `document.querySelector("main .pm-msglist__scroller").scrollTop = 40;`);
  await waitFor("an older page", async () => {
    const height = await inPage(
      app,
      `return document.querySelector("main .pm-msglist__scroller").scrollHeight;`,
    );
    const loading = await inPage(
      app,
      `return /Loading earlier messages/.test(document.body.innerText);`,
    );
    return height > heightBefore && !loading;
  });
  await settle(app);
  const after = await rowOffset(app, before.id);
  // Scrolling up moved it down by as much; the page above must not move it further.
  const moved = Math.abs(after - (before.offset + (from - 40)));
  assert.ok(
    moved <= 2,
    `the first visible row moved ${moved.toFixed(1)} px (offset ${before.offset} then ${after})`,
  );

  // (b) A link in a message opens with the system's opener; the page stays where it is.
  await standin.control("POST", "/_control/live/message", {
    email: "tomas@example.com",
    roomName: "general",
    body: "The notes are at https://example.com/notes/launch for anyone catching up.",
  });
  // It comes at the end, far below the view, where its row is mounted.
  await waitFor("the new message with its link", () =>
    inPage(
      app,
      `const scroller = document.querySelector("main .pm-msglist__scroller");
       scroller.scrollTop = scroller.scrollHeight;
       return !!document.querySelector('main a[href="https://example.com/notes/launch"]');`,
    ),
  );
  const page = await app.driver.getCurrentUrl();
  await inPage(
    app,
    `document.querySelector('main a[href="https://example.com/notes/launch"]').click();`,
  );
  await waitFor("the opener receiving the address", () =>
    openedAddresses(opened).includes("https://example.com/notes/launch"),
  );
  assert.equal(await app.driver.getCurrentUrl(), page, "the page did not navigate");

  // (c) The emoji data loads in its own chunk under the policy: the picker fills.
  await openConversation(app, showcaseRoom.id, "showcase");
  await settle(app);
  await inPage(
    app,
    `const row = [...document.querySelectorAll("main article.pm-msg")].at(-1);
     row.focus();
     row.querySelector("button[aria-label='Add reaction']").click();`,
  );
  await waitFor(
    "the picker's emoji",
    () =>
      inPage(app, `return document.querySelectorAll("[role=listbox] [role=option]").length > 100;`),
    20000,
  );
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();

  // The custom emoji's style sheet applies, and its picture loads from the server.
  const custom = await waitFor("a custom emoji with its picture", () =>
    inPage(
      app,
      `const el = document.querySelector("main .pm-emoji-custom[data-emoji='shipit']");
       if (!el) return null;
       const image = getComputedStyle(el).backgroundImage;
       return image.startsWith("url(") ? image : null;`,
    ),
  );
  const loaded = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const image = new Image();
     image.onload = () => done(image.naturalWidth);
     image.onerror = () => done(0);
     image.src = arguments[0];`,
    custom.replace(/^url\("?|"?\)$/g, ""),
  );
  assert.ok(loaded > 0, "the custom emoji's picture loads under the policy");

  // (d) "Copy" on a code block writes the system clipboard through the program: the page's
  // own ways are turned off first, then a real Ctrl+V into a field reads it back.
  await turnOffPageClipboard(app);
  const code = await inPage(
    app,
    `const block = document.querySelector("main .pm-codeblock");
     block.scrollIntoView({ block: "center" });
     block.querySelector(".pm-msgcode__copy").click();
     return block.querySelector("code").textContent;`,
  );
  await waitFor("Copied", () =>
    inPage(
      app,
      `return document.querySelector("main .pm-codeblock .pm-msgcode__copy").textContent.includes("Copied");`,
    ),
  );
  assert.equal(await pastedText(app), code);
});

// Where a row's open menu is, and whether any of it is cut by the window or scrolled away.
const MENU_IN_VIEW = `
  const menu = document.querySelector("[role=menu][aria-label='More actions']");
  if (!menu) return null;
  const pop = menu.closest(".pm-msg-pop") || menu;
  const box = pop.getBoundingClientRect();
  const last = [...menu.querySelectorAll("[role=menuitem]")].at(-1).getBoundingClientRect();
  return JSON.stringify({
    inWindow: box.top >= 0 && box.bottom <= innerHeight,
    scrolls: pop.scrollHeight > pop.clientHeight + 1,
    lastItemShown: last.top >= box.top && last.bottom <= box.bottom,
  });`;

test("a row's menu opened in the middle of a 1280 × 800 window shows whole, down to Delete", async (t) => {
  const held = await freshStandin(t, "menu");
  const { standin } = held;
  const general = await roomNamed(standin, "general");
  // A relay's entry makes the menu taller than the room a four-line row leaves below it in
  // the list, though not taller than the window leaves below the row's bar.
  await standin.control("PUT", "/_control/messages/actions", {
    roomName: "general",
    actions: [
      {
        id: "summarise",
        label: "Summarise for me",
        relayId: "relay-ledger",
        relayName: "Ledger",
        fromWorkspace: null,
      },
    ],
  });
  // Mira's own messages, fresh enough to be deleted: the menu ends with "Delete message".
  const mira = await callAsMira(standin);
  const ids = [];
  for (let n = 1; n <= 24; n++) {
    const posted = await mira("POST", `/api/rooms/${general.id}/messages`, {
      body: `Handover notes, part ${n}:\nwhat shipped,\nwhat is left,\nand who picks it up.`,
    });
    ids.push(posted.id);
  }
  const app = await startProgram({
    root: join(held.root, "program"),
    env: { MESA_SHADER_CACHE_DISABLE: "true" },
  });
  held.app = app;
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app, standin);
  await openConversation(app, general.id, "general");
  await settle(app);

  const middle = await inPage(
    app,
    `const distance = (id) => {
       const row = document.getElementById("message-" + id);
       if (!row) return Infinity;
       const box = row.getBoundingClientRect();
       return Math.abs((box.top + box.bottom) / 2 - innerHeight / 2);
     };
     return document.getElementById("message-" +
       [...arguments[0]].sort((a, b) => distance(a) - distance(b))[0]);`,
    ids,
  );
  await app.driver.actions().move({ origin: middle }).perform();
  await app.driver.actions().clear();
  await press(app, "More actions", { within: middle });
  const menu = await waitForElement(app, "menu", "More actions");
  await waitForElement(app, "menuitem", "Summarise for me", { within: menu });
  await waitForElement(app, "menuitem", "Delete message", { within: menu });
  await settle(app);
  assert.deepEqual(
    JSON.parse(await inPage(app, MENU_IN_VIEW)),
    { inWindow: true, scrolls: false, lastItemShown: true },
    "the whole menu is in view",
  );
});
