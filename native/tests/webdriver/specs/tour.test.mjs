// A tour of every screen of the real program, in both themes, at 1280×800 and at 900×640:
// connect, sign-in and sign-up, each onboarding step of a new account, the sign-out dialog,
// the workspace with its sidebar, switcher and user menu, a room's messages, the Settings
// pages, Computers with and without computers, the tray panel page, and the conversation
// screens (the composer with its toolbar and a chip, the slash menu, the schedule pop-over,
// the scheduled dialog, a thread, an intro, participants, the watching bar), and the people,
// rooms, Activity and search screens (Activity, the search dialog, a profile card, room details,
// create room, the profile page's zone list), and the files and clips screens (the Files page,
// a file's detail tabs, the viewer on a PDF, code and a CSV, "Share in…", the finder, the
// recorder, a clip's player, Public links and Transcription settings), and the agent screens
// (run cards running and waiting for approval, a permission card, an install request, asks in
// Activity, the workspace's usage with its chart, the budget editor and a room's guideline),
// and an agent's chat and memory (the chat empty, talking and with its memory panel, the
// history import's pick, preview and review, the four memory tabs and an episode's drawer),
// and agent administration (an agent's Overview, Runs on and What it can do, the new-agent
// wizard's first two steps, and a status reporter's Reporting with its last look), and governing
// agents and stand-ins (an agent's Sharing and Versions, the agent directory, the take-over
// dialog from the Work page, the stand-in set-up's steps, and a stand-in's times with the editor),
// and huddles (a ring card, an ended huddle's notes, the Huddles page and Settings › Huddles), and to-dos, projects and
// calls (the To-dos page, a to-do's pane, the Projects page, the New project dialog, an agent's
// Calls section and an ended call's card), and the Work view (For you, a project's board and
// calendar, its Git rules, a task's pane at the side and wide, and a plan its planners agreed
// on, at the side and wide), and
// Settings › Skills & commands (the Skills page, the Commands page and a new command's editor),
// and apps (the directory, New app, an app's page with the test app, its data as a table, a
// board and a calendar, its Versions and Settings, the app beside the conversation, a
// conversation's apps tab and the app cards), and relays, event cards and connections (the Relays
// page, New relay, Install a relay, Settings › Connections, a pull request's card, its details'
// three tabs, and a relay's pop-over card), and workspace administration and integrations (the
// Overview, Members, Invitations, the five services, Custom emoji, API tokens, Audit and pause,
// a feed's panel and the GitHub App's in Connections, a room's Follows and GitHub tabs, and the
// profile's connected accounts).
// On each screen the layout is checked (nothing scrolls the document, nothing is wider than
// the window, no text is cut, no one-line control wraps, no box's text touches its side,
// every enabled control can be scrolled to and clicked) and a
// picture is saved to screens/<screen>-<theme>-<size>.png for review. Where people tripped
// over something in WebKitGTK, its own check says what must hold.
//
// One program and one stand-in serve every pass; a pass starts over from the connect screen
// with the theme stored and the page reloaded.

import assert from "node:assert/strict";
import { after, before, test as nodeTest } from "node:test";

import { Key } from "selenium-webdriver";

import {
  heldStill,
  inPage,
  inkColumns,
  layoutFaults,
  saveScreen,
  settle,
  windowPicture,
} from "../layout.mjs";
import { pastedText } from "../clipboard.mjs";
import { startProgram, withTimeout } from "../session.mjs";
import {
  STANDIN_EMAIL,
  STANDIN_PASSWORD,
  callAs,
  callAsMira,
  fill,
  find,
  openAgentSection,
  press,
  seedHuddleNotes,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
  STAND_IN,
  STAND_IN_PLAN as PLAN,
} from "../standin.mjs";

// One program serves every pass, so a failure says what became of it: a page that stopped
// fails every pass after it for the same reason.
const test = (name, fn) =>
  nodeTest(name, async (t) => {
    try {
      await fn(t);
    } catch (error) {
      if (app && error instanceof Error) error.message += `\n${app.aftermath()}`;
      throw error;
    }
  });

const SIZES = [
  { width: 1280, height: 800 },
  { width: 900, height: 640 },
];
const THEMES = ["light", "dark"];

// Mira's workspaces besides Atlas and Birch Studio, so the sidebar header stacks two tiles
// behind the current one and counts the rest.
const MORE_WORKSPACES = ["Cedar Labs", "Dune Works"];

// The Settings pages that exist so far, by their navigation entries.
const SETTINGS_PAGES = [
  ["Profile & account", "settings-profile"],
  ["Notifications", "settings-notifications"],
  ["Appearance", "settings-appearance"],
  ["Accessibility", "settings-accessibility"],
  ["AI tools & usage", "settings-ai-tools"],
  ["This device", "settings-device"],
  ["Computers", "settings-computers"],
];

// A server address no server answers, with no place to break a line.
const LONG_ADDRESS = `https://${"a".repeat(600)}.example.com`;
// One of 3,000 characters: its error alone would outgrow the window if it were shown whole.
const HUGE_ADDRESS = `https://${"a".repeat(2980)}.example.com`;

let standin;
let app;
let showcase;

