// Files and clips in the real program, where WebKitGTK is the engine that counts: a PDF drawn
// by pdf.js on its own worker (a built asset) under the page's policy, an HTML file shown in
// the locked-down frame that runs and loads nothing, and a voice clip recorded with WebKit's
// mock capture devices (on only in automated runs) that uploads as one MP4, plays, and is
// transcribed on this computer by the fake whisper-cli through the bridge's raw-body form.

import assert from "node:assert/strict";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  truncateSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { Key } from "selenium-webdriver";

import { inPage } from "../layout.mjs";
import { MACHINE_MS, keys, programBinary, removeFolder, startProgram } from "../session.mjs";
import {
  find,
  press,
  readAsMira,
  signIn,
  startStandin,
  waitFor,
  waitForElement,
  waitForText,
  watchPage,
  watched,
} from "../standin.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const FAKE_WHISPER = resolve(here, "../../fakes/whisper-cli");

// Without it a web process would still be writing its shader cache while a session's folders
// are removed.
const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };

// The program's data folder under XDG_DATA_HOME, and the Whisper model the catalogue lists
// first, at the exact size the program checks (the bytes are never read by the fake).
const APP_ID = "app.pellmora.desktop";
const BASE_MODEL = { file: "ggml-base.bin", bytes: 147_951_465 };

let standin;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "pellmora-files-"));
  // Verbose: each request's method and path is written out, so a test can see the preflight
  // of a cross-origin upload.
  standin = await startStandin({ verbose: true });
});

after(async () => {
  if (standin) await standin.stop();
  if (scratch) removeFolder(scratch);
});

/** A fresh stand-in with the seeded files; answers the seed's ids. */
async function seedFiles() {
  await standin.reset();
  return standin.control("POST", "/_control/files/seed", {});
}

/** The program on the stand-in as Mira, watched from its first page on. */
async function startWatched(t, options = {}) {
  const app = await startProgram({ env: QUIET, ...options });
  t.after(() => app.kill());
  await app.waitForPage();
  await watchPage(app);
  await signIn(app, standin);
  return app;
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

/** A message's row, scrolled into sight: WebKitWebDriver doesn't scroll the list itself. */
async function messageRow(app, id) {
  return waitFor(`the message ${id} showing`, () =>
    inPage(
      app,
      `const row = document.getElementById("message-" + arguments[0]);
       if (row) row.scrollIntoView({ block: "center" });
       return row;`,
      id,
    ),
  );
}

/** Opens a file of a message in the viewer, from its card or its chip; answers the viewer. */
async function openFile(app, messageId, name) {
  const row = await messageRow(app, messageId);
  const card = await find(app, "region", name, row);
  if (card) await press(app, "Open", { within: card });
  else await press(app, name, { within: row });
  return waitForElement(app, "dialog", name);
}

// The PDF page on the viewer's canvas: its label, and a sum over its pixels that tells pages
// apart (0 until something is drawn on white).
const PDF_PAGE = `
  const canvas = arguments[0].querySelector("canvas.pm-pdf__page");
  if (!canvas || canvas.hidden || !canvas.width) return JSON.stringify(null);
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let ink = 0;
  let sum = 0;
  for (let i = 0; i < data.length; i += 4) {
    const dark = 765 - data[i] - data[i + 1] - data[i + 2];
    if (data[i + 3] > 0 && dark > 60) {
      ink++;
      sum = (sum + dark * (i + 1)) % 2147483647;
    }
  }
  return JSON.stringify({ label: canvas.getAttribute("aria-label"), ink, sum });`;

test("a PDF opens in the viewer on pdf.js's own worker, with no policy violation, and Page Down turns the page", async (t) => {
  const seed = await seedFiles();
  const app = await startWatched(t);
  await openRoom(app, seed.rooms.general, "general");
  const viewer = await openFile(app, seed.messages.report, "Q3 report.pdf");

  // The label changes at once; the drawing follows. `unlike` is a page already drawn.
  const drawn = (label, unlike = null) =>
    waitFor(`"${label}" drawn`, async () => {
      const page = JSON.parse(await inPage(app, PDF_PAGE, viewer));
      const done = page && page.label === label && page.ink > 500 && page.sum !== unlike?.sum;
      if (!done) throw new Error(`the page now: ${JSON.stringify(page)}`);
      return page;
    });
  const first = await drawn("Page 1 of 3");
  await waitForText(app, "Page 1 of 3");
  await keys(app, Key.PAGE_DOWN);
  await drawn("Page 2 of 3", first);
  await waitForText(app, "Page 2 of 3");

  const seen = await watched(app);
  assert.ok(seen, "the page was never reloaded after the watch was installed");
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);
  assert.ok(seen.workers.length > 0, "pdf.js started a worker");
  for (const worker of seen.workers) {
    assert.match(worker.url, /^app:\/\/localhost\/assets\/pdf\.worker\.min-[\w-]+\.mjs$/);
    assert.equal(worker.type, "module");
    assert.equal(worker.errors, 0, `${worker.url} failed`);
  }
  assert.ok(
    seen.workers.some((w) => w.messages > 0),
    `the worker answered: ${JSON.stringify(seen.workers)}`,
  );
  // Had the worker failed, pdf.js would have loaded it into the page itself.
  assert.equal(
    await app.driver.executeScript("return typeof globalThis.pdfjsWorker;"),
    "undefined",
  );
  assert.equal(await app.stop(), 0);
});

