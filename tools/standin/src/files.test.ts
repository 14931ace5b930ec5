// The stand-in's files: the library's filters and pages, previews, signed addresses, the
// discussion, versions, public links with agents' requests, and clips.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { previewKind } from "./fileStore.ts";
import { byteRange, leadingText, textKind } from "./files.ts";
import { freshStandin, type Who } from "./testing.ts";

const { url, control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

const seed = () => control("POST", "/_control/files/seed");
const linksOn = () => control("PUT", "/_control/capabilities", { publicLinks: true });
const inDays = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString();

async function listAll(who: Who, query: string) {
  const names: string[] = [];
  let cursor: string | null = "";
  for (let pages = 0; cursor !== null; pages++) {
    assert.ok(pages < 20, "the cursor ends");
    const page: { status: number; body: any } = await who.call(
      "GET",
      `/api/files?${query}&limit=2${cursor ? `&cursor=${cursor}` : ""}`,
    );
    assert.equal(page.status, 200, JSON.stringify(page.body));
    names.push(...page.body.files.map((f: { name: string }) => f.name));
    cursor = page.body.next;
  }
  return names;
}

describe("file rules", () => {
  it("tells kinds by type, then by extension only for loose types", () => {
    const cases: [string, string, string][] = [
      ["data.CSV", "application/octet-stream", "csv"],
      ["photo.png", "", "image"],
      ["photo.png", "text/plain", "text"],
      ["logo.svg", "image/svg+xml", "svg"],
      ["clip.mov", "application/octet-stream", "video"],
      ["notes", "text/markdown; charset=utf-8", "markdown"],
      ["Dockerfile", "", "text"],
      ["archive.zip", "application/zip", "none"],
    ];
    for (const [name, type, kind] of cases) {
      assert.equal(previewKind(name, type), kind, `${name} as ${type}`);
    }
    assert.equal(previewKind("Voice.m4a", "audio/mp4", { kind: "audio_clip" }), "audio_clip");
    assert.deepEqual(textKind("retry.ts", "video/mp2t"), { kind: "code", language: "typescript" });
    assert.deepEqual(textKind("a.patch", ""), { kind: "diff", language: null });
    assert.deepEqual(textKind("data.tsv", "text/plain"), { kind: "tsv", language: null });
  });

  it("reads one byte range, and answers the whole file for what it doesn't take", () => {
    const cases: [string | undefined, ReturnType<typeof byteRange>][] = [
      [undefined, "whole"],
      ["bytes=0-9", { start: 0, end: 9 }],
      ["bytes=90-", { start: 90, end: 99 }],
      ["bytes=-10", { start: 90, end: 99 }],
      ["bytes=50-500", { start: 50, end: 99 }],
      ["bytes=100-", "unsatisfiable"],
      ["bytes=-0", "unsatisfiable"],
      ["bytes=9-3", "unsatisfiable"],
      ["bytes=0-1,5-6", "whole"],
      ["items=0-1", "whole"],
    ];
    for (const [header, want] of cases) assert.deepEqual(byteRange(header, 100), want, header);
  });

  it("cuts a preview's text before a character, never inside it", () => {
    const data = Buffer.from("ab€cd"); // € is three bytes, at 2..4
    for (const limit of [3, 4]) {
      assert.deepEqual(leadingText(data, limit), { text: "ab", truncated: true });
    }
    assert.deepEqual(leadingText(data, 5), { text: "ab€", truncated: true });
    assert.deepEqual(leadingText(data, 7), { text: "ab€cd", truncated: false });
  });
});

describe("the library", () => {
  it("lists only files from one's own conversations, filtered, sorted and paged without repeats", async () => {
    await seed();
    const [mira, nelka] = await Promise.all([as(MIRA), as(NELKA)]);
    const all = await mira.call("GET", "/api/files");
    assert.deepEqual(all.body.counts, { all: 11, private: 1 });
    assert.equal(all.body.next, null);

    // Nelka isn't in the DM: its file is neither listed nor opened.
    const hers = await nelka.call("GET", "/api/files");
    assert.equal(hers.body.counts.all, 10);
    assert.equal((await nelka.call("GET", "/api/files/file-launch-notes/info")).status, 404);
    assert.equal((await nelka.call("GET", "/api/files/file-launch-notes/preview")).status, 404);

    const byName = await listAll(mira, "sort=name");
    assert.equal(new Set(byName).size, 11, "no file twice across pages");
    assert.deepEqual(
      byName,
      [...byName].sort((a, b) => a.localeCompare(b, "en", { sensitivity: "base" })),
    );
    assert.deepEqual((await listAll(mira, "sort=size")).slice(0, 2), [
      "Site survey scans.pdf",
      "build.log",
    ]);

    const filters: [string, string[]][] = [
      ["q=%20REPORT%20", ["Q3 report.pdf"]],
      ["scope=private", ["launch-notes.md"]],
      ["agents=1", ["deploy-summary.md"]],
      [`uploaderId=${mira.memberId}`, ["landing.html", "launch-notes.md", "retry.ts"]],
      ["owner=me&category=code", ["landing.html", "retry.ts"]],
      ["type=image,audio", ["harbour.png", "Voice message 2025-01-06 09.40.wav"]],
    ];
    for (const [query, want] of filters) {
      assert.deepEqual((await listAll(mira, `${query}&sort=name`)).sort(), want.sort(), query);
    }
    const finder = await mira.call("GET", "/api/files?owner=others&category=pdf");
    assert.equal(finder.body.categories.pdf, 2);
    assert.equal(finder.body.categories.document, 2, "categories ignore the chosen category");
    assert.equal(finder.body.files.length, 2);

    const design = (await control("GET", "/_control/state")).conversations.find(
      (c: { name?: string }) => c.name === "design",
    ).id;
    assert.deepEqual((await listAll(mira, `roomId=${design}`)).sort(), [
      "Site survey scans.pdf",
      "build.log",
    ]);
    assert.equal((await mira.call("GET", "/api/files?sort=random")).status, 400);
  });

  it("recently viewed comes first once opened, and storage usage adds up", async () => {
    await seed();
    const mira = await as(MIRA);
    await mira.call("POST", "/api/files/file-budget/view", {});
    const viewed = await mira.call("GET", "/api/files?sort=viewed&limit=1");
    assert.equal(viewed.body.files[0].id, "file-budget");
    assert.ok(viewed.body.files[0].viewedAt);
    const usage = await mira.call("GET", "/api/workspace/settings/storage/usage");
    assert.equal(usage.body.count, 11);
    const documents = usage.body.byKind.find((k: { kind: string }) => k.kind === "document");
    assert.equal(documents.count, 6);
    assert.equal(
      usage.body.bytes,
      usage.body.byKind.reduce((n: number, k: { bytes: number }) => n + k.bytes, 0),
    );
  });

  it("previews text kinds with their reasons, and never clips", async () => {
    const { general } = await seedIds();
    const mira = await as(MIRA);
    const preview = async (id: string, query = "") =>
      (await mira.call("GET", `/api/files/${id}/preview${query}`)).body;
    assert.deepEqual(
      [await preview("file-retry")].map((p) => [p.kind, p.language, p.truncated]),
      [["code", "typescript", false]],
    );
    assert.equal((await preview("file-landing")).language, "html");
    const log = await preview("file-build-log");
    assert.equal(log.kind, "text");
    assert.equal(log.truncated, true);
    const more = await preview("file-build-log", "?more=1");
    assert.ok(more.text.length > log.text.length && more.text.startsWith(log.text));
    assert.deepEqual(await preview("file-survey"), {
      kind: "pdf",
      language: null,
      text: null,
      reason: null,
      truncated: false,
    });
    assert.equal((await preview("file-voice")).kind, "none");

    const form = new FormData();
    form.append("file", new Blob([new Uint8Array([65, 0, 66])]), "data.CSV");
    form.append("file", new Blob([]), "empty.txt");
    const sent = await mira.send(`/api/rooms/${general}/files`, form, "POST");
    const [binary, empty] = sent.body.attachments.map((a: { id: string }) => a.id);
    assert.deepEqual(
      [(await preview(binary)).kind, (await preview(binary)).reason],
      ["csv", "binary"],
    );
    assert.equal((await preview(empty)).reason, "empty");
  });

  it("removes a file for everyone and takes it off its message", async () => {
    const ids = await seedIds();
    const [mira, nelka] = await Promise.all([as(MIRA), as(NELKA)]);
    assert.equal((await nelka.call("DELETE", "/api/files/file-photo")).status, 403);
    const hears = await listen(nelka);
    assert.equal((await mira.call("DELETE", "/api/files/file-photo")).status, 200, "owners may");
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "file.removed" && e.fileId === "file-photo"));
    const message = hears.events.find((e) => e.type === "message.updated").message;
    assert.equal(message.id, ids.messages.photo);
    assert.deepEqual(
      message.attachments.map((a: { id: string }) => a.id),
      ["file-report"],
    );
    assert.equal(message.filesRemoved, 1);
    assert.equal((await mira.call("GET", "/api/files/file-photo/info")).status, 404);
    hears.close();
  });
});

