// Knowledge pages: versions with a 409 on a stale edit, search snippets, history and restore,
// page settings and who may see a page.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { snippetOf } from "./knowledge.ts";
import { freshStandin } from "./testing.ts";

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

describe("knowledge pages", () => {
  const s = freshStandin();

  const deployPage = async () =>
    (await s.as(MIRA)).call("POST", "/api/knowledge/pages", {
      title: "How We Deploy",
      body: "Ship on Tuesdays.\nRoll back with the button.",
      tags: ["#Ops, On boarding"],
      editPolicy: "members",
    });

  it("stamps the workspace's first page when it's made, in its history too", async () => {
    const before = Date.now();
    const mira = await s.as(MIRA);
    const index = (await mira.call("GET", "/api/knowledge")).body.index;
    const after = Date.now();
    assert.equal(index.title, "Start here");
    const made = Date.parse(index.updatedAt);
    assert.ok(made >= before && made <= after, `made at ${index.updatedAt}`);
    const history = (await mira.call("GET", `/api/knowledge/pages/${index.id}/history`)).body;
    assert.deepEqual(
      history.revisions.map((r: { createdAt: string }) => r.createdAt),
      [index.updatedAt],
    );
  });

  it("refuses an edit made on an older version with 409 and keeps the newer text", async () => {
    const made = (await deployPage()).body.page;
    assert.equal(made.slug, "how-we-deploy");
    assert.deepEqual(made.tags, ["ops", "on-boarding"]);
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const path = `/api/knowledge/pages/${made.id}`;
    const listening = await s.listen(tomas);

    const first = await mira.call("PATCH", path, { tags: [], body: "Mira's", baseVersion: 1 });
    assert.equal(first.status, 200);
    assert.equal(first.body.page.version, 2);
    const second = await tomas.call("PATCH", path, { tags: [], body: "Tomás's", baseVersion: 1 });
    assert.equal(second.status, 409);
    assert.match(second.body.error, /now version 2/);

    const now = (await tomas.call("GET", path)).body;
    assert.equal(now.page.body, "Mira's");
    assert.deepEqual([now.entries, now.proposals], [[], []]);
    await listening.settle();
    assert.deepEqual(
      listening.events.filter((e) => e.type === "knowledge.changed"),
      [{ type: "knowledge.changed", pageId: made.id }],
    );
    listening.close();

    const owners = await mira.call("PUT", `${path}/settings`, { editPolicy: "owners" });
    assert.equal(owners.status, 200);
    const refused = await tomas.call("PATCH", path, { tags: [], body: "x", baseVersion: 2 });
    assert.equal(refused.status, 403);
    assert.equal((await tomas.call("GET", path)).body.page.canEdit, false);
  });

  it("keeps every version, restores an old one as a new version, and finds it by slug", async () => {
    const made = (await deployPage()).body.page;
    const mira = await s.as(MIRA);
    const path = `/api/knowledge/pages/${made.id}`;
    await mira.call("PATCH", path, {
      title: "Deploys",
      tags: [],
      body: "Ship any day.",
      baseVersion: 1,
    });
    const restored = await mira.call("POST", `${path}/restore`, { version: 1 });
    assert.equal(restored.status, 200);
    assert.deepEqual(
      [restored.body.page.version, restored.body.page.title, restored.body.page.body],
      [3, "How We Deploy", "Ship on Tuesdays.\nRoll back with the button."],
    );
    const history = (await mira.call("GET", `${path}/history`)).body.revisions;
    assert.deepEqual(
      history.map((r: { version: number; via: string; restoredVersion: number | null }) => [
        r.version,
        r.via,
        r.restoredVersion,
      ]),
      [
        [3, "restore", 1],
        [2, "edit", null],
        [1, "create", null],
      ],
    );
    assert.deepEqual((await mira.call("GET", `${path}/history/2`)).body, {
      title: "Deploys",
      body: "Ship any day.",
    });
    assert.equal((await mira.call("GET", `${path}/history/9`)).status, 404);
    assert.equal((await mira.call("POST", `${path}/restore`, { version: 3 })).status, 400);
    const bySlug = await mira.call("GET", "/api/knowledge/slugs/how-we-deploy");
    assert.equal(bySlug.body.page.id, made.id);
    assert.equal((await mira.call("GET", "/api/knowledge/slugs/nothing")).status, 404);
  });

  it("searches titles and text, marks every matched word, and hides pages the viewer can't see", async () => {
    await deployPage();
    const mira = await s.as(MIRA);
    const nelka = await s.as(NELKA);
    const rooms = (await mira.call("GET", "/api/conversations")).body as {
      id: string;
      name: string;
    }[];
    const design = rooms.find((r) => r.name === "design")!;
    await mira.call("POST", "/api/knowledge/pages", {
      title: "Design roll back",
      body: "Roll back the palette.",
      roomId: design.id,
      tags: [],
      editPolicy: "members",
    });
    const search = async (who: typeof mira, q: string) =>
      (await who.call("GET", `/api/knowledge/search?q=${encodeURIComponent(q)}&limit=20`)).body
        .results as { page: { title: string }; snippet: string }[];

    const found = await search(mira, "roll BACK");
    assert.deepEqual(
      found.map((r) => r.page.title),
      ["How We Deploy", "Design roll back"],
    );
    assert.equal(found[0]!.snippet, "Ship on Tuesdays. «Roll» «back» with the button.");
    assert.deepEqual(await search(mira, "   "), []);
    assert.deepEqual(await search(mira, "tuesdays nowhere"), []);
    assert.equal((await search(nelka, "roll")).length, 2, "Nelka is in #design");
    const project = await s.control("POST", "/_control/projects", {
      name: "Atlas",
      key: "ATL",
      maintainer: "mira",
    });
    await mira.call("POST", "/api/knowledge/pages", {
      title: "Atlas roll back plan",
      projectId: project.id,
    });
    assert.equal((await search(mira, "roll")).length, 3);
    assert.equal((await search(nelka, "roll")).length, 2, "the project's page is hidden");
  });

  it("deletes ordinary pages only, for their keeper", async () => {
    const made = (await deployPage()).body.page;
    const mira = await s.as(MIRA);
    const tomas = await s.as(TOMAS);
    const path = `/api/knowledge/pages/${made.id}`;
    assert.equal((await tomas.call("DELETE", path)).status, 403);
    assert.equal((await mira.call("DELETE", path)).status, 200);
    assert.equal((await mira.call("GET", path)).status, 404);
    const index = (await mira.call("GET", "/api/knowledge")).body.index;
    assert.equal((await mira.call("DELETE", `/api/knowledge/pages/${index.id}`)).status, 400);
  });
});

describe("search snippets", () => {
  it("cuts long text around the first match and strips stray marks", () => {
    const long = `${"a ".repeat(60)}needle «x» ${"b ".repeat(100)}`;
    const snippet = snippetOf(long, ["needle"]);
    assert.match(snippet, /^….*«needle» x .*…$/);
  });
});