// The frames that show a page: their attributes, and whether the policy comes first.
const PAGE_FRAMES = `
  return JSON.stringify([...document.querySelectorAll("iframe")].map((f) => ({
    title: f.title,
    sandbox: f.getAttribute("sandbox"),
    referrer: f.getAttribute("referrerpolicy"),
    allow: f.getAttribute("allow"),
    src: f.getAttribute("src"),
    policyFirst: /^<!-- [^>]*-->\\s*<!doctype html><head><meta http-equiv="Content-Security-Policy" content="default-src 'none';/i
      .test(f.getAttribute("srcdoc") || ""),
    // A sandbox without allow-same-origin leaves its document out of the page's reach.
    reachable: (() => { try { return !!f.contentDocument; } catch { return false; } })(),
    thumbnail: !!f.closest(".pm-html-frame--thumbnail"),
  })));`;

test("the HTML page in its card and in the viewer runs nothing and loads nothing", async (t) => {
  const seed = await seedFiles();
  await standin.control("POST", "/_control/hits/reset", {});
  const app = await startWatched(t);
  await openRoom(app, seed.rooms.general, "general");

  // The card starts its work near the visible area and shows the page as a thumbnail.
  const row = await messageRow(app, seed.messages.landing);
  await waitForElement(app, "region", "landing.html", { within: row });
  await waitFor("the card's page loaded", async () =>
    (await watched(app)).frames.some((f) => f.title === "landing.html" && !f.inViewer),
  );
  await openFile(app, seed.messages.landing, "landing.html");
  await waitFor("the viewer's page loaded", async () =>
    (await watched(app)).frames.some((f) => f.title === "landing.html" && f.inViewer),
  );

  // The viewer may draw its page again once the file's record has been refreshed; what is
  // checked is the page as it stands with both frames shown.
  const pageFrames = async () =>
    JSON.parse(await inPage(app, PAGE_FRAMES)).filter((f) => f.title === "landing.html");
  await waitFor("both frames shown", async () => (await pageFrames()).length === 2);
  const frames = await pageFrames();
  assert.deepEqual(
    frames.map((f) => f.thumbnail).sort(),
    [false, true],
    "the card's thumbnail and the viewer's page",
  );
  for (const frame of frames) {
    assert.deepEqual(
      { ...frame, thumbnail: undefined },
      {
        title: "landing.html",
        sandbox: "",
        referrer: "no-referrer",
        allow: null,
        src: null,
        policyFirst: true,
        reachable: false,
        thumbnail: undefined,
      },
    );
  }

  // Inside the viewer's frame there is neither the bridge nor the program's message handler.
  const viewerFrame = await inPage(
    app,
    `return [...document.querySelectorAll("iframe")].find((f) =>
       f.title === "landing.html" && !f.closest(".pm-html-frame--thumbnail"));`,
  );
  await app.driver.switchTo().frame(viewerFrame);
  try {
    assert.deepEqual(
      JSON.parse(
        await app.driver.executeScript(
          `return JSON.stringify({ webkit: typeof window.webkit, bridge: typeof window.__PELLMORA__,
             shell: window.__PELLMORA_SHELL__ === true, url: location.href });`,
        ),
      ),
      { webkit: "undefined", bridge: "undefined", shell: false, url: "about:srcdoc" },
    );
  } finally {
    await app.driver.switchTo().defaultContent();
  }

  // Nothing signals that something didn't happen: the page's refresh (0 s), script, fetch and
  // picture would all have reached the counter within moments of the frames loading, so the
  // counter is read after a short watch.
  await new Promise((r) => setTimeout(r, 3000));
  const hits = await standin.control("GET", "/_control/hits");
  assert.deepEqual(hits, { total: 0, hits: {} });
  // The counter is in this page's reach: a picture of the page's own gets there.
  await inPage(
    app,
    `const img = new Image(); img.src = arguments[0] + "/page-control.png"; document.body.append(img);`,
    seed.hits,
  );
  await waitFor("the page's own picture counted", async () => {
    const now = await standin.control("GET", "/_control/hits");
    return now.total === 1 && now.hits["page-control.png"] === 1;
  });
  const seen = await watched(app);
  assert.deepEqual(
    seen.frames.filter((f) => f.n > 1),
    [],
    "each frame loaded once: no refresh navigated it",
  );
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);
  assert.equal(await app.stop(), 0);
});