before(async () => {
  standin = await startStandin();
  await standin.seed({
    workspaces: MORE_WORKSPACES.map((name) => ({
      name,
      members: [{ email: STANDIN_EMAIL, role: "member" }],
    })),
  });
  // A room with every kind of message, for the message screens.
  showcase = await standin.control("POST", "/_control/messages/showcase", {});
  // A web process that outlives the program briefly would otherwise still be writing its
  // shader cache while the session's folders are removed.
  app = await startProgram({ env: { MESA_SHADER_CACHE_DISABLE: "true" } });
  await app.waitForPage();
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

const keys = (...sequence) =>
  app.driver
    .actions()
    .sendKeys(...sequence)
    .perform();
const ctrl = (key) =>
  app.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();

/** The name of the conversation the main view shows ("Conversation general"), or null. */
function shownConversation() {
  return inPage(
    app,
    `const main = [...document.querySelectorAll("main")].find((m) => !hidden(m));
     return main ? main.getAttribute("aria-label") : null;`,
  );
}

/** Waits for a heading, or for one of several. */
function waitForHeading(...names) {
  return waitFor(`A heading ${names.map((n) => `"${n}"`).join(" or ")} showing`, async () => {
    for (const name of names) if (await find(app, "heading", name)) return name;
    return null;
  });
}

/** Starts a pass over: signed out, the theme stored, the window at its size. */
async function startOver(theme, size) {
  const { driver } = app;
  await driver.manage().window().setRect(size);
  await driver.executeScript(
    `localStorage.clear();
     localStorage.setItem("pellmora.theme.v1", arguments[0]);`,
    theme,
  );
  await withTimeout(driver.navigate().refresh(), 20000, "Reloading");
  await app.waitForPage();
  await waitForElement(app, "heading", "Connect to your server", { ms: 20000 });
  const shown = JSON.parse(
    await driver.executeScript(
      `return JSON.stringify({ theme: document.documentElement.dataset.theme,
         width: document.documentElement.clientWidth, height: document.documentElement.clientHeight });`,
    ),
  );
  assert.deepEqual(shown, { theme, width: size.width, height: size.height });
}

/**
 * The screens of one pass: `screen(name)` waits for the page to settle, saves its picture
 * and checks its layout as a subtest of its own, so one broken screen doesn't hide the next.
 */
function passOf(t, theme, size) {
  const tag = `${theme}-${size.width}x${size.height}`;
  return {
    /** `crop` cuts the picture to a part of the window, named by its own size. */
    async screen(name, crop = null) {
      await settle(app);
      const faults = await layoutFaults(app);
      const picture = crop ? `${name}-${theme}-${crop.width}x${crop.height}` : `${name}-${tag}`;
      await saveScreen(app, picture, crop);
      await t.test(`${name}: the layout holds`, () => assert.deepEqual(faults, []));
    },
    check: (name, fn) => t.test(name, fn),
  };
}

/** Signs in as Mira from the connect or sign-in screen. */
async function signIn() {
  if ((await waitForHeading("Connect to your server", "Sign in")) !== "Sign in") {
    await fill(app, "Server address", standin.url);
    await press(app, "Connect");
    await waitForElement(app, "heading", "Sign in");
  }
  await fill(app, "Email", STANDIN_EMAIL);
  await fill(app, "Password", STANDIN_PASSWORD);
  await press(app, "Sign in");
  await waitForElement(app, "button", "Switch workspace", { ms: 20000 });
}

/**
 * Puts a long text into the field with this label at once, as a paste does: typing it key by
 * key through the driver would take minutes.
 */
async function paste(label, value) {
  const field = await waitForElement(app, "field", label);
  await app.driver.executeScript(
    `const [field, value] = arguments;
     const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value").set;
     setter.call(field, value);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    field,
    value,
  );
}

/** Opens the user menu and answers it. */
async function openUserMenu() {
  await press(app, "Settings & account");
  return waitForElement(app, "menu", "Account and workspace");
}

/** Waits until the workspace shows #general and is live. */
async function waitForGeneral() {
  await waitFor(
    "#general showing",
    async () => (await shownConversation()) === "Conversation general",
  );
  await waitForText(app, "Live");
}

// ---- Page probes for the checks of single screens ----

/** The connect screen's error: its box, its lines, and whether anything scrolls sideways. */
const CONNECT_ERROR = `
  const error = [...document.querySelectorAll("[role=alert]")].find((el) => !hidden(el));
  if (!error) return JSON.stringify(null);
  const form = error.closest("form") || error.parentElement;
  const lineHeight = parseFloat(getComputedStyle(error).lineHeight) || 16;
  const sideways = [...document.querySelectorAll("*")].filter((el) =>
    el.scrollWidth > el.clientWidth + 1 && /auto|scroll/.test(getComputedStyle(el).overflowX));
  return JSON.stringify({
    right: Math.round(error.getBoundingClientRect().right),
    formRight: Math.round(form.getBoundingClientRect().right),
    lines: Math.round(error.getBoundingClientRect().height / lineHeight),
    widerThanItsBox: error.scrollWidth > error.clientWidth + 1,
    sideways: sideways.map(describe),
  });`;

/** The typed values the page shows back shortened: what is shown, and the tooltip's length. */
const ECHOES = `
  return JSON.stringify([...document.querySelectorAll(".pm-echo")].filter((el) => !hidden(el))
    .map((el) => ({ shown: el.textContent, title: (el.getAttribute("title") || "").length })));`;

/** Whether the connect screen's face is fetched up front and is the face its text uses. */
const OWN_FACE = `
  const preloads = [...document.querySelectorAll("link[rel=preload][as=font]")].map((l) => l.href);
  let latin = null;
  for (const sheet of document.styleSheets) {
    let rules;
    try { rules = sheet.cssRules; } catch { continue; }
    for (const rule of rules) {
      if (!(rule instanceof CSSFontFaceRule)) continue;
      const family = rule.style.getPropertyValue("font-family").replace(/["']/g, "");
      const range = rule.style.getPropertyValue("unicode-range");
      const style = rule.style.getPropertyValue("font-style") || "normal";
      if (family !== "Instrument Sans Variable" || style !== "normal" || !/U\\+0-ff\\b/i.test(range)) continue;
      const url = /url\\(["']?([^"')]+)/.exec(rule.style.getPropertyValue("src"));
      if (url) latin = new URL(url[1], sheet.href || location.href).href;
    }
  }
  const title = shownText("Connect to your server")[0];
  const family = title ? getComputedStyle(title).fontFamily.split(",")[0].replace(/["']/g, "").trim() : null;
  const loaded = [...document.fonts].some((f) =>
    f.family.replace(/["']/g, "") === "Instrument Sans Variable" && f.style === "normal" &&
    /U\\+0-FF\\b/i.test(f.unicodeRange) && f.status === "loaded");
  return JSON.stringify({ preloads, latin, family, loaded });`;

/** The tiles of the sidebar header: which of the other workspaces' tiles can be seen. */
const HEADER_TILES = `
  const trigger = [...document.querySelectorAll("button[aria-label='Switch workspace']")].find((b) => !hidden(b));
  if (!trigger) return JSON.stringify(null);
  const tiles = [...trigger.querySelectorAll(".pm-ws-tile")].filter((el) => !hidden(el));
  const current = tiles.reduce((a, b) => (b.getBoundingClientRect().width > a.getBoundingClientRect().width ? b : a), tiles[0]);
  const behind = tiles.filter((el) => el !== current).map((tile) => {
    const r = tile.getBoundingClientRect();
    // Columns of the tile that nothing covers, read along its middle.
    let seen = 0;
    for (let x = Math.ceil(r.left); x < r.right; x++) {
      const hit = document.elementFromPoint(x, r.top + r.height / 2);
      if (hit && (hit === tile || tile.contains(hit))) seen++;
    }
    return { size: Math.round(r.width), seen };
  });
  const more = [...trigger.querySelectorAll("*")].find((el) => /^\\+\\d+$/.test(el.textContent.trim()) && !hidden(el));
  return JSON.stringify({ behind, more: more ? more.textContent.trim() : null, moreSeen: more ? topmost(more) : false });`;

/** Each agent row of the sidebar: whether its "AI agent" mark and presence dot are seen. */
const AGENT_ROWS = `
  const section = [...document.querySelectorAll("aside section[aria-label='Agents']")].find((s) => !hidden(s));
  if (!section) return JSON.stringify(null);
  const seen = (el) => !!el && !hidden(el) && el.getBoundingClientRect().width >= 4 && topmost(el);
  return JSON.stringify([...section.querySelectorAll("li > button")].map((row) => {
    const mark = row.querySelector("[role=img][aria-label='AI agent']");
    const dot = row.querySelector("[role=img][aria-label='online'], [role=img][aria-label='offline']");
    return {
      name: row.textContent.replace(/\\s+/g, " ").trim(),
      mark: seen(mark),
      presence: seen(dot) ? dot.getAttribute("aria-label") : null,
    };
  }));`;

/**
 * "{n} online" in the header: its font size and where its count, space and word are. The
 * space is checked in the picture, where it shows: WebKitGTK rounds each glyph's advance to
 * whole pixels, so a space can come out too narrow to read even though the text has it.
 */
const ONLINE_TEXT = `
  const el = [...document.querySelectorAll("aside *")].find((e) =>
    /^\\d+\\s*online$/.test(e.textContent.trim()) &&
    [...e.children].every((c) => !/online/.test(c.textContent)) && !hidden(e));
  if (!el) return JSON.stringify(null);
  const chars = [];
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    for (let i = 0; i < n.data.length; i++) chars.push([n, i, n.data[i]]);
  }
  const box = ([node, i]) => {
    const range = document.createRange();
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    const r = range.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
  };
  const digit = box(chars.filter((c) => /\\d/.test(c[2])).at(-1));
  const o = box(chars.find((c) => c[2] === "o"));
  return JSON.stringify({
    text: el.textContent,
    fontSize: parseFloat(getComputedStyle(el).fontSize),
    rect: { x: digit.left, y: Math.min(digit.top, o.top), width: o.right - digit.left,
      height: Math.max(digit.bottom, o.bottom) - Math.min(digit.top, o.top) },
    // Where the space falls, from the left of that rect.
    space: (digit.right + o.left) / 2 - digit.left,
  });`;

/** The run of columns without ink around `at` (a column index); 0 when `at` has ink. */
function blankRun(columns, at) {
  let i = Math.floor(at);
  if (columns[i]) return 0;
  let left = i;
  while (left > 0 && !columns[left - 1]) left--;
  while (i < columns.length - 1 && !columns[i + 1]) i++;
  return i - left + 1;
}

/** The Settings frame: where its fixed parts are, and what scrolls. */
const SETTINGS_FRAME = `
  const vh = document.documentElement.clientHeight;
  const nav = [...document.querySelectorAll("nav[aria-label='Settings']")].find((n) => !hidden(n));
  const place = (el) => {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { top: Math.round(r.top), bottom: Math.round(r.bottom), seen: !hidden(el) && topmost(el) };
  };
  const named = (selector, name) => [...nav.querySelectorAll(selector)].find((el) =>
    (el.getAttribute("aria-label") || el.textContent).replace(/\\s+/g, " ").trim() === name);
  const title = named("h1, h2, [role=heading]", "Settings");
  const search = nav.querySelector("input[aria-label='Search settings']");
  const rooms = named("button", "Rooms");
  const foot = [...nav.querySelectorAll("button")].filter((b) => b.textContent.includes(arguments[0])).at(-1);
  const scrollers = [...document.querySelectorAll("*")].filter((el) =>
    el.scrollHeight > el.clientHeight + 1 && /auto|scroll/.test(getComputedStyle(el).overflowY) && !hidden(el));
  const heading = [...document.querySelectorAll("h1, h2")].find((h) =>
    !nav.contains(h) && h.textContent.trim() === arguments[1] && !hidden(h));
  const pane = scrollers.find((s) => heading && s.contains(heading) && !s.contains(nav));
  const se = document.scrollingElement;
  return JSON.stringify({
    window: vh,
    documentScrolls: se.scrollHeight > se.clientHeight,
    nav: place(nav),
    title: place(title),
    search: place(search),
    rooms: place(rooms),
    foot: place(foot),
    pageScrolls: !!pane,
    otherScrollers: scrollers.filter((s) => s !== pane && !nav.contains(s)).map(describe),
  });`;

/** Scrolls the pane holding the page's heading to its end. */
const SCROLL_PAGE_TO_END = `
  const heading = [...document.querySelectorAll("h1, h2")].find((h) =>
    !h.closest("nav") && h.textContent.trim() === arguments[0] && !hidden(h));
  for (let a = heading && heading.parentElement; a; a = a.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(a).overflowY) && a.scrollHeight > a.clientHeight) {
      a.scrollTop = a.scrollHeight;
      return true;
    }
  }
  return false;`;

/** The appearance page's group titles as seen, and how often "Colour mode" shows. */
const APPEARANCE_TITLES = `
  const titles = {};
  for (const name of ["Solid", "Gradients", "High contrast"]) {
    const el = shownText(name)[0];
    if (el) el.scrollIntoView({ block: "center" });
    titles[name] = !!el && topmost(el) && el.getBoundingClientRect().height >= 8;
  }
  const colourMode = shownText("Colour mode").filter((el) => !el.closest("[role=radiogroup] [role=radio]"));
  return JSON.stringify({ titles, colourMode: colourMode.length });`;

/** The onboarding terminal block: the command's lines, and whether they can all be read. */
const TERMINAL = `
  const pre = [...document.querySelectorAll("pre")].find((p) => !hidden(p) && /--token/.test(p.textContent));
  if (!pre) return JSON.stringify(null);
  const s = getComputedStyle(pre);
  const box = pre.getBoundingClientRect();
  const right = box.left + pre.clientLeft + pre.clientWidth;
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let past = 0;
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    for (const r of textRects(n)) if (r.right > right + 1) past++;
  }
  // A horizontal scroll bar that takes room under the text is one people see; an overlay one
  // that shows only while scrolling isn't.
  const barHeight = pre.offsetHeight - pre.clientHeight - parseFloat(s.borderTopWidth) - parseFloat(s.borderBottomWidth);
  return JSON.stringify({
    text: pre.textContent,
    overflows: pre.scrollWidth > pre.clientWidth + 1,
    linesPastTheEdge: past,
    scrollBar: Math.round(barHeight),
  });`;

// ---- The passes ----

/** Connect, the long-address error, sign-in and sign-up; ends on a new account's onboarding. */
async function authScreens(pass, email) {
  const font = JSON.parse(await inPage(app, OWN_FACE));
  await pass.screen("connect");
  await pass.check("the connect screen is drawn in its own face, fetched up front", () => {
    assert.ok(font.latin, "the page has an Instrument Sans face for Latin text");
    assert.equal(font.family, "Instrument Sans Variable");
    assert.ok(font.preloads.includes(font.latin), `preloaded: ${JSON.stringify(font.preloads)}`);
    assert.equal(font.loaded, true);
  });

  await paste("Server address", LONG_ADDRESS);
  await press(app, "Connect");
  await waitForText(app, "No Pellmora server answered at");
  await settle(app);
  const error = JSON.parse(await inPage(app, CONNECT_ERROR));
  await pass.screen("connect-error");
  await pass.check("a very long server address makes an error that wraps", () => {
    assert.ok(error, "the error shows");
    assert.deepEqual(error.sideways, []);
    assert.equal(error.widerThanItsBox, false);
    assert.ok(
      error.right <= error.formRight,
      `the error ends at ${error.right}, the form at ${error.formRight}`,
    );
    assert.ok(error.lines > 1, "the address wraps over several lines");
  });

  await paste("Server address", HUGE_ADDRESS);
  await press(app, "Connect");
  await waitForText(app, "No Pellmora server answered at");
  await settle(app);
  const echoes = JSON.parse(await inPage(app, ECHOES));
  await pass.screen("connect-error-huge");
  await pass.check(
    "a 3,000-character address is shown cut in the middle, whole in its tooltip",
    () => {
      assert.equal(HUGE_ADDRESS.length, 3000);
      assert.equal(echoes.length, 1, JSON.stringify(echoes));
      assert.match(echoes[0].shown, /^https:\/\/a+…a+\.example\.com$/);
      assert.ok(echoes[0].shown.length <= 80, `${echoes[0].shown.length} characters shown`);
      assert.equal(echoes[0].title, 3000);
    },
  );

  await fill(app, "Server address", standin.url);
  await press(app, "Connect");
  await waitForElement(app, "heading", "Sign in");
  await pass.screen("sign-in");

  await press(app, "Create an account");
  await waitForElement(app, "heading", "Create your account");
  await fill(app, "Your name", "Ada Quist");
  await fill(app, "Email", email);
  await fill(app, "Password", "a-long-password");
  await pass.screen("sign-up");
  await press(app, "Create account");
}

/** Every onboarding step of a new account, through to its workspace. */
async function onboardingScreens(pass, workspace) {
  const flow = () => waitForElement(app, "region", "Onboarding");
  await flow();
  await waitForElement(app, "heading", "Let's set you up, Ada.");
  await fill(app, "What you do", "Backend");
  await pass.screen("onboarding-you");
  await press(app, "Continue");

  await waitForElement(app, "heading", "Join your team, or start one.");
  await pass.screen("onboarding-workspace");
  await press(app, "Create a new workspace");
  await fill(app, "Workspace name", workspace);
  await pass.screen("onboarding-workspace-create");
  await press(app, "Create workspace");
  await waitForElement(app, "heading", `${workspace} is ready.`);
  await pass.screen("onboarding-workspace-ready");
  await press(app, "Continue");

  await waitForElement(app, "heading", `Who else is in ${workspace}?`);
  await pass.screen("onboarding-teammates");
  await press(app, "Continue");

  // This build has no gateway beside it: using this computer fails, and the other path is
  // the commands.
  await waitForElement(app, "heading", "Run your agents on this computer.");
  await pass.screen("onboarding-computer");
  await press(app, "Use this computer");
  const failure = "This build of Pellmora doesn't include the gateway.";
  await waitForText(app, failure);
  await pass.screen("onboarding-computer-error");
  await press(app, "Use another computer or a server");
  await waitForElement(app, "button", "Get the commands");
  await settle(app);
  const stays = JSON.parse(
    await inPage(app, "return JSON.stringify(shownText(arguments[0]).length);", failure),
  );
  await pass.check("the failure of this computer stays with that path", () =>
    assert.equal(stays, 0),
  );
  await press(app, "Get the commands");

  const terminal = JSON.parse(
    await waitFor("The commands showing", async () => {
      const found = await inPage(app, TERMINAL);
      return found !== "null" ? found : null;
    }),
  );
  const token = /--token (pc_[A-Za-z0-9_-]+)/.exec(terminal.text)?.[1];
  assert.ok(token, `the command carries a token: ${terminal.text}`);
  const command = `npx pellmora-gateway@latest connect --server ${standin.url} --token ${token}`;
  await pass.screen("onboarding-computer-commands");
  await pass.check("the command can be read whole", () => {
    assert.ok(
      !terminal.overflows ? terminal.linesPastTheEdge === 0 : terminal.scrollBar >= 6,
      `the command runs ${terminal.overflows ? "past the block with no scroll bar to see" : "past the block"}: ${JSON.stringify(terminal)}`,
    );
  });
  await pass.check("Copy copies the exact command", async () => {
    assert.equal(await copiedBy("Copy"), command);
  });

  await standin.control("POST", "/_control/gateways/online", {
    token,
    hostname: "ada-desk",
    claudeCodeVersion: "2.1.4",
  });
  await waitForText(app, "Ada's computer is connected.");
  await pass.screen("onboarding-computer-connected");
  await press(app, "Continue");

  await waitForElement(app, "heading", "Pick a starting point.");
  await (await waitForElement(app, "radio", "Scout")).click();
  await (await waitForElement(app, "radio", "lynx")).click();
  await pass.screen("onboarding-agent");
  await press(app, "Create Scout");

  await waitForElement(app, "heading", "Say hi to Scout.");
  await pass.screen("onboarding-try");
  await press(app, "Send");
  await waitForElement(app, "heading", "You're set.", { ms: 20000 });
  await waitForText(app, "Hi! I'm Scout");
  await pass.screen("onboarding-done");

  await press(app, `Open ${workspace}`);
  await waitForElement(app, "button", "Switch workspace", { ms: 20000 });
  // Loaded, the view shows a conversation or asks for one.
  await waitFor("The workspace loading", () =>
    inPage(
      app,
      `return /^Conversation ./.test(document.querySelector("main")?.getAttribute("aria-label") || "") ||
         shownText("Pick a conversation on the left.").length > 0;`,
    ),
  );
  await settle(app);
  const opened = JSON.parse(
    await inPage(
      app,
      `const rooms = [...document.querySelectorAll("aside section[aria-label='Rooms'] li button")].filter((b) => !hidden(b));
       const main = [...document.querySelectorAll("main")].find((m) => !hidden(m));
       return JSON.stringify({
         main: main && main.getAttribute("aria-label"),
         // A room's entry reads its name, then its unread count.
         rooms: rooms.map((b) => b.textContent.trim().replace(/\\d+$/, "")),
         current: rooms.filter((b) => b.getAttribute("aria-current") === "page").map((b) => b.textContent.trim().replace(/\\d+$/, "")),
         pick: shownText("Pick a conversation on the left.").length,
       });`,
    ),
  );
  await pass.check(`"Open ${workspace}" opens #general`, () => {
    assert.deepEqual(opened, {
      main: "Conversation general",
      rooms: ["general"],
      current: ["general"],
      pick: 0,
    });
  });
  await waitForText(app, "Live");
  await pass.screen("workspace-new");
}

/**
 * Presses a Copy button and answers what a paste then gives: the real clipboard, read back
 * through a field of our own.
 */
async function copiedBy(name) {
  // The button says "Copied" once the clipboard has the text, and only for a moment.
  await app.driver.executeScript(
    `window.__copied = false;
     new MutationObserver((changes, observer) => {
       if ([...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Copied")) {
         window.__copied = true;
         observer.disconnect();
       }
     }).observe(document.body, { subtree: true, childList: true, characterData: true });`,
  );
  await press(app, name);
  await waitFor("The copy done", () => app.driver.executeScript("return window.__copied;"));
  return pastedText(app);
}

/** The sign-out dialog, from the user menu; ends signed out. */
async function signOutScreens(pass) {
  await openUserMenu();
  await (await waitForElement(app, "menuitem", "Sign out")).click();
  const dialog = await waitForElement(app, "dialog", "Sign out of Pellmora?");
  await pass.screen("sign-out");
  await press(app, "Sign out", { within: dialog });
  await waitForHeading("Connect to your server", "Sign in");
}

/** The workspace, its header and sidebar, the switcher and the user menu. */
async function workspaceScreens(pass) {
  await waitForGeneral();
  // The directory lists the other workspaces a moment after the workspace opens.
  await waitFor("The other workspaces listed", async () =>
    /· 4 workspaces$/.test(
      await app.driver.executeScript(
        "const b = document.querySelector(\"button[aria-label='Switch workspace']\"); return b && b.title;",
      ),
    ),
  );
  await settle(app);
  const tiles = JSON.parse(await inPage(app, HEADER_TILES));
  const agents = JSON.parse(await inPage(app, AGENT_ROWS));
  const online = JSON.parse(await inPage(app, ONLINE_TEXT));
  const gap = online
    ? blankRun(inkColumns(await windowPicture(app), online.rect), online.space)
    : 0;
  await pass.screen("workspace");
  await pass.check(
    "the header shows two other workspaces' tiles behind the current one, and +1",
    () => {
      assert.ok(tiles, "the header shows");
      assert.deepEqual(tiles.behind.map((b) => b.size).sort(), [30, 34]);
      for (const tile of tiles.behind) {
        assert.ok(
          tile.seen >= 4,
          `a ${tile.size} px tile shows ${tile.seen} px beside the current one`,
        );
      }
      assert.equal(tiles.more, "+1");
      assert.equal(tiles.moreSeen, true);
    },
  );
  await pass.check('agent rows show the "AI agent" mark and an online or offline dot', () => {
    // An entry reads the agent's name, then its state ("Offline").
    assert.deepEqual(agents.map((a) => /^(Quill|Scout)/.exec(a.name)?.[1]).sort(), [
      "Quill",
      "Scout",
    ]);
    for (const agent of agents) {
      assert.equal(agent.mark, true, `${agent.name}: the mark`);
      assert.equal(agent.presence, "offline", `${agent.name}: the presence dot`);
    }
  });
  await pass.check('"1 online" keeps its space', () => {
    assert.ok(online, "the header counts who is online");
    // A word space is about a quarter of the font size.
    assert.ok(
      gap >= online.fontSize / 4,
      `"${online.text}" is drawn with ${gap} px between the count and "online" at ${online.fontSize} px`,
    );
  });

  await press(app, "Switch workspace");
  await waitForElement(app, "menu", "Switch workspace");
  await pass.screen("switcher-menu");
  await keys(Key.ESCAPE);

  await openUserMenu();
  await pass.screen("user-menu");
  await keys(Key.ESCAPE);
}

/** The showcase room: its end, a charts message, and the emoji picker over a row. */
async function messageScreens(pass) {
  const answer = await app.invoke("tray_open_main", {
    target: { kind: "conversation", id: showcase.roomId },
  });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(
    "#showcase showing",
    async () => (await shownConversation()) === "Conversation showcase",
  );
  await waitFor("the showcase's rows", () =>
    inPage(app, `return document.querySelectorAll("main article.pm-msg").length > 10;`),
  );
  await pass.screen("room-showcase");
  await inPage(
    app,
    `document.getElementById("message-" + arguments[0]).scrollIntoView({ block: "start" });`,
    showcase.ids.charts,
  );
  await pass.screen("room-charts");
  await inPage(
    app,
    `const row = document.getElementById("message-" + arguments[0]);
     row.scrollIntoView({ block: "center" });
     row.focus();
     row.querySelector("button[aria-label='Add reaction']").click();`,
    showcase.ids.intro,
  );
  await waitFor("the picker's emoji", () =>
    inPage(app, `return document.querySelectorAll("[role=listbox] [role=option]").length > 100;`),
  );
  await pass.screen("emoji-picker");
  await keys(Key.ESCAPE);
}

// ---- The conversation screens ----

// Seeded once, before the first of their passes, so the workspace screens above see the
// stand-in as it starts: the conversations of every kind, a thread in #general, a message
// scheduled for later, and file storage for the composer's chip.
let conversations = null;

async function seedConversations() {
  if (conversations) return conversations;
  const { ids } = await standin.control("POST", "/_control/conversation/seed", {});
  const thread = await standin.control("POST", "/_control/conversation/thread", {
    roomName: "general",
    count: 6,
    unread: 2,
  });
  await standin.control("POST", "/_control/scheduled", {
    email: STANDIN_EMAIL,
    roomName: "general",
    body: "The weekly notes are up",
    sendAt: new Date(Date.now() + 3 * 86_400_000).toISOString(),
  });
  await standin.control("PUT", "/_control/capabilities", { files: true });
  const state = await standin.control("GET", "/_control/state");
  const general = state.conversations.find(
    (c) => c.workspaceId === "w-atlas" && c.name === "general",
  );
  conversations = { ids, general: general.id, rootId: thread.rootId };
  return conversations;
}

/** Opens a conversation as the tray does and waits for the view to show it. */
async function openConversation(id, title) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(
    `${title} showing`,
    async () => (await shownConversation()) === `Conversation ${title}`,
  );
}

/**
 * A pop-over or menu: shown, inside the window, and on top of what it opens over (nothing
 * covers its middle or its corners).
 */
const ON_TOP = `
  const el = [...document.querySelectorAll(arguments[0])].find((e) => !hidden(e));
  if (!el) return JSON.stringify(null);
  const r = el.getBoundingClientRect();
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const hits = (x, y) => { const hit = document.elementFromPoint(x, y); return !!hit && el.contains(hit); };
  // A rounded corner leaves the box's own corner to what is under it; the probe goes in far
  // enough to land inside the curve.
  const s = getComputedStyle(el);
  const radius = Math.max(...["TopLeft", "TopRight", "BottomLeft", "BottomRight"]
    .map((c) => parseFloat(s["border" + c + "Radius"]) || 0));
  const d = Math.max(4, Math.ceil(radius * 0.3) + 1);
  return JSON.stringify({
    inside: r.left >= 0 && r.top >= 0 && r.right <= vw && r.bottom <= vh,
    covered: [[r.left + r.width / 2, r.top + r.height / 2], [r.left + d, r.top + d],
      [r.right - d, r.top + d], [r.left + d, r.bottom - d], [r.right - d, r.bottom - d]]
      .filter(([x, y]) => !hits(x, y)).map(([x, y]) => [Math.round(x), Math.round(y)]),
    rect: [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)],
  });`;

async function checkOnTop(pass, what, selector) {
  const found = JSON.parse(await inPage(app, ON_TOP, selector));
  await pass.check(`the ${what} shows whole, over the view`, () => {
    assert.ok(found, `the ${what} shows`);
    assert.equal(found.inside, true, `the ${what} at ${found.rect} reaches past the window`);
    assert.deepEqual(found.covered, [], `something covers the ${what} at these points`);
  });
}

/** Drops a file on the composer as the desktop does, with a DataTransfer of the page's own. */
const DROP_FILE = `
  const [target, name] = arguments;
  const data = new DataTransfer();
  data.items.add(new File(["# Plan\\n\\n- first\\n"], name, { type: "text/markdown" }));
  for (const type of ["dragenter", "dragover", "drop"]) {
    target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
  }`;

/**
 * A room with the composer (toolbar on, a file's chip), the slash menu, the schedule pop-over,
 * the scheduled dialog, the thread panel, an empty room's intro, the participants pop-over and
 * the bar over a conversation between agents that Mira watches.
 */
async function conversationScreens(pass) {
  const { ids, general, rootId } = conversations;
  await openConversation(general, "general");
  const input = "main .pm-composer:not(.pm-composer--edit) .pm-composer__input";
  await waitFor("the composer focused", () =>
    inPage(app, `return !!document.activeElement?.closest(".pm-composer__input");`),
  );
  if (await find(app, "button", "Show formatting")) await press(app, "Show formatting");
  await waitForElement(app, "toolbar", "Formatting");
  await inPage(app, `document.querySelector(arguments[0]).focus();`, input);
  await keys("A draft with ");
  await ctrl("b");
  await keys("formatting");
  await ctrl("b");
  await keys(" and a file");
  const composer = await inPage(app, `return document.querySelector("main .pm-composer");`);
  await app.driver.executeScript(DROP_FILE, composer, "plan.md");
  await waitForText(app, "plan.md");
  await pass.screen("conversation-composer");

  await inPage(app, `document.querySelector(arguments[0]).focus();`, input);
  await ctrl("a");
  await keys("/");
  await waitForElement(app, "listbox", "Commands");
  await pass.screen("conversation-slash-menu");
  await checkOnTop(pass, "slash menu", "[role=listbox][aria-label='Commands']");
  await keys(Key.ESCAPE);

  // Files can't be scheduled: the chip goes first.
  await press(app, "Remove plan.md");
  await inPage(app, `document.querySelector(arguments[0]).focus();`, input);
  await ctrl("a");
  await keys("Standup notes are up");
  await press(app, "Schedule for later");
  await waitForElement(app, "dialog", "Schedule message");
  await pass.screen("conversation-schedule");
  await checkOnTop(pass, "schedule pop-over", "[role=dialog][aria-label='Schedule message']");
  await keys(Key.ESCAPE);
  await ctrl("a");
  await keys(Key.BACK_SPACE);

  await press(app, "Scheduled");
  await waitForElement(app, "dialog", "Scheduled messages");
  await waitForText(app, "The weekly notes are up");
  await pass.screen("conversation-scheduled");
  await keys(Key.ESCAPE);

  await inPage(
    app,
    `document.getElementById("message-" + arguments[0]).scrollIntoView({ block: "center" });`,
    rootId,
  );
  const root = await inPage(
    app,
    `return document.getElementById("message-" + arguments[0]);`,
    rootId,
  );
  await press(app, "6 replies", { within: root });
  const panel = await waitFor("the thread panel with its replies", () =>
    inPage(
      app,
      `const panel = document.querySelector("aside.pm-thread[aria-label='Thread']");
       return panel && panel.querySelectorAll("article.pm-msg").length >= 6 ? panel : null;`,
    ),
  );
  await pass.screen("conversation-thread");
  await press(app, "Close thread (Esc)", { within: panel });

  await openConversation(ids["quiet-corner"], "quiet-corner");
  await waitForText(app, "This is the start of #quiet-corner");
  await pass.screen("conversation-intro");

  await openConversation(ids["town-hall"], "town-hall");
  await press(app, "View participants");
  await waitForElement(app, "field", "Find a person or agent");
  await pass.screen("conversation-participants");
  await checkOnTop(pass, "participants pop-over", ".pm-participants__panel");
  await keys(Key.ESCAPE);

  await openConversation(ids["agent-chat"], "Scout and Quill");
  await waitForText(app, "You're watching this conversation between agents.");
  await pass.screen("conversation-watching");
}

/** Opens Settings with Ctrl+, and answers its navigation. */
async function openSettings() {
  await ctrl(",");
  return waitForElement(app, "navigation", "Settings");
}

/** Opens one navigation entry of Settings and waits until it is the current one. */
async function openEntry(nav, label) {
  await press(app, label, { within: nav });
  await waitFor(`The Settings entry "${label}" open`, () =>
    inPage(
      app,
      `const nav = document.querySelector("nav[aria-label='Settings']");
       return [...nav.querySelectorAll("[aria-current=page]")].some((b) => b.textContent.trim().startsWith(arguments[0]));`,
      label,
    ),
  );
}

async function settingsScreens(pass) {
  const nav = await openSettings();
  for (const [label, screen] of SETTINGS_PAGES) {
    await openEntry(nav, label);
    await pass.screen(screen);
    if (label !== "Appearance") continue;

    const titles = JSON.parse(await inPage(app, APPEARANCE_TITLES));
    await pass.check('Appearance titles its theme groups and says "Colour mode" once', () => {
      assert.deepEqual(titles.titles, { Solid: true, Gradients: true, "High contrast": true });
      assert.equal(titles.colourMode, 1);
    });

    const frame = async () =>
      JSON.parse(await inPage(app, SETTINGS_FRAME, "Mira Okafor", "Appearance"));
    const before = await frame();
    await inPage(app, SCROLL_PAGE_TO_END, "Appearance");
    await settle(app);
    const scrolled = await frame();
    await pass.check(
      "Settings fit the window: the column stays, its foot at the bottom, only the page scrolls",
      () => {
        const { window: height } = before;
        assert.equal(before.documentScrolls, false, "the document scrolls");
        assert.ok(
          before.nav && before.nav.top >= 0 && before.nav.bottom === height,
          `the column spans ${JSON.stringify(before.nav)} of ${height} px`,
        );
        for (const part of ["title", "search", "rooms", "foot"]) {
          assert.ok(
            before[part]?.seen,
            `the column's ${part} shows: ${JSON.stringify(before[part])}`,
          );
          assert.ok(
            before[part].bottom <= height,
            `the column's ${part} ends at ${before[part].bottom}`,
          );
        }
        assert.ok(
          before.foot.bottom >= height - 24,
          `the foot sits at the bottom: ${before.foot.bottom} of ${height}`,
        );
        assert.equal(before.pageScrolls, true, "the page scrolls in its own pane");
        assert.deepEqual(before.otherScrollers, []);
        for (const part of ["title", "search", "rooms", "foot"]) {
          assert.deepEqual(
            scrolled[part],
            before[part],
            `the column's ${part} stays while the page scrolls`,
          );
        }
      },
    );
  }
}

/** Computers in a workspace without any, reached through the switcher. */
async function noComputersScreen(pass) {
  await keys(Key.ESCAPE);
  await press(app, "Switch workspace");
  const menu = await waitForElement(app, "menu", "Switch workspace");
  await (await waitForElement(app, "menuitem", "Birch Studio", { within: menu })).click();
  await waitFor("Birch Studio opening", async () =>
    /^Birch Studio/.test(
      await app.driver.executeScript(
        "const b = document.querySelector(\"button[aria-label='Switch workspace']\"); return b && b.title;",
      ),
    ),
  );
  await waitForGeneral();
  const nav = await openSettings();
  await openEntry(nav, "Computers");
  await waitForElement(app, "region", "This computer");
  await pass.screen("settings-computers-none");
  await keys(Key.ESCAPE);
}

/**
 * The tray panel page, in a window of its own beside the main one. The panel is 380 px wide
 * and opens 560 px tall; a window here can't be narrower than the program's minimum, so the
 * picture is cut to the panel's size.
 */
async function trayScreen(pass) {
  const { driver } = app;
  const main = await driver.getWindowHandle();
  await driver.switchTo().newWindow("window");
  try {
    await driver.manage().window().setRect({ width: 720, height: 640 });
    await withTimeout(driver.get("app://localhost/tray.html"), 20000, "Opening the tray page");
    const panel = await waitForElement(app, "dialog", "Pellmora");
    await waitFor("The panel shown", async () =>
      /\btp--shown\b/.test(await panel.getAttribute("class")),
    );
    await waitForText(app, "Atlas");
    await pass.screen("tray-panel", { x: 0, y: 0, width: 380, height: 560 });
  } finally {
    await driver.close();
    await driver.switchTo().window(main);
  }
}

// ---- People, rooms, Activity and search ----

// Seeded once, after the conversation screens: Nelka answers to @nelka and has a word in
// #general, and Tomás mentions Mira there, so Activity has rows.
let people = null;

async function seedPeople() {
  if (people) return people;
  const seed = await standin.control("POST", "/_control/people/seed", {});
  const post = (email, body) =>
    standin.control("POST", "/_control/live/message", { email, roomName: "general", body });
  const { message } = await post("nelka@example.com", "I'll take the onboarding review today.");
  await post("tomas@example.com", "@mira-okafor the numbers for Friday are in.");
  people = { generalId: seed.generalId, said: message.id };
  return people;
}

/** Runs a menu's entry: opens the menu with its button, then picks the entry. */
async function chooseFrom(button, menu, entry, within = null) {
  await press(app, button, { within });
  const list = await waitForElement(app, "menu", menu);
  await (await waitForElement(app, "menuitem", entry, { within: list })).click();
}

/**
 * Activity, the search dialog over #general, Nelka's card, the room details and create-room
 * dialogs, and the profile page with its zone list open.
 */
async function peopleScreens(pass) {
  const { generalId, said } = people;

  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Activity", { within: views });
  const activity = await waitFor("Activity with its rows", () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Activity']");
       return main && !hidden(main) && main.querySelector("li[aria-label]") ? main : null;`,
    ),
  );
  await waitForElement(app, "heading", "Activity", { within: activity });
  await pass.screen("activity");

  await openConversation(generalId, "general");
  // An editor focuses itself again a frame after it opens; that frame goes by before Ctrl+K,
  // which outside the composer opens search.
  await settle(app);
  await inPage(app, `document.activeElement && document.activeElement.blur();`);
  await ctrl("k");
  await waitForElement(app, "dialog", "Search Atlas");
  await keys("checklist");
  await waitFor("the messages found", () =>
    inPage(app, `return document.querySelectorAll(".pm-search [role=option]").length > 1;`),
  );
  await pass.screen("search");
  await checkOnTop(pass, "search dialog", ".pm-search");
  await keys(Key.ESCAPE);
  await waitFor("search closed", async () => !(await find(app, "dialog", "Search Atlas")));

  const name = await inPage(
    app,
    `const name = document.querySelector("#message-" + arguments[0] + " .pm-msg__name");
     name.scrollIntoView({ block: "center" });
     return name;`,
    said,
  );
  await name.click();
  await waitForElement(app, "dialog", "Nelka Dev's profile");
  await waitForText(app, "hours ahead of you");
  await pass.screen("profile-card");
  await checkOnTop(pass, "profile card", `[role=dialog][aria-label="Nelka Dev's profile"]`);
  await keys(Key.ESCAPE);

  const main = await inPage(
    app,
    `return document.querySelector("main[aria-label='Conversation general']");`,
  );
  await chooseFrom("Room options", "Room options", "Room details…", main);
  await waitForElement(app, "dialog", "#general details");
  await pass.screen("room-details");
  await keys(Key.ESCAPE);
  await waitFor(
    "the room details closed",
    async () => !(await find(app, "dialog", "#general details")),
  );

  const rooms = await waitForElement(app, "region", "Rooms");
  // The driver scrolls only what is out of view: a button at the scroll area's edge, half under
  // the sidebar's foot, would take the click on the foot.
  const roomsMenu = await waitForElement(app, "button", "Create or browse rooms", {
    within: rooms,
  });
  await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, roomsMenu);
  await press(app, "Create or browse rooms", { within: rooms });
  await (await waitForElement(app, "menuitem", "Create a room")).click();
  await waitForElement(app, "dialog", "Create a room");
  await pass.screen("create-room");
  await keys(Key.ESCAPE);

  const nav = await openSettings();
  await openEntry(nav, "Profile & account");
  await press(app, "Time zone");
  await waitForElement(app, "field", "Search time zones");
  await pass.screen("profile-zones");
  await checkOnTop(pass, "zone list", ".pm-select-menu--search");
  await keys(Key.ESCAPE);
  await keys(Key.ESCAPE);
}

// ---- Files, previews and clips ----

// Seeded once, after the people screens: the stand-in's files (a PDF, a CSV, code, a page, a
// voice clip…) in #general and elsewhere, with file storage on.
let files = null;

async function seedFiles() {
  files ??= await standin.control("POST", "/_control/files/seed", {});
  return files;
}

/** The Files page's row of a file, by its name. */
const FILE_ROW = `
  return [...document.querySelectorAll("main.pm-library tr.pm-library-table__row")]
    .find((row) => row.querySelector(".pm-library__name-text")?.textContent === arguments[0] &&
      !hidden(row)) || null;`;

/** Selects a file's row of the Files page with a click on its name; answers the row. */
async function selectRow(name) {
  const row = await waitFor(`the row of ${name}`, () => inPage(app, FILE_ROW, name));
  const label = await inPage(
    app,
    `const label = arguments[0].querySelector(".pm-library__name-text");
     label.scrollIntoView({ block: "center" });
     return label;`,
    row,
  );
  await label.click();
  await waitFor(
    `${name} selected`,
    async () => (await row.getAttribute("aria-selected")) === "true",
  );
  return row;
}

/** Opens a file of the Files page in the viewer: a click selects its row, Enter opens it. */
async function openFromFilesPage(name) {
  // A compact window shows the last file's details over the page; they go first.
  if (await find(app, "button", "Close details")) {
    await press(app, "Close details");
    await waitFor("the details closed", async () => !(await find(app, "button", "Close details")));
  }
  await selectRow(name);
  await keys(Key.ENTER);
  return waitForElement(app, "dialog", name);
}

/** Closes the viewer with Escape and waits until it is gone. */
async function closeViewer(name) {
  await keys(Key.ESCAPE);
  await waitFor(`the viewer of ${name} closed`, async () => !(await find(app, "dialog", name)));
}

/** Presses a composer button that narrow composers move into the "More" menu. */
async function composerAction(label) {
  const composer = await inPage(app, `return document.querySelector("main .pm-composer");`);
  if (await find(app, "button", label, composer)) {
    await press(app, label, { within: composer });
    return;
  }
  await chooseFrom("More", "More", label, composer);
}

/**
 * The Files page, a file's detail tabs, the viewer on a PDF (and its "Share in…" dialog), on
 * code and on a CSV, the composer's finder and recorder, a voice clip's player, and the Public
 * links and Transcription settings.
 */
async function filesScreens(pass) {
  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Files", { within: views });
  await waitFor("the Files page with its rows", () =>
    inPage(
      app,
      `const main = document.querySelector("main.pm-library");
       return !!main && !hidden(main) && main.querySelectorAll("tr.pm-library-table__row").length >= 8;`,
    ),
  );
  await pass.screen("files-page");

  await selectRow("Q3 report.pdf");
  const detail = await waitFor("the file's details", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("[aria-label='File details']")].find((d) => !hidden(d)) || null;`,
    ),
  );
  for (const [tab, screen] of [
    ["Discussion", "file-detail-discussion"],
    ["Versions", "file-detail-versions"],
    ["Public links", "file-detail-links"],
  ]) {
    const button = await waitForElement(app, "tab", tab, { within: detail });
    await button.click();
    await waitFor(
      `the ${tab} tab chosen`,
      async () => (await button.getAttribute("aria-selected")) === "true",
    );
    await pass.screen(screen);
  }
  await press(app, "Close details", { within: detail });

  const pdf = await openFromFilesPage("Q3 report.pdf");
  await waitForElement(app, "img", "Page 1 of 3", { within: pdf });
  await pass.screen("viewer-pdf");
  await press(app, "Share in…", { within: pdf });
  await waitForElement(app, "listbox", "Conversations");
  await pass.screen("share-in");
  await checkOnTop(pass, "Share in dialog", ".pm-share-in");
  await keys(Key.ESCAPE);
  await waitFor(
    "the Share in dialog closed",
    async () => !(await find(app, "listbox", "Conversations")),
  );
  await closeViewer("Q3 report.pdf");

  await openFromFilesPage("retry.ts");
  await waitForText(app, "Retries a promise-making function with exponential back-off.");
  await pass.screen("viewer-code");
  await closeViewer("retry.ts");

  await openFromFilesPage("budget.csv");
  await waitFor("the budget's table", () =>
    inPage(app, `return shownText("Catering, lunch and coffee").some((el) => el.closest("td"));`),
  );
  await pass.screen("viewer-csv");
  await closeViewer("budget.csv");

  await openConversation(files.rooms.general, "general");
  await inPage(
    app,
    `document.getElementById("message-" + arguments[0]).scrollIntoView({ block: "center" });`,
    files.messages.voice,
  );
  const voice = await inPage(
    app,
    `return document.getElementById("message-" + arguments[0]);`,
    files.messages.voice,
  );
  await waitForElement(app, "group", "Voice message", { within: voice });
  await pass.screen("clip-player");

  await composerAction(
    (await find(app, "button", "Add a file or a poll")) ? "Add a file or a poll" : "Add a file",
  );
  await (await waitForElement(app, "menuitem", "Attach a file…")).click();
  const finder = await waitForElement(app, "dialog", "Attach a file");
  await waitForText(app, "harbour.png");
  await pass.screen("finder");
  await checkOnTop(pass, "finder", ".pm-finder");
  await keys(Key.ESCAPE);
  await waitFor("the finder closed", async () => !(await finder.isDisplayed().catch(() => false)));

  await composerAction("Record a voice clip");
  await waitForElement(app, "dialog", "Record a voice clip");
  await waitForElement(app, "button", "Pause");
  await pass.screen("recorder");
  await press(app, "Discard (Esc)");
  await waitFor(
    "the recorder closed",
    async () => !(await find(app, "dialog", "Record a voice clip")),
  );

  const nav = await openSettings();
  await openEntry(nav, "Public links");
  await waitForHeading("Public links");
  await pass.screen("settings-public-links");
  await openEntry(nav, "This device");
  const transcription = await waitFor("the Transcription section", () =>
    inPage(
      app,
      `const title = shownText("Transcription").find((el) => !el.closest("nav"));
       if (title) title.scrollIntoView({ block: "start" });
       return title || null;`,
    ),
  );
  assert.ok(transcription);
  await waitForText(app, "Not in this build of Pellmora.");
  await pass.screen("settings-transcription");
  await keys(Key.ESCAPE);
}

// ---- Agent runs, decisions, request cards and usage ----

// Seeded once, after the files screens: Scout on Mira's laptop (online), Tomás's requests in
// #general as a running run with its phase, one waiting for Mira's approval and one held on a
// permission; an install request from Scout and Tomás's ask for access in Mira's Activity;
// priced runs over the last days, a daily cap that pauses, and a guideline for #general.
let agents = null;

const ACCESS = {
  folders: [
    { path: "src", edit: true },
    { path: "docs", edit: false },
  ],
  commands: ["Bash(npm run lint:*)", "Bash(*)"],
  web: ["github.com"],
};

async function seedAgents() {
  if (agents) return agents;
  const control = (method, path, body) => standin.control(method, path, body);
  await control("PATCH", "/_control/gateways/Mira's laptop", { online: true });
  await control("PATCH", "/_control/agents/scout", { gateway: "Mira's laptop" });

  /** Tomás asks Scout in #general; the run moved on by `fields`. */
  const ask = async (body, fields) => {
    const { message } = await control("POST", "/_control/live/message", {
      email: "tomas@example.com",
      roomName: "general",
      body,
    });
    const run = (await control("GET", "/_control/runs")).runs.at(-1);
    await control("PATCH", `/_control/runs/${run.id}`, fields);
    return { message: message.id, run: run.id };
  };
  const approval = await ask("@scout draft the release notes for 2.4 from the merged changes", {
    status: "approval",
  });
  const permission = await ask("@scout fix the lint errors in src before the review", {
    status: "running",
  });
  await control("POST", `/_control/runs/${permission.run}/permissions`, {
    tool: "Bash",
    summary: "run the linter and fix what it can",
    input: "npm run lint -- --fix src/components/settings/AppearancePanel.tsx",
    cwd: "/home/mira/projects/atlas-web",
    suggestedRule: "Bash(npm run lint:*)",
    deciderIds: ["mira"],
    // Long enough for every pass: the server never expires it.
    expiresAt: new Date(Date.now() + 3 * 3_600_000).toISOString(),
  });
  const running = await ask("@scout why does the onboarding checklist test fail on CI?", {
    status: "running",
  });
  await control("POST", `/_control/runs/${running.run}/activity`, {
    entries: [
      { kind: "status", text: "Thinking: about where the checklist test reads its fixtures." },
      { kind: "tool", text: "Reading src/onboarding/checklist.test.ts" },
      { kind: "tool", text: "Reading src/onboarding/fixtures/steps.json" },
      { kind: "tool", text: "Running npm test -- checklist" },
    ],
  });

  const { message: install } = await control("POST", "/_control/capability-requests", {
    room: "general",
    agent: "scout",
    kind: "install",
    what: "ripgrep",
    why: "To search the repository quickly while it fixes the lint errors.",
    installCommand: "sudo apt-get install --no-install-recommends ripgrep\nrg --version",
  });
  await control("POST", "/_control/owner-asks", {
    room: "general",
    kind: "owner",
    agent: "scout",
    requester: "tomas",
    target: "mira",
    triggerExcerpt: "@scout fix the lint errors in src",
    why: "The fix touches src and runs the linter.",
    access: ACCESS,
  });

  const day = 86_400_000;
  await control("POST", "/_control/usage/runs", {
    runs: [0, 1, 1, 2, 4, 5, 5, 5, 8, 12, 20].map((daysAgo, i) => ({
      agent: i % 3 === 2 ? "quill" : "scout",
      requestedBy: i % 2 ? "tomas" : "mira",
      room: i % 4 === 3 ? "design" : "general",
      startedAt: new Date(Date.now() - daysAgo * day - i * 600_000).toISOString(),
      seconds: 40 + i * 75,
      costUsd: i === 6 ? null : 0.35 + i * 0.61,
      model: i % 3 === 2 ? "gpt-5-codex" : "claude-sonnet-4-5",
      inputTokens: 2_000 + i * 4_100,
      outputTokens: 300 + i * 520,
      toolCalls: i % 5,
    })),
  });

  const asMira = await callAsMira(standin);
  await asMira("POST", "/api/usage/budgets", {
    timeZone: "UTC",
    scope: "workspace",
    agentId: null,
    appliesTo: "all",
    memberId: null,
    period: "day",
    metric: "usd",
    limit: 8,
    onExceed: "pause",
  });
  const general = conversations.general;
  await asMira("PUT", `/api/rooms/${general}/guideline`, {
    text:
      "Agents answer in the thread they were asked in. **Never** push to `main`; open a pull " +
      "request and ask #design before changing anything people see.",
  });
  agents = { general, approval, permission, running, install: install.id };
  return agents;
}

/**
 * Once a message's row of the open conversation holds `inside`, scrolls it to the middle and
 * answers it.
 */
async function centredRow(id, inside, what) {
  return waitFor(what, () =>
    inPage(
      app,
      `const row = document.querySelector("main #message-" + arguments[0]);
       const ready = row && row.querySelector(arguments[1]);
       if (!ready) return null;
       row.scrollIntoView({ block: "center" });
       return row;`,
      id,
      inside,
    ),
  );
}

/**
 * The run cards in #general (running with its phase, the approval bar, a permission card),
 * Scout's install request, Activity's Agents tab with Tomás's ask for access, Workspace
 * settings › Usage with its chart and the budget editor, and the guideline in room details.
 */
async function agentScreens(pass) {
  const { general, approval, permission, running, install } = agents;
  await openConversation(general, "general");

  await centredRow(running.message, ".pm-run", "the running run's card");
  await waitForText(app, "Scout is running the tests");
  await pass.screen("agent-run-running");

  await centredRow(approval.message, ".pm-run[data-state='approval']", "the approval bar");
  await waitForElement(app, "button", "Approve");
  await pass.screen("agent-run-approval");

  await centredRow(permission.message, ".pm-run", "the permission card");
  await waitForElement(app, "button", "Always allow Bash(npm run lint:*)");
  await pass.screen("agent-permission");

  await centredRow(install, ".pm-capreq__actions", "Scout's install request");
  await waitForText(app, "rg --version");
  await pass.screen("agent-request-install");

  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Activity", { within: views });
  const activity = await waitFor("Activity", () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Activity']");
       return main && !hidden(main) ? main : null;`,
    ),
  );
  await (await waitForElement(app, "tab", "Agents", { within: activity })).click();
  await waitFor("Tomás's ask for access", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main article.pm-ownerask")].some((card) =>
         card.textContent.includes("Tomás Berg asks Scout, your agent, for access"));`,
    ),
  );
  await pass.screen("agent-activity-requests");

  const nav = await openSettings();
  await openEntry(nav, "Usage");
  await waitFor("the workspace's chart", () =>
    inPage(app, `return !!document.querySelector(".pm-usage[data-scope='workspace'] svg");`),
  );
  await pass.screen("agent-usage-workspace");

  const budgets = await waitFor("the budgets", () =>
    inPage(
      app,
      `const section = document.querySelector(".pm-usage[data-scope='workspace'] .pm-budgets");
       if (section) section.scrollIntoView({ block: "start" });
       return section;`,
    ),
  );
  await press(app, "Add a budget", { within: budgets });
  await waitFor("the budget editor", () =>
    inPage(
      app,
      `const form = document.querySelector("form[aria-label='Add a budget']");
       if (form) form.scrollIntoView({ block: "center" });
       return !!form;`,
    ),
  );
  await pass.screen("agent-budget-editor");
  await press(app, "Cancel", { within: budgets });
  await keys(Key.ESCAPE);

  await openConversation(general, "general");
  const main = await inPage(
    app,
    `return document.querySelector("main[aria-label='Conversation general']");`,
  );
  await chooseFrom("Room options", "Room options", "Room details…", main);
  const details = await waitForElement(app, "dialog", "#general details");
  const card = await waitForElement(app, "region", "Guideline for agents", { within: details });
  await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, card);
  await waitForText(app, "Never push to");
  await pass.screen("agent-guideline");
  await keys(Key.ESCAPE);
}

// ---- Agent chats and memory ----

/**
 * Scout's chat, its history on Mira's laptop and its memory, laid out afresh: each pass talks in
 * the chat. Answers the seed's ids.
 */
function seedChat() {
  return standin.control("POST", "/_control/agents/chat-seed", {});
}

/** The main view's element while it shows Scout's chat. */
const chatView = () =>
  waitFor("Scout's chat", () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation Scout']");
       return main && !hidden(main) ? main : null;`,
    ),
  );

/** Scrolls the element this finds to the top of its pane, so a picture starts there. */
const toTop = (selector) =>
  inPage(
    app,
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => !hidden(e));
     if (el) el.scrollIntoView({ block: "start", behavior: "instant" });
     return !!el;`,
    selector,
  );

/**
 * Scout's chat empty, talking, and with its memory panel open; the history import's pick,
 * preview and review; Settings › Agents › Scout › Memory with its four tabs (the recall test
 * with an answer) and an episode's drawer.
 */
async function agentChatScreens(pass, { chatId }) {
  await openConversation(chatId, "Scout");
  let view = await chatView();
  await waitForText(app, "Ask Scout anything.");
  await pass.screen("agent-chat-empty");

  const runsHere = async () =>
    (await standin.control("GET", "/_control/runs")).runs.filter((r) => r.roomId === chatId);
  const before = (await runsHere()).length;
  await press(app, "What can you help me with?", { within: view });
  const run = await waitFor("the starter's run", async () => (await runsHere())[before]);
  await standin.control("PATCH", `/_control/runs/${run.id}`, { status: "running" });
  await standin.control("POST", `/_control/runs/${run.id}/reply`, {
    body:
      "Mostly release work. I can:\n\n- draft the **release notes** from merged changes\n" +
      "- check what's still open before a release\n- catch you up on what the team decided",
  });
  await waitForText(app, "catch you up on what the team decided");
  await pass.screen("agent-chat-talking");

  await press(app, "What Scout remembers here", { within: view });
  const panel = await waitForElement(app, "dialog", "What Scout remembers here");
  await waitFor("the chat's memories", async () => !/Loading…/.test(await panel.getText()));
  await pass.screen("agent-chat-memory");
  await keys(Key.ESCAPE);
  await waitFor(
    "the memory panel closed",
    async () => !(await find(app, "dialog", "What Scout remembers here")),
  );

  view = await chatView();
  await chooseFrom("Chat options", "Chat options", "Import history…", view);
  const dialog = await waitForElement(app, "dialog", "Import history");
  const sessions = await waitForElement(app, "listbox", "Sessions", { within: dialog });
  for (const title of ["Tidy up the settings dialog", "Fix the flaky upload test"]) {
    const row = await waitForElement(app, "option", title, { within: sessions });
    // The driver scrolls no list: the row goes to the middle of the sessions', as a wheel would.
    await inPage(
      app,
      `const [row, list] = [arguments[0], arguments[0].closest("[role=listbox]")];
       const [r, l] = [row.getBoundingClientRect(), list.getBoundingClientRect()];
       list.scrollTop += r.top - l.top - (l.height - r.height) / 2;`,
      row,
    );
    await row.click();
    await waitFor(
      `${title} picked`,
      async () => (await row.getAttribute("aria-selected")) === "true",
    );
  }
  await pass.screen("history-import-pick");

  await press(app, "Preview Fix the flaky upload test", { within: dialog });
  const preview = await waitForElement(app, "region", "Preview of Fix the flaky upload test");
  await waitFor(
    "the session read",
    async () => !/Reading the session on/.test(await preview.getText()),
  );
  await pass.screen("history-import-preview");
  await press(app, "Back", { within: preview });
  await press(app, "Review", { within: dialog });
  await waitForText(app, "Import 2 sessions as past conversations?");
  await pass.screen("history-import-review");
  await keys(Key.ESCAPE);
  await waitFor(
    "the import dialog closed",
    async () => !(await find(app, "dialog", "Import history")),
  );

  // "All of Scout's memory" at the panel's foot opens Settings at Scout's memory.
  view = await chatView();
  await press(app, "What Scout remembers here", { within: view });
  await press(app, "All of Scout's memory");
  const tabs = await waitForElement(app, "tablist", "Scout's memory");
  const tab = async (name) => {
    const button = await waitForElement(app, "tab", name, { within: tabs });
    await button.click();
    await waitFor(
      `the ${name} tab chosen`,
      async () => (await button.getAttribute("aria-selected")) === "true",
    );
    await toTop(".pm-memory__tabs");
  };
  await tab("Memories");
  await waitForText(app, "Releases go out on Thursdays after the 14:00 check-in");
  await pass.screen("agent-memory-list");

  await tab("Graph");
  await waitFor("the graph drawn", () =>
    inPage(app, `return !!document.querySelector("svg[role=listbox] [role=option]");`),
  );
  await pass.screen("agent-memory-graph");

  await tab("Where it's been");
  await press(app, "Huddle “Release sync”");
  const drawer = await waitForElement(app, "dialog", "Huddle “Release sync”");
  await waitFor("the episode's details", async () => /Who took part/i.test(await drawer.getText()));
  await pass.screen("agent-memory-episode-drawer");
  await keys(Key.ESCAPE);
  await waitFor(
    "the drawer closed",
    async () => !(await find(app, "dialog", "Huddle “Release sync”")),
  );
  await toTop(".pm-memory__tabs");
  await pass.screen("agent-memory-episodes");

  await tab("Test recall");
  await fill(app, "What you'd ask Scout", "When do releases go out?");
  await waitForText(app, "Matches this message");
  await waitFor("the answer settled", () =>
    inPage(app, `return !document.querySelector(".pm-recall [data-stale]");`),
  );
  await toTop(".pm-memory__tabs");
  await pass.screen("agent-memory-recall");
  await keys(Key.ESCAPE);
}

// ---- Agent administration ----

/**
 * Atlas laid out for agent administration, afresh for each pass (the seed removes the agents
 * made since, the last pass's reporter with them): Scout's full settings, and Mira's status
 * reporter "Status" on her laptop with a look finished. Answers the seed's ids.
 */
async function seedAdmin() {
  const seed = await standin.control("POST", "/_control/agents/admin-seed", {});
  const asMira = await callAsMira(standin);
  const { member } = await asMira("POST", "/api/status-reporters", {
    name: "Status",
    gatewayId: seed.gateways.laptop,
    projects: [{ name: "hollin-api", path: "~/code/hollin-api", notes: ["TODO.md"], exclude: [] }],
    askers: "workspace",
    askerMembers: [],
    askerRooms: [],
    refreshMinutes: 60,
  });
  await standin.control("POST", `/_control/status-reporters/${member.id}/look`, {});
  return seed;
}

/** Waits until the element shows `text` and nothing in it is still loading. */
const loadedWith = (el, text) =>
  waitFor(`"${text}" loaded`, () =>
    inPage(
      app,
      `const shown = arguments[0].innerText.replace(/\\s+/g, " ");
       return shown.includes(arguments[1]) && !shown.includes("Loading…");`,
      el,
      text,
    ),
  );

/** Scrolls the pane that holds `el` back to its top. */
const paneToTop = (el) =>
  inPage(
    app,
    `for (let a = arguments[0].parentElement; a; a = a.parentElement) {
       if (/auto|scroll/.test(getComputedStyle(a).overflowY)) {
         a.scrollTop = 0;
         return true;
       }
     }
     return false;`,
    el,
  );

/**
 * Scout's page (Overview, Runs on, What it can do), the new-agent wizard's first two steps from
 * the switcher, and the status reporter's Reporting: its top, and its last look.
 */
async function agentAdminScreens(pass) {
  const nav = await openSettings();
  await openEntry(nav, "Agents");
  await press(app, "Scout", { within: nav });
  await waitForElement(app, "region", "Scout settings");
  // The sections measure their room once drawn, and may turn into the select then.
  await settle(app);
  const sections = [
    ["Overview", "agent-overview", "Research and release notes"],
    ["Runs on", "agent-runs-on", "Mira's laptop"],
    ["What it can do", "agent-abilities", "Always allowed"],
  ];
  for (const [section, screen, text] of sections) {
    const page = await openAgentSection(app, "Scout", section);
    await loadedWith(page, text);
    await paneToTop(page);
    await pass.screen(screen);
  }

  await inPage(app, `document.querySelector("button[title='Switch agent']").click();`);
  const switcher = await waitForElement(app, "dialog", "Switch agent");
  await (await waitForElement(app, "menuitem", "New agent", { within: switcher })).click();
  const wizard = await waitForElement(app, "region", "New agent");
  await waitForElement(app, "heading", "What is it for?", { within: wizard });
  await fill(app, "Name", "Release Scribe");
  await fill(app, "Purpose", "Release notes");
  await waitForText(app, "People mention it as @release-scribe");
  await loadedWith(wizard, "Starts as");
  await pass.screen("agent-wizard");
  await press(app, "Next", { within: wizard });
  await waitForElement(app, "heading", "Where does it run?", { within: wizard });
  await pass.screen("agent-wizard-where");
  await press(app, "Close", { within: wizard });
  await waitFor("the wizard closed", async () => !(await find(app, "region", "New agent")));

  await press(app, "Status", { within: nav });
  const status = await openAgentSection(app, "Status", "Reporting");
  const look = await waitForElement(app, "listitem", "hollin-api", { within: status });
  await loadedWith(look, "4 uncommitted");
  await paneToTop(status);
  await pass.screen("reporter-page");
  await inPage(app, `arguments[0].scrollIntoView({ block: "center", behavior: "instant" });`, look);
  await pass.screen("reporter-page-last-look");
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`every screen holds its layout at ${name}`, async (t) => {
      await startOver(theme, size);
      const pass = passOf(t, theme, size);
      const id = `${theme}-${size.width}`;
      await authScreens(pass, `ada-${id}@example.com`);
      await onboardingScreens(pass, `Hollin Works ${id}`);
      await signOutScreens(pass);
      await signIn();
      await workspaceScreens(pass);
      await messageScreens(pass);
      await settingsScreens(pass);
      if (size.width === SIZES[0].width) await trayScreen(pass);
      await noComputersScreen(pass);
    });
  }
}

