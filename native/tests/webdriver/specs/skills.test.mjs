// Settings › Skills in the real program: a .zip chosen through the page's file input is read by
// the page itself in WebKit (its deflated entries inflated, a folder's litter left out) and
// uploaded; the same file again keeps the version.

import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { crc32, deflateRawSync } from "node:zlib";

import { Key } from "selenium-webdriver";

import { inPage } from "../layout.mjs";
import { removeFolder, startProgram } from "../session.mjs";
import {
  readAsMira,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
  press,
} from "../standin.mjs";

const ENV = { MESA_SHADER_CACHE_DISABLE: "true" };
const SKILL_MD = [
  "---",
  "name: release-notes",
  "description: Write release notes from merged pull requests, in our voice",
  "---",
  "Read the merged pull requests since the last tag, then write the notes.",
  "",
].join("\n");

let standin;
let app;
let folder;

before(async () => {
  standin = await startStandin();
  await standin.control("PUT", "/_control/capabilities", { files: true });
  await standin.control("PUT", "/_control/commands/catalogue", { skills: [] });
  folder = mkdtempSync(join(tmpdir(), "pellmora-skill-"));
  app = await startProgram({ env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
  if (folder) removeFolder(folder);
});

/** A .zip of these entries: deflated unless `stored` or empty (a folder's entry). */
function zipOf(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data = "", stored = false } of entries) {
    const raw = Buffer.from(data);
    const body = stored || raw.length === 0 ? raw : deflateRawSync(raw);
    const method = body === raw ? 0 : 8;
    const nameBytes = Buffer.from(name);
    const fields = (head) => {
      head.writeUInt16LE(20, 4);
      head.writeUInt16LE(0, 6); // flags
      head.writeUInt16LE(method, 8);
      head.writeUInt16LE(0, 10); // time
      head.writeUInt16LE(0x21, 12); // 1 January 1980
      head.writeUInt32LE(crc32(raw), 14);
      head.writeUInt32LE(body.length, 18);
      head.writeUInt32LE(raw.length, 22);
      head.writeUInt16LE(nameBytes.length, 26);
      head.writeUInt16LE(0, 28);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    fields(local);
    // The central entry is the local header's fields two bytes on, and more after them.
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    local.copy(central, 6, 4, 30);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, body);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

/** Opens Settings › Skills & commands, where the Skills page comes first. */
async function openSkills() {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "Skills & commands", { within: nav });
  await waitForElement(app, "heading", "Skills");
  await waitForText(app, "No skills yet. This is what they look like");
}

/** Chooses `path` in the page's .zip input, as the file chooser would. */
async function chooseZip(path) {
  const input = await waitFor("the .zip input", () =>
    inPage(app, `return document.querySelector('input[data-skill-upload="zip"]');`),
  );
  await input.sendKeys(path);
}

/** The skill's row in the list as the page shows it, once there. */
function shownRow(name) {
  return waitFor(`${name}'s row`, () =>
    inPage(
      app,
      `const row = document.querySelector('[data-skill="' + arguments[0] + '"]');
       return row && !hidden(row) ? row.textContent.replace(/\\s+/g, " ").trim() : null;`,
      name,
    ),
  );
}

test("a .zip chosen in the program uploads as a skill, and the same again keeps its version", async () => {
  const path = join(folder, "release-notes.zip");
  writeFileSync(
    path,
    zipOf([
      { name: "SKILL.md", data: SKILL_MD },
      { name: "scripts/" },
      { name: "scripts/tags.sh", data: "git tag --sort=-v:refname | head -1\n" },
      { name: "references/voice.md", data: "Short sentences.\n", stored: true },
      { name: "__MACOSX/._SKILL.md", data: "litter" },
      { name: ".DS_Store", data: "litter" },
    ]),
  );
  await openSkills();

  await chooseZip(path);
  await waitForText(
    app,
    "release-notes is in the workspace. Pick it for an agent in its Tools section.",
  );
  const row = await shownRow("release-notes");
  assert.match(row, /Write release notes from merged pull requests, in our voice/);
  assert.match(row, /v1 · 3 files · \d+ B · Mira, /);

  const read = await readAsMira(standin);
  const [stored] = await read("/api/skills");
  assert.equal(stored.name, "release-notes");
  assert.equal(stored.version, 1);
  assert.equal(stored.files, 3);
  const size = [SKILL_MD, "git tag --sort=-v:refname | head -1\n", "Short sentences.\n"]
    .map((text) => Buffer.byteLength(text))
    .reduce((a, b) => a + b);
  assert.equal(stored.size, size);

  // The same file chosen again reaches the page too.
  await chooseZip(path);
  await waitForText(app, "release-notes hasn't changed since v1");
  assert.equal((await read("/api/skills"))[0].version, 1);
});
