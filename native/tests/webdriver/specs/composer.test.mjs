// The composer in the real program, where WebKitGTK's editing differs from Chromium's: keys
// arrive as GTK key events, a picked mention is one atom to Backspace, Ctrl+K stays in the
// composer, pastes come from the X clipboard, a draft outlives the program, and /schedule
// reads "3/4" in the order of the program's locale.

import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";

import { PNG } from "pngjs";
import { Key } from "selenium-webdriver";

import { inPage } from "../layout.mjs";
import { chord, keys, removeFolder, startProgram } from "../session.mjs";
import {
  fill,
  press,
  readAsMira,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
} from "../standin.mjs";

const run = promisify(execFile);

// Without them a web process would still be writing its shader cache while a session's
// folders are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };

let standin;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "pellmora-composer-"));
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
  if (scratch) removeFolder(scratch);
});

async function roomId(name) {
  const state = await standin.control("GET", "/_control/state");
  const room = state.conversations.find((c) => c.workspaceId === "w-atlas" && c.name === name);
  assert.ok(room, `#${name} is seeded`);
  return room.id;
}

/** Opens a room as the tray does and waits until its composer has the focus. */
async function openRoom(app, id, name) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(`#${name} open with its composer focused`, () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation ${name}']");
       const box = main && main.querySelector(".pm-composer__input");
       return !!box && box.contains(document.activeElement);`,
    ),
  );
}

// The main composer's editable box: its text and what the editor holds.
const BOX = `
  const pm = document.querySelector("main .pm-composer:not(.pm-composer--edit) .pm-composer__input");
  return JSON.stringify(pm ? {
    // The trailing break the editor keeps at a line's end reads as line feeds.
    text: pm.innerText.replace(/\\u00a0/g, " ").replace(/\\n+$/, ""),
    html: pm.innerHTML,
    mentions: [...pm.querySelectorAll(".pm-mention")].map((m) => m.dataset.handle),
    focused: pm.contains(document.activeElement),
  } : null);`;
const box = async (app) => JSON.parse(await inPage(app, BOX));

/** The newest message of a room as the stand-in stored it. */
async function latest(call, room) {
  return (await call(`/api/rooms/${room}/messages`)).at(-1) ?? null;
}

/** Waits for a message newer than `previous` (a message, or null) and answers it. */
function newest(call, room, previous) {
  return waitFor("a new message on the stand-in", async () => {
    const last = await latest(call, room);
    return last && last.id !== previous?.id ? last : null;
  });
}

test("typing, Enter and Shift+Enter, a mention at a line's end, ArrowUp to edit, Ctrl+K", async (t) => {
  await standin.reset();
  const general = await roomId("general");
  const call = await readAsMira(standin);
  const app = await startProgram({ env: QUIET });
  t.after(() => app.kill());
  await signIn(app, standin);
  await openRoom(app, general, "general");
  const seeded = await latest(call, general);

  // Shift+Enter breaks the line; Enter sends and empties the box.
  await keys(app, "First line");
  await chord(app, Key.SHIFT, Key.ENTER);
  await keys(app, "second line");
  assert.equal((await box(app)).text.trim(), "First line\nsecond line");
  await keys(app, Key.ENTER);
  const first = await newest(call, general, seeded);
  assert.equal(first.body, "First line\nsecond line");
  await waitFor("the box emptied", async () => (await box(app)).text.trim() === "");

  // A mention picked at the end of the line is one atom: after the space the pick added,
  // one Backspace takes the whole of it and leaves nothing of its label behind.
  await keys(app, "Ask @nel");
  await waitForElement(app, "option", "Nelka");
  await keys(app, Key.TAB);
  await waitFor("the mention picked", async () => {
    const now = await box(app);
    return now.mentions.join() === "nelka-dev" && now.text.endsWith(" ");
  });
  await keys(app, Key.BACK_SPACE);
  const spaceGone = await box(app);
  assert.deepEqual(spaceGone.mentions, ["nelka-dev"], "the first Backspace takes the space");
  await keys(app, Key.BACK_SPACE);
  const atomGone = await box(app);
  assert.deepEqual(atomGone.mentions, [], "the second Backspace takes the mention");
  assert.equal(atomGone.text, "Ask ");
  await keys(app, "later", Key.ENTER);
  const second = await newest(call, general, first);
  assert.equal(second.body, "Ask later");

  // ArrowUp in the empty box edits the last message in place.
  await waitFor("the box emptied", async () => (await box(app)).text.trim() === "");
  await keys(app, Key.ARROW_UP);
  await waitFor("the edit box focused with the message", () =>
    inPage(
      app,
      `const edit = document.querySelector("main .pm-composer--edit .pm-composer__input");
       return !!edit && edit.contains(document.activeElement) &&
         edit.innerText.trim() === "Ask later";`,
    ),
  );
  await keys(app, " today", Key.ENTER);
  await waitFor("the edit saved on the stand-in", async () => {
    const list = await call(`/api/rooms/${general}/messages`);
    return list.find((m) => m.id === second.id)?.body === "Ask later today";
  });
  await waitFor("the edit box closed", () =>
    inPage(app, `return !document.querySelector("main .pm-composer--edit");`),
  );

  // Ctrl+K in the composer opens the link editor; search stays shut.
  await inPage(
    app,
    `document.querySelector("main .pm-composer:not(.pm-composer--edit) .pm-composer__input").focus();`,
  );
  await keys(app, "See ");
  await chord(app, Key.CONTROL, "k");
  await waitForElement(app, "dialog", "Add a link");
  assert.equal(
    await inPage(app, `return !!document.querySelector(".pm-search-scrim");`),
    false,
    "search stayed shut",
  );
  await fill(app, "Text", "the docs");
  await fill(app, "Link", "example.com/docs");
  await press(app, "Save");
  await waitFor("the link in the box", async () =>
    (await box(app)).html.includes('href="https://example.com/docs"'),
  );
  await keys(app, Key.ENTER);
  const third = await newest(call, general, second);
  assert.equal(third.body, "See [the docs](https://example.com/docs)");
});

test("a command picked from the slash menu keeps its space: Tab, Enter on a partial name, a click", async (t) => {
  await standin.reset();
  const general = await roomId("general");
  const app = await startProgram({ env: QUIET });
  t.after(() => app.kill());
  await signIn(app, standin);
  await openRoom(app, general, "general");

  // The box's exact text (a trailing space too) and whether the menu is open.
  const state = async () =>
    JSON.parse(
      await inPage(
        app,
        `const pm = document.querySelector("main .pm-composer:not(.pm-composer--edit) .pm-composer__input");
         return JSON.stringify({
           text: pm.textContent,
           menu: !!document.querySelector("main [role=listbox][aria-label=Commands]"),
           focused: pm.contains(document.activeElement),
         });`,
      ),
    );
  const picks = [
    ["Tab", () => keys(app, Key.TAB)],
    ["Enter", () => keys(app, Key.ENTER)],
    ["a click", async () => (await waitForElement(app, "option", "/topic")).click()],
  ];
  for (const [how, pick] of picks) {
    await keys(app, "/top");
    await waitFor(`the menu open before ${how}`, async () => (await state()).menu);
    await pick();
    await waitFor(`"/topic " in the box after ${how}`, async () => {
      const now = await state();
      return now.text === "/topic " && !now.menu && now.focused;
    });
    const topic = `Launch planning by ${how}`;
    await keys(app, topic);
    const typed = await state();
    assert.equal(typed.text, `/topic ${topic}`, how);
    assert.equal(typed.menu, false, how);
    // Enter runs the command as typed: the room takes the topic.
    await keys(app, Key.ENTER);
    await waitFor(`#general's topic set after ${how}`, async () => {
      const rooms = (await standin.control("GET", "/_control/state")).conversations;
      return rooms.find((c) => c.id === general)?.topic === topic;
    });
    await waitFor("the box emptied", async () => (await state()).text === "");
  }
  assert.equal(await app.stop(), 0);
});

