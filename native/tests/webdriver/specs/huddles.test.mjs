// Huddles in the real program. This system's WebKitGTK has no WebRTC, so a huddle can't carry
// media here: starting one says so and asks the server nothing, and a ring can only be answered
// on a phone. The Huddles page and Settings › Huddles work as anywhere else, and so do a past
// huddle's notes.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { startProgram } from "../session.mjs";
import {
  callAsMira,
  find,
  press,
  seedHuddleNotes,
  signIn,
  startStandin,
  toastAfter,
  waitFor,
  waitForElement,
  watched,
  watchPage,
} from "../standin.mjs";

const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
const NO_WEBRTC =
  "Huddles need WebRTC, which this system's web view doesn't offer. Join from your phone.";

let standin;
let app;

before(async () => {
  standin = await startStandin();
  await standin.control("PUT", "/_control/capabilities", { huddles: true });
  app = await startProgram({ env: QUIET });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

/** The POSTs the program made under /api/huddles since the last clear. */
async function huddlePosts() {
  const { calls } = await standin.control("GET", "/_control/recorded?prefix=/api/huddles&method=POST");
  return calls.map((c) => c.path);
}

/** The toast showing `text`, once it shows. */
/** Opens #general as the tray does and waits for the view to show it. */
async function openGeneral() {
  const call = await callAsMira(standin);
  const conversations = await call("GET", "/api/conversations");
  const id = conversations.find((c) => c.name === "general").id;
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor("#general showing", () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation general']");
       return !!main && !hidden(main);`,
    ),
  );
}

test("starting a huddle, by its button or its keys, says why not and asks the server nothing", async () => {
  await openGeneral();
  await standin.control("POST", "/_control/recorded/clear");
  await toastAfter(app, NO_WEBRTC, () => press(app, "Start a huddle (Ctrl+Shift+H)"));
  await app.driver
    .actions()
    .keyDown(Key.CONTROL)
    .keyDown(Key.SHIFT)
    .sendKeys("h")
    .keyUp(Key.SHIFT)
    .keyUp(Key.CONTROL)
    .perform();
  await settle(app);
  assert.deepEqual(await huddlePosts(), []);
});

test("a ring can only be answered on a phone, and can be declined", async () => {
  await standin.control("POST", "/_control/huddles/ring", {
    as: "Nelka",
    room: "general",
    people: ["Mira"],
  });
  const card = await waitForElement(app, "region", "Nelka is inviting you to a huddle");
  const answer = await find(app, "button", "Answer on your phone", card);
  assert.ok(answer, "the card offers to answer on a phone");
  assert.equal(await answer.isEnabled(), false);
  assert.equal(await find(app, "button", "Join", card), null);
  await press(app, "Decline", { within: card });
  await waitFor("the ring card gone", async () => !(await find(app, "region", "Nelka is inviting you to a huddle")));
});

// Every kind of Markdown the notes can hold, and a picture that must not be loaded.
const NOTES = [
  "## Decisions",
  "",
  "- Ship the beta on **Friday**.",
  "- Tomás writes the [release notes](https://example.com/release-notes).",
  "",
  "Then run `npm run release`:",
  "",
  "```sh",
  "git tag v1.0",
  "```",
  "",
  "![The whiteboard](https://example.com/board.png)",
].join("\n");

test("a past huddle's Notes dialog shows its Markdown within the program's content policy", async () => {
  await seedHuddleNotes(standin, {
    room: "general",
    lines: ["Let's ship the beta on Friday.", "I'll write the release notes."],
    body: NOTES,
  });
  await openGeneral();
  await watchPage(app);
  const button = await waitFor("the ended huddle's Notes button", () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".hd-card button")].find((b) =>
         !hidden(b) && b.textContent.trim() === "Notes") || null;`,
    ),
  );
  await button.click();
  const dialog = await waitForElement(app, "dialog", "The huddle's notes");
  // The dialog's own title is a heading too: wait for the notes' first one.
  await waitFor("the notes read", () =>
    inPage(
      app,
      `return [...arguments[0].querySelectorAll("[role=tabpanel] h2, [role=tabpanel] h3")]
         .some((h) => h.textContent.trim() === "Decisions");`,
      dialog,
    ),
  );
  const shown = await inPage(
    app,
    `const d = arguments[0];
     const text = (s) => [...d.querySelectorAll(s)].map((el) => el.textContent.trim());
     return {
       sub: text(".hn-dialog__sub"),
       headings: text("[role=tabpanel] :is(h1, h2, h3, h4)"),
       strong: text("strong"),
       links: [...d.querySelectorAll("a[href]")].map((a) => a.getAttribute("href")),
       code: text("code"),
       pictures: d.querySelectorAll("img, picture, video, audio, iframe, object, embed").length,
     };`,
    dialog,
  );
  assert.deepEqual(shown.sub, ["2 lines"]);
  assert.deepEqual(shown.headings, ["Decisions"]);
  assert.ok(shown.strong.includes("Friday"), `bold text: ${shown.strong}`);
  assert.ok(shown.links.includes("https://example.com/release-notes"), `links: ${shown.links}`);
  assert.ok(shown.code.includes("npm run release"), `code: ${shown.code}`);
  assert.ok(
    shown.code.some((c) => c.includes("git tag v1.0")),
    `code blocks: ${shown.code}`,
  );
  assert.equal(shown.pictures, 0, "pictures are left out of the notes");
  const seen = await watched(app);
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);

  await press(app, "Who said what · 2", { within: dialog });
  await waitFor("Tomás's lines", () =>
    inPage(app, `return arguments[0].textContent.includes("I'll write the release notes.");`, dialog),
  );
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor("the dialog closed", async () => !(await find(app, "dialog", "The huddle's notes")));
});

/** "9:05": a wall clock in `timeZone` as this system's ICU outside the web view gives it. */
function clockIn(at, timeZone) {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    hour: "numeric",
    minute: "2-digit",
    hourCycle: "h23",
  }).formatToParts(at);
  const part = (type) => parts.find((p) => p.type === type).value;
  return `${Number(part("hour"))}:${part("minute")}`;
}

/** The text of the meeting card titled `title` in the room shown, once it shows. */
const meetingCard = (title) =>
  waitFor(`the card of "${title}"`, () =>
    inPage(
      app,
      `const card = [...document.querySelectorAll(".hd-meeting")].find((c) =>
         !hidden(c) && c.querySelector(".hd-card__heading")?.textContent.trim() === arguments[0]);
       card?.scrollIntoView({ block: "center" });
       return card || null;`,
      title,
    ),
  );

test("scheduling offers this web view's own zones, and a meeting in Tokyo shows the times it would anywhere", async () => {
  await openGeneral();
  await press(app, "Schedule a huddle");
  const dialog = await waitForElement(app, "dialog", "Schedule a huddle");
  await press(app, "Change", { within: dialog });
  await press(app, "Time zone", { within: dialog });
  const zones = await waitFor("the zone list", () =>
    inPage(
      app,
      `const list = document.querySelector(".pm-select-menu[role=listbox]");
       return list ? [...list.querySelectorAll("[role=option]")].map((o) => o.textContent.trim()) : null;`,
    ),
  );
  const own = await inPage(app, `return Intl.supportedValuesOf("timeZone");`);
  assert.ok(own.length > 300, `the web view knows ${own.length} zones`);
  // The user's zone leads when the platform's list leaves it out; the rest is the list itself,
  // named with spaces.
  assert.deepEqual(
    zones.slice(zones.length - own.length),
    own.map((z) => z.replace(/_/g, " ")),
  );
  assert.ok(zones.includes("Asia/Tokyo"));
  // The list closes on its own key; the dialog by its button.
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  // A press while the list is still open would only close the list.
  await waitFor("the zone list closed", () =>
    inPage(app, `return !document.querySelector(".pm-select-menu[role=listbox]");`),
  );
  await press(app, "Close", { within: dialog });
  await waitFor("the dialog closed", async () => !(await find(app, "dialog", "Schedule a huddle")));

  const meeting = await standin.control("POST", "/_control/huddles/meetings", {
    room: "general",
    host: "Tomás",
    title: "Tokyo sync",
    timeZone: "Asia/Tokyo",
    startsInMinutes: 26 * 60,
    durationMinutes: 45,
    invitees: ["Mira"],
  });
  const card = await meetingCard("Tokyo sync");
  const text = await inPage(app, `return arguments[0].textContent;`, card);
  const zone = await inPage(app, `return Intl.DateTimeFormat().resolvedOptions().timeZone;`);
  const start = new Date(meeting.startsAt);
  const end = new Date(meeting.endsAt);
  assert.ok(
    text.includes(`${clockIn(start, zone)}–${clockIn(end, zone)}`),
    `the card in ${zone}: ${text}`,
  );
  if (clockIn(start, zone) !== clockIn(start, "Asia/Tokyo")) {
    assert.ok(text.includes(`${clockIn(start, "Asia/Tokyo")} in Tokyo`), `the card: ${text}`);
  }
});

test("a meeting about to start offers only a disabled Join on your phone", async () => {
  await standin.control("POST", "/_control/huddles/meetings", {
    room: "general",
    host: "Tomás",
    title: "Stand-up",
    startsInMinutes: 2,
    durationMinutes: 15,
    invitees: ["Mira"],
  });
  await openGeneral();
  const card = await meetingCard("Stand-up");
  const join = await waitForElement(app, "button", "Join on your phone", { within: card });
  assert.equal(await join.isEnabled(), false);
  const labels = await inPage(
    app,
    `return [...arguments[0].querySelectorAll("button")].map((b) => b.textContent.trim());`,
    card,
  );
  assert.ok(!labels.includes("Join"), `the card's buttons: ${labels}`);
});