// After every pass above, so their screens see the stand-in unseeded.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the conversation screens hold their layout at ${name}`, async (t) => {
      await seedConversations();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await conversationScreens(passOf(t, theme, size));
    });
  }
}

// After the conversation screens, so theirs see Nelka as she was.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the people, rooms, Activity and search screens hold their layout at ${name}`, async (t) => {
      await seedConversations();
      await seedPeople();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await peopleScreens(passOf(t, theme, size));
    });
  }
}

// After the people screens, so theirs see #general as it was.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the files and clips screens hold their layout at ${name}`, async (t) => {
      await seedConversations();
      await seedPeople();
      await seedFiles();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await filesScreens(passOf(t, theme, size));
    });
  }
}

// Last, so every screen above sees #general and Activity without the agents' cards.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the agent run, request and usage screens hold their layout at ${name}`, async (t) => {
      await seedConversations();
      await seedPeople();
      await seedFiles();
      await seedAgents();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await agentScreens(passOf(t, theme, size));
    });
  }
}

// After the agent screens: the chat seed moves Scout to Mira's laptop and adds to #general.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the agent chat and memory screens hold their layout at ${name}`, async (t) => {
      const chat = await seedChat();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await agentChatScreens(passOf(t, theme, size), chat);
    });
  }
}

