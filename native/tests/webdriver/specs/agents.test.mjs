// Agent runs and usage in the real program, where the platform is the one that counts: on the
// agent's own computer "Continue in Claude Code" can't open a terminal here, so the command
// lands on the X clipboard instead, exactly as the page shows it; and the usage CSV, when the
// server's export link fails, is saved by the program into the desktop's Downloads folder.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage, settle } from "../layout.mjs";
import { removeFolder, startProgram } from "../session.mjs";
import {
  STANDIN_EMAIL,
  STANDIN_PASSWORD,
  find,
  press,
  signIn,
  startStandin,
  toastAfter,
  toastSeen,
  waitFor,
  waitForElement,
  waitForText,
  watchToasts,
} from "../standin.mjs";

const run = promisify(execFile);

// Without it a web process would still be writing its shader cache while a session's folders
// are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
// Days and the CSV's times are read in one zone, whatever this machine's is.
const ZONE = { TZ: "UTC", LANG: "C.UTF-8", LC_ALL: "" };

const COPIED = "Command copied. Run it in a terminal on that computer.";

let standin;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "pellmora-agents-"));
  standin = await startStandin();
});

after(async () => {
  if (standin) await standin.stop();
  if (scratch) removeFolder(scratch);
});

/** Mira's REST calls to the stand-in: answers the response itself. */
async function asMira() {
  const login = await fetch(`${standin.url}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: STANDIN_EMAIL, password: STANDIN_PASSWORD }),
  });
  const { token } = await login.json();
  return (path) =>
    fetch(standin.url + path, {
      headers: { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" },
    });
}

/** Opens a conversation as the tray does and waits for its rows. */
async function openRoom(app, id, name) {
  const answer = await app.invoke("tray_open_main", { target: { kind: "conversation", id } });
  assert.equal(answer.ok, true, answer.error);
  await waitFor(`#${name} showing`, () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation ${name}']");
       return !!main && !hidden(main) && main.querySelectorAll("article.pm-msg").length > 0;`,
    ),
  );
}

/** A message's row in the main view, scrolled into sight (the driver doesn't scroll lists). */
function messageRow(app, id) {
  return waitFor(`the message ${id} showing`, () =>
    inPage(
      app,
      `const row = document.querySelector("main #message-" + arguments[0]);
       if (row) row.scrollIntoView({ block: "center" });
       return row;`,
      id,
    ),
  );
}

/** The toast now showing, or null. */
const toastText = (app) =>
  inPage(
    app,
    `const toast = [...document.querySelectorAll(".pm-toast")].find((el) => !hidden(el));
     return toast ? toast.textContent.replace(/\\s+/g, " ").trim() : null;`,
  );

/** What a paste would give: the X clipboard's text, as another program reads it. */
async function clipboardText() {
  const { stdout } = await run("xclip", ["-selection", "clipboard", "-o"], { timeout: 5000 });
  return stdout;
}

/** The shell's quoting of a folder in the copied command. */
const quoted = (folder) => `'${folder.replaceAll("'", "'\\''")}'`;

test('"Continue in Claude Code" on the agent\'s own computer copies the command, from the card and from the menu', async (t) => {
  await standin.reset();
  const app = await startProgram({ env: { ...QUIET, ...ZONE } });
  t.after(() => app.kill());
  await app.waitForPage();
  const host = await app.invoke("local_hostname");
  assert.equal(host.ok, true, host.error);
  assert.ok(host.value, "this computer has a host name");

  // Scout runs on Mira's laptop, which is this computer by its host name; the session's
  // folder is on it, with a quote and a space in its name for the command line to carry.
  await standin.control("PATCH", "/_control/gateways/Mira's laptop", {
    online: true,
    info: { hostname: host.value },
  });
  await standin.control("PATCH", "/_control/agents/scout", { gateway: "Mira's laptop" });
  const folder = join(scratch, "Mira's app");
  mkdirSync(folder, { recursive: true });

  // What the page meets when it tries: this platform refuses to open a terminal, even for a
  // sound session in a folder that is here.
  assert.deepEqual(
    await app.invoke("open_in_claude_code", {
      mode: "resume",
      session: "3f2a9c1e-77aa",
      cwd: folder,
      runtime: "claude-code",
    }),
    {
      ok: false,
      error: "Opening a terminal works on macOS and Windows. Copy the command instead.",
    },
  );

  const state = await standin.control("GET", "/_control/state");
  const general = state.conversations.find(
    (c) => c.workspaceId === "w-atlas" && c.name === "general",
  ).id;

  /** Tomás asks Scout in #general; the run it made, finished as `fields` say. */
  const finishedRun = async (body, fields) => {
    const { message } = await standin.control("POST", "/_control/live/message", {
      email: "tomas@example.com",
      roomName: "general",
      body,
    });
    const { runs } = await standin.control("GET", "/_control/runs");
    const made = runs.at(-1);
    assert.equal(made.triggerMessageId, message.id, "the mention made a run");
    await standin.control("PATCH", `/_control/runs/${made.id}`, fields);
    return { message, run: made };
  };
  const session = (sessionId) => ({
    mode: "background",
    runtime: "claude-code",
    workdir: folder,
    sessionId,
  });

  // The card of a run that ended shows its session line; the trigger of one that succeeded
  // has "Continue in Claude Code" in its menu instead (its card is gone).
  const failed = await finishedRun("@scout run the migration on staging", {
    status: "failed",
    error: "The migration stopped at step 3.",
    session: session("3f2a9c1e-77aa"),
  });
  const succeeded = await finishedRun("@scout tidy the changelog", {
    status: "succeeded",
    startedAt: new Date(Date.now() - 60_000).toISOString(),
    finishedAt: new Date().toISOString(),
    session: session("0b5e44d2-a1c7-4f09-9e3a-5d2c77e0b1f8"),
  });

  await signIn(app, standin);
  await openRoom(app, general, "general");

  const cases = [
    {
      name: "the session line of a failed run",
      sessionId: "3f2a9c1e-77aa",
      async open() {
        const row = await messageRow(app, failed.message.id);
        const card = await waitFor("the failed run's card", () =>
          inPage(app, `return arguments[0].querySelector(".pm-run[data-state='failed']");`, row),
        );
        await waitForText(app, "The migration stopped at step 3.");
        // The page knows this is the agent's computer: it offers to continue, not to copy.
        await waitForElement(app, "button", "Continue in Claude Code", { within: card });
        assert.equal(await find(app, "button", "Copy command", card), null);
        await press(app, "Continue in Claude Code", { within: card });
      },
    },
    {
      name: "the menu of a succeeded run's message",
      sessionId: "0b5e44d2-a1c7-4f09-9e3a-5d2c77e0b1f8",
      async open() {
        const row = await messageRow(app, succeeded.message.id);
        await app.driver.actions().move({ origin: row }).perform();
        await press(app, "More actions", { within: row });
        const menu = await waitForElement(app, "menu", "More actions");
        await (
          await waitForElement(app, "menuitem", "Continue in Claude Code", { within: menu })
        ).click();
      },
    },
  ];

  for (const { name, sessionId, open } of cases) {
    await t.test(name, async () => {
      // The last case's toast goes first, so this one's can't be mistaken for it.
      await waitFor("no toast showing", async () => (await toastText(app)) === null);
      await settle(app);
      await toastAfter(app, COPIED, open, { exact: true });
      assert.equal(
        await clipboardText(),
        `cd ${quoted(folder)} && claude --resume ${sessionId}`,
        "the clipboard holds the command, exactly",
      );
    });
  }
  assert.equal(await app.stop(), 0);
});

test("the usage CSV, when the export link fails, is saved into the Downloads folder and the toast says where", async (t) => {
  await standin.reset();
  // Mira's runs this month: one with a cost, one without, and one on Quill from a DM.
  const now = new Date().toISOString();
  await standin.control("POST", "/_control/usage/runs", {
    runs: [
      {
        agent: "scout",
        startedAt: now,
        seconds: 95,
        costUsd: 1.25,
        inputTokens: 1200,
        outputTokens: 340,
        toolCalls: 4,
      },
      { agent: "scout", startedAt: now, seconds: 30, costUsd: null, status: "failed" },
      {
        agent: "quill",
        room: "d-112",
        startedAt: now,
        seconds: 610,
        costUsd: 0.4,
        model: "gpt-5-codex",
      },
    ],
  });
  await standin.control("POST", "/_control/fail-next", {
    status: 500,
    error: "Export is down.",
    method: "POST",
    path: "/api/usage/export",
  });
  await standin.control("DELETE", "/_control/recorded");

  // The desktop's Downloads folder is the one user-dirs names: a folder of this run's own,
  // with a space in its name.
  const root = join(scratch, "usage-root");
  mkdirSync(join(root, "config"), { recursive: true });
  writeFileSync(
    join(root, "config", "user-dirs.dirs"),
    'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOWNLOAD_DIR="$HOME/Fetched files"\n',
  );
  const downloads = join(root, "home", "Fetched files");
  const app = await startProgram({ root, env: { ...QUIET, ...ZONE } });
  t.after(() => app.kill());
  await signIn(app, standin);

  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(",").keyUp(Key.CONTROL).perform();
  const nav = await waitForElement(app, "navigation", "Settings");
  await press(app, "AI tools & usage", { within: nav });
  await waitForElement(app, "heading", "Your usage");
  const view = await waitFor("the usage report with its runs", () =>
    inPage(
      app,
      `const view = document.querySelector(".pm-usage[data-scope='mine']");
       const button = view && [...view.querySelectorAll("button")]
         .find((b) => b.textContent.trim() === "Export CSV");
       if (!button || button.disabled) return null;
       button.scrollIntoView({ block: "center" });
       return view;`,
    ),
  );
  await watchToasts(app);
  await press(app, "Export CSV", { within: view });

  // The link's request failed; the page then fetched the CSV itself.
  const file = await waitFor("the CSV fetched after the link failed", async () => {
    const prefix = encodeURIComponent("/api/usage/export.csv");
    const { calls } = await standin.control("GET", `/_control/recorded?prefix=${prefix}`);
    return calls[0] ?? null;
  });
  const { from, to } = file.query;
  assert.deepEqual(file.query, { scope: "mine", from, to, tz: "UTC" });
  const name = `pellmora-usage-${from}-to-${to}.csv`;
  const path = join(downloads, name);

  await toastSeen(app, `Saved to ${path}.`, { exact: true });
  assert.deepEqual(readdirSync(downloads), [name]);
  assert.equal(existsSync(join(root, "home", "Downloads", name)), false, "not in ~/Downloads");

  // The file holds the server's CSV byte for byte, its CRLF line ends included.
  const call = await asMira();
  const query = new URLSearchParams(file.query).toString();
  const served = await call(`/api/usage/export.csv?${query}`);
  assert.equal(served.status, 200);
  const csv = Buffer.from(await served.arrayBuffer());
  const saved = readFileSync(path);
  assert.ok(saved.equals(csv), `the saved file differs from the CSV:\n${saved}\n---\n${csv}`);
  const lines = saved.toString("utf8").split("\r\n").filter(Boolean);
  assert.equal(lines.length, 4, "a header and the three runs");
  assert.match(lines[0], /^run,started,day,agent,requested by,place,model,status,seconds,/);
  assert.equal(await app.stop(), 0);
});
