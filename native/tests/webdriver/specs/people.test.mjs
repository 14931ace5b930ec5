// People and search in the real program, where WebKitGTK's Intl and keys are the ones that
// count: a teammate's card tells her local time against the zone this computer runs in (TZ),
// the profile page's zone list marks that zone as this computer's, and Ctrl+K finds a message
// and Enter opens it where it lives.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { chord, keys, startProgram } from "../session.mjs";
import { signIn, startStandin, waitFor, waitForElement } from "../standin.mjs";

// Without it a web process would still be writing its shader cache while a session's folders
// are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };

const MIRA = "mira@example.com";
const NELKA = "nelka@example.com";
// Nelka's zone in the seed.
const HER_ZONE = "Asia/Kolkata";

let standin;

before(async () => {
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
});

/** A message written by `email` in #general, straight into the stand-in. */
async function post(email, body, extra = {}) {
  const { message } = await standin.control("POST", "/_control/live/message", {
    email,
    roomName: "general",
    body,
    ...extra,
  });
  return message;
}

/** Opens a conversation as the tray does and waits for the view to show it. */
async function openRoom(app, id, name) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(`#${name} showing`, () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation ${name}']");
       return !!main && !hidden(main) && main.querySelectorAll("article.pm-msg").length > 0;`,
    ),
  );
}

/** The program on the stand-in as Mira, in `zone`, with #general open. */
async function startIn(t, zone) {
  const app = await startProgram({ env: { ...QUIET, TZ: zone, LANG: "C.UTF-8", LC_ALL: "" } });
  t.after(() => app.kill());
  await signIn(app, standin);
  return app;
}

/**
 * "9:30 PM" in `zone`, as the page writes it: the program runs in the C locale, where the
 * page's Intl falls back to American English.
 */
const wallTime = (zone, at) =>
  at
    .toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit", timeZone: zone })
    .replace(/\s+/g, " ");

// Nelka's card, opened by a click on her name in a message, and its time line.
const CARD = `
  const card = [...document.querySelectorAll("[role=dialog]")]
    .find((d) => d.getAttribute("aria-label") === "Nelka Dev's profile" && !hidden(d));
  if (!card) return null;
  const line = card.querySelector(".pm-profile-card__time");
  return JSON.stringify({
    time: line ? line.textContent.replace(/\\s+/g, " ").trim() : null,
    title: line ? line.title : null,
    focused: card.contains(document.activeElement),
  });`;

// The zone list's options as they show, and the text of the zone button.
const ZONES = `
  const button = document.querySelector("button[aria-label='Time zone']");
  const input = [...document.querySelectorAll("input[aria-label='Search time zones']")]
    .find((el) => !hidden(el));
  const list = input && document.getElementById(input.getAttribute("aria-controls"));
  return JSON.stringify({
    button: button ? button.textContent.replace(/\\s+/g, " ").trim() : null,
    open: !!list,
    focused: !!input && document.activeElement === input,
    query: input ? input.value : null,
    options: list ? [...list.querySelectorAll("[role=option]")].map((o) =>
      o.textContent.replace(/\\s+/g, " ").trim()) : [],
  });`;

// The program's zone, what the card must say about Nelka's, the names the platform may give
// the zone (WebKitGTK's ICU answers the old "Asia/Calcutta" for TZ=Asia/Kolkata, and lists
// only that name), its offset in the zone list, and what to type to find it there.
const ZONE_CASES = [
  { zone: "UTC", offset: "5.5 hours ahead of you", names: ["UTC"], utc: "UTC±0", type: "±0" },
  {
    zone: "Asia/Kolkata",
    offset: "same time as you",
    names: ["Asia/Kolkata", "Asia/Calcutta"],
    utc: "UTC+5:30",
    type: "+5:30",
  },
  // Tokyo keeps no daylight-saving time, so the gap is the same every day of the year.
  {
    zone: "Asia/Tokyo",
    offset: "3.5 hours behind you",
    names: ["Asia/Tokyo"],
    utc: "UTC+9",
    type: "Tokyo",
  },
];

test("Nelka's card and the zone list follow the zone the program runs in", async (t) => {
  await standin.reset();
  const seed = await standin.control("POST", "/_control/people/seed", {});
  // Mira hasn't chosen a zone, so her profile starts on this computer's.
  await standin.control("PUT", "/_control/people/member", { email: MIRA, timeZone: "" });
  const said = await post(NELKA, "I'll take the onboarding review this afternoon.");

  for (const { zone, offset, names, utc, type } of ZONE_CASES) {
    await t.test(`TZ=${zone}`, async (t) => {
      const app = await startIn(t, zone);
      const here = await app.driver.executeScript(
        "return Intl.DateTimeFormat().resolvedOptions().timeZone;",
      );
      assert.ok(names.includes(here), `the page reads the program's zone as ${here}`);
      await openRoom(app, seed.generalId, "general");
      // The opened room focuses its composer last; a click before that would race it.
      await waitFor("the composer focused", () =>
        inPage(app, `return !!document.activeElement?.closest("main .pm-composer__input");`),
      );
      await settle(app);

      // Her name on her message opens her card, which takes the focus.
      const name = await inPage(
        app,
        `return document.querySelector("#message-" + arguments[0] + " .pm-msg__name[data-profile-handle='nelka']");`,
        said.id,
      );
      assert.ok(name, "her name on her message");
      // WebKitWebDriver doesn't scroll the message list to reach a row; a person would.
      await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, name);
      const opened = new Date();
      await name.click();
      const card = JSON.parse(
        await waitFor("Nelka's card with its time line", async () => {
          const found = await inPage(app, CARD);
          return found && JSON.parse(found).time ? found : null;
        }),
      );
      const read = new Date();
      // The minute may turn between the click and the reading; either side of it is right.
      const times = [...new Set([wallTime(HER_ZONE, opened), wallTime(HER_ZONE, read)])];
      assert.ok(
        times.some((time) => card.time === `${time} local · ${offset}`),
        `the card reads "${card.time}", not "${times[0]} local · ${offset}"`,
      );
      assert.match(card.title, /^Kolkata\b/, "the time line's tooltip names her city");
      assert.equal(card.focused, true, "a clicked card takes the focus");
      await keys(app, Key.ESCAPE);
      await waitFor("the card closed", async () => (await inPage(app, CARD)) === null);

      // Settings › Your profile: Mira has no zone of her own, so the form starts on this
      // computer's, and the list marks that one zone as this computer's.
      await chord(app, Key.CONTROL, ",");
      await waitForElement(app, "navigation", "Settings");
      await (await waitForElement(app, "button", "Profile & account")).click();
      const button = await waitForElement(app, "button", "Time zone");
      const mark = `${here} (${utc}) · this computer`;
      assert.equal(JSON.parse(await inPage(app, ZONES)).button, mark);
      await button.click();
      await waitFor("the zone list open with its search focused", async () => {
        const list = JSON.parse(await inPage(app, ZONES));
        return list.open && list.focused;
      });
      const all = JSON.parse(await inPage(app, ZONES)).options;
      assert.ok(all.length > 300, `the list holds the platform's zones (${all.length})`);
      assert.equal(all[0], "Not set");
      assert.deepEqual(
        all.filter((label) => label.includes("this computer")),
        [mark],
        "one zone, this computer's, is marked",
      );

      // Typed keys go to the search field, all of them.
      await keys(app, type);
      await waitFor(`the list narrowed by "${type}" to this computer's zone`, async () => {
        const list = JSON.parse(await inPage(app, ZONES));
        return (
          list.query === type && list.options.length < all.length / 4 && list.options.includes(mark)
        );
      });
      await keys(app, Key.ESCAPE);
      assert.equal(await app.stop(), 0);
    });
  }
});