/**
 * Puts `data` on the X clipboard as `type` with xclip, under the program's display, and
 * answers the running xclip: it serves the clipboard until it is stopped or replaced.
 */
async function offerClipboard(t, type, data, name) {
  const file = join(scratch, name);
  writeFileSync(file, data);
  const xclip = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", type, "-i", file], {
    stdio: "ignore",
  });
  t.after(() => {
    if (xclip.exitCode === null && xclip.signalCode === null) xclip.kill();
  });
  await waitFor(`the clipboard offering ${type}`, async () => {
    const { stdout } = await run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"]);
    return stdout.split("\n").includes(type);
  });
  return xclip;
}

function smallPng() {
  const png = new PNG({ width: 6, height: 4 });
  for (let i = 0; i < png.data.length; i += 4) png.data.set([200, 40, 90, 255], i);
  return PNG.sync.write(png);
}

/** Signs in to a stand-in with file storage and opens #general. */
async function pasteSession(t) {
  await standin.reset();
  await standin.control("PUT", "/_control/capabilities", {
    files: true,
    maxUploadBytes: 1_000_000,
  });
  const general = await roomId("general");
  const call = await readAsMira(standin);
  const app = await startProgram({ env: QUIET });
  t.after(() => app.kill());
  await signIn(app, standin);
  await openRoom(app, general, "general");
  return { app, call, general, paste: () => chord(app, Key.CONTROL, "v") };
}