// ---- Clips ----

/**
 * A copy of the program with whisper-cli beside it, where the program looks for it: the fake
 * of native/tests/fakes, behind a small wrapper that keeps a copy of the audio it is handed
 * (the program removes its own once the call ends). The program takes a whisper-cli of at
 * least 4096 bytes, so the wrapper is padded.
 */
function programWithWhisper() {
  const folder = join(scratch, "program");
  mkdirSync(folder, { recursive: true });
  const binary = join(folder, "pellmora");
  copyFileSync(programBinary(), binary);
  chmodSync(binary, 0o755);
  copyFileSync(FAKE_WHISPER, join(folder, "fake-whisper-cli"));
  chmodSync(join(folder, "fake-whisper-cli"), 0o755);
  const wrapper = [
    "#!/bin/sh",
    "# Keeps the audio it is given as heard-audio beside it, then runs the fake.",
    'here=$(dirname "$0")',
    "previous=",
    'for arg in "$@"; do',
    '  [ "$previous" = -f ] && cp "$arg" "$here/heard-audio"',
    "  previous=$arg",
    "done",
    'exec "$here/fake-whisper-cli" "$@"',
    "",
  ].join("\n");
  const padding = "# padding: the program expects a whisper-cli the size of a real one\n";
  writeFileSync(
    join(folder, "whisper-cli"),
    wrapper + padding.repeat(Math.ceil(4096 / padding.length)),
  );
  chmodSync(join(folder, "whisper-cli"), 0o755);
  return { folder, binary };
}

/** A root for the program's folders with the base model "downloaded" (a sparse file). */
function rootWithModel() {
  const root = join(scratch, "root");
  const models = join(root, "data", APP_ID, "models");
  mkdirSync(models, { recursive: true });
  const model = join(models, BASE_MODEL.file);
  writeFileSync(model, "");
  truncateSync(model, BASE_MODEL.bytes);
  return { root, model };
}