async function seedIds() {
  const seeded = await seed();
  return { ...seeded.rooms, messages: seeded.messages, hits: seeded.hits as string };
}

describe("file addresses", () => {
  it("are signed, answer ranges with their safety headers, and stop on expiry", async () => {
    await seed();
    const mira = await as(MIRA);
    const { file } = (await mira.call("GET", "/api/files/file-report/info")).body;
    const whole = await fetch(file.url, { headers: { Origin: "app://localhost" } });
    assert.equal(whole.status, 200);
    assert.equal(whole.headers.get("access-control-allow-origin"), "app://localhost");
    assert.equal(whole.headers.get("x-content-type-options"), "nosniff");
    assert.equal(whole.headers.get("content-security-policy"), "sandbox");
    assert.match(
      whole.headers.get("content-disposition")!,
      /^inline; filename\*=UTF-8''Q3%20report\.pdf$/,
    );
    const bytes = Buffer.from(await whole.arrayBuffer());
    assert.equal(bytes.subarray(0, 5).toString(), "%PDF-");

    const part = await fetch(file.url, {
      headers: { Range: "bytes=5-7", Origin: "http://127.0.0.1:4173" },
    });
    assert.equal(part.status, 206);
    assert.equal(part.headers.get("content-range"), `bytes 5-7/${bytes.length}`);
    assert.equal(part.headers.get("access-control-allow-origin"), "http://127.0.0.1:4173");
    assert.match(part.headers.get("access-control-expose-headers")!, /Content-Range/);
    assert.equal(Buffer.from(await part.arrayBuffer()).toString(), "1.4");
    assert.equal(
      (await fetch(file.url, { headers: { Range: `bytes=${bytes.length}-` } })).status,
      416,
    );

    const download = new URL(file.url);
    download.searchParams.set("download", "1");
    assert.match((await fetch(download)).headers.get("content-disposition")!, /^attachment;/);
    const foreign = await fetch(file.url, { headers: { Origin: "https://evil.example" } });
    assert.equal(foreign.headers.get("access-control-allow-origin"), null);

    for (const change of [
      (u: URL) => u.searchParams.set("v", "2"),
      (u: URL) => u.searchParams.set("exp", String(Date.now() + 10 ** 9)),
      (u: URL) => u.searchParams.delete("sig"),
      (u: URL) => (u.pathname = u.pathname.replace("file-report", "file-photo")),
    ]) {
      const forged = new URL(file.url);
      change(forged);
      assert.equal((await fetch(forged)).status, 403, forged.toString());
    }

    await control("POST", "/_control/files/expire-addresses");
    const expired = await fetch(file.url);
    assert.equal(expired.status, 403);
    const fresh = (await mira.call("GET", "/api/files/file-report/info")).body.file.url;
    assert.equal((await fetch(fresh)).status, 200);
    const fetched = (await control("GET", "/_control/files")).find(
      (f: { id: string }) => f.id === "file-report",
    );
    assert.equal(fetched.fetches, 6, "every fetch past the signature check; refusals don't count");
  });

  it("counts hits on the address test pages aim at", async () => {
    const { hits } = await seedIds();
    const page = await fetch(`${url()}/api/files/file-landing/preview`);
    assert.equal(page.status, 401);
    const mira = await as(MIRA);
    const html = (await mira.call("GET", "/api/files/file-landing/preview")).body.text as string;
    for (const name of ["html-script.js", "html-image.png", "html-refresh", "html-fetch"]) {
      assert.ok(html.includes(`${hits}/${name}`), name);
    }
    const script = await fetch(`${hits}/html-script.js`);
    assert.equal(script.headers.get("content-type"), "text/javascript");
    await fetch(`${hits}/html-image.png`);
    assert.deepEqual(await control("GET", "/_control/hits"), {
      total: 2,
      hits: { "html-script.js": 1, "html-image.png": 1 },
    });
    await control("POST", "/_control/hits/reset");
    assert.equal((await control("GET", "/_control/hits")).total, 0);
  });
});