test("a picture pasted from the X clipboard becomes a chip and reaches the server whole", async (t) => {
  const { app, call, general, paste } = await pasteSession(t);
  const seeded = await latest(call, general);
  const picture = smallPng();
  const xclip = await offerClipboard(t, "image/png", picture, "picture.png");
  await paste();
  const chip = await waitFor("the pasted picture's chip", () =>
    inPage(
      app,
      `const composer = document.querySelector("main .pm-composer");
       return [...composer.querySelectorAll("*")]
         .map((el) => el.childElementCount === 0 ? el.textContent.trim() : "")
         .find((text) => /^Pasted image .+\\.png$/.test(text)) || null;`,
    ),
  );
  assert.equal((await box(app)).text.trim(), "", "the picture isn't put in the text");
  await keys(app, "The chart", Key.ENTER);
  const sent = await newest(call, general, seeded);
  assert.equal(sent.body, "The chart");
  assert.deepEqual(
    sent.attachments.map((a) => [a.name, a.size]),
    [[chip, picture.length]],
  );
  xclip.kill();
});

test("pasted from the X clipboard, a Markdown list becomes a list and HTML keeps its formatting", async (t) => {
  const { app, call, general, paste } = await pasteSession(t);
  const seeded = await latest(call, general);

  // Markdown as plain text: a bulleted list. Enter in a list adds an item, so Ctrl+Enter sends.
  let xclip = await offerClipboard(t, "text/plain", "- milk\n- eggs\n- bread", "list.txt");
  await paste();
  await waitFor("a bulleted list in the box", () =>
    inPage(
      app,
      `const items = document.querySelectorAll("main .pm-composer__input ul > li");
       return [...items].map((li) => li.innerText.trim()).join() === "milk,eggs,bread";`,
    ),
  );
  await chord(app, Key.CONTROL, Key.ENTER);
  const list = await newest(call, general, seeded);
  assert.equal(list.body, "- milk\n- eggs\n- bread");
  xclip.kill();

  // HTML: bold, italics and a link are kept; a javascript: link stays text.
  xclip = await offerClipboard(
    t,
    "text/html",
    '<meta charset="utf-8"><p>Ship <b>today</b>, <i>maybe</i>: <a href="https://example.com/notes">notes</a> ' +
      '<a href="javascript:alert(1)">trap</a></p>',
    "page.html",
  );
  await paste();
  await waitFor("the formatting kept in the box", async () => {
    const { html } = await box(app);
    return /<strong>today<\/strong>/.test(html) && /<em>maybe<\/em>/.test(html);
  });
  const { html } = await box(app);
  assert.match(html, /<a [^>]*href="https:\/\/example\.com\/notes"[^>]*>notes<\/a>/);
  assert.doesNotMatch(html, /javascript:/);
  await keys(app, Key.ENTER);
  const formatted = await newest(call, general, list);
  assert.equal(formatted.body, "Ship **today**, *maybe*: [notes](https://example.com/notes) trap");
  xclip.kill();
});