// ---- Governing agents, and stand-ins ----

/** Today (0), tomorrow (1)… at `hour` on this machine's clock, as the server takes it. */
const dayAt = (offset, hour) => {
  const d = new Date();
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + offset, hour).toISOString();
};

/**
 * Atlas laid out afresh for each pass, without a stand-in: Scout shared with Tomás, asking
 * first, with version 1 published, examples, a case run and failed, and others allowed to copy
 * it; Tomás's Quill shared with everyone and copyable from its version 1, and offered to Mira.
 * Answers the admin seed's ids.
 */
async function seedGovernance() {
  const seed = await standin.control("POST", "/_control/agents/admin-seed", {});
  await standin.control("POST", "/_control/work-seed", {});
  const [asMira, asTomas] = await Promise.all([
    callAsMira(standin),
    callAs(standin, "tomas@example.com"),
  ]);
  const scout = `/api/agents/${seed.agentId}`;
  await asMira("PUT", `${scout}/sharing`, {
    mode: "people",
    people: [{ memberId: seed.people.tomas, permission: "use" }],
    requireApproval: true,
  });
  await asMira("POST", `${scout}/config-versions`, {
    summary: "First cut: release notes from the merged changes, grouped by area",
  });
  await asMira("PATCH", scout, {
    examples: [
      { request: "What changed in the API this week?", outcome: "A short list with links" },
      { request: "Draft the release notes for 2.4", outcome: "Notes grouped by area" },
    ],
  });
  await asMira("PUT", `${scout}/config-sharing`, { shared: true });
  await asMira("POST", `${scout}/eval-cases`, {
    name: "Mentions the changelog",
    prompt: "What changed this week? Keep it short and link the pull requests you mention.",
    checks: [
      { kind: "includes", value: "changelog" },
      { kind: "max_words", value: "150" },
    ],
    required: true,
  });
  await asMira("POST", `${scout}/evals`, {});
  await standin.control("POST", `/_control/agents/${seed.agentId}/evals/latest/advance`, {});

  const quill = `/api/agents/${seed.quillId}`;
  await asTomas("PUT", `${quill}/sharing`, {
    mode: "everyone",
    people: [],
    requireApproval: false,
  });
  await asTomas("POST", `${quill}/config-versions`, { summary: "Reviews pull requests for style" });
  await asTomas("PATCH", quill, {
    examples: [{ request: "Review #412 for naming", outcome: "Comments on the pull request" }],
  });
  await asTomas("PUT", `${quill}/config-sharing`, { shared: true });
  await standin.control("POST", "/_control/agent-transfers", { agentId: seed.quillId, to: "mira" });
  return seed;
}