// The search dialog's rows and which of them is chosen.
const SEARCH = `
  const dialog = [...document.querySelectorAll("[role=dialog]")]
    .find((d) => /^Search /.test(d.getAttribute("aria-label") || "") && !hidden(d));
  if (!dialog) return JSON.stringify(null);
  const field = dialog.querySelector("input[aria-label='Search']");
  return JSON.stringify({
    label: dialog.getAttribute("aria-label"),
    focused: !!field && document.activeElement === field,
    value: field ? field.value : null,
    rows: [...dialog.querySelectorAll("[role=option]")].map((o) => ({
      text: o.textContent.replace(/\\s+/g, " ").trim(),
      selected: o.getAttribute("aria-selected") === "true",
    })),
  });`;
const search = async (app) => JSON.parse(await inPage(app, SEARCH));

// Where a message shows: in the main stream or the thread panel, whether it flashes, and
// whether all of it is inside the pane that scrolls it.
const WHERE = `
  const found = [...document.querySelectorAll("[id='message-" + arguments[0] + "']")]
    .filter((el) => !hidden(el));
  return JSON.stringify(found.map((el) => {
    const pane = el.closest("aside.pm-thread") ? "thread" : el.closest("main") ? "main" : "other";
    let scroller = el.parentElement;
    while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) {
      scroller = scroller.parentElement;
    }
    const r = el.getBoundingClientRect();
    const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: innerHeight };
    return {
      pane,
      flashed: el.classList.contains("pm-msg--flash"),
      inView: r.top >= box.top - 1 && r.bottom <= box.bottom + 1,
    };
  }));`;