test("a draft survives quitting and restarting the program", async (t) => {
  await standin.reset();
  const general = await roomId("general");
  const root = mkdtempSync(join(tmpdir(), "pellmora-draft-"));
  t.after(() => removeFolder(root));

  const first = await startProgram({ root, env: QUIET });
  t.after(() => first.kill());
  await signIn(first, standin);
  await openRoom(first, general, "general");
  await keys(first, "Half a thought");
  await chord(first, Key.SHIFT, Key.ENTER);
  // Quitting at once: the draft is written as the page goes, not 400 ms after the last key.
  await keys(first, "and the rest");
  assert.equal(await first.stop(), 0);

  const second = await startProgram({ root, env: QUIET });
  t.after(() => second.kill());
  await second.waitForPage();
  // The stored session opens the workspace without signing in.
  await waitForElement(second, "button", "Switch workspace", { ms: 20000 });
  await openRoom(second, general, "general");
  const drafts = await second.driver.executeScript(
    "return localStorage.getItem('pellmora.drafts.v1');",
  );
  assert.equal((await box(second)).text, "Half a thought\nand the rest", `drafts: ${drafts}`);
  assert.equal(await second.stop(), 0);
});

// WebKit reads the user's language from the C library's locale, so LANG counts only for a
// locale that is installed. The two are built here into a folder of the test's own (LOCPATH),
// from the definitions of Debian's "locales" package, so no machine-wide set-up is needed.
const LOCALES = [
  { lang: "en_GB.UTF-8", language: "en-GB", month: 4, day: 3 },
  { lang: "en_US.UTF-8", language: "en-US", month: 3, day: 4 },
];

async function buildLocales() {
  const folder = join(scratch, "locales");
  mkdirSync(folder, { recursive: true });
  await Promise.all(
    LOCALES.map(({ lang }) => {
      const [name, charset] = lang.split(".");
      return run("localedef", ["-i", name, "-f", charset, join(folder, lang)]).catch((error) => {
        // localedef warns with exit code 1 and still writes the locale.
        if (error.code !== 1) throw error;
      });
    }),
  );
  return folder;
}

test('"/schedule 3/4 9am Standup" reads the date in the order of the program\'s locale', async (t) => {
  const locales = await buildLocales();
  for (const { lang, language, month, day } of LOCALES) {
    await t.test(lang, async (t) => {
      await standin.reset();
      const general = await roomId("general");
      const zone = "Europe/Berlin";
      const app = await startProgram({
        env: { ...QUIET, LOCPATH: locales, LANG: lang, LC_ALL: "", LANGUAGE: "", TZ: zone },
      });
      t.after(() => app.kill());
      await signIn(app, standin);
      assert.equal(await app.driver.executeScript("return navigator.language;"), language);
      await openRoom(app, general, "general");
      await keys(app, "/schedule 3/4 9am Standup");
      await keys(app, Key.ENTER);
      const [scheduled] = await waitFor("the message scheduled on the stand-in", async () => {
        const list = await standin.control("GET", "/_control/scheduled");
        return list.length ? list : null;
      });
      assert.equal(scheduled.roomId, general);
      assert.equal(scheduled.body, "Standup");
      const at = Object.fromEntries(
        new Intl.DateTimeFormat("en-US", {
          timeZone: zone,
          month: "numeric",
          day: "numeric",
          hour: "numeric",
          minute: "numeric",
          hourCycle: "h23",
        })
          .formatToParts(new Date(scheduled.sendAt))
          .map((p) => [p.type, p.value]),
      );
      assert.deepEqual(
        { month: Number(at.month), day: Number(at.day), time: `${at.hour}:${at.minute}` },
        { month, day, time: "09:00" },
      );
      assert.equal(await app.stop(), 0);
    });
  }
});
