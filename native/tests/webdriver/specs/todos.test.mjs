// To-dos in the real program: the tray opens the page, the tray's counts follow a to-do made
// due today on the page, and a "No date" row is reordered by dragging it onto another.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { keys, startProgram } from "../session.mjs";
import { callAsMira, press, signIn, startStandin, waitFor, waitForElement } from "../standin.mjs";

// A zone where it is mid-morning now, so "Today" (17:00) is due later today, not overdue.
function morningZone() {
  let behind = new Date().getUTCHours() - 10;
  if (behind > 12) behind -= 24;
  if (behind < -14) behind += 24;
  return behind >= 0 ? `Etc/GMT+${behind}` : `Etc/GMT-${-behind}`;
}

const ENV = { MESA_SHADER_CACHE_DISABLE: "true", TZ: morningZone() };
const ERRANDS = ["Errand 1", "Errand 2", "Errand 3"];

let standin;
let app;

before(async () => {
  standin = await startStandin();
  // With the combined Work page on, to-dos live there; this is the workspace without it.
  await standin.control("PUT", "/_control/features", { disable: ["work-one"] });
  await standin.control("POST", "/_control/todos/seed", {
    member: "Mira",
    count: ERRANDS.length,
    title: "Errand",
  });
  app = await startProgram({ env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

/** The To-dos page's main element, once it shows. */
const todosPage = () =>
  waitFor("the To-dos page", () =>
    inPage(
      app,
      `return [...document.querySelectorAll("main[aria-label='To-dos']")].find((m) => !hidden(m)) || null;`,
    ),
  );

/** The titles of the "No date" section's rows, in the order shown. */
const noDateTitles = () =>
  inPage(
    app,
    `const list = document.querySelector("main [role=list][aria-label='To-dos']");
     const out = [];
     let inSection = false;
     for (const item of list.children) {
       const head = item.querySelector(".td-section__title");
       if (head) inSection = head.textContent.trim() === "No date";
       else if (inSection && item.classList.contains("td-row")) out.push(item.getAttribute("aria-label"));
     }
     return out;`,
  );

/** The to-do counts of the snapshot the page last gave the tray. */
async function trayTodos() {
  const state = await app.invoke("tray_state");
  assert.equal(state.ok, true, state.error);
  return state.value.snapshot?.todos ?? null;
}

test("the tray opens To-dos", async () => {
  const answer = await app.invoke("tray_open_main", { target: { kind: "todos" } });
  assert.equal(answer.ok, true, answer.error);
  await todosPage();
  await waitFor("the seeded to-dos", async () => (await noDateTitles()).length === ERRANDS.length);
});

test("the tray's counts follow a to-do added on the page and made due today", async () => {
  await todosPage();
  const before = await waitFor("the tray's to-do counts", trayTodos);
  assert.equal(before.open, ERRANDS.length);

  const add = await waitForElement(app, "field", "Add a to-do");
  await add.click();
  await keys(app, "Pay the printer", Key.ENTER);
  await waitFor("the tray counting the new to-do", async () => {
    const now = await trayTodos();
    return now.open === before.open + 1 && now.dueToday === before.dueToday;
  });

  await (await waitForElement(app, "listitem", "Pay the printer")).click();
  const pane = await waitFor("the to-do's pane", () =>
    inPage(app, `return document.querySelector("aside.td-pane[aria-label='To-do']");`),
  );
  await press(app, "Today", { within: pane });
  await waitFor(
    "the tray counting it due today",
    async () => {
      const now = await trayTodos();
      return now.dueToday === before.dueToday + 1 && now.overdue === before.overdue;
    },
    10000,
  );
  await keys(app, Key.ESCAPE);
});

// WebKitWebDriver can't carry a native drag to its drop: its pointer actions start one
// (dragstart fires) but never reach GTK's drag session, so no dragover or drop follows. The
// drag is played in the page instead, with one DataTransfer from dragstart to drop, as
// WebKitGTK hands it between them.
const DRAG_ROW = `
  const [from, to] = arguments;
  const data = new DataTransfer();
  const fire = (el, type) => {
    const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
    el.dispatchEvent(event);
    return event.defaultPrevented;
  };
  fire(from, "dragstart");
  fire(to, "dragenter");
  const accepted = fire(to, "dragover");
  const dropped = fire(to, "drop");
  fire(from, "dragend");
  return { accepted, dropped };`;

test("a No date row moves by dragging it onto another", async () => {
  await todosPage();
  // Seeded in one go they may share a creation time: take the order as shown.
  const shown = await waitFor("the seeded rows", async () => {
    const titles = await noDateTitles();
    return titles.length === ERRANDS.length ? titles : null;
  });
  const [first, middle, last] = shown;
  const wanted = [last, first, middle];
  await standin.control("POST", "/_control/recorded/clear");
  const row = (title) =>
    inPage(
      app,
      `const row = document.querySelector("main .td-row[aria-label='" + arguments[0] + "']");
       row.scrollIntoView({ block: "center" });
       return row;`,
      title,
    );
  const drag = await inPage(app, DRAG_ROW, await row(last), await row(first));
  assert.deepEqual(drag, { accepted: true, dropped: true }, "the row takes the drop");
  await settle(app);

  const { calls } = await standin.control(
    "GET",
    "/_control/recorded?prefix=/api/todos/reorder&method=POST",
  );
  assert.equal(calls.length, 1, "the drop asks the server to reorder once");
  await waitFor(`${last} first`, async () =>
    JSON.stringify(await noDateTitles()) === JSON.stringify(wanted) ? true : null,
  );
  // The server keeps the order: a fresh read lists them the same way.
  const call = await callAsMira(standin);
  const { todos } = await call("GET", "/api/todos");
  const order = todos
    .filter((t) => ERRANDS.includes(t.title))
    .sort((a, b) => (a.position ?? 0) - (b.position ?? 0))
    .map((t) => t.title);
  assert.deepEqual(order, wanted);
});