describe("discussion and versions", () => {
  it("tells only the mentioned person who can open the file, and counts comments", async () => {
    await seed();
    const [mira, tomas, nelka] = await Promise.all([as(MIRA), as(TOMAS), as(NELKA)]);
    const [toTomas, toNelka] = await Promise.all([listen(tomas), listen(nelka)]);
    const body = "Can you check the figures, @tomas-berg and @nelka-dev?";
    const made = await mira.call("POST", "/api/files/file-launch-notes/comments", { body });
    assert.equal(made.status, 200);
    assert.deepEqual([made.body.version, made.body.canDelete], [1, true]);
    await Promise.all([toTomas.settle(), toNelka.settle()]);
    assert.deepEqual(
      toTomas.events.filter((e) => e.type !== "message.updated"),
      [
        { type: "file.changed", fileId: "file-launch-notes", what: "discussion" },
        {
          type: "file.mentioned",
          byId: mira.memberId,
          fileId: "file-launch-notes",
          fileName: "launch-notes.md",
        },
      ],
    );
    assert.deepEqual(toNelka.events, [], "Nelka can't open a file of the DM");

    const list = await tomas.call("GET", "/api/files/file-launch-notes/comments");
    assert.equal(list.body.comments[0].canDelete, false);
    assert.equal(
      (await tomas.call("DELETE", `/api/files/file-launch-notes/comments/${made.body.id}`)).status,
      403,
    );
    assert.equal(
      (await tomas.call("GET", "/api/files/file-launch-notes/info")).body.file.comments,
      1,
    );
    for (const bad of ["   ", "x".repeat(8001)]) {
      assert.equal(
        (await mira.call("POST", "/api/files/file-launch-notes/comments", { body: bad })).status,
        400,
      );
    }
    toTomas.close();
    toNelka.close();
  });

  it("refuses a version made against an older one, then restores, deletes, brings back and purges", async () => {
    await seed();
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const upload = (who: Who, base: string, text: string, note = "") => {
      const form = new FormData();
      form.append("baseVersion", base);
      form.append("note", note);
      form.append("file", new Blob([text], { type: "text/csv" }), "budget.csv");
      return who.send("/api/files/file-budget/versions", form, "POST");
    };
    const second = await upload(tomas, "1", "Item\nVenue\n", "Venue only");
    assert.equal(second.status, 200);
    assert.equal(second.body.current, 2);
    const stale = await upload(mira, "1", "Item\n");
    assert.equal(stale.status, 409);
    assert.match(stale.body.error, /version 2 meanwhile/);

    const v = (answer: any, n: number) =>
      answer.versions.find((x: { number: number }) => x.number === n);
    const restore = (base: number) =>
      mira.call("POST", "/api/files/file-budget/versions/1/restore", { baseVersion: base });
    assert.equal((await restore(1)).status, 409, "a stale restore is refused too");
    const restored = (await restore(2)).body;
    assert.equal(restored.current, 3);
    assert.deepEqual(
      [v(restored, 3).source, v(restored, 3).restoredFrom, v(restored, 3).size],
      ["restore", 1, v(restored, 1).size],
    );
    const info = (await mira.call("GET", "/api/files/file-budget/info")).body.file;
    assert.equal(info.version, 3);
    assert.match(await (await fetch(info.url)).text(), /Catering/);

    assert.equal(
      (await mira.call("DELETE", "/api/files/file-budget/versions/3")).status,
      409,
      "not the current one",
    );
    const oldUrl = v((await mira.call("GET", "/api/files/file-budget/versions")).body, 2).url;
    const deleted = (await mira.call("DELETE", "/api/files/file-budget/versions/2")).body;
    assert.deepEqual(
      [v(deleted, 2).url, v(deleted, 2).canUndelete, v(deleted, 2).deleted.by],
      [null, true, mira.memberId],
    );
    assert.equal((await fetch(oldUrl)).status, 404);
    const back = (await mira.call("POST", "/api/files/file-budget/versions/2/undelete", {})).body;
    assert.equal(v(back, 2).deleted, undefined);

    await linksOn();
    const snapshot = await mira.call("POST", "/api/files/file-budget/public-links", {
      version: 2,
      expiresAt: inDays(3),
    });
    assert.equal((await fetch(snapshot.body.url)).status, 200);
    const purge = (reason: string) =>
      mira.call("POST", "/api/files/file-budget/versions/2/purge", { reason });
    assert.equal(
      (
        await tomas.call("POST", "/api/files/file-budget/versions/2/purge", {
          reason: "Wrong file",
        })
      ).status,
      403,
    );
    assert.equal((await purge(" abc ")).status, 400, "three characters are not a reason");
    const purged = (await purge("abcd")).body;
    assert.deepEqual(
      [v(purged, 2).url, v(purged, 2).purged.reason, v(purged, 2).canRestore],
      [null, "abcd", false],
    );
    assert.equal((await fetch(oldUrl)).status, 404);
    assert.equal((await fetch(snapshot.body.url)).status, 404, "its public link stops too");
    const preview = (await mira.call("GET", "/api/files/file-budget/preview?version=2")).body;
    assert.deepEqual([preview.text, preview.reason], [null, "unavailable"]);
    assert.deepEqual(
      purged.events.map((e: { kind: string }) => e.kind),
      [
        "version_added",
        "version_restored",
        "version_deleted",
        "version_undeleted",
        "link_created",
        "version_purged",
      ],
    );
  });
});

