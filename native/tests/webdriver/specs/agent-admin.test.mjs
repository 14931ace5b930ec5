// Creating an agent in the real program, against the stand-in's admin seed with Nelka's desktop
// reporting this machine's host name: Nelka, who has no agent, goes from the empty state through
// the wizard. The handle it offers comes from JavaScriptCore's Unicode normalisation, the folder
// field offers the program's own folder picker because the computer is this one, and the agent
// is created under the program's page policy with nothing refused or thrown on the way.

import assert from "node:assert/strict";
import { hostname } from "node:os";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage } from "../layout.mjs";
import { startProgram } from "../session.mjs";
import {
  fill,
  find,
  press,
  shownSection,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
  watchPage,
  watched,
} from "../standin.mjs";

// Without it a web process would still be writing its shader cache while a session's folders
// are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
const WINDOW = { width: 1280, height: 800 };
const NELKA = "nelka@example.com";

let standin;

before(async () => {
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
});

/** Picks the option labelled `label` of a group of choices (a radio in its label). */
async function pickChoice(app, label) {
  const choice = await waitFor(`the choice "${label}"`, () =>
    inPage(
      app,
      `const choice = [...document.querySelectorAll("label.pm-choice")].find((el) =>
         !hidden(el) && el.querySelector(".pm-choice__label")?.textContent.trim() === arguments[0]);
       if (choice) choice.scrollIntoView({ block: "center" });
       return choice || null;`,
      label,
    ),
  );
  await choice.click();
  await waitFor(`"${label}" chosen`, () =>
    inPage(app, `return arguments[0].querySelector("input").checked;`, choice),
  );
}

/** The new-agent page's element, once it shows the step with this heading. */
const wizardAt = (app, heading) =>
  waitFor(`the wizard at "${heading}"`, async () => {
    const wizard = await find(app, "region", "New agent");
    return wizard && (await find(app, "heading", heading, wizard)) ? wizard : null;
  });

test("Nelka creates an agent on this computer from the empty state, under the program's policy", async (t) => {
  await standin.reset();
  const here = hostname();
  const seed = await standin.control("POST", "/_control/agents/admin-seed", { hostname: here });

  const app = await startProgram({ env: QUIET });
  t.after(() => app.kill());
  await app.waitForPage();
  await app.driver.manage().window().setRect(WINDOW);
  // The page asks the program which computer it is on: the seed's desktop must be that one.
  assert.deepEqual(await app.invoke("local_hostname"), { ok: true, value: here });
  await watchPage(app);
  await signIn(app, standin, { email: NELKA });

  // The shell takes the Settings shortcut once the workspace shows.
  await waitForElement(app, "region", "Rooms");
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "Agents", { within: nav });
  await waitForElement(app, "heading", "No agents yet.");
  await press(app, "New agent");

  let wizard = await wizardAt(app, "What is it for?");
  await fill(app, "Name", "Ünïcode Bot!");
  await waitForText(app, "People mention it as @unicode-bot");
  await fill(app, "Purpose", "Fix bugs in our API");
  await press(app, "Next", { within: wizard });

  wizard = await wizardAt(app, "Where does it run?");
  await waitFor("Nelka's desktop chosen", async () => {
    const field = await waitForElement(app, "field", "Computer");
    const shown = await inPage(app, "return arguments[0].textContent;", field);
    if (!/Nelka's desktop/.test(shown)) throw new Error(`the computer shown: "${shown}"`);
    return true;
  });
  // Its own folder needs no picker; a folder she chooses is on this computer, so she may
  // pick it with the program's dialog.
  assert.equal(await find(app, "button", "Choose…", wizard), null);
  await pickChoice(app, "A folder you choose");
  await waitForElement(app, "button", "Choose…", { within: wizard });
  // The picker follows what the computer reports: none for another host (its dialog would
  // show this one's folders), and back for this one whatever its case and a ".local" after it.
  const reports = [
    { host: `${here}-old`, offered: false },
    { host: `${here.toUpperCase()}.local`, offered: true },
    { host: here, offered: true },
  ];
  for (const { host, offered } of reports) {
    await standin.control("PUT", `/_control/gateways/${seed.gateways.nelka}/info`, {
      hostname: host,
    });
    await waitFor(`"Choose…" ${offered ? "offered" : "gone"} for ${host}`, async () => {
      const shown = await find(app, "button", "Choose…", wizard);
      return offered === !!shown;
    });
  }
  await fill(app, "Folder", "~/code/api");
  await press(app, "Next", { within: wizard });

  wizard = await wizardAt(app, "Ready to create Ünïcode Bot!?");
  await press(app, "Create agent", { within: wizard });

  const page = await waitForElement(app, "region", "Ünïcode Bot! settings", { ms: 20000 });
  await waitFor("its Overview shown", async () => {
    const shown = await shownSection(app, page, "Ünïcode Bot!");
    if (shown !== "Overview") throw new Error(`the section shown: ${shown}`);
    return true;
  });
  await waitForText(app, "Ünïcode Bot! @unicode-bot");

  const { members } = await standin.control("GET", "/_control/state");
  const made = members.filter((m) => m.kind === "agent" && m.displayName === "Ünïcode Bot!");
  assert.equal(made.length, 1, "one agent made");
  assert.equal(made[0].handle, "unicode-bot");
  assert.equal(made[0].agent.ownerMemberId, seed.people.nelka);
  assert.equal(made[0].agent.gatewayId, seed.gateways.nelka);
  assert.equal(made[0].agent.workdir, "~/code/api");

  const seen = await watched(app);
  assert.ok(seen, "the page was never reloaded after the watch was installed");
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);
  assert.equal(await app.stop(), 0);
});