/**
 * Mira's stand-in on her laptop, made over REST once the set-up's screens are done: a time
 * from now until tomorrow 9:00 with instructions, one in three days, and one in the past that
 * ended early after two replies. Answers its id.
 */
async function seedStandIn(seed) {
  const asMira = await callAsMira(standin);
  const { member } = await asMira("POST", "/api/stand-ins", {
    gatewayId: seed.gateways.laptop,
    defaults: PLAN,
  });
  const periods = `/api/stand-ins/${member.id}/periods`;
  await asMira("POST", periods, {
    ...PLAN,
    startsAt: new Date().toISOString(),
    endsAt: dayAt(1, 9),
    instructions: "I'm on leave until Monday. For hollin-api questions, point people to Joren.",
  });
  await asMira("POST", periods, {
    ...PLAN,
    startsAt: dayAt(3, 9),
    endsAt: dayAt(3, 17),
    mode: "unanswered",
    places: ["dms", "threads"],
  });
  await standin.control("POST", `/_control/stand-ins/${member.id}/periods`, {
    ...PLAN,
    startsAt: dayAt(-3, 9),
    endsAt: dayAt(-3, 18),
    endedAt: dayAt(-3, 12),
    replies: 2,
  });
  return member.id;
}

/** Opens the switcher from the agent page's title and picks `entry` from it. */
async function fromSwitcher(entry) {
  await inPage(app, `document.querySelector("button[title='Switch agent']").click();`);
  const switcher = await waitForElement(app, "dialog", "Switch agent");
  await (await waitForElement(app, "menuitem", entry, { within: switcher })).click();
}

