// Long lists in the real program, where WebKitGTK sends scroll events a frame late: a room of
// thousands of messages and a thread of a thousand replies mount only the rows near the view,
// Ctrl+F lands on a message whose row wasn't mounted, an older page lands without moving what
// was on screen, and a new message keeps the view at the end.

import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { chord, keys, removeFolder, startProgram } from "../session.mjs";
import { signIn, startStandin, waitFor } from "../standin.mjs";

// Rows in view and about a screen either side, with a few held (the focused row, the
// divider's): far fewer than the list holds.
const MOUNTED_AT_MOST = 120;
const TARGET = "The kiln schedule moved to Thursday afternoon.";

async function openConversation(app, id, name) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(`#${name} opening`, () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation ${name}']");
       return !!main && !!main.querySelector(".pm-msglist__row[data-message-id]");`,
    ),
  );
}

// The list in `pane` ("main" or the thread's aside): its mounted rows, the first and last of
// them, the first visible one and its offset from the view's top, and where the view is.
const LIST = `
  const scroller = document.querySelector(arguments[0] + " .pm-msglist__scroller");
  if (!scroller) return null;
  const rows = [...scroller.querySelectorAll(".pm-msglist__row[data-message-id]")];
  const top = scroller.getBoundingClientRect().top;
  const first = rows.find((row) => row.getBoundingClientRect().bottom > top + 1);
  return {
    mounted: rows.length,
    firstId: rows[0]?.dataset.messageId ?? null,
    lastId: rows.at(-1)?.dataset.messageId ?? null,
    visibleId: first?.dataset.messageId ?? null,
    offset: first ? first.getBoundingClientRect().top - top : null,
    scrollTop: scroller.scrollTop,
    fromEnd: scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop,
    loading: !!scroller.querySelector(".pm-msglist__older"),
  };`;
const list = (app, pane = "main") => inPage(app, LIST, pane);

/**
 * The list once its rows are measured: after a jump, rows still at their estimated height can
 * count as near the view for a frame or two (longer on a busy machine), so the bound is read
 * when the count has come within it, or after 5 s with the last count.
 */
async function measured(app, pane) {
  let last = null;
  try {
    await waitFor(
      "the rows measured",
      async () => (last = await list(app, pane)).mounted <= MOUNTED_AT_MOST,
      5000,
    );
  } catch {
    // The caller's assertion names the count.
  }
  assert.ok(last, "the list couldn't be read");
  return last;
}
const scrollList = (app, to, pane = "main") =>
  inPage(
    app,
    `const scroller = document.querySelector(arguments[0] + " .pm-msglist__scroller");
     scroller.scrollTop = arguments[1] === "end" ? scroller.scrollHeight : arguments[1];`,
    pane,
    to,
  );
const offsetOf = (app, id) =>
  inPage(
    app,
    `const scroller = document.querySelector("main .pm-msglist__scroller");
     const row = scroller.querySelector('.pm-msglist__row[data-message-id="' + arguments[0] + '"]');
     return row ? row.getBoundingClientRect().top - scroller.getBoundingClientRect().top : null;`,
    id,
  );

// The search dialog's rows and which of them is chosen.
const SEARCH = `
  const dialog = [...document.querySelectorAll("[role=dialog]")]
    .find((d) => /^Search /.test(d.getAttribute("aria-label") || "") && !hidden(d));
  if (!dialog) return null;
  const field = dialog.querySelector("input[aria-label='Search']");
  return {
    focused: !!field && document.activeElement === field,
    rows: [...dialog.querySelectorAll("[role=option]")].map((o) => ({
      text: o.textContent.replace(/\\s+/g, " ").trim(),
      selected: o.getAttribute("aria-selected") === "true",
    })),
  };`;
const search = (app) => inPage(app, SEARCH);

test("long lists: rows mounted near the view, Ctrl+F to one that wasn't, older pages and arrivals in place", async (t) => {
  const root = mkdtempSync(join(tmpdir(), "pellmora-list-window-"));
  let app = null;
  let standin = null;
  t.after(async () => {
    if (app) await app.kill();
    if (standin) await standin.stop();
    removeFolder(root);
  });

  standin = await startStandin();
  await standin.reset();
  // 3,000 older messages, then one to find and 150 after it, so that it is far from the end.
  const bulk = await standin.control("POST", "/_control/messages/bulk", {
    roomName: "general",
    count: 3000,
  });
  assert.equal(bulk.count, 3000);
  const say = (body, extra = {}) =>
    standin.control("POST", "/_control/live/message", {
      email: "nelka@example.com",
      body,
      ...extra,
    });
  const { message: target } = await say(TARGET, { roomName: "general" });
  for (let i = 1; i <= 150; i++) await say(`Status line ${i} of the day.`, { roomName: "general" });
  // A thread of 1,000 replies in #design, its root the room's newest message.
  const { message: rootMessage } = await say("Replies to this one, please.", {
    roomName: "design",
  });
  for (let i = 1; i <= 1000; i++) {
    await say(`Reply ${i} in the long thread.`, { roomName: "design", parentId: rootMessage.id });
  }
  const state = await standin.control("GET", "/_control/state");
  const roomNamed = (name) =>
    state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === name);

  app = await startProgram({
    root: join(root, "program"),
    env: { MESA_SHADER_CACHE_DISABLE: "true" },
  });
  await signIn(app, standin);

  // (a) Ctrl+F finds the message whose row isn't mounted, and the list lands on it.
  await openConversation(app, roomNamed("general").id, "general");
  await settle(app);
  assert.equal(
    await inPage(app, `return !!document.getElementById("message-" + arguments[0]);`, target.id),
    false,
    "the message to find starts unmounted",
  );
  await inPage(app, `document.activeElement.blur();`);
  await chord(app, Key.CONTROL, "f");
  await waitFor("the search field focused", async () => (await search(app))?.focused);
  await keys(app, "kiln schedule");
  await waitFor("the message found and chosen", async () => {
    const now = await search(app);
    return now?.rows.find((row) => row.text.includes("kiln schedule moved"))?.selected;
  });
  await keys(app, Key.ENTER);
  await waitFor("the message in view and flashing", () =>
    inPage(
      app,
      `const el = document.getElementById("message-" + arguments[0]);
       if (!el || !el.classList.contains("pm-msg--flash")) return false;
       const box = document.querySelector("main .pm-msglist__scroller").getBoundingClientRect();
       const r = el.getBoundingClientRect();
       return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;`,
      target.id,
    ),
  );
  assert.ok((await list(app)).mounted <= MOUNTED_AT_MOST);

  // (b) Older pages: each lands above without moving the first visible row more than 2 px, and
  // the rows mounted stay few however many are loaded.
  const messagesPath = `/api/rooms/${roomNamed("general").id}/messages`;
  for (let page = 1; page <= 12; page++) {
    // The page is held until the view at the top is measured.
    await standin.control("POST", "/_control/delay-next", {
      hold: true,
      method: "GET",
      path: messagesPath,
    });
    await scrollList(app, 0);
    await waitFor(
      `older page ${page} asked for`,
      async () => (await standin.control("GET", "/_control/delays")).held > 0,
    );
    await settle(app);
    const before = await list(app);
    await standin.control("POST", "/_control/delay-release");
    await waitFor(`older page ${page} in`, async () => {
      const now = await list(app);
      return now.scrollTop > 0 && !now.loading;
    });
    await settle(app);
    const moved = Math.abs((await offsetOf(app, before.visibleId)) - before.offset);
    assert.ok(moved <= 2, `page ${page} moved the first visible row ${moved.toFixed(1)} px`);
    const now = await list(app);
    assert.ok(now.mounted <= MOUNTED_AT_MOST, `${now.mounted} rows mounted`);
  }

  // (c) At the end, a new message keeps the view there.
  await scrollList(app, "end");
  await settle(app);
  const { message: fresh } = await say("A fresh note at the end.", { roomName: "general" });
  await waitFor("the new message mounted", async () => (await list(app)).lastId === fresh.id);
  await settle(app);
  const atEnd = await list(app);
  assert.ok(atEnd.fromEnd <= 2, `the view is ${atEnd.fromEnd} px from the end`);
  assert.ok(atEnd.mounted <= MOUNTED_AT_MOST, `${atEnd.mounted} rows mounted`);

  // (d) The thread of 1,000 replies mounts its rows near the view, at its end and at its top.
  await openConversation(app, roomNamed("design").id, "design");
  await inPage(
    app,
    `const root = document.getElementById("message-" + arguments[0]);
     [...root.querySelectorAll("button")].find((b) => /replies/.test(b.textContent)).click();`,
    rootMessage.id,
  );
  const pane = "aside.pm-thread";
  const replyShown = (n) =>
    inPage(
      app,
      `return [...document.querySelectorAll("aside.pm-thread .pm-msglist__row")]
         .some((row) => row.textContent.includes(arguments[0]));`,
      `Reply ${n} in the long thread.`,
    );
  // It opens where its unread replies start.
  const opened = await waitFor("the thread's replies", async () => {
    const now = await list(app, pane);
    return now && now.mounted > 0 ? now : null;
  });
  await settle(app);
  const first = await measured(app, pane);
  assert.ok(first.mounted <= MOUNTED_AT_MOST, `${first.mounted} replies mounted`);
  await waitFor("the newest reply, at the end", async () => {
    await scrollList(app, "end", pane);
    return replyShown(1000);
  });
  await settle(app);
  const end = await measured(app, pane);
  assert.ok(end.mounted <= MOUNTED_AT_MOST, `${end.mounted} replies mounted`);
  await waitFor("the first reply, at the top", async () => {
    await scrollList(app, 0, pane);
    return replyShown(1);
  });
  await settle(app);
  const top = await measured(app, pane);
  assert.ok(top.mounted <= MOUNTED_AT_MOST, `${top.mounted} replies mounted`);
  assert.equal(await replyShown(1000), false, "the newest reply, far below, is let go");
  assert.equal(await app.stop(), 0);
  app = null;
});