describe("public links to files", () => {
  it("from a private DM: needs the confirmation; new address and revoke end the old address", async () => {
    await seed();
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const make = (who: Who, extra: object = {}) =>
      who.call("POST", "/api/files/file-launch-notes/public-links", {
        expiresAt: inDays(7),
        allowDownload: false,
        ...extra,
      });
    assert.equal((await make(mira)).status, 403, "links are off");
    await linksOn();
    assert.equal((await make(mira)).status, 400, "not confirmed");
    const refused = await make(tomas, { confirmPrivate: true });
    assert.deepEqual(refused, {
      status: 403,
      body: { error: "Only Mira can share a file from a private conversation." },
    });
    const link = (await make(mira, { confirmPrivate: true })).body;
    assert.deepEqual(
      [link.status, link.version, link.allowDownload, link.canManage],
      ["active", 1, false, true],
    );
    const page = await fetch(link.url);
    assert.match(await page.text(), /Launch notes/);
    assert.equal(page.headers.get("content-security-policy"), "sandbox");
    assert.equal((await fetch(`${link.url}?download=1`)).status, 403, "downloads are off");

    const renewed = (await mira.call("POST", `/api/public-links/${link.id}/regenerate`, {})).body;
    assert.notEqual(renewed.url, link.url);
    assert.equal((await fetch(link.url)).status, 404);
    assert.equal((await fetch(renewed.url)).status, 200);
    assert.equal((await mira.call("GET", `/api/public-links/${link.id}`)).body.views, 2);

    await control("PUT", "/_control/capabilities", { publicLinks: false });
    const paused = (await mira.call("GET", "/api/files/file-launch-notes/public-links")).body
      .links[0];
    assert.deepEqual([paused.status, paused.paused, paused.url], ["active", true, null]);
    assert.equal((await fetch(renewed.url)).status, 404);
    await linksOn();

    const revoked = (await mira.call("POST", `/api/public-links/${link.id}/revoke`, {})).body;
    assert.deepEqual([revoked.status, revoked.url], ["revoked", null]);
    assert.equal((await fetch(renewed.url)).status, 404);
    assert.equal(
      (await mira.call("GET", "/api/files/file-launch-notes/info")).body.file.publicLinks,
      0,
    );
  });

  it("an agent's request waits for its owner, who approves or declines it", async () => {
    await seed();
    await linksOn();
    const [mira, tomas] = await Promise.all([as(MIRA), as(TOMAS)]);
    const hears = await listen(tomas);
    const asked = await control("POST", "/_control/files/link-request", {
      fileId: "file-report",
      agent: "Scout",
      days: 30,
      reason: "The customer asked for it.",
    });
    await hears.settle();
    assert.ok(hears.events.some((e) => e.type === "links.changed" && e.fileId === "file-report"));
    const seen = (await mira.call("GET", `/api/public-links/${asked.id}`)).body;
    assert.deepEqual(
      [seen.status, seen.requestedByAgent, seen.requestedDays, seen.canDecide, seen.url],
      ["pending", true, 30, true, null],
    );
    const nelka = await as(NELKA);
    assert.equal((await nelka.call("GET", `/api/public-links/${asked.id}`)).body.canDecide, false);
    assert.equal(
      (await nelka.call("POST", `/api/public-links/${asked.id}/approve`, { expiresAt: inDays(30) }))
        .status,
      403,
    );

    const approved = await mira.call("POST", `/api/public-links/${asked.id}/approve`, {
      expiresAt: inDays(30),
      allowDownload: true,
    });
    assert.deepEqual([approved.body.status, approved.body.canManage], ["active", true]);
    assert.equal(
      (await fetch(`${approved.body.url}?download=1`)).headers
        .get("content-disposition")
        ?.startsWith("attachment"),
      true,
    );
    assert.equal(
      (await mira.call("POST", `/api/public-links/${asked.id}/decline`, {})).status,
      409,
    );

    const second = await control("POST", "/_control/files/link-request", { fileId: "file-report" });
    const declined = (await mira.call("POST", `/api/public-links/${second.id}/decline`, {})).body;
    assert.equal(declined.status, "declined");

    const overview = (await mira.call("GET", "/api/workspace/settings/public-links")).body;
    assert.deepEqual(
      overview.events.map((e: { kind: string }) => e.kind),
      ["link_declined", "link_requested", "link_approved", "link_requested"],
    );
    assert.equal((await tomas.call("GET", "/api/workspace/settings/public-links")).status, 403);
    hears.close();
  });

  it("a link names who approved, declined or revoked it, to every reader", async () => {
    await seed();
    await linksOn();
    const [mira, nelka] = await Promise.all([as(MIRA), as(NELKA)]);
    const deciders = (l: Record<string, unknown>) => [l.approvedBy, l.declinedBy, l.revokedBy];
    const ask = () => control("POST", "/_control/files/link-request", { fileId: "file-report" });

    const approving = await ask();
    const pending = (await mira.call("GET", `/api/public-links/${approving.id}`)).body;
    assert.deepEqual(deciders(pending), [null, null, null]);
    await mira.call("POST", `/api/public-links/${approving.id}/approve`, { expiresAt: inDays(7) });
    const approved = (await nelka.call("GET", `/api/public-links/${approving.id}`)).body;
    assert.deepEqual(deciders(approved), [mira.memberId, null, null]);

    const declining = await ask();
    const declined = (await mira.call("POST", `/api/public-links/${declining.id}/decline`, {}))
      .body;
    assert.deepEqual(deciders(declined), [null, mira.memberId, null]);

    // Revoking keeps who approved it: the card says who ended it.
    const revoked = (await mira.call("POST", `/api/public-links/${approving.id}/revoke`, {})).body;
    assert.deepEqual(deciders(revoked), [mira.memberId, null, mira.memberId]);

    const waiting = await ask();
    await mira.call("POST", "/api/workspace/settings/public-links/revoke-all", {});
    const ended = (await nelka.call("GET", `/api/public-links/${waiting.id}`)).body;
    assert.deepEqual([ended.status, ...deciders(ended)], ["revoked", null, null, mira.memberId]);
  });

  it("settings: turning off pauses, the signing key is needed, revoke all ends every working link", async () => {
    await seed();
    const mira = await as(MIRA);
    const settings = (body: object) =>
      mira.call("PUT", "/api/workspace/settings/public-links", body);
    assert.equal(
      (await settings({ enabled: true, defaultDays: 30 })).body.settings.defaultDays,
      30,
    );
    await mira.call("POST", "/api/files/file-report/public-links", { expiresAt: inDays(3) });
    await control("POST", "/_control/files/link-request", { fileId: "file-budget" });
    assert.equal((await settings({ defaultDays: 0 })).status, 400);

    await control("PUT", "/_control/files/signing-key", { present: false });
    await settings({ enabled: false });
    const off = await settings({ enabled: true });
    assert.equal(off.status, 409);
    assert.match(off.body.error, /PELLMORA_SECRET_KEY/);
    assert.equal(
      (await mira.call("GET", "/api/workspace/settings/public-links")).body.settings.canSign,
      false,
    );
    await control("PUT", "/_control/files/signing-key", { present: true });
    assert.equal((await settings({ enabled: true })).body.settings.enabled, true);

    const all = (await mira.call("POST", "/api/workspace/settings/public-links/revoke-all", {}))
      .body;
    assert.equal(all.revoked, 2);
    assert.deepEqual(
      all.links.map((l: { status: string }) => l.status),
      ["revoked", "revoked"],
    );
  });
});