/** The stand-in set-up's element, once it shows the step with this heading. */
const setupAt = (heading) =>
  waitFor(`the stand-in set-up at "${heading}"`, async () => {
    const wizard = await find(app, "region", "New stand-in");
    return wizard && (await find(app, "heading", heading, wizard)) ? wizard : null;
  });

/**
 * Scout's Sharing and Versions, the agent directory, the stand-in set-up's three steps, the
 * stand-in's times with and without the editor, and the take-over dialog from the Work page.
 */
async function governanceScreens(pass, seed) {
  const nav = await openSettings();
  await openEntry(nav, "Agents");
  await press(app, "Scout", { within: nav });
  await waitForElement(app, "region", "Scout settings");
  await settle(app);
  const sections = [
    ["Sharing", "agent-sharing", "Nobody: only you approve."],
    ["Versions", "agent-versions", "First cut: release notes"],
  ];
  for (const [section, screen, text] of sections) {
    const page = await openAgentSection(app, "Scout", section);
    await loadedWith(page, text);
    await paneToTop(page);
    await pass.screen(screen);
  }

  await fromSwitcher("Agent directory");
  const directory = await waitForElement(app, "region", "Agent directory");
  await loadedWith(directory, "Latest: Reviews pull requests for style");
  await pass.screen("agent-directory");

  // The directory has no switcher of its own.
  await press(app, "Scout", { within: nav });
  await waitForElement(app, "region", "Scout settings");
  await fromSwitcher("Stand-in");
  // It shows a spinner in its place until it knows she has no stand-in yet.
  let wizard = await setupAt("Where does it run?");
  // A computer of hers is chosen, and it is on.
  await loadedWith(wizard, "When this one's off it uses another of yours");
  await pass.screen("standin-setup");
  await press(app, "Next", { within: wizard });
  wizard = await setupAt("How should it stand in for you?");
  await paneToTop(wizard);
  await pass.screen("standin-setup-how");
  await press(app, "Next", { within: wizard });
  wizard = await setupAt("Ready to create your stand-in?");
  // With the switch on, so its From and Until show.
  await (await waitForElement(app, "field", "Stand in for me from now on")).click();
  await loadedWith(wizard, "Pick when it starts and ends.");
  // The step keeps where the last one was scrolled to.
  await paneToTop(wizard);
  await pass.screen("standin-setup-review");
  await press(app, "Cancel", { within: wizard });
  await waitFor("the set-up closed", async () => !(await find(app, "region", "New stand-in")));

  await seedStandIn(seed);
  await press(app, STAND_IN, { within: nav, ms: 20000 });
  const times = await openAgentSection(app, STAND_IN, "Stand-in times");
  await loadedWith(times, "replied 2 times");
  await paneToTop(times);
  await pass.screen("standin-page");
  await press(app, "New time", { within: times });
  const editor = await waitForElement(app, "region", "A new time", { within: times });
  await inPage(
    app,
    `arguments[0].scrollIntoView({ block: "start", behavior: "instant" });`,
    editor,
  );
  await pass.screen("standin-page-new-time");
  await press(app, "Cancel", { within: editor });

  await keys(Key.ESCAPE);
  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Work", { within: views });
  const handed = await waitForElement(app, "region", "Handed to you");
  await press(app, "Take it over", { within: handed });
  const dialog = await waitForElement(app, "dialog", "Take over Quill");
  await loadedWith(dialog, "It moves to your computer, with your login.");
  await pass.screen("agent-take-over");
  await keys(Key.ESCAPE);
  await waitFor(
    "the take-over dialog closed",
    async () => !(await find(app, "dialog", "Take over Quill")),
  );
}

// Last: the admin seed lays the chat seed out again, and adds Nelka's desktop and Scout's full
// settings.
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the agent administration screens hold their layout at ${name}`, async (t) => {
      await seedAdmin();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await agentAdminScreens(passOf(t, theme, size));
    });
  }
}

// After the administration screens: the same seed, with Scout governed, Quill offered to Mira,
// and Mira's stand-in made halfway through each pass (its set-up shows only without one).
for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the agent governance and stand-in screens hold their layout at ${name}`, async (t) => {
      const seed = await seedGovernance();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await governanceScreens(passOf(t, theme, size), seed);
    });
  }
}

// ---- Huddles ----

// Seeded once, last: huddles on, a meeting later today that Mira is invited to, an ended
// huddle for the history, and one in #general with notes. Each pass then has Nelka ring Mira.
let huddlesSeeded = null;

async function seedHuddles() {
  if (huddlesSeeded) return huddlesSeeded;
  await standin.control("PUT", "/_control/capabilities", { huddles: true });
  huddlesSeeded = await standin.control("POST", "/_control/huddles/meetings", {
    room: "general",
    host: "Tomás",
    title: "Design review",
    startsInMinutes: 90,
    durationMinutes: 30,
    invitees: ["Mira", "Nelka"],
  });
  const { huddle } = await standin.control("POST", "/_control/huddles/ring", {
    as: "Tomás",
    room: "random",
    people: ["Nelka"],
  });
  await standin.control("POST", `/_control/huddles/${huddle.id}/end`, {});
  await seedHuddleNotes(standin, {
    room: "general",
    lines: [
      "Let's keep the release on Friday and cut the beta on Wednesday.",
      "I'll write the release notes and send them round on Thursday morning.",
    ],
    body: [
      "## Decisions",
      "",
      "- The release stays on **Friday**; the beta is cut on Wednesday.",
      "- Tomás writes the [release notes](https://example.com/release-notes) by Thursday.",
      "",
      "## Open questions",
      "",
      "- Who checks the `migrate` step on the staging copy?",
    ].join("\n"),
  });
  return huddlesSeeded;
}

/** The Notes button of the ended huddle's card in the room shown, once it shows and stays put. */
async function notesButton() {
  const button = await waitFor("the ended huddle's Notes button", () =>
    inPage(
      app,
      `const b = [...document.querySelectorAll(".hd-card button")].find((b) =>
         !hidden(b) && b.textContent.trim() === "Notes");
       // Centred, so a late row above the card can't push it under the composer mid-click.
       b?.scrollIntoView({ block: "center" });
       return b || null;`,
    ),
  );
  await heldStill(app, button, "The Notes button");
  return button;
}

/**
 * An ended huddle's notes, the meeting's card, its reminder, both steps of scheduling, a ring
 * card, the Huddles page and Settings › Huddles.
 */
async function huddleScreens(pass, meeting) {
  await (await notesButton()).click();
  await waitForElement(app, "dialog", "The huddle's notes");
  await waitForHeading("Open questions");
  await pass.screen("huddle-notes-dialog");
  const notes = await waitForElement(app, "dialog", "The huddle's notes");
  await (await waitForElement(app, "tab", "Who said what · 2", { within: notes })).click();
  await waitForText(app, "I'll write the release notes and send them round on Thursday morning.");
  await pass.screen("huddle-notes-lines");
  await keys(Key.ESCAPE);
  await waitFor("the notes closed", async () => !(await find(app, "dialog", "The huddle's notes")));

  await waitFor("the meeting's card", () =>
    inPage(
      app,
      `const card = [...document.querySelectorAll(".hd-meeting")].find((c) =>
         !hidden(c) && c.textContent.includes("Design review"));
       card?.scrollIntoView({ block: "center" });
       return card || null;`,
    ),
  );
  await pass.screen("meeting-card");

  await standin.control("POST", `/_control/huddles/meetings/${meeting.id}/remind`, {
    kind: "before",
  });
  const reminder = await waitForElement(app, "region", "Design review is about to start");
  await pass.screen("meeting-reminder");
  await press(app, "Dismiss", { within: reminder });
  await waitFor(
    "the reminder gone",
    async () => !(await find(app, "region", "Design review is about to start")),
  );

  await press(app, "Schedule a huddle");
  const schedule = await waitForElement(app, "dialog", "Schedule a huddle");
  await waitForElement(app, "button", "Who's coming", { within: schedule });
  await pass.screen("meeting-schedule-when");
  await press(app, "Who's coming", { within: schedule });
  await waitForElement(app, "button", "Back", { within: schedule });
  await pass.screen("meeting-schedule-who");
  await press(app, "Close", { within: schedule });
  await waitFor("the dialog closed", async () => !(await find(app, "dialog", "Schedule a huddle")));

  await standin.control("POST", "/_control/huddles/ring", {
    as: "Nelka",
    room: "general",
    people: ["Mira"],
  });
  const ring = await waitForElement(app, "region", "Nelka is inviting you to a huddle");
  await waitForText(app, "Answer on your phone");
  await pass.screen("huddle-ring");
  await press(app, "Decline", { within: ring });
  await waitFor(
    "the ring card gone",
    async () => !(await find(app, "region", "Nelka is inviting you to a huddle")),
  );

  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Huddles", { within: views });
  const page = await waitFor("the Huddles page", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main[aria-label='Huddles']")].find((m) => !hidden(m)) || null;`,
    ),
  );
  await loadedWith(page, "Design review");
  await loadedWith(page, "Live now");
  await pass.screen("huddles-page");

  const nav = await openSettings();
  await openEntry(nav, "Calls & huddles");
  await waitForText(app, "Live voice between people, in rooms and direct messages.");
  await pass.screen("settings-huddles");
  await inPage(
    app,
    `const title = shownText("Media server").find((el) => el.closest("[data-settings-group]"));
     title?.closest("[data-settings-group]").scrollIntoView({ block: "center" });`,
  );
  await pass.screen("settings-huddles-server");
  await keys(Key.ESCAPE);
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the huddles screens hold their layout at ${name}`, async (t) => {
      const meeting = await seedHuddles();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await huddleScreens(passOf(t, theme, size), meeting);
    });
  }
}

// ---- To-dos, projects and calls ----

// Seeded once, after the huddles: voice on, the Work page off, Mira's to-dos in every section of the page, a
// project she maintains, and in her chat with Scout a call that has ended with its transcript.
let workSeed = null;

async function seedWork() {
  if (workSeed) return workSeed;
  await standin.control("PUT", "/_control/capabilities", { voice: true });
  // Without the combined Work page, so To-dos and Projects are pages of their own.
  await standin.control("PUT", "/_control/features", { disable: ["work-one"] });
  const { chatId } = await standin.control("POST", "/_control/agents/chat-seed", {});
  const due = (hours) => new Date(Date.now() + hours * 3600_000).toISOString();
  const todos = [
    { title: "Send the release notes to the press list", dueAt: due(-30), priority: "high" },
    { title: "Book the venue for the launch party", dueAt: due(72), labels: ["launch"] },
    { title: "Renew the domain", dueAt: due(200) },
    { title: "Sort the photos from the offsite", labels: ["team"] },
    { title: "Read the accessibility audit" },
  ];
  const ids = [];
  for (const todo of todos) {
    const seeded = await standin.control("POST", "/_control/todos/seed", {
      member: "Mira",
      ...todo,
    });
    ids.push(...seeded.ids);
  }
  await standin.control("POST", "/_control/projects", {
    name: "Launch site",
    key: "LAUNCH",
    maintainer: "Mira",
    description: "The public site for the spring launch: pages, copy and the sign-up flow.",
    members: ["Tomás", "Nelka"],
    agents: ["Scout"],
  });
  const asMira = await callAsMira(standin);
  const { call } = await asMira("POST", "/api/voice/calls", { purpose: "chat", roomId: chatId });
  await asMira("POST", `/api/voice/calls/${call.id}/transcript`, {
    turns: [
      { id: "t1", role: "caller", text: "What's still open before Friday's release?" },
      {
        id: "t2",
        role: "agent",
        text: "Two things: the changelog isn't reviewed, and the upload test still flakes.",
      },
      { id: "t3", role: "caller", text: "Ask Tomás to review the changelog today." },
    ],
  });
  await standin.control("POST", `/_control/voice/calls/${call.id}/end`, { reason: "hung_up" });
  workSeed = { chatId, todo: ids[0], todoTitle: todos[0].title };
  return workSeed;
}

/** The page shown in the main view under this title, once it shows. */
const mainPage = (title) =>
  waitFor(`the ${title} page`, () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main")].find((m) =>
         !hidden(m) && m.getAttribute("aria-label") === arguments[0]) || null;`,
      title,
    ),
  );

/**
 * The To-dos page and a to-do's pane, the Projects page and its New project dialog, Scout's
 * Calls section, and the card of an ended call in Scout's chat.
 */
