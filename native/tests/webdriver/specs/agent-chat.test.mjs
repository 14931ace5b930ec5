// An agent's chat and memory in the real program, against the stand-in's chat seed: Scout's
// memory graph lays out and draws in WebKitGTK under the program's own page policy, its keys
// step and zoom, and a node dragged with the pointer stays where it was left across tabs; and
// "Copy chat as Markdown" reaches the X clipboard through the program, not the page.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

import { Key, Origin } from "selenium-webdriver";

import { inPage, inkColumns, settle, windowPicture } from "../layout.mjs";
import { turnOffPageClipboard } from "../clipboard.mjs";
import { keys, startProgram, withTimeout } from "../session.mjs";
import {
  find,
  openAgentSection,
  press,
  readAsMira,
  signIn,
  startStandin,
  toastAfter,
  waitFor,
  waitForElement,
} from "../standin.mjs";

const run = promisify(execFile);

// Without it a web process would still be writing its shader cache while a session's folders
// are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
// The Markdown's times are read in one zone, whatever this machine's is.
const ZONE = { TZ: "UTC", LANG: "C.UTF-8", LC_ALL: "" };
const WINDOW = { width: 1280, height: 800 };

// What the graph draws of the chat seed by default (conversations, people and places on,
// replaced and expired off): Scout's 29 live memories but the expired code freeze; its 8
// episodes; Mira, Tomás and Nelka (who added memories, are named or took part) and Quill (named
// in "Quill's icon export script…"); and #general, #releases and Mira's chat with Scout (the
// chat with Quill is in no conversation here).
const GRAPH_LABEL =
  "Scout's memory as a graph: 28 memories, 8 conversations, 4 people, 3 places. " +
  "Arrow keys step through it; Enter shows what something connects to.";
const GRAPH_NODES = 28 + 8 + 4 + 3;

let standin;

before(async () => {
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
});

/** The stand-in afresh with Scout's chat, history and memory; answers the seed's ids. */
async function seedChat() {
  await standin.reset();
  return standin.control("POST", "/_control/agents/chat-seed", {});
}

/** Starts the program at a known size, signed in as Mira. */
async function signedIn(t) {
  const app = await startProgram({ env: { ...QUIET, ...ZONE } });
  t.after(() => app.kill());
  await app.waitForPage();
  await app.driver.manage().window().setRect(WINDOW);
  await signIn(app, standin);
  return app;
}

/** Opens Scout's "Memory" section: a tab beside the others, or a choice of the select. */
async function openMemory(app) {
  await waitForElement(app, "heading", "Scout");
  // The sections measure their room once drawn, and may turn into the select then.
  await settle(app);
  await openAgentSection(app, "Scout", "Memory");
  await waitForElement(app, "tablist", "Scout's memory");
}

/** The graph's canvas once it shows nodes, scrolled to the middle of the window. */
const shownGraph = (app) =>
  waitFor("the graph drawn", () =>
    inPage(
      app,
      `const svg = [...document.querySelectorAll("svg[role=listbox]")].find((el) => !hidden(el));
       if (!svg || !svg.querySelector("[role=option]")) return null;
       svg.scrollIntoView({ block: "center", behavior: "instant" });
       return svg;`,
    ),
  );

/** Opens Settings › Agents › Scout › Memory and its "Graph" tab; answers the canvas. */
async function openGraph(app) {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "Agents", { within: nav });
  await press(app, "Scout", { within: nav });
  await openMemory(app);
  await memoryTab(app, "Graph");
  return shownGraph(app);
}

async function memoryTab(app, name) {
  const tabs = await waitForElement(app, "tablist", "Scout's memory");
  await (await waitForElement(app, "tab", name, { within: tabs })).click();
}

// Where the drawing stands: its label, the zoom's scale, and each node: its transform and the
// middle of its shape (not of its label) in the window and within the canvas.
const GRAPH_STATE = `
  const svg = arguments[0];
  const box = svg.getBoundingClientRect();
  const view = svg.querySelector(":scope > g");
  const scale = Number((/scale\\(([\\d.]+)\\)/.exec(view.getAttribute("transform") || "") || [])[1]);
  const nodes = [...svg.querySelectorAll("[role=option]")].map((el) => {
    const shape = el.querySelector(".pm-graph__dot, .pm-graph__box, .pm-graph__face, .pm-graph__pill");
    const r = shape.getBoundingClientRect();
    const x = r.left + r.width / 2;
    const y = r.top + r.height / 2;
    return { name: el.getAttribute("aria-label"), transform: el.getAttribute("transform"),
      x, y, onCanvas: { x: x - box.left, y: y - box.top } };
  });
  const active = svg.getAttribute("aria-activedescendant");
  return JSON.stringify({
    label: svg.getAttribute("aria-label"),
    canvas: { x: box.left, y: box.top, width: box.width, height: box.height },
    scale,
    nodes,
    active: active ? document.getElementById(active)?.getAttribute("aria-label") : null,
    tooltip: [...document.querySelectorAll("[role=tooltip]")].filter((el) => !hidden(el))
      .map((el) => el.textContent.replace(/\\s+/g, " ").trim()),
  });`;