const where = async (app, id) => JSON.parse(await inPage(app, WHERE, id));

/** Ctrl+K from the message list, the query typed, and Enter on the row that holds `text`. */
async function searchAndOpen(app, query, text) {
  // In a composer Ctrl+K makes a link; from anywhere else it opens search. An editor focuses
  // itself at once on this engine and again on the next frame, so that frame goes by first:
  // frames run in order, and two of ours come after the editor's.
  await settle(app);
  await inPage(app, `document.activeElement.blur();`);
  await chord(app, Key.CONTROL, "k");
  const opened = await waitFor("the search dialog", () => search(app));
  assert.equal(opened.label, "Search Atlas");
  await waitFor("the search field focused", async () => (await search(app))?.focused);
  await keys(app, query);
  await waitFor(`"${text}" found and chosen`, async () => {
    const now = await search(app);
    return now?.rows.find((row) => row.text.includes(text))?.selected;
  });
  await keys(app, Key.ENTER);
  await waitFor("the search dialog closed", async () => (await search(app)) === null);
}

test("Ctrl+K finds a message and Enter opens it: a reply in its thread, an old one in its room", async (t) => {
  await standin.reset();
  const seed = await standin.control("POST", "/_control/people/seed", {});
  const old = await post(NELKA, "The palette tokens are frozen until the release.");
  // Enough newer messages that the old one is out of sight when the room opens.
  for (let i = 1; i <= 40; i++) await post("tomas@example.com", `Checklist item ${i} is done.`);

  const app = await startIn(t, "UTC");
  await openRoom(app, seed.generalId, "general");
  await waitFor("the composer focused", () =>
    inPage(app, `return !!document.activeElement?.closest("main .pm-composer__input");`),
  );
  assert.deepEqual(
    (await where(app, old.id)).filter((m) => m.inView),
    [],
    "the old message starts out of sight",
  );

  await searchAndOpen(app, "section three", "design doc, section three.");
  const reply = await waitFor("the reply flashing in its thread", async () => {
    const shown = await where(app, seed.replyId);
    return shown.find((m) => m.pane === "thread" && m.flashed && m.inView);
  });
  assert.ok(reply);
  assert.equal(
    await inPage(
      app,
      `const panel = document.querySelector("aside.pm-thread");
       return !!panel && !!panel.querySelector("[id='message-" + arguments[0] + "']");`,
      seed.rootId,
    ),
    true,
    "the thread shows its root",
  );

  await searchAndOpen(app, "palette tokens", "tokens are frozen until the release.");
  await waitFor("the old message in sight, flashing, and the thread closed", async () => {
    const shown = await where(app, old.id);
    const thread = await inPage(app, `return !!document.querySelector("aside.pm-thread");`);
    return !thread && shown.some((m) => m.pane === "main" && m.flashed && m.inView);
  });
  assert.equal(await app.stop(), 0);
});