async function workScreens(pass, seed) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "todos" } });
  assert.equal(answer.ok, true, answer.error);
  const todos = await mainPage("To-dos");
  await loadedWith(todos, "Read the accessibility audit");
  await pass.screen("todos-page");

  await (await waitForElement(app, "listitem", seed.todoTitle, { within: todos })).click();
  const pane = await waitFor("the to-do's pane", () =>
    inPage(app, `return document.querySelector("aside.td-pane[aria-label='To-do']");`),
  );
  await loadedWith(pane, "Overdue · was due");
  await pass.screen("todo-pane");
  await keys(Key.ESCAPE);
  await waitFor("the pane closed", () =>
    inPage(app, `return !document.querySelector("aside.td-pane[aria-label='To-do']");`),
  );

  const views = await waitForElement(app, "navigation", "Views");
  if (!(await find(app, "button", "Projects", views))) await press(app, "More", { within: views });
  await press(app, "Projects", { within: views });
  const projects = await mainPage("Projects");
  await loadedWith(projects, "Launch site");
  await pass.screen("projects-page");

  await press(app, "New project", { within: projects });
  const dialog = await waitForElement(app, "dialog", "New project");
  await waitForElement(app, "button", "Create project", { within: dialog });
  await pass.screen("project-new");
  await press(app, "Cancel", { within: dialog });
  await waitFor("the dialog closed", async () => !(await find(app, "dialog", "New project")));

  const nav = await openSettings();
  await openEntry(nav, "Agents");
  await press(app, "Scout", { within: nav });
  await waitForElement(app, "region", "Scout settings");
  // The sections measure their room once drawn, and may turn into the select then.
  await settle(app);
  const calls = await openAgentSection(app, "Scout", "Calls");
  await loadedWith(calls, "Takes calls");
  await paneToTop(calls);
  await pass.screen("agent-calls");
  await keys(Key.ESCAPE);

  await openConversation(seed.chatId, "Scout");
  await waitFor("the call card", () =>
    inPage(
      app,
      `const card = document.querySelector("main .pm-call-card[data-status='ended']");
       if (card) card.scrollIntoView({ block: "center" });
       return !!card;`,
    ),
  );
  await waitForText(app, "Transcript · 3 lines");
  await pass.screen("voice-call-card");
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the to-do, project and call screens hold their layout at ${name}`, async (t) => {
      const seed = await seedWork();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await workScreens(passOf(t, theme, size), seed);
    });
  }
}

// ---- The Work view ----

// Seeded once, after the to-do screens: the Work view on again (the to-do screens turned it
// off), the to-dos and projects left from before cleared, and Mira's tasks in the Launch site project in
// every column and section, one of them planned by Scout and Quill with the plan ready.
let workViewSeed = false;

const PLANNED = "Move the docs to the new host";
const PANE_TASK = "Fix the sign-up form on mobile";

async function seedWorkView() {
  if (workViewSeed) return;
  await seedWork();
  await standin.control("PUT", "/_control/features", { enable: ["work-one", "projects"] });
  // Clears the to-dos and projects the to-do screens left, so this starts the same alone.
  const { agents } = await standin.control("POST", "/_control/work-seed", {});
  await standin.control("POST", "/_control/projects", {
    name: "Launch site",
    key: "LAUNCH",
    maintainer: "Mira",
    description: "The public site for the spring launch: pages, copy and the sign-up flow.",
    members: ["Tomás", "Nelka"],
    agents: ["Scout", "Quill"],
  });
  const due = (days) => dayAt(days, 17);
  const tasks = [
    {
      title: "Review the pricing page copy",
      statuses: ["review"],
      dueAt: due(1),
      priority: "high",
    },
    {
      title: PANE_TASK,
      statuses: ["doing"],
      dueAt: due(0),
      labels: ["mobile"],
      notes:
        "The **Continue** button falls below the keyboard on small phones.\n\n- Keep the form on one screen\n- Test on the two smallest phones we support",
    },
    { title: "Write the launch announcement", statuses: ["todo"], dueAt: due(3) },
    { title: "Send the press kit", statuses: ["todo"], dueAt: due(-2), priority: "high" },
    { title: "Pick the hero photo", statuses: ["todo"], assignee: "Tomás", dueAt: due(6) },
    { title: "Set up the analytics", statuses: ["done"], dueAt: due(-4) },
    { title: PLANNED, statuses: ["todo"] },
  ];
  const ids = {};
  for (const task of tasks) {
    const seeded = await standin.control("POST", "/_control/todos/seed", {
      member: "Mira",
      assignee: "Mira",
      project: "Launch site",
      ...task,
    });
    ids[task.title] = seeded.ids[0];
  }
  const asMira = await callAsMira(standin);
  await asMira("PATCH", `/api/todos/${ids[PANE_TASK]}`, {
    acceptance: "The form fits above the keyboard on a 360 × 640 screen.",
  });
  const planned = ids[PLANNED];
  await asMira("POST", `/api/todos/${planned}/planning`, {
    agentIds: [agents.scout, agents.quill],
    rounds: 5,
    minutes: 20,
  });
  await standin.control("POST", `/_control/todos/${planned}/planning`, {
    state: "planning",
    exchange: [{ author: "scout", body: "Copy the pages first, then switch the address over." }],
  });
  await standin.control("POST", `/_control/todos/${planned}/planning`, {
    state: "proposed",
    exchange: [{ author: "quill", body: "Agreed. Keep the old host up for a week for links." }],
    plan: {
      approach: "Copy every page to the new host, check the links, then move the address.",
      steps: ["Copy the pages", "Check every link", "Move the address", "Retire the old host"],
      risks: "Old links in emails break if the redirect is missed.",
    },
  });
  workViewSeed = true;
}

/**
 * The blocks after the heading `arguments[1]` inside `arguments[0]`, up to the next heading:
 * each one's text and the space above it, from the block before.
 */
const NOTES_APART = `
  const [within, title] = arguments;
  const heading = [...within.querySelectorAll("h1, h2, h3, h4")].find((h) =>
    h.textContent.trim() === title);
  const notes = [];
  let above = heading;
  for (let el = heading && heading.nextElementSibling; el && !/^H[1-4]$/.test(el.tagName);
    el = el.nextElementSibling) {
    if (hidden(el)) continue;
    notes.push({
      text: el.textContent.replace(/\\s+/g, " ").trim().slice(0, 40),
      gap: Math.round(el.getBoundingClientRect().top - above.getBoundingClientRect().bottom),
    });
    above = el;
  }
  return JSON.stringify(notes);`;

/**
 * How far the board's track (the box that scrolls sideways, its scroll bar along its bottom)
 * ends above the foot of the pane it lies in, when that pane doesn't scroll further down.
 */
const BOARD_FOOT = `
  const track = arguments[0].querySelector(".pm-board__track");
  let pane = track && track.parentElement;
  while (pane && !/auto|scroll/.test(getComputedStyle(pane).overflowY)) pane = pane.parentElement;
  if (!pane) return JSON.stringify(null);
  const bottom = pane.getBoundingClientRect().top + pane.clientTop + pane.clientHeight;
  const below = pane.scrollHeight - pane.clientHeight - pane.scrollTop;
  return JSON.stringify({ below: Math.round(bottom + below - track.getBoundingClientRect().bottom) });`;

/** The Work view's page, opened from the sidebar. */
async function openWorkView() {
  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Work", { within: views });
  return waitFor("the Work view", () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".wk-page")].find((m) => !hidden(m)) || null;`,
    ),
  );
}

/** The task pane beside the view, once it shows this text of the task. */
async function taskPane(text) {
  // Drawn, not only in the page: a layer over the view once stayed hidden around it.
  const pane = await waitFor("the task's pane drawn", () =>
    inPage(
      app,
      `const pane = document.querySelector("aside.tp-pane[aria-label='Task']");
       return pane && pane.getBoundingClientRect().width > 0 ? pane : null;`,
    ),
  );
  await loadedWith(pane, text);
  return pane;
}

/**
 * The Work view: For you, the Launch site project's board and calendar, a task's pane at the
 * side and wide, and a plan its planners agreed on.
 */
async function workViewScreens(pass) {
  const page = await openWorkView();
  await loadedWith(page, PLANNED);
  await pass.screen("work-for-you");

  await press(app, "Projects", { within: page });
  await press(app, "Launch site", { within: page });
  await press(app, "Board", { within: page });
  const board = await waitFor("the board", () =>
    inPage(app, `return document.querySelector(".wk-page .pm-board");`),
  );
  await loadedWith(board, "Set up the analytics");
  await settle(app);
  const foot = JSON.parse(await inPage(app, BOARD_FOOT, board));
  await pass.screen("work-board");
  await pass.check("the board fills the view, its scroll bar at the foot", () => {
    assert.ok(foot, "the board and the pane it lies in");
    assert.ok(foot.below <= 32, `the board ends ${foot.below} px above the view's foot`);
  });

  await press(app, "Calendar", { within: page });
  const calendar = await waitFor("the calendar", () =>
    inPage(app, `return document.querySelector(".wk-page .pm-cal");`),
  );
  await loadedWith(calendar, "Write the launch announcement");
  await pass.screen("work-calendar");

  await (await waitForElement(app, "tab", "Overview", { within: page })).click();
  // The Overview's sections load one by one: the button moves until they have.
  const configure = await waitForElement(app, "button", "Configure", { within: page });
  await heldStill(app, configure, "The Configure button");
  await configure.click();
  const rules = await waitForElement(app, "dialog", "Git moves tasks");
  await loadedWith(rules, "Said in the text");
  await settle(app);
  const notes = JSON.parse(await inPage(app, NOTES_APART, rules, "Said in the text"));
  await pass.screen("work-git-rules");
  await pass.check("the notes under “Said in the text” stand apart", () => {
    assert.ok(notes.length >= 3, `the notes: ${JSON.stringify(notes)}`);
    for (const note of notes) assert.ok(note.gap >= 4, JSON.stringify(note));
  });
  await keys(Key.ESCAPE);
  await waitFor("the rules closed", async () => !(await find(app, "dialog", "Git moves tasks")));
  await (await waitForElement(app, "tab", "Tasks", { within: page })).click();

  await press(app, "List", { within: page });
  await (await waitForElement(app, "listitem", PANE_TASK, { within: page })).click();
  const pane = await taskPane("Keep the form on one screen");
  await pass.screen("work-pane");

  await press(app, "Open wide", { within: pane });
  const sheet = await waitForElement(app, "dialog", `Task: ${PANE_TASK}`);
  await loadedWith(sheet, "Done when");
  await pass.screen("work-pane-wide");
  await press(app, "Back to the side panel", { within: sheet });
  await taskPane("Keep the form on one screen");
  // In a narrow window the pane lies over the list: it closes before another task opens.
  await keys(Key.ESCAPE);
  await waitFor("the pane closed", () =>
    inPage(app, `return !document.querySelector("aside.tp-pane[aria-label='Task']");`),
  );

  await (await waitForElement(app, "listitem", PLANNED, { within: page })).click();
  const planning = await waitFor("the plan", () =>
    inPage(
      app,
      `const card = document.querySelector("aside.tp-pane .tp-plan");
       if (card) card.scrollIntoView({ block: "start" });
       return card;`,
    ),
  );
  await loadedWith(planning, "Retire the old host");
  await pass.screen("work-planning");

  // Without a due date: the fields say so, on one line, in the wide sheet too.
  await press(app, "Open wide", { within: await taskPane("Retire the old host") });
  const planSheet = await waitForElement(app, "dialog", `Task: ${PLANNED}`);
  await loadedWith(planSheet, "No due date");
  await pass.screen("work-planning-wide");
  await press(app, "Back to the side panel", { within: planSheet });
  await taskPane("Retire the old host");
  await keys(Key.ESCAPE);
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the Work view's screens hold their layout at ${name}`, async (t) => {
      await seedWorkView();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await workViewScreens(passOf(t, theme, size));
    });
  }
}

// ---- Knowledge ----

// Seeded once: two pages, the first edited once so its History has two versions.
let knowledgeSeeded = false;

const DEPLOY_V1 = [
  "We ship on **Tuesdays**, after the checks pass.",
  "",
  "1. Merge to main.",
  "2. Watch the dashboards for ten minutes.",
].join("\n");

async function seedKnowledge() {
  if (knowledgeSeeded) return;
  knowledgeSeeded = true;
  const deploy = await standin.control("POST", "/_control/knowledge/pages", {
    title: "How We Deploy",
    body: DEPLOY_V1,
    tags: ["ops"],
  });
  await standin.control("POST", "/_control/knowledge/pages", {
    title: "Release checklist",
    body: "Before shipping, read [[how we deploy|the deploy guide]] and tell #general.",
    tags: ["ops", "launch"],
  });
  const asMira = await callAsMira(standin);
  const { page } = await asMira("GET", `/api/knowledge/pages/${deploy.id}`);
  await asMira("PATCH", `/api/knowledge/pages/${deploy.id}`, {
    title: page.title,
    tags: page.tags,
    body: `${DEPLOY_V1}\n3. Roll back with the button if errors climb.`,
    baseVersion: page.version,
  });
  await standin.control("POST", "/_control/knowledge/proposals", {
    agent: "scout",
    for: "tomas",
    page: "Release checklist",
    body: "Before shipping, read [[how we deploy|the deploy guide]], tell #general and #support.",
    summary: "Tell support too",
  });
}

/** The Knowledge view with an agent's proposal, a page in its reader, and that page's History. */
async function knowledgeScreens(pass) {
  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Knowledge", { within: views });
  const view = await mainPage("Knowledge");
  await loadedWith(view, "Release checklist");
  const waiting = await waitForElement(app, "list", "Proposals");
  await press(app, "Review", { within: waiting });
  const proposal = await waitForElement(app, "dialog", "Edit to Release checklist");
  await loadedWith(proposal, "tell #general and #support");
  await pass.screen("knowledge-proposal");
  await keys(Key.ESCAPE);
  await waitFor(
    "the proposal closed",
    async () => !(await find(app, "dialog", "Edit to Release checklist")),
  );
  const row = await waitFor("the page's row", () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".pm-kb-row")].find((r) =>
         !hidden(r) && r.textContent.includes("How We Deploy")) || null;`,
    ),
  );
  await row.click();
  const reader = await waitForElement(app, "region", "Reader");
  await loadedWith(reader, "Roll back with the button");
  await pass.screen("knowledge-page");

  await press(app, "History", { within: reader });
  const history = await waitForElement(app, "dialog", "History of How We Deploy");
  await loadedWith(history, "Roll back with the button");
  await pass.screen("knowledge-history");
  await keys(Key.ESCAPE);
  await waitFor(
    "History closed",
    async () => !(await find(app, "dialog", "History of How We Deploy")),
  );
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the Knowledge screens hold their layout at ${name}`, async (t) => {
      await seedKnowledge();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await knowledgeScreens(passOf(t, theme, size));
    });
  }
}

// ---- Automations ----

// Seeded once: an automation in #general with a webhook, and a few runs for its history.
let automationsSeeded = false;

async function seedAutomations() {
  if (automationsSeeded) return;
  automationsSeeded = true;
  const { automation } = await standin.control("POST", "/_control/automations", {
    name: "Form intake",
    webhook: true,
  });
  await standin.control("POST", `/_control/automations/${automation.id}/runs`, {
    count: 3,
    status: "completed",
    trigger: "webhook",
  });
}

