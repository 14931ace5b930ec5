// The stand-in team server for specs that drive the real program against a server, and the
// few page helpers they need to sign in through the UI:
//
//   const standin = await startStandin();
//   t.after(() => standin.stop());
//   await standin.reset();                      // back to the seeded data
//   const app = await startProgram();
//   t.after(() => app.kill());
//   await signIn(app, standin);                 // mira@example.com, through the screens
//   await waitForText(app, "Atlas");
//
// Elements are found the way a person finds them: a field by its label, a button by its
// name (aria-label, else its text). Every wait has a limit and says what it waited for.

import { spawn } from "node:child_process";
import { dirname, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { MACHINE_MS, waitFor, withTimeout } from "./session.mjs";

export { waitFor };

const here = dirname(fileURLToPath(import.meta.url));
const STANDIN_DIR = resolve(here, "../../../tools/standin");
// The stand-in's first line of output; its shape is kept for test fixtures.
const READY = /listening on (http:\/\/\S+)/;

/** The seeded people's password. */
export const STANDIN_PASSWORD = "standin-password";
/** The seeded person the specs sign in as. */
export const STANDIN_EMAIL = "mira@example.com";

/** Mira's stand-in as the server names it, and the plan a new one starts from. */
export const STAND_IN = "Mira's stand-in";
export const STAND_IN_PLAN = {
  mode: "away",
  waitMinutes: 30,
  places: ["room_mentions", "dms", "group_dms", "threads"],
  instructions: "",
  awayNote: "",
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Starts the stand-in team server on a free port of 127.0.0.1.
 *
 * Answers {url, control(method, path, body), reset(), seed(body), stop(), output}:
 * `control` calls its test-control API (paths under /_control/) and answers the reply's
 * JSON, throwing on a refusal; `output` collects what it wrote to standard error.
 */
export async function startStandin({ verbose = false } = {}) {
  const args = ["--import", "tsx", "src/main.ts", "--port", "0"];
  if (verbose) args.push("--verbose");
  const child = spawn(process.execPath, args, {
    cwd: STANDIN_DIR,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output = [];
  child.stderr.on("data", (d) => output.push(d.toString()));

  let url;
  try {
    url = await withTimeout(
      new Promise((done, fail) => {
        child.once("error", fail);
        child.once("exit", (code) =>
          fail(new Error(`The stand-in server exited (${code}):\n${output.join("")}`)),
        );
        createInterface({ input: child.stdout }).on("line", (line) => {
          const match = READY.exec(line);
          if (match) done(match[1]);
        });
      }),
      MACHINE_MS,
      "Starting the stand-in server",
    );
  } catch (error) {
    child.kill("SIGKILL");
    throw error;
  }
  // Keep reading so a chatty stand-in never blocks on a full pipe.
  child.stdout.resume();

  const control = async (method, path, body) => {
    const response = await fetch(url + path, {
      method,
      headers: method === "GET" ? undefined : { "Content-Type": "application/json" },
      body: method === "GET" ? undefined : JSON.stringify(body ?? {}),
      signal: AbortSignal.timeout(10000),
    });
    const reply = await response.json().catch(() => null);
    if (!response.ok) {
      throw new Error(
        `Stand-in control ${method} ${path}: ${response.status} ${JSON.stringify(reply)}`,
      );
    }
    return reply;
  };

  return {
    url,
    output,
    control,
    /** Back to the seeded data, with no planned failures and no sockets. */
    reset: () => control("POST", "/_control/reset"),
    /** Adds users and workspaces; answers their ids. */
    seed: (body) => control("POST", "/_control/seed", body),
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null || child.signalCode !== null) {
          done();
          return;
        }
        const force = setTimeout(() => child.kill("SIGKILL"), 5000);
        child.once("exit", () => {
          clearTimeout(force);
          done();
        });
        child.kill("SIGTERM");
      }),
  };
}

// Runs in the page: the first visible element that matches, by role and accessible name.
// Roles: "field" (a control found by its label's text), "button", "link", "heading",
// "navigation", "menuitem", "tab", "region" (a named section), "listitem", or any other role
// attribute.
// A name that matches exactly wins over one that only contains it (an entry's name may carry
// a count after it); a field's label must match exactly. `within` narrows the search to an
// element.
const FIND = `
  const [role, name, within] = arguments;
  const root = within || document;
  const visible = (el) => !!el && el.getClientRects().length > 0 &&
    getComputedStyle(el).visibility !== "hidden";
  const text = (el) => (el.textContent || "").replace(/\\s+/g, " ").trim();
  const nameOf = (el) => {
    const label = el.getAttribute("aria-label");
    if (label) return label.trim();
    const by = el.getAttribute("aria-labelledby");
    if (by) {
      return by.split(/\\s+/).map((id) => document.getElementById(id))
        .filter(Boolean).map(text).join(" ").trim();
    }
    return text(el);
  };
  if (role === "field") {
    for (const label of root.querySelectorAll("label")) {
      if (text(label) !== name) continue;
      const control = label.control ||
        (label.htmlFor && document.getElementById(label.htmlFor));
      if (visible(control)) return control;
    }
    for (const el of root.querySelectorAll("input, textarea, select")) {
      if (el.getAttribute("aria-label") === name && visible(el)) return el;
    }
    return null;
  }
  const selectors = {
    button: "button, [role=button]",
    link: "a[href], [role=link]",
    heading: "h1, h2, h3, h4, h5, h6, [role=heading]",
    navigation: "nav, [role=navigation]",
    menuitem: "[role=menuitem], [role=menuitemradio], [role=menuitemcheckbox]",
    tab: "[role=tab]",
    region: "section[aria-label], section[aria-labelledby], [role=region]",
    list: "ul, ol, [role=list]",
    complementary: "aside, [role=complementary]",
    listitem: "li, [role=listitem]",
    article: "article, [role=article]",
  };
  const selector = selectors[role] || "[role=" + role + "]";
  const shown = [...root.querySelectorAll(selector)].filter(visible);
  return shown.find((el) => nameOf(el) === name) ||
    shown.find((el) => nameOf(el).includes(name)) || null;`;

/** Finds an element by role and accessible name now; null when there is none. */
export function find(app, role, name, within = null) {
  return withTimeout(
    app.driver.executeScript(FIND, role, name, within),
    MACHINE_MS,
    `Looking for the ${role} "${name}"`,
  );
}

/** Waits for an element by role and accessible name and answers it. */
export function waitForElement(app, role, name, { within = null, ms = MACHINE_MS } = {}) {
  return waitFor(`The ${role} "${name}" showing`, () => find(app, role, name, within), ms);
}

/**
 * Waits until the page's visible text contains `text` (a string or a RegExp), with runs of
 * white space read as one space.
 */
export function waitForText(app, text, ms = MACHINE_MS) {
  return waitFor(
    `The text ${text instanceof RegExp ? text : JSON.stringify(text)} showing`,
    async () => {
      const shown = (await app.driver.executeScript("return document.body.innerText;")).replace(
        /\s+/g,
        " ",
      );
      return text instanceof RegExp ? text.test(shown) : shown.includes(text);
    },
    ms,
  );
}

// Notes the text of every toast as it comes; `__toastsSeen` starts empty on each call.
const WATCH_TOASTS = `
  window.__toastsSeen = [];
  if (window.__toastWatch) return;
  window.__toastWatch = new MutationObserver(() => {
    for (const el of document.querySelectorAll(".pm-toast")) {
      if (!window.__toastsSeen.includes(el.textContent)) window.__toastsSeen.push(el.textContent);
    }
  });
  window.__toastWatch.observe(document.body, { childList: true, subtree: true, characterData: true });
`;

/**
 * Notes every toast from here on. A toast stays 4 s, and on a busy machine that can pass between
 * two looks at the page, so a test that waits for one notes them before the action.
 */
export async function watchToasts(app) {
  await withTimeout(app.driver.executeScript(WATCH_TOASTS), MACHINE_MS, "Watching for toasts");
}

/**
 * Waits for a toast noted since `watchToasts`: one containing `text`, or with `exact`, one
 * reading just `text` (spaces run together).
 */
export async function toastSeen(app, text, { exact = false } = {}) {
  await waitFor(`The toast ${JSON.stringify(text)}`, () =>
    withTimeout(
      app.driver.executeScript(
        `const [text, exact] = arguments;
         return window.__toastsSeen.some((seen) =>
           exact ? seen.replace(/\\s+/g, " ").trim() === text : seen.includes(text));`,
        text,
        exact,
      ),
      MACHINE_MS,
      "Reading the toasts",
    ),
  );
}

/** Does `act`, then waits for its toast (see `toastSeen`). */
export async function toastAfter(app, text, act, options) {
  await watchToasts(app);
  await act();
  await toastSeen(app, text, options);
}

/** Types into the field with this label, after emptying it. */
export async function fill(app, label, value) {
  const field = await waitForElement(app, "field", label);
  await field.clear();
  await field.sendKeys(value);
}

/** Presses the button with this name once it shows and can be pressed. */
export async function press(app, name, options = {}) {
  const button = await waitForElement(app, "button", name, options);
  await waitFor(`The button "${name}" enabled`, () => button.isEnabled());
  await button.click();
}

/**
 * Presses a two-step button and confirms it. A button stays armed for a few seconds, and on a
 * busy machine two presses through the driver can take longer than that; so the second press
 * comes from inside the page, as soon as the button shows it is armed.
 */
export async function pressToConfirm(app, name, options = {}) {
  const button = await waitForElement(app, "button", name, options);
  await waitFor(`The button "${name}" enabled`, () => button.isEnabled());
  await button.click();
  const confirm = `
    const [button, done] = arguments;
    const go = () => {
      if (!button.hasAttribute("data-armed")) return false;
      button.click();
      done(true);
      return true;
    };
    if (go()) return;
    const watch = new MutationObserver(() => go() && watch.disconnect());
    watch.observe(button, { attributes: true, attributeFilter: ["data-armed"] });`;
  await withTimeout(
    app.driver.executeAsyncScript(confirm, button),
    MACHINE_MS,
    `The button "${name}" armed`,
  );
}

// What the page reports from the moment it is installed: policy violations, uncaught errors
// and rejections, and every worker it starts (its address, type, and how many messages and
// errors came back from it). Frames are counted per load: a refresh would load one again.
const WATCH = `
  if (window.__watch) return;
  const watch = { violations: [], errors: [], workers: [], frames: [] };
  window.__watch = watch;
  document.addEventListener("securitypolicyviolation", (e) =>
    watch.violations.push(e.violatedDirective + " " + e.blockedURI), true);
  window.addEventListener("error", (e) =>
    watch.errors.push(String(e.message || e.error)), true);
  window.addEventListener("unhandledrejection", (e) =>
    watch.errors.push("rejected: " + String(e.reason && (e.reason.message || e.reason))));
  // Frames don't bubble their load; a capturing listener sees each one.
  const loads = new WeakMap();
  document.addEventListener("load", (e) => {
    if (e.target instanceof HTMLIFrameElement) {
      const n = (loads.get(e.target) || 0) + 1;
      loads.set(e.target, n);
      watch.frames.push({ title: e.target.title, n,
        inViewer: !!e.target.closest("[role=dialog]") });
    }
  }, true);
  const Native = window.Worker;
  window.Worker = class extends Native {
    constructor(url, options) {
      super(url, options);
      const seen = { url: String(new URL(url, location.href)), type: options && options.type,
        messages: 0, errors: 0 };
      watch.workers.push(seen);
      this.addEventListener("message", () => seen.messages++);
      this.addEventListener("error", () => seen.errors++);
    }
  };`;

/**
 * Starts watching the loaded page (see WATCH): from then on `watched(app)` answers
 * {violations, errors, workers, frames}, or null once the page has been reloaded.
 */
export function watchPage(app) {
  return withTimeout(app.driver.executeScript(WATCH), 10000, "Watching the page");
}

/** What the page reported since `watchPage`; null when it has been reloaded since. */
export async function watched(app) {
  return JSON.parse(
    await withTimeout(
      app.driver.executeScript("return JSON.stringify(window.__watch || null);"),
      10000,
      "Reading what the page reported",
    ),
  );
}

/**
 * Mira's REST calls to the stand-in, for setting up what the UI would take long to make:
 * signs in once and answers `call(method, path, body)`, which answers the reply's JSON and
 * throws on a refusal.
 */
export function callAsMira(standin) {
  return callAs(standin, STANDIN_EMAIL);
}

/** The same as callAsMira, for another seeded person of Atlas. */
export async function callAs(standin, email) {
  const login = await fetch(`${standin.url}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: STANDIN_PASSWORD }),
  });
  const { token } = await login.json();
  return async (method, path, body) => {
    const response = await fetch(standin.url + path, {
      method,
      headers: {
        Authorization: `Bearer ${token}`,
        "X-Workspace-Id": "w-atlas",
        ...(body === undefined ? {} : { "Content-Type": "application/json" }),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) {
      throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
    }
    return response.json();
  };
}

/**
 * Mira's REST reads from the stand-in, for checking what the program stored: signs in once and
 * answers a GET that answers the reply's JSON.
 */
export async function readAsMira(standin) {
  const call = await callAsMira(standin);
  return (path) => call("GET", path);
}

// Runs in the page: the name of the section an agent's page shows, from its selected tab, or
// from the sections' select when the page is too narrow for the tabs; null before either.
const SHOWN_SECTION = `
  const [page, label] = arguments;
  const visible = (el) => el.getClientRects().length > 0 &&
    getComputedStyle(el).visibility !== "hidden";
  const named = (selector) => [...page.querySelectorAll(selector)]
    .find((el) => el.getAttribute("aria-label") === label && visible(el));
  const tabs = named("[role=tablist]");
  const shown = tabs
    ? tabs.querySelector("[role=tab][aria-selected=true] .pm-section-nav__label")
    : named("button.pm-select")?.querySelector(".pm-select__value");
  return shown ? shown.textContent.replace(/\\s+/g, " ").trim() : null;`;

/** The section the agent's settings page `page` shows ("Overview"), or null. */
export function shownSection(app, page, agent) {
  return withTimeout(
    app.driver.executeScript(SHOWN_SECTION, page, `${agent}'s settings`),
    10000,
    `Reading ${agent}'s section`,
  );
}

/**
 * Opens a section of the agent's settings page that shows now: its tab, or when the page is
 * narrow the sections' select's option. Answers the page.
 */
export async function openAgentSection(app, agent, section) {
  const page = await waitForElement(app, "region", `${agent} settings`);
  const label = `${agent}'s settings`;
  const tabs = await find(app, "tablist", label, page);
  if (tabs) {
    await (await waitForElement(app, "tab", section, { within: tabs })).click();
  } else {
    await press(app, label, { within: page });
    // A long list scrolls inside its popover: the option must be in view to take a click.
    const option = await waitForElement(app, "option", section);
    await withTimeout(
      app.driver.executeScript(`arguments[0].scrollIntoView({ block: "nearest" });`, option),
      10000,
      `Showing the "${section}" option`,
    );
    await option.click();
  }
  await waitFor(`${agent}'s "${section}" open`, async () => {
    const shown = await shownSection(app, page, agent);
    if (!shown?.startsWith(section)) throw new Error(`it shows ${JSON.stringify(shown)}`);
    return true;
  });
  return page;
}

/**
 * Signs the program's main page in to the stand-in through the connect and sign-in screens,
 * and waits until the workspace shows. `app` is a session from startProgram.
 */
export async function signIn(
  app,
  standin,
  { email = STANDIN_EMAIL, password = STANDIN_PASSWORD } = {},
) {
  await app.waitForPage();
  await waitForElement(app, "heading", "Connect to your server", { ms: MACHINE_MS });
  await fill(app, "Server address", standin.url);
  await press(app, "Connect");
  await waitForElement(app, "heading", "Sign in");
  await fill(app, "Email", email);
  await fill(app, "Password", password);
  await press(app, "Sign in");
  await waitForElement(app, "button", "Switch workspace", { ms: MACHINE_MS });
}

/**
 * An ended huddle in `room` whose notes Tomás's app took: `lines` said by him, and `body` as
 * the notes the server wrote. Voice is on only while the notes are taken. Answers the huddle.
 */
export async function seedHuddleNotes(standin, { room, lines, body }) {
  await standin.control("PUT", "/_control/capabilities", { huddles: true, voice: true });
  const { huddle } = await standin.control("POST", "/_control/huddles/ring", {
    as: "Tomás",
    room,
    people: [],
  });
  const tomas = await callAs(standin, "tomas@example.com");
  const members = await tomas("GET", "/api/members");
  const speaker = members.find((m) => m.displayName.startsWith("Tomás")).id;
  const path = `/api/huddles/${huddle.id}/notes`;
  await tomas("POST", path, {});
  const at = new Date().toISOString();
  await tomas("POST", `${path}/lines`, {
    lines: lines.map((text, i) => ({ id: `seed:${i}`, speaker, text, startedAt: at, endedAt: at })),
  });
  await standin.control("POST", `/_control/huddles/${huddle.id}/notes/write`, { body });
  await standin.control("POST", `/_control/huddles/${huddle.id}/end`, {});
  await standin.control("PUT", "/_control/capabilities", { voice: false });
  return huddle;
}