/** The top-level boxes of an MP4: type, offset and size; throws on a malformed one. */
function topBoxes(bytes) {
  const boxes = [];
  for (let at = 0; at < bytes.length;) {
    assert.ok(at + 8 <= bytes.length, `a short box header at ${at}`);
    let size = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    if (size === 1) size = Number(bytes.readBigUInt64BE(at + 8));
    else if (size === 0) size = bytes.length - at;
    assert.ok(size >= 8 && at + size <= bytes.length, `the box ${type} at ${at} overruns`);
    boxes.push({ type, at, size });
    at += size;
  }
  return boxes;
}

/** The WAV header's fields, read as little-endian. */
function wavHeader(bytes) {
  return {
    riff: bytes.toString("latin1", 0, 4),
    wave: bytes.toString("latin1", 8, 12),
    fmt: bytes.toString("latin1", 12, 16),
    pcm: bytes.readUInt16LE(20),
    channels: bytes.readUInt16LE(22),
    rate: bytes.readUInt32LE(24),
    bits: bytes.readUInt16LE(34),
    data: bytes.toString("latin1", 36, 40),
    dataBytes: bytes.readUInt32LE(40),
  };
}

// The recorder dialog: its time text, and whether it says "Paused".
const RECORDER = `
  const dialog = [...document.querySelectorAll(".pm-recorder")].find((d) => !hidden(d));
  if (!dialog) return JSON.stringify(null);
  const time = dialog.querySelector(".pm-recorder__time");
  return JSON.stringify({
    time: time ? time.textContent.trim() : null,
    paused: !!dialog.querySelector(".pm-recorder__paused"),
    saving: /Saving…/.test(dialog.textContent),
    error: (dialog.querySelector("[role=alert]") || {}).textContent || null,
  });`;
const recorder = async (app) => JSON.parse(await inPage(app, RECORDER));
const seconds = (time) => {
  const [m, s] = /^(\d+):(\d\d)/
    .exec(time ?? "")
    .slice(1)
    .map(Number);
  return m * 60 + s;
};

/** Records until the recorder's own clock reads at least `at` seconds. */
function recordUntil(app, at) {
  return waitFor(`the recorder's clock at ${at} s`, async () => {
    const now = await recorder(app);
    if (now?.error) throw new Error(now.error);
    return now && !now.paused && now.time && seconds(now.time) >= at;
  });
}

