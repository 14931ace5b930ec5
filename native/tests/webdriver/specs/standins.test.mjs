// Mira's stand-in in the real program: she adds a stand-in time for tomorrow 9:00 AM to
// 5:00 PM with the date-and-time pickers, as a person does (the calendar's day after today,
// then the times from their lists), and the time's row reads "Tomorrow, 9:00 AM – 5:00 PM" with
// plain spaces. WebKit's Intl puts a narrow no-break space before AM and PM; the row is built on
// the client's own US time format, so none may come through.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage } from "../layout.mjs";
import { startProgram } from "../session.mjs";
import {
  callAsMira,
  find,
  openAgentSection,
  press,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
  watchPage,
  watched,
  STAND_IN,
  STAND_IN_PLAN as PLAN,
} from "../standin.mjs";

const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
const WINDOW = { width: 1280, height: 800 };

let standin;

before(async () => {
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Tomorrow at `hour` o'clock on this machine's clock, which is the program's "now" too. */
function tomorrowAt(hour) {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, hour);
}

/** The spaces of `text` other than the plain one, as "U+202F" and the like. */
const oddSpaces = (text) =>
  [...text]
    .filter((c) => /\s/u.test(c) && c !== " ")
    .map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}`);

/**
 * Sets one of the editor's date-and-time pickers (its group is named `label`) to tomorrow at
 * `time` ("9:00 AM"): opens the calendar and clicks the day after today, then opens the time
 * list and clicks the time. Answers the times the list offered.
 */
async function pickTomorrow(app, editor, label, time) {
  const group = await waitForElement(app, "group", label, { within: editor });
  await press(app, "Choose Day from a calendar", { within: group });
  const calendar = await waitFor("the calendar open", () =>
    inPage(
      app,
      `return [...document.querySelectorAll(".pm-date-pop[role=dialog]")].find((d) => !hidden(d))
         || null;`,
    ),
  );
  // The grid lists its days in order, the next month's first ones after this month's last.
  const day = await inPage(
    app,
    `const days = [...arguments[0].querySelectorAll(".pm-calendar__day")];
     const today = days.findIndex((d) => d.hasAttribute("data-today"));
     return today >= 0 ? days[today + 1] || null : null;`,
    calendar,
  );
  assert.ok(day, `${label}: the calendar shows today and the day after it`);
  await day.click();
  await waitFor(`${label}: the calendar closed`, async () => !(await find(app, "dialog", "Day")));

  const field = await waitForElement(app, "combobox", "Time", { within: group });
  await field.click();
  const list = await waitForElement(app, "listbox", "Time");
  // The list shows times the engine's way: read any white space as a blank.
  const offered = JSON.parse(
    await inPage(
      app,
      `return JSON.stringify([...arguments[0].querySelectorAll("[role=option]")]
         .map((o) => o.textContent.replace(/\\s+/g, " ").trim()));`,
      list,
    ),
  );
  const option = await inPage(
    app,
    `const option = [...arguments[0].querySelectorAll("[role=option]")]
       .find((o) => o.textContent.replace(/\\s+/g, " ").trim() === arguments[1]);
     if (option) option.scrollIntoView({ block: "center" });
     return option || null;`,
    list,
    time,
  );
  assert.ok(option, `${label}: the time list offers ${time}: ${offered.join(", ")}`);
  await option.click();
  await waitFor(
    `${label}: the time list closed`,
    async () => !(await find(app, "listbox", "Time")),
  );
  return offered;
}

test("Mira adds a stand-in time for tomorrow 9:00 AM – 5:00 PM with the pickers", async (t) => {
  // The day must not turn while she picks: "tomorrow" would mean two days.
  const now = new Date();
  const untilMidnight = tomorrowAt(0) - now;
  if (untilMidnight < 3 * 60_000) await sleep(untilMidnight + 1000);

  await standin.reset();
  const seed = await standin.control("POST", "/_control/agents/admin-seed", {});
  await standin.control("POST", "/_control/work-seed", {});
  const asMira = await callAsMira(standin);
  const { member } = await asMira("POST", "/api/stand-ins", {
    gatewayId: seed.gateways.laptop,
    defaults: PLAN,
  });

  const app = await startProgram({ env: QUIET });
  t.after(() => app.kill());
  await app.waitForPage();
  await app.driver.manage().window().setRect(WINDOW);
  await watchPage(app);
  await signIn(app, standin);

  await waitForElement(app, "region", "Rooms");
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "Agents", { within: nav });
  await press(app, STAND_IN, { within: nav });
  const page = await openAgentSection(app, STAND_IN, "Stand-in times");
  await waitForText(app, "No stand-in time set. Add one, or type /away when you leave.");

  await press(app, "New time", { within: page });
  const editor = await waitForElement(app, "region", "A new time", { within: page });
  await pickTomorrow(app, editor, "Starts", "9:00 AM");
  const ends = await pickTomorrow(app, editor, "Ends", "5:00 PM");
  assert.equal(ends[0], "9:00 AM", "the end's times start at the start");
  await press(app, "Stand in for me", { within: editor });

  await waitForText(app, `${STAND_IN} stands in for you until tomorrow at 5:00 PM`);
  await waitFor("the editor closed", async () => !(await find(app, "region", "A new time")));
  const coming = await waitForElement(app, "region", "Now and coming up", { within: page });
  const rows = await waitFor("the new time's row", async () => {
    const shown = JSON.parse(
      await inPage(
        app,
        `return JSON.stringify([...arguments[0].querySelectorAll("li .pm-standin-time__title")]
           .map((el) => el.textContent));`,
        coming,
      ),
    );
    return shown.length > 0 ? shown : null;
  });
  assert.equal(rows.length, 1, `one time: ${JSON.stringify(rows)}`);
  assert.deepEqual(oddSpaces(rows[0]), [], `only plain spaces in ${JSON.stringify(rows[0])}`);
  assert.equal(rows[0], "Tomorrow, 9:00 AM – 5:00 PM");

  // What the pickers made is what the server keeps: tomorrow 9 to 5 on this machine's clock.
  const record = await asMira("GET", `/api/stand-ins/${member.id}`);
  assert.equal(record.periods.length, 1);
  const [period] = record.periods;
  assert.equal(new Date(period.startsAt).getTime(), tomorrowAt(9).getTime());
  assert.equal(new Date(period.endsAt).getTime(), tomorrowAt(17).getTime());
  assert.equal(period.active, false);

  const seen = await watched(app);
  assert.ok(seen, "the page was never reloaded after the watch was installed");
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);
  assert.equal(await app.stop(), 0);
});