describe("clips", () => {
  it("keeps a clip's checked metadata and poster, and transcribes only when the workspace can", async () => {
    const { general } = await seedIds();
    const mira = await as(MIRA);
    const clip = (meta: unknown, poster = true) => {
      const form = new FormData();
      form.append("clip", JSON.stringify(meta));
      form.append(
        "file",
        new Blob([new Uint8Array(64)], { type: "video/mp4" }),
        "Video message.mp4",
      );
      if (poster)
        form.append(
          "poster",
          new Blob([new Uint8Array([255, 216, 255])], { type: "image/jpeg" }),
          "poster.jpg",
        );
      return mira.send(`/api/rooms/${general}/clips`, form, "POST");
    };
    for (const bad of [
      null,
      { kind: "gif", durationMs: 1 },
      { kind: "video_clip", durationMs: -1 },
      { kind: "video_clip", durationMs: 5, waveform: ["a"] },
    ]) {
      assert.equal((await clip(bad)).status, 400, JSON.stringify(bad));
    }
    const sent = await clip({
      kind: "video_clip",
      durationMs: 4200.4,
      waveform: [4, 100],
      transcript: null,
    });
    assert.equal(sent.status, 200);
    const file = sent.body.attachments[0];
    assert.deepEqual(
      [file.clip.kind, file.clip.durationMs, file.clip.transcript],
      ["video_clip", 4200, null],
    );
    assert.equal(file.thumbnailUrl, file.clip.posterUrl);
    assert.deepEqual(
      [...new Uint8Array(await (await fetch(file.clip.posterUrl)).arrayBuffer())],
      [255, 216, 255],
    );

    const path = `/api/files/${file.id}/transcribe`;
    assert.equal((await mira.call("POST", path, {})).status, 409, "the mode is off");
    assert.equal(
      (await mira.call("GET", `/api/files/${file.id}/versions`)).body.canAddVersion,
      false,
    );
    await control("PUT", "/_control/capabilities", { transcription: "fallback" });
    const done = await mira.call("POST", path, {});
    assert.deepEqual(
      [done.body.text, done.body.engine],
      ["This is the stand-in's transcript of the clip.", "openai:whisper-1"],
    );
    assert.equal(done.body.file.clip.transcript, done.body.text);

    await control("PUT", "/_control/files/transcription", { fail: true });
    assert.equal((await mira.call("POST", path, {})).status, 502);
    assert.equal(
      (await mira.call("GET", `/api/files/${file.id}/info`)).body.file.clip.transcriptStatus,
      "failed",
    );

    const saved = await mira.call("PUT", `/api/files/${file.id}/transcript`, {
      text: " Hello there ",
      engine: "whisper.cpp:base",
    });
    assert.deepEqual(
      [
        saved.body.file.clip.transcript,
        saved.body.file.clip.transcriptEngine,
        saved.body.file.clip.transcriptStatus,
      ],
      ["Hello there", "whisper.cpp:base", null],
    );
    assert.equal((await mira.call("POST", "/api/files/file-report/transcribe", {})).status, 400);
  });
});