test("a voice clip with a pause records as one MP4, uploads from app://, plays, and is transcribed by whisper-cli", async (t) => {
  await standin.reset();
  // Transcription off in the workspace: this computer's engine is the one tried.
  await standin.control("PUT", "/_control/capabilities", { files: true, transcription: "off" });
  const state = await standin.control("GET", "/_control/state");
  const general = state.conversations.find(
    (c) => c.workspaceId === "w-atlas" && c.name === "general",
  ).id;
  const program = programWithWhisper();
  const { root, model } = rootWithModel();

  const app = await startWatched(t, { root, binary: program.binary });
  const status = await app.invoke("speech_status");
  assert.deepEqual(
    { whisper: status.value?.whisper, base: status.value?.models.find((m) => m.id === "base") },
    { whisper: true, base: { id: "base", bytes: BASE_MODEL.bytes, downloaded: true } },
    "the program finds whisper-cli beside it and the base model",
  );
  await openRoom(app, general, "general");
  // The composer itself, not the empty box that holds its place until its chunk arrives.
  const composer = await waitFor("the composer", () =>
    inPage(app, `return document.querySelector("main .pm-composer:not([aria-hidden])");`),
  );
  const before = standin.output.join("").length;

  // Record, pause for a few seconds of the wall clock, resume, and finish.
  const started = Date.now();
  await press(app, "Record a voice clip", { within: composer });
  await waitForElement(app, "dialog", "Record a voice clip");
  await recordUntil(app, 1);
  await press(app, "Pause");
  await waitFor("the recorder paused", async () => (await recorder(app))?.paused);
  const pausedAt = (await recorder(app)).time;
  const PAUSE_MS = 3000;
  await new Promise((r) => setTimeout(r, PAUSE_MS));
  assert.equal((await recorder(app)).time, pausedAt, "the clock stands still while paused");
  await press(app, "Resume");
  await recordUntil(app, seconds(pausedAt) + 2);
  await press(app, "Done");
  const wallMs = Date.now() - started;
  const chip = await waitFor("the recorded clip in the composer", () =>
    inPage(
      app,
      `const clip = document.querySelector("main .pm-composer .pm-recorded-clip");
       return clip && !hidden(clip) ? clip.getAttribute("aria-label") : null;`,
    ),
  );
  assert.match(chip, /^Voice message \d{4}-\d\d-\d\d \d\d\.\d\d\.m4a$/);

  await (
    await inPage(
      app,
      `return document.querySelector("main .pm-composer .pm-composer__send-button");`,
    )
  ).click();
  const stored = await waitFor("the clip stored on the stand-in", async () => {
    const files = await standin.control("GET", "/_control/files");
    return files.find((f) => f.name === chip && f.messageId);
  });
  assert.deepEqual(stored.roomIds, [general]);
  const call = await readAsMira(standin);
  const { file: sent } = await call(`/api/files/${stored.id}/info`);
  const message = { id: stored.messageId };

  // The upload went to the clips address, across origins from the app's page: the stand-in
  // saw the preflight of its POST.
  assert.equal(await app.driver.executeScript("return location.origin;"), "app://localhost");
  const log = standin.output.join("").slice(before);
  assert.match(log, new RegExp(`OPTIONS /api/rooms/${general}/clips 20\\d`));
  assert.match(log, new RegExp(`POST /api/rooms/${general}/clips 200`));

  const { durationMs } = sent.clip;
  // What the page decodes of the file, as transcription does: the clip's real length.
  const mediaMs = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     fetch(arguments[0]).then((r) => r.arrayBuffer())
       .then((bytes) => new OfflineAudioContext(1, 1, 16000).decodeAudioData(bytes))
       .then((audio) => done(Math.round(audio.duration * 1000)), (e) => done(String(e)));`,
    new URL(sent.url, standin.url).href,
  );
  assert.equal(typeof mediaMs, "number", `the page decodes the clip: ${mediaMs}`);

  await t.test("the upload is one MP4 with its clip's facts", async () => {
    assert.equal(sent.contentType, "audio/mp4");
    assert.equal(sent.name, chip);
    const bytes = Buffer.from(await (await fetch(new URL(sent.url, standin.url))).arrayBuffer());
    assert.equal(bytes.length, sent.size);
    const types = topBoxes(bytes).map((b) => b.type);
    const shown = `boxes: ${types.join(" ")}`;
    // WebKitGTK's muxer writes its ftyp twice at the head; two files joined would bring a
    // second ftyp and moov further on.
    assert.equal(types[0], "ftyp", shown);
    assert.equal(types.filter((b) => b === "moov").length, 1, shown);
    assert.ok(types.lastIndexOf("ftyp") < types.indexOf("moov"), shown);
    assert.ok(
      types.includes("moof") || types.indexOf("moov") < types.indexOf("mdat"),
      `fragmented, or the index first: ${shown}`,
    );
    assert.equal(sent.clip.kind, "audio_clip");
    assert.equal(sent.clip.waveform.length, 64);
    assert.ok(durationMs >= (seconds(pausedAt) + 2) * 1000, `${durationMs} ms recorded`);
    assert.ok(
      durationMs <= wallMs - PAUSE_MS + 1000,
      `${durationMs} ms recorded in ${wallMs} ms with a ${PAUSE_MS} ms pause`,
    );
  });

  await t.test("the paused seconds aren't in the clip", () => {
    assert.ok(
      Math.abs(mediaMs - durationMs) < 500,
      `the file holds ${mediaMs} ms for ${durationMs} ms recorded around a ${PAUSE_MS} ms pause`,
    );
  });

  await t.test("it plays to its end in the message's player", async () => {
    const row = await messageRow(app, message.id);
    const player = await waitForElement(app, "group", "Voice message", { within: row });
    await inPage(
      app,
      `const audio = arguments[0].querySelector("audio");
       audio.addEventListener("ended", () => { audio.dataset.endedAt = String(audio.currentTime); });
       audio.addEventListener("error", () => { audio.dataset.failed = String(audio.error && audio.error.code); });`,
      player,
    );
    await press(app, "Play", { within: player });
    const ended = await waitFor(
      "the clip played to its end",
      async () => {
        const { endedAt, failed } = JSON.parse(
          await inPage(
            app,
            `const audio = arguments[0].querySelector("audio");
             return JSON.stringify({ endedAt: audio.dataset.endedAt, failed: audio.dataset.failed });`,
            player,
          ),
        );
        if (failed) throw new Error(`the audio failed with code ${failed}`);
        return endedAt ? Number(endedAt) : null;
      },
      mediaMs + MACHINE_MS,
    );
    assert.ok(
      Math.abs(ended * 1000 - mediaMs) < 500,
      `it ended at ${ended} s of ${mediaMs / 1000} s`,
    );
  });

  // "Transcribe" runs on this computer: the recording as 16 kHz mono WAV through the raw-body
  // call, whisper-cli with the base model, and the transcript saved on the stand-in.
  await t.test("Transcribe runs whisper-cli through the raw-body call", async () => {
    const row = await messageRow(app, message.id);
    const player = await waitForElement(app, "group", "Voice message", { within: row });
    await press(app, "Transcribe", { within: player });
    await waitForText(app, "heard from clip.wav");
    await waitForText(app, "Whisper (base) on the sender's computer");
    const saved = await waitFor("the transcript saved on the stand-in", async () => {
      const { file } = await call(`/api/files/${sent.id}/info`);
      return file.clip.transcript ? file.clip : null;
    });
    assert.equal(saved.transcript, "heard from clip.wav");
    assert.equal(saved.transcriptEngine, "whisper.cpp:base");

    const args = readFileSync(join(program.folder, "whisper-cli.args"), "utf8").split("\n");
    const arg = (flag) => args[args.indexOf(flag) + 1];
    assert.equal(arg("-m"), model, "x-model chose the base model");
    assert.match(arg("-f"), /\/clip\.wav$/, "x-format named the audio WAV");
    assert.equal(arg("-l"), "auto", "an empty x-language leaves the language to whisper");
    assert.ok(existsSync(join(program.folder, "heard-audio")));
    const heard = readFileSync(join(program.folder, "heard-audio"));
    const wav = wavHeader(heard);
    assert.deepEqual(
      { ...wav, dataBytes: undefined },
      {
        riff: "RIFF",
        wave: "WAVE",
        fmt: "fmt ",
        pcm: 1,
        channels: 1,
        rate: 16000,
        bits: 16,
        data: "data",
        dataBytes: undefined,
      },
    );
    assert.equal(wav.dataBytes, heard.length - 44, "the body arrived whole");
    // The body is the whole clip: its samples last as long as the file.
    const heardMs = (wav.dataBytes / 2 / 16000) * 1000;
    assert.ok(
      Math.abs(heardMs - mediaMs) < 100,
      `whisper-cli heard ${heardMs} ms of a ${mediaMs} ms clip`,
    );
  });

  const seen = await watched(app);
  assert.deepEqual(seen.violations, []);
  assert.deepEqual(seen.errors, []);
  assert.equal(await app.stop(), 0);
});