const graphState = async (app, svg) => JSON.parse(await inPage(app, GRAPH_STATE, svg));
const nodeNamed = async (app, svg, name) =>
  (await graphState(app, svg)).nodes.find((n) => n.name === name);

// Sets window.__graphStill once the drawing has held still for 10 animation frames in a row:
// the simulation, which moves the nodes on every frame it ticks, has ended. Frames, not time:
// under Xvfb this engine's frames come unevenly, at times only a few a second.
const WATCH_STILL = `
  const svg = arguments[0];
  const shape = () => [...svg.querySelectorAll("[role=option]")]
    .map((el) => el.getAttribute("transform")).join(" ");
  window.__graphStill = false;
  let last = shape();
  let still = 0;
  const frame = () => {
    const now = shape();
    still = now === last ? still + 1 : 0;
    last = now;
    if (still >= 10) window.__graphStill = true;
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

async function holdsStill(app, svg) {
  await inPage(app, WATCH_STILL, svg);
  // A drag's reheat runs a few hundred ticks, at this engine's slow frames here.
  await waitFor("the graph holding still", () => inPage(app, "return window.__graphStill;"), 60000);
}

test("Scout's memory graph lays out and draws in WebKitGTK, steps and zooms with keys, and keeps a dragged node", async (t) => {
  await seedChat();
  const app = await signedIn(t);
  const svg = await openGraph(app);
  await settle(app);

  await t.test("it is laid out and drawn, and its label counts the seed", async () => {
    const state = await graphState(app, svg);
    assert.equal(state.label, GRAPH_LABEL);
    assert.equal(state.nodes.length, GRAPH_NODES);
    // Laid out: every node somewhere of its own, and fitted inside the canvas.
    const places = new Set(state.nodes.map((n) => n.transform));
    assert.equal(places.size, state.nodes.length, "no two nodes share a place");
    const { width, height } = state.canvas;
    for (const { name, transform, onCanvas } of state.nodes) {
      assert.match(transform, /^translate\(-?[\d.e-]+,-?[\d.e-]+\)$/, name);
      assert.ok(
        onCanvas.x >= 0 && onCanvas.x <= width && onCanvas.y >= 0 && onCanvas.y <= height,
        `${name} at ${Math.round(onCanvas.x)},${Math.round(onCanvas.y)} of a ${width}×${height} canvas`,
      );
    }
    // Drawn: the canvas's picture has ink across much of its width, not only its frame.
    const ink = inkColumns(await windowPicture(app), state.canvas);
    const inked = ink.filter(Boolean).length;
    assert.ok(inked > ink.length / 3, `only ${inked} of ${ink.length} columns hold ink`);
  });

  await t.test("arrow keys step through it, Enter selects and + zooms in", async () => {
    await inPage(app, `arguments[0].focus({ preventScroll: true });`, svg);
    // The most recalled memory comes first, then the next; Up from the first wraps.
    const first =
      "Fact, core: The app lives in ~/code/app: the desktop shell is in native/ and the web client in web/.";
    await keys(app, Key.ARROW_RIGHT);
    await waitFor("the first memory reached", async () => {
      const state = await graphState(app, svg);
      return state.active === first && state.tooltip.some((s) => s.includes("recalled 44 times"));
    });
    await keys(app, Key.ARROW_DOWN);
    await waitFor(
      "the next memory reached",
      async () =>
        (await graphState(app, svg)).active ===
        "Decision, core: Releases go out on Thursdays after the 14:00 check-in; nothing ships on a Friday.",
    );
    await keys(app, Key.ARROW_UP, Key.ARROW_UP);
    const state = await graphState(app, svg);
    assert.equal(state.active, state.nodes.at(-1).name, "Up from the first wraps to the end");
    await keys(app, Key.HOME, Key.ENTER);
    await waitFor("the selection's details", () =>
      inPage(
        app,
        `const panel = document.querySelector("aside[aria-label='What it connects to']");
         return !!panel && panel.textContent.includes(arguments[0]);`,
        "It has no source to show: it was kept from before memory was kept per person.",
      ),
    );
    await keys(app, Key.ESCAPE);
    await waitFor("the selection cleared", () =>
      inPage(app, `return !!document.querySelector("aside[aria-label='What it connects']");`),
    );

    const fitted = (await graphState(app, svg)).scale;
    assert.ok(fitted >= 0.3 && fitted <= 1.4, `fitted at ${fitted}`);
    await keys(app, "+");
    await waitFor(
      "the zoom at 1.3 times the fit",
      async () => Math.abs((await graphState(app, svg)).scale - fitted * 1.3) < 1e-3,
    );
  });

  await t.test("a node dragged with the pointer stays where it was left across tabs", async () => {
    const name = "Huddle “Release sync”";
    await inPage(
      app,
      `arguments[0].scrollIntoView({ block: "center", behavior: "instant" });`,
      svg,
    );
    await holdsStill(app, svg);
    const from = await nodeNamed(app, svg, name);
    const square = await inPage(
      app,
      `return [...arguments[0].querySelectorAll("[role=option]")]
         .find((el) => el.getAttribute("aria-label") === arguments[1]).querySelector("rect");`,
      svg,
      name,
    );
    const by = { x: 70, y: 45 };
    await app.driver
      .actions()
      .move({ origin: square })
      .press()
      .move({ origin: Origin.POINTER, x: 10, y: 5, duration: 50 })
      .move({ origin: Origin.POINTER, x: by.x - 10, y: by.y - 5, duration: 150 })
      .perform();
    // While held, it is under the pointer.
    await waitFor("the node under the pointer", async () => {
      const held = await nodeNamed(app, svg, name);
      return Math.hypot(held.x - (from.x + by.x), held.y - (from.y + by.y)) < 3;
    });
    await app.driver.actions().release().perform();
    await holdsStill(app, svg);
    const left = await nodeNamed(app, svg, name);
    assert.ok(
      Math.hypot(left.x - from.x, left.y - from.y) > 30,
      `it went back: from ${JSON.stringify(from.onCanvas)} to ${JSON.stringify(left.onCanvas)}`,
    );

    await memoryTab(app, "Memories");
    await waitFor("the graph gone", async () => !(await find(app, "listbox", "Scout's memory")));
    await memoryTab(app, "Graph");
    const again = await shownGraph(app);
    const back = await nodeNamed(app, again, name);
    assert.equal(back.transform, left.transform);
    assert.ok(
      Math.hypot(back.onCanvas.x - left.onCanvas.x, back.onCanvas.y - left.onCanvas.y) < 1,
      `it moved from ${JSON.stringify(left.onCanvas)} to ${JSON.stringify(back.onCanvas)}`,
    );
  });
  assert.equal(await app.stop(), 0);
});

/** "h:mm AM" in UTC, the zone the program runs in here. */
function clock(iso) {
  const d = new Date(iso);
  const h = d.getUTCHours();
  return `${h % 12 || 12}:${String(d.getUTCMinutes()).padStart(2, "0")} ${h < 12 ? "AM" : "PM"}`;
}

test("Copy chat as Markdown puts the chat on the X clipboard through the program", async (t) => {
  const { chatId } = await seedChat();
  const app = await signedIn(t);
  const agents = await waitForElement(app, "region", "Agents");
  await press(app, "Scout", { within: agents });
  const view = await waitFor("Scout's chat", () =>
    inPage(app, `return document.querySelector("main[aria-label='Conversation Scout']");`),
  );
  await press(app, "What can you help me with?", { within: view });

  const question = await waitFor("the starter's run", async () => {
    const { runs } = await standin.control("GET", "/_control/runs");
    return runs.find((r) => r.roomId === chatId) ?? null;
  });
  // Markdown, a name with an accent and an emoji: the clipboard must carry them as written.
  const answer =
    "Release notes, mostly — and **short summaries** for Tomás. 🚀\n\n- drafts\n- checks";
  await standin.control("PATCH", `/_control/runs/${question.id}`, { status: "running" });
  await standin.control("POST", `/_control/runs/${question.id}/reply`, { body: answer });
  await waitFor("the answer shown", () =>
    inPage(
      app,
      `return [...arguments[0].querySelectorAll("strong")].some((el) => el.textContent === "short summaries");`,
      view,
    ),
  );

  // The page's own ways to copy are gone: only the program's clipboard is left.
  await turnOffPageClipboard(app);
  await press(app, "Share", { within: view });
  const menu = await waitForElement(app, "menu", "Share");
  const copy = await waitForElement(app, "menuitem", "Copy chat as Markdown", { within: menu });
  await toastAfter(app, "Chat copied as Markdown", () => copy.click());

  const messages = await (await readAsMira(standin))(`/api/rooms/${chatId}/messages`);
  assert.deepEqual(
    messages.map((m) => m.body),
    ["What can you help me with?", answer],
  );
  const lines = [];
  let label = null;
  for (const m of messages) {
    const shown = `Today, ${clock(m.createdAt)}`;
    if (shown !== label) lines.push(`## ${shown}`);
    label = shown;
    lines.push("", `**${m.body === answer ? "Scout" : "Mira Okafor"}** · ${clock(m.createdAt)}`);
    lines.push(m.body);
  }
  const { stdout } = await run("xclip", ["-selection", "clipboard", "-o"], { timeout: 5000 });
  const [title, copied, ...rest] = stdout.split("\n");
  assert.equal(title, "# Private chat with Scout (@scout)");
  assert.match(copied, /^_Atlas · copied Today, \d{1,2}:\d{2} [AP]M_$/);
  assert.equal(rest.join("\n"), `${lines.join("\n")}\n`);
  assert.equal(await app.stop(), 0);
});