/** The Automations page with an automation's detail, its editor's review and its webhook step. */
async function automationsScreens(pass) {
  const views = await waitForElement(app, "navigation", "Views");
  if (!(await find(app, "button", "Automations", views)))
    await press(app, "More", { within: views });
  await press(app, "Automations", { within: views });
  const page = await mainPage("Automations");
  await press(app, "Form intake", { within: page });
  const detail = await waitForElement(app, "complementary", "Form intake");
  await loadedWith(detail, "Webhook");
  await pass.screen("automations-page");

  await press(app, "Edit", { within: detail });
  const editor = await waitForElement(app, "dialog", "Edit Form intake");
  await press(app, "Review", { within: editor });
  await waitForText(app, "#general · Review");
  await pass.screen("automations-review");
  await press(app, "Close", { within: editor });
  await waitFor("the editor closed", async () => !(await find(app, "dialog", "Edit Form intake")));

  await press(app, "Rotate", { within: detail });
  await press(app, "The old URL stops working", { within: detail });
  const step = await waitForElement(app, "dialog", "Its webhook");
  await loadedWith(step, "Calls to this URL run Form intake");
  await pass.screen("automations-webhook");
  await press(app, "Done", { within: step });
  await waitFor("the step closed", async () => !(await find(app, "dialog", "Its webhook")));
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the Automations screens hold their layout at ${name}`, async (t) => {
      await seedAutomations();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await automationsScreens(passOf(t, theme, size));
    });
  }
}

// ---- Commands and skills ----

// Seeded once: two skills (one with a second version) and two commands of the workspace's own,
// in place of the seed's.
let commandsSeeded = false;

/** A skill's upload body: its SKILL.md and a script, as the page sends them. */
function skillUpload(name, description, extra = "") {
  const base64 = (text) => Buffer.from(text).toString("base64");
  return {
    files: [
      {
        path: "SKILL.md",
        base64: base64(`---\nname: ${name}\ndescription: ${description}\n---\nSteps.${extra}\n`),
      },
      { path: "scripts/check.sh", base64: base64("echo check\n") },
    ],
  };
}

async function seedCommands() {
  if (commandsSeeded) return;
  commandsSeeded = true;
  await standin.control("PUT", "/_control/capabilities", { files: true });
  const asMira = await callAsMira(standin);
  const { commands } = await asMira("GET", "/api/workspace/commands");
  const agentId = commands.find((c) => c.name === "standup").agentId;
  await standin.control("PUT", "/_control/commands/catalogue", { custom: [], skills: [] });
  const command = {
    folder: "",
    requiresApproval: false,
    audience: "everyone",
    audienceMembers: [],
    audienceRooms: [],
    enabled: true,
    agentId,
  };
  await asMira("POST", "/api/workspace/commands", {
    ...command,
    name: "deploy-staging",
    description: "Deploy a branch to staging, after someone approves it",
    template: "Deploy {text} to staging.",
    folder: "apps/api",
    requiresApproval: true,
  });
  await asMira("POST", "/api/workspace/commands", {
    ...command,
    name: "triage",
    description: "Sorts new issues by area and asks who owns them",
    template: "Triage the issues opened since yesterday.",
  });
  const notes = "Write release notes from merged pull requests, in our voice";
  await asMira("POST", "/api/skills", skillUpload("release-notes", notes));
  await asMira("POST", "/api/skills", skillUpload("release-notes", notes, " Then post them."));
  await asMira(
    "POST",
    "/api/skills",
    skillUpload("incident-review", "Timeline, impact and follow-ups, from the room's thread"),
  );
}

/** Settings › Skills & commands: the Skills page, the Commands page below it, and its editor. */
async function commandsScreens(pass) {
  const nav = await openSettings();
  await openEntry(nav, "Skills & commands");
  await waitForText(app, "v2 (2 versions)");
  await waitForText(app, "incident-review");
  await pass.screen("skills-page");

  await waitForText(app, "/deploy-staging");
  await inPage(
    app,
    `const heading = [...document.querySelectorAll("h2")].find((h) =>
       !hidden(h) && h.textContent.trim() === "Commands");
     heading.scrollIntoView({ block: "start" });`,
  );
  await pass.screen("commands-page");

  await press(app, "New command");
  await waitForElement(app, "dialog", "New command");
  await fill(app, "Name", "standup-notes");
  await fill(app, "Description", "Sums up yesterday in #eng");
  await paste("Instructions", "Sum up what happened in {room} yesterday, for {me}.");
  await pass.screen("commands-editor");
  await keys(Key.ESCAPE);
  await waitFor("the editor closed", async () => !(await find(app, "dialog", "New command")));
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the Commands and Skills screens hold their layout at ${name}`, async (t) => {
      await seedCommands();
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await commandsScreens(passOf(t, theme, size));
    });
  }
}

// ---- Apps ----

/** Waits until the test app in the shown app's frame has its session. */
async function appReady() {
  const frame = await waitFor("the app's frame", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("iframe.pm-appframe__frame")].find((f) => !hidden(f)) || null;`,
    ),
  );
  await app.driver.switchTo().frame(frame);
  try {
    await waitFor("the app's session", () =>
      app.driver.executeScript(
        `return document.getElementById("status")?.textContent === "Ready";`,
      ),
    );
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

/**
 * Opens a tab of the shown app's page and waits until what `selector` names shows in it with
 * `text`, and nothing is loading. The page is found afresh each time: its element is replaced
 * as its views change.
 */
async function appTab(name, selector, text) {
  await (await waitForElement(app, "tab", name)).click();
  await waitFor(`the ${name} tab with "${text}"`, () =>
    inPage(
      app,
      `const main = [...document.querySelectorAll("main")].find((m) =>
         !hidden(m) && m.getAttribute("aria-label") === "Apps");
       const part = main && [...main.querySelectorAll(arguments[0])].find((el) => !hidden(el));
       const shown = main ? main.innerText.replace(/\\s+/g, " ") : "";
       // Rows out of view may be skipped by innerText: their textContent is read.
       return !!part && part.textContent.replace(/\\s+/g, " ").includes(arguments[1]) &&
         !shown.includes("Loading…");`,
      selector,
      text,
    ),
  );
}

/**
 * The Apps directory and its New app dialog; the showcase's Release board with its App tab, its
 * data as a table, a board and a calendar, its Versions and Settings; the app beside the
 * conversation; the showcase's apps tab and its app cards.
 */
async function appsScreens(pass) {
  const views = await waitForElement(app, "navigation", "Views");
  if (!(await find(app, "button", "Apps", views))) await press(app, "More", { within: views });
  await press(app, "Apps", { within: views });
  const page = await mainPage("Apps");
  await loadedWith(page, "Release board");
  await pass.screen("apps-directory");

  await press(app, "New app", { within: page });
  await waitForElement(app, "dialog", "New app");
  await fill(app, "Name", "Launch tracker");
  await pass.screen("apps-new");
  await keys(Key.ESCAPE);
  await waitFor("New app closed", async () => !(await find(app, "dialog", "New app")));

  const tile = await waitFor("Release board's tile", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main .pm-apptile__button")].find((b) =>
         !hidden(b) && b.textContent.includes("Release board")) || null;`,
    ),
  );
  await tile.click();
  await waitForElement(app, "button", "Back to all apps");
  await appReady();
  await pass.screen("apps-page");

  await appTab("Data", ".pm-data-table", "Write the release notes");
  await pass.screen("apps-data-table");
  await appTab("Board", ".pm-data-board", "In progress");
  await pass.screen("apps-data-board");
  await appTab("Calendar", ".pm-data-calendar", "");
  await pass.screen("apps-data-calendar");
  await appTab("Versions", "section, div", "History");
  await pass.screen("apps-versions");
  await appTab("Settings", "section, div", "Who sees it");
  await pass.screen("apps-settings");

  await appTab("App", "iframe", "");
  await press(app, "Pop out beside the conversation", { within: await mainPage("Apps") });
  const panel = await waitForElement(app, "complementary", "App");
  await appReady();
  await pass.screen("apps-panel");
  await press(app, "Close", { within: panel });
  await waitFor("the panel closed", async () => !(await find(app, "complementary", "App")));

  await openConversation(showcase.roomId, "showcase");
  await press(app, "Apps in this conversation");
  await waitForText(app, /Apps in #?showcase/);
  await pass.screen("apps-conversation");
  await press(app, "Back to the conversation");

  await waitFor("an app card", () =>
    inPage(
      app,
      `const card = document.querySelector("main .pm-appcard");
       if (!card) return false;
       card.scrollIntoView({ block: "start" });
       return true;`,
    ),
  );
  await pass.screen("apps-cards");
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the Apps screens hold their layout at ${name}`, async (t) => {
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await appsScreens(passOf(t, theme, size));
    });
  }
}

/** Opens a part of Settings › Workspace as the rest of the client asks for it. */
const openWorkspaceSection = (section) =>
  inPage(
    app,
    `window.dispatchEvent(new CustomEvent("pellmora:open-settings",
       { detail: { tab: "workspace", workspaceSection: arguments[0] } }));`,
    section,
  );

/**
 * The Relays page with the showcase's relays, New relay, Install a relay and Settings ›
 * Connections; the showcase's pull request card, its details' Summary, Checks and Files, and
 * Ledger's pop-over card from its name.
 */
async function relaysScreens(pass) {
  await openWorkspaceSection("bots");
  await waitForElement(app, "heading", "Relays");
  const ledger = await waitForElement(app, "article", "Ledger", { ms: 20000 });
  await loadedWith(ledger, "Ledger");
  await pass.screen("relays-page");

  await press(app, "New relay");
  await waitForElement(app, "dialog", "New relay");
  await fill(app, "Name", "Deploy Bot");
  await pass.screen("relays-new");
  await keys(Key.ESCAPE);
  await waitFor("New relay closed", async () => !(await find(app, "dialog", "New relay")));
  await press(app, "Install from a link");
  await waitForElement(app, "dialog", "Install a relay");
  await pass.screen("relays-install");
  await keys(Key.ESCAPE);
  await waitFor(
    "Install a relay closed",
    async () => !(await find(app, "dialog", "Install a relay")),
  );

  await openWorkspaceSection("connections");
  await waitForElement(app, "heading", "Connections");
  await waitForText(app, "billing");
  await pass.screen("connections-section");

  const pull = showcase.ids.githubPull;
  const answer = await app.invoke("tray_open_main", {
    target: { kind: "message", roomId: showcase.roomId, messageId: pull, parentId: null },
  });
  assert.equal(answer.ok, true, answer.error);
  const card = await waitFor("the pull request's card", () =>
    inPage(
      app,
      `return document.querySelector('main .pm-msglist__row[data-message-id="' + arguments[0] +
         '"]');`,
      pull,
    ),
  );
  await settle(app);
  await pass.screen("event-card-pull");

  const details = await waitForElement(app, "button", "View details", { within: card });
  await heldStill(app, details, "View details");
  await details.click();
  const panel = await waitForElement(app, "complementary", "Pull request details");
  await loadedWith(panel, "Retry failed uploads");
  await pass.screen("event-details-summary");
  for (const [tab, text, screen] of [
    ["Checks", "failing", "event-details-checks"],
    ["Files", "docs/retry-timeline.png", "event-details-files"],
  ]) {
    await (await waitForElement(app, "tab", tab, { within: panel })).click();
    await loadedWith(panel, text);
    await pass.screen(screen);
  }
  await keys(Key.ESCAPE);
  await waitFor(
    "the details closed",
    async () => !(await find(app, "complementary", "Pull request details")),
  );

  const name = await waitFor("Ledger's name in the showcase", () =>
    inPage(
      app,
      `const name = document.querySelector('main .pm-msg__name[data-relay-id="relay-ledger"]');
       if (name) name.scrollIntoView({ block: "center" });
       return name;`,
    ),
  );
  await heldStill(app, name, "Ledger's name");
  await name.click();
  await waitForElement(app, "dialog", "Ledger, relay");
  await checkOnTop(pass, "relay's card", ".pm-relay-popover");
  await pass.screen("relay-popover");
  await keys(Key.ESCAPE);
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the relays, event and connections screens hold their layout at ${name}`, async (t) => {
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await relaysScreens(passOf(t, theme, size));
    });
  }
}

// The workspace pages of Settings by their sections, each with its heading.
const WORKSPACE_PAGES = [
  ["overview", "admin-overview", "Overview"],
  ["members", "admin-members", "Members"],
  ["invitations", "admin-invitations", "Invitations"],
  ["storage", "services-storage", "File storage"],
  ["email", "services-email", "Email"],
  ["transcription", "services-transcription", "Transcription"],
  ["memory", "services-memory", "Memory"],
  ["voice", "services-voice", "Voice calls"],
  ["emoji", "admin-emoji", "Custom emoji"],
  ["api", "admin-api-tokens", "API tokens"],
  ["audit", "admin-audit", "Audit and pause"],
];

/** Waits until the page shows `text` and nothing in it is still loading. */
const pageLoadedWith = (text) =>
  waitFor(`"${text}" loaded`, () =>
    inPage(
      app,
      `const shown = document.body.innerText.replace(/\\s+/g, " ");
       return shown.includes(arguments[0]) && !shown.includes("Loading…");`,
      text,
    ),
  );

/** Opens the Connections entry of that title and answers it once its panel has loaded. */
async function connectionEntry(key) {
  const entry = await waitFor(`the ${key} entry`, () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".pm-conn-entry")].find((e) =>
         e.querySelector(".pm-conn-entry__head")?.textContent.trim().startsWith(arguments[0])) ||
         null;`,
      key,
    ),
  );
  if (!(await inPage(app, `return arguments[0].hasAttribute("data-open");`, entry))) {
    const head = await inPage(
      app,
      `return arguments[0].querySelector(".pm-conn-entry__head");`,
      entry,
    );
    await inPage(app, `arguments[0].scrollIntoView({ block: "start" });`, head);
    await heldStill(app, head, `the ${key} entry's head`);
    await head.click();
  }
  await waitFor(`the ${key} panel`, () =>
    inPage(
      app,
      `const region = arguments[0].querySelector("[role=region]");
       return !!region && !region.innerText.includes("Loading…");`,
      entry,
    ),
  );
  await inPage(app, `arguments[0].scrollIntoView({ block: "start" });`, entry);
  return entry;
}

/**
 * Every workspace page of Settings the administration and services fill; a feed's panel and
 * the GitHub App's; #general's Follows and GitHub tabs; the profile's connected accounts.
 */
async function adminScreens(pass, general) {
  for (const [section, screen, heading] of WORKSPACE_PAGES) {
    await openWorkspaceSection(section);
    await waitForElement(app, "heading", heading, { ms: 20000 });
    await pageLoadedWith(heading);
    await pass.screen(screen);
  }
  await openWorkspaceSection("connections");
  await waitForElement(app, "heading", "Connections");
  await connectionEntry("Jira");
  await pass.screen("feeds-panel");
  await connectionEntry("GitHub");
  await pass.screen("github-app-panel");

  await keys(Key.ESCAPE);
  await waitForGeneral();
  for (const [service, tab] of [
    ["linear", "Follows"],
    ["github", "GitHub"],
  ]) {
    await inPage(
      app,
      `window.dispatchEvent(new CustomEvent("pellmora:room-" + arguments[0], { detail: arguments[1] }));`,
      service,
      general,
    );
    const dialog = await waitForElement(app, "dialog", "#general details");
    await waitFor(`the ${tab} tab`, () =>
      inPage(
        app,
        `const tab = [...arguments[0].querySelectorAll("[role=tab]")].find((t) =>
           t.textContent.startsWith(arguments[1]));
         return !!tab && tab.getAttribute("aria-selected") === "true" &&
           !arguments[0].innerText.includes("Loading…");`,
        dialog,
        tab,
      ),
    );
    await pass.screen(`room-${tab.toLowerCase()}-tab`);
    await keys(Key.ESCAPE);
    await waitFor(
      "room details closed",
      async () => !(await find(app, "dialog", "#general details")),
    );
  }

  await inPage(app, `document.querySelector("button.pm-user-button").click();`);
  const menu = await waitForElement(app, "menu", "Account and workspace");
  await (await waitForElement(app, "menuitem", "Your profile", { within: menu })).click();
  const heading = await waitForElement(app, "heading", "Connected accounts", { ms: 20000 });
  await inPage(app, `arguments[0].scrollIntoView({ block: "start" });`, heading);
  await pageLoadedWith("Bitbucket");
  await pass.screen("profile-connected-accounts");
}

for (const size of SIZES) {
  for (const theme of THEMES) {
    const name = `${size.width}×${size.height}, ${theme}`;
    test(`the workspace administration and integration screens hold their layout at ${name}`, async (t) => {
      await standin.control("PUT", "/_control/features", { enable: ["agent-memory"] });
      const state = await standin.control("GET", "/_control/state");
      const general = state.conversations.find(
        (c) => c.workspaceId === "w-atlas" && c.name === "general",
      );
      await startOver(theme, size);
      await signIn();
      await waitForGeneral();
      await adminScreens(passOf(t, theme, size), general.id);
    });
  }
}
