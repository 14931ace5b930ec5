// The Work view in the real program: a task's description written in rich text (typing, a
// heading by its keys, a link through Ctrl+K's link editor) is stored as the same Markdown the
// editor writes elsewhere, and a card dropped on another column of the board moves the task.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { chord, keys, startProgram } from "../session.mjs";
import {
  callAsMira,
  fill,
  press,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
} from "../standin.mjs";

const ENV = { MESA_SHADER_CACHE_DISABLE: "true" };
const PROJECT = "Launch site";
const WRITTEN = "Write the launch notes";
const DRAGGED = "Check the sign-up flow";

let standin;
let app;
let project;
const ids = {};

before(async () => {
  standin = await startStandin();
  await standin.control("PUT", "/_control/features", { enable: ["work-one", "projects"] });
  project = await standin.control("POST", "/_control/projects", {
    name: PROJECT,
    key: "LAUNCH",
    maintainer: "Mira",
  });
  for (const title of [WRITTEN, DRAGGED]) {
    const seeded = await standin.control("POST", "/_control/todos/seed", {
      member: "Mira",
      assignee: "Mira",
      project: PROJECT,
      title,
    });
    ids[title] = seeded.ids[0];
  }
  app = await startProgram({ env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

/** The Work view's page, opened from the sidebar. */
async function openWork() {
  const views = await waitForElement(app, "navigation", "Views");
  await press(app, "Work", { within: views });
  return waitFor("the Work view", () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".wk-page")].find((m) => !hidden(m)) || null;`,
    ),
  );
}

/** A task as the server keeps it. */
async function stored(id) {
  const call = await callAsMira(standin);
  const answer = await call("GET", `/api/todos/${id}`);
  return answer.todo ?? answer;
}

test("a description written in rich text is stored as Markdown", async () => {
  const page = await openWork();
  await (await waitForElement(app, "listitem", WRITTEN, { within: page })).click();
  const pane = await waitFor("the task's pane", () =>
    inPage(app, `return document.querySelector("aside.tp-pane[aria-label='Task']");`),
  );
  await press(app, "Add a description", { within: pane });
  // Writing opens the pane wide, with the rich editor focused on a click.
  const surface = await waitFor("the rich editor", () =>
    inPage(
      app,
      `return document.querySelector(".tp-sheet .pm-page-editor__surface [contenteditable=true]");`,
    ),
  );
  await surface.click();
  await keys(app, "Heading");
  await app.driver
    .actions()
    .keyDown(Key.CONTROL)
    .keyDown(Key.ALT)
    .sendKeys("2")
    .keyUp(Key.ALT)
    .keyUp(Key.CONTROL)
    .perform();
  await waitFor("the line a heading of level 2", () =>
    inPage(app, `return arguments[0].querySelector("h2")?.textContent === "Heading";`, surface),
  );
  await keys(app, Key.END, Key.ENTER, "text ");
  await chord(app, Key.CONTROL, "k");
  const dialog = await waitForElement(app, "dialog", "Add a link");
  await fill(app, "Text", "link");
  await fill(app, "Link", "https://example.com");
  await press(app, "Save", { within: dialog });
  await waitFor("the link in the text", () =>
    inPage(app, `return !!arguments[0].querySelector("a[href='https://example.com']");`, surface),
  );
  await press(app, "Done");
  // Done stores it and goes back to the side, where the description shows as written.
  await waitFor("the description shown beside the view", () =>
    inPage(
      app,
      `const text = document.querySelector("aside.tp-pane .tp-description__text");
       return !document.querySelector(".tp-sheet") && !!text &&
         text.querySelector("h2")?.textContent === "Heading" &&
         !!text.querySelector("a[href='https://example.com']");`,
    ),
  );
  assert.equal(
    (await stored(ids[WRITTEN])).notes,
    "## Heading\n\ntext [link](https://example.com)",
  );
});

// WebKitWebDriver can't carry a native drag to its drop: its pointer actions start one on the
// card (dragstart fires) but never reach GTK's drag session, so no dragenter, dragover or drop
// follows. The drag is played in the page instead, with one DataTransfer from dragstart to
// drop as WebKitGTK hands it between them, so the card's own handler fills it and the
// column's reads it.
const DRAG_CARD = `
  const [from, to] = arguments;
  const data = new DataTransfer();
  const fire = (el, type) => {
    const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
    el.dispatchEvent(event);
    return event.defaultPrevented;
  };
  fire(from, "dragstart");
  const carried = data.getData("text/x-task");
  fire(to, "dragenter");
  const accepted = fire(to, "dragover");
  const dropped = fire(to, "drop");
  fire(from, "dragend");
  return { carried, accepted, dropped };`;

test("a card dropped on another column moves the task", async () => {
  const page = await openWork();
  await press(app, "Projects", { within: page });
  await press(app, PROJECT, { within: page });
  await press(app, "Board", { within: page });
  const id = ids[DRAGGED];
  const columnOf = () =>
    inPage(
      app,
      `const card = document.querySelector(".pm-board__card[data-task-id='" + arguments[0] + "']");
       return card ? card.closest(".pm-board__column").getAttribute("aria-label") : null;`,
      id,
    );
  assert.equal(await waitFor("the card on the board", columnOf), "To do");
  const card = await inPage(
    app,
    `return document.querySelector(".pm-board__card[data-task-id='" + arguments[0] + "']");`,
    id,
  );
  const column = await inPage(
    app,
    `return document.querySelector(".pm-board__column[aria-label='In progress']");`,
  );
  await settle(app);
  await standin.control("POST", "/_control/recorded/clear");

  const drag = await inPage(app, DRAG_CARD, card, column);
  assert.deepEqual(
    drag,
    { carried: id, accepted: true, dropped: true },
    "the column takes the card",
  );
  await waitFor("the card in In progress", async () => (await columnOf()) === "In progress");
  const { calls } = await standin.control(
    "GET",
    `/_control/recorded?prefix=/api/todos/${id}/move&method=POST`,
  );
  assert.equal(calls.length, 1, "the drop asks the server to move it once");
  const task = await stored(id);
  assert.deepEqual(
    { stage: task.stage, statusId: task.statusId },
    { stage: "doing", statusId: `${project.id}-doing` },
  );
  // The column the drag passed over lets go of its highlight.
  assert.equal(
    await inPage(app, `return document.querySelectorAll(".pm-board__column[data-over]").length;`),
    0,
  );
});
