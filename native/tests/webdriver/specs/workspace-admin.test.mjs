// Workspace settings and connected accounts in the real program: "Connect Bitbucket" hands its
// sign-in address to the system's opener while the window stays on the client, and the card
// turns connected on its next poll once the account is linked; "Connect your AI tools" presets
// a token's name with this computer's host name, the new token's secret is copied through the
// system clipboard, and the instruction is saved as AGENTS.md into the desktop's Downloads
// folder.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";

import { Key } from "selenium-webdriver";

import { heldStill, inPage } from "../layout.mjs";
import { turnOffPageClipboard } from "../clipboard.mjs";
import { installRecordingBrowser, openedAddresses } from "../opener.mjs";
import { removeFolder, startProgram } from "../session.mjs";
import {
  find,
  press,
  signIn,
  startStandin,
  STANDIN_EMAIL,
  toastAfter,
  waitFor,
  waitForElement,
  waitForText,
} from "../standin.mjs";

const run = promisify(execFile);
const ENV = { MESA_SHADER_CACHE_DISABLE: "true" };

let standin;
let app;
let root;
let opened;
let downloads;

before(async () => {
  standin = await startStandin();
  root = mkdtempSync(join(tmpdir(), "pellmora-admin-"));
  opened = join(root, "opened.log");
  const program = join(root, "program");
  installRecordingBrowser(program, opened);
  // The desktop's Downloads folder is the one user-dirs names: a folder of this run's own.
  writeFileSync(
    join(program, "config", "user-dirs.dirs"),
    'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/Fetched files"\n',
  );
  downloads = join(program, "home", "Fetched files");
  mkdirSync(downloads, { recursive: true });
  app = await startProgram({ root: program, env: ENV });
  await app.driver.manage().window().setRect({ width: 1280, height: 900 });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
  if (root) removeFolder(root);
});

/** Scrolls `element` to the middle of its pane and waits for it to hold still there. */
async function centred(element, what) {
  await inPage(app, `arguments[0].scrollIntoView({ block: "center" });`, element);
  await heldStill(app, element, what);
  return element;
}

test('"Connect Bitbucket" opens its sign-in in the browser; the card turns connected on its next poll', async () => {
  await inPage(app, `document.querySelector("button.pm-user-button").click();`);
  const menu = await waitForElement(app, "menu", "Account and workspace");
  await (await waitForElement(app, "menuitem", "Your profile", { within: menu })).click();
  await waitForElement(app, "heading", "Connected accounts", { ms: 20000 });
  const card = await waitForElement(app, "region", "Bitbucket");
  await centred(card, "the Bitbucket card");
  const page = await app.driver.getCurrentUrl();
  await press(app, "Connect Bitbucket", { within: card });

  const address = await waitFor("the opener receiving the sign-in address", () =>
    openedAddresses(opened).find((a) => a.startsWith(`${standin.url}/api/accounts/sign-in/`)),
  );
  assert.equal(await app.driver.getCurrentUrl(), page, "the window stays on the client");
  const { pending } = await standin.control("GET", "/_control/accounts");
  assert.ok(
    pending.some((p) => p.service === "bitbucket" && p.url === address),
    "the address is the one the server gave",
  );
  await waitForText(app, "Finish signing in in your browser, then come back here.");

  await standin.control("POST", "/_control/accounts/link", {
    service: "bitbucket",
    email: STANDIN_EMAIL,
  });
  await waitFor("the card connected", () =>
    inPage(
      app,
      `const card = document.querySelector('section[aria-label="Bitbucket"]');
       // "Not connected" until then; the badge says "Connected".
       return !!card && card.textContent.includes("Connected") &&
         !card.textContent.includes("Finish signing in");`,
    ),
  );
});

test("a token for Claude Code is named after this computer, its secret copied through the system clipboard", async () => {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "AI tools & usage", { within: nav });
  await waitForElement(app, "heading", "AI tools and tokens");
  const part = await waitFor("Connect your AI tools", () =>
    inPage(app, `return document.querySelector('[data-settings-part="ai-tools"]');`),
  );
  const make = await waitForElement(app, "button", "Make a token for Claude Code", {
    within: part,
  });
  await centred(make, "Make a token for Claude Code");
  await make.click();
  const dialog = await waitForElement(app, "dialog", "New API token");
  const host = await app.invoke("local_hostname");
  assert.equal(host.ok, true, host.error);
  const name = await inPage(
    app,
    `return arguments[0].querySelector('input[placeholder="Laptop CLI, deploy script…"]').value;`,
    dialog,
  );
  assert.equal(name, `Claude Code on ${host.value.replace(/\.local$/, "")}`);
  await press(app, "Make token", { within: dialog });

  const made = await waitForElement(app, "dialog", "Copy your token");
  const secret = await inPage(
    app,
    `return arguments[0].querySelector(".pm-secret-value [data-secret]").textContent;`,
    made,
  );
  assert.match(secret, /^pat_/);
  // The page's own clipboard is turned off: the copy must go through the program.
  await turnOffPageClipboard(app);
  const copy = await waitFor("the secret's Copy", () =>
    inPage(app, `return arguments[0].querySelector(".pm-secret-value button");`, made),
  );
  await copy.click();
  await waitFor("Copied", () =>
    inPage(app, `return arguments[0].textContent.includes("Copied");`, copy),
  );
  const { stdout } = await run("xclip", ["-selection", "clipboard", "-o"], { timeout: 5000 });
  assert.equal(stdout, secret);
  await press(app, "Done", { within: made });
  await waitFor("the secret put away", async () => !(await find(app, "dialog", "Copy your token")));
});

test('"Download as AGENTS.md" saves the shown instruction into the Downloads folder', async () => {
  const part = await waitFor("Connect your AI tools", () =>
    inPage(app, `return document.querySelector('[data-settings-part="ai-tools"]');`),
  );
  const shown = await inPage(
    app,
    `return arguments[0].querySelector('textarea[aria-label="Instruction"]').value;`,
    part,
  );
  const button = await waitForElement(app, "button", "Download as AGENTS.md", { within: part });
  await centred(button, "Download as AGENTS.md");
  const path = join(downloads, "AGENTS.md");
  await toastAfter(app, `Saved to ${path}`, () => button.click(), { exact: true });
  assert.equal(readFileSync(path, "utf8"), shown);
});
