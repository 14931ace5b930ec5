// An app's records over REST, on the showcase's "Release board": pages, filters and sorting,
// checked values, read-only entities, the draft's data, planned failures, comments and views.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

interface Showcase {
  roomId: string;
  apps: { board: string; links: string; requests: Record<string, string> };
}

let mira: Who;
let show: Showcase;
let board: string;

describe("app records", () => {
  // A fresh stand-in per test (freshStandin); each test seeds the showcase again.
  const seed = async () => {
    show = await control("POST", "/_control/messages/showcase", {});
    board = show.apps.board;
    mira = await as(MIRA);
  };

  const search = (who: Who, body: Record<string, unknown>) =>
    who.call("POST", `/api/apps/${board}/records/search`, {
      env: "live",
      entity: "tasks",
      ...body,
    });

  it("counts records per environment and pages through them by cursor", async () => {
    await seed();
    const data = (await mira.call("GET", `/api/apps/${board}/data`)).body;
    assert.deepEqual(data.counts, {
      live: { tasks: 130, release_notes: 3 },
      preview: { tasks: 20, release_notes: 0, milestones: 2 },
    });
    assert.deepEqual(
      data.views.map((v: any) => [v.name, v.kind, v.config.groupBy]),
      [["Board by status", "board", "status"]],
    );

    const first = (await search(mira, { limit: 100, cursor: null, filter: [] })).body;
    assert.equal(first.records.length, 100);
    assert.equal(first.total, 130);
    const rest = (await search(mira, { limit: 100, cursor: first.nextCursor, filter: [] })).body;
    assert.equal(rest.records.length, 30);
    assert.equal(rest.nextCursor, null);
    const ids = new Set([...first.records, ...rest.records].map((r: any) => r.id));
    assert.equal(ids.size, 130);
    assert.deepEqual(Object.keys(first.records[0]).sort(), [
      "comments",
      "createdAt",
      "createdBy",
      "data",
      "id",
      "key",
      "updatedAt",
      "updatedBy",
    ]);
    assert.equal(first.records[0].comments, 2);

    for (const body of [
      { cursor: "abc" },
      { limit: 501 },
      { entity: "milestones" },
      { env: "staging" },
      { filter: [{ field: "nope", op: "eq", value: 1 }] },
      { filter: [{ field: "status", op: "like", value: "x" }] },
      { sort: [{ field: "due", dir: "up" }] },
    ]) {
      assert.ok([400, 404].includes((await search(mira, body)).status), JSON.stringify(body));
    }
  });

  it("filters by each condition, searches text and sorts with empty values last", async () => {
    await seed();
    const all = (await search(mira, { limit: 500 })).body.records;
    const count = (test: (d: any) => boolean) => all.filter((r: any) => test(r.data)).length;
    const empty = (v: unknown) => v === null || v === "" || (Array.isArray(v) && !v.length);
    for (const [filter, expected] of [
      [{ field: "status", op: "eq", value: "Done" }, count((d) => d.status === "Done")],
      [{ field: "status", op: "ne", value: "Done" }, count((d) => d.status !== "Done")],
      [{ field: "tags", op: "eq", value: "api" }, count((d) => d.tags.includes("api"))],
      [{ field: "title", op: "contains", value: "DEMO" }, count((d) => /demo/i.test(d.title))],
      [{ field: "estimate", op: "gt", value: 3 }, count((d) => d.estimate > 3)],
      [{ field: "estimate", op: "lt", value: "2" }, count((d) => d.estimate < 2)],
      [{ field: "due", op: "empty" }, count((d) => empty(d.due))],
      [{ field: "status", op: "not_empty" }, count((d) => !empty(d.status))],
      [{ field: "blocked", op: "eq", value: true }, count((d) => d.blocked)],
    ] as const) {
      const found = (await search(mira, { limit: 500, filter: [filter] })).body;
      assert.ok(expected > 0 && expected < 130, `a filter that tells: ${JSON.stringify(filter)}`);
      assert.equal(found.total, expected, JSON.stringify(filter));
    }
    // A busy day for the calendar: twelve tasks due on the 15th of this month.
    const busy = `${new Date().toISOString().slice(0, 8)}15`;
    const onBusy = await search(mira, { filter: [{ field: "due", op: "eq", value: busy }] });
    assert.equal(onBusy.body.total, 12);
    const both = await search(mira, {
      filter: [
        { field: "status", op: "eq", value: "Done" },
        { field: "priority", op: "eq", value: "High" },
      ],
      search: "notes",
      limit: 500,
    });
    assert.ok(
      both.body.records.every(
        (r: any) =>
          r.data.status === "Done" &&
          r.data.priority === "High" &&
          /notes/i.test(JSON.stringify(r.data)),
      ),
    );

    // A person field is searched by the person's name; keys too.
    const members = (await mira.call("GET", "/api/members")).body;
    const nelka = members.find((m: any) => m.handle === "nelka-dev").id;
    const nelkas = (await search(mira, { search: "nelka", limit: 500 })).body;
    assert.equal(
      nelkas.total,
      count((d) => d.owner === nelka),
    );
    assert.ok(nelkas.total > 0);
    assert.deepEqual(
      (await search(mira, { search: "T-130" })).body.records.map((r: any) => r.key),
      ["T-130"],
    );

    const sorted = (await search(mira, { limit: 500, sort: [{ field: "due", dir: "asc" }] })).body
      .records;
    const dues = sorted.map((r: any) => r.data.due);
    const filled = dues.filter((d: any) => d !== null);
    assert.deepEqual(filled, [...filled].sort());
    assert.ok(
      dues.slice(filled.length).every((d: any) => d === null),
      "empty dues last",
    );
  });

  it("checks values by field type and names what is wrong", async () => {
    await seed();
    const add = (data: unknown, entity = "tasks") =>
      mira.call("POST", `/api/apps/${board}/records`, { env: "live", entity, data });
    for (const [data, message] of [
      [{ title: "A", status: "Blocked" }, "Status is one of: Backlog, In progress, Review, Done."],
      [{ title: "A", due: "2025-02-30" }, "Due is a day like 2025-03-31."],
      [{ title: "A", starts_at: "soon" }, "Starts at is a date and time."],
      [{ title: "A", tags: ["web", "ops"] }, "Tags takes only: web, api, docs, design."],
      [{ title: "A", estimate: "3" }, "Estimate (days) is a number."],
      [{ title: "A", owner: "m-nobody" }, "Owner is someone in this workspace."],
      [{ title: "A", colour: "red" }, 'Tasks has no field "colour".'],
      [{ status: "Done" }, "Title is required."],
      ["title", "data is an object of fields."],
    ] as const) {
      const reply = await add(data);
      assert.equal(reply.status, 400, JSON.stringify(data));
      assert.equal(reply.body.error, message);
    }
    const made = await add({
      title: "Ship it",
      status: "Done",
      due: "2025-03-31",
      starts_at: "2025-03-31T09:00:00+02:00",
      tags: ["web", "web"],
      details: { a: [1] },
      owner: mira.memberId,
    });
    assert.equal(made.status, 200);
    assert.deepEqual(made.body.data.tags, ["web"]);
    assert.equal(made.body.data.starts_at, "2025-03-31T07:00:00.000Z");
    assert.equal(made.body.createdBy, mira.memberId);
    assert.equal(made.body.comments, 0);
    const notes = await add({ headline: "Mine" }, "release_notes");
    assert.equal(notes.status, 403);
    assert.equal(notes.body.error, "Agents keep these records: people read them here.");
  });

  it("updates only the fields sent, tells who sees the app, and fails as planned", async () => {
    await seed();
    const heard = await listen(mira);
    const [target] = (await search(mira, { limit: 1 })).body.records;
    const patch = (data: unknown) =>
      mira.call("PATCH", `/api/apps/${board}/records/${target.id}`, { env: "live", data });
    await control("POST", `/_control/apps/${board}/fail-update`, { status: 503, error: "Busy." });
    const failed = await patch({ status: "Done" });
    assert.deepEqual([failed.status, failed.body.error], [503, "Busy."]);
    const saved = (await patch({ status: "Done" })).body;
    assert.equal(saved.data.status, "Done");
    assert.equal(saved.data.title, target.data.title);
    assert.equal(saved.updatedBy, mira.memberId);
    assert.equal((await patch({ title: "" })).status, 400, "a required field stays filled");

    assert.equal(
      (await mira.call("DELETE", `/api/apps/${board}/records/${target.id}?env=live`)).status,
      200,
    );
    assert.equal((await patch({ status: "Done" })).status, 404);
    await heard.settle();
    assert.deepEqual(
      heard.events
        .filter((e) => e.type === "app.records.changed")
        .map((e) => [e.appId, e.env, e.entity, e.ids, e.change]),
      [
        [board, "live", "tasks", [target.id], "updated"],
        [board, "live", "tasks", [target.id], "deleted"],
      ],
    );
    heard.close();
  });

  it("keeps the draft's data for the room unless a release waits, and archived apps read-only", async () => {
    await seed();
    const tomas = await as(TOMAS);
    // Tomás isn't in #design: a workspace-wide app there shows him its live data only.
    const design = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.name === "design",
    );
    const { app } = await control("POST", "/_control/apps", {
      room: "design",
      by: "mira",
      template: "dashboard",
      visibility: "workspace",
      publish: true,
    });
    assert.equal(app.roomId, design.id);
    const read = (env: string) =>
      tomas.call("POST", `/api/apps/${app.id}/records/search`, { env, entity: "items" });
    assert.equal((await read("live")).status, 200);
    assert.equal((await read("preview")).status, 403);
    const counts = async () => (await tomas.call("GET", `/api/apps/${app.id}/data`)).body.counts;
    assert.deepEqual(await counts(), { live: { items: 0 }, preview: {} });
    await control("POST", `/_control/apps/${app.id}/publish-request`, {});
    assert.equal((await read("preview")).status, 200);
    assert.deepEqual((await counts()).preview, { items: 0 });

    await mira.call("POST", `/api/apps/${board}/archive`, {});
    const [target] = (await search(mira, { limit: 1 })).body.records;
    assert.equal((await search(mira, {})).status, 200);
    const change = await mira.call("PATCH", `/api/apps/${board}/records/${target.id}`, {
      env: "live",
      data: { status: "Done" },
    });
    assert.equal(change.status, 409);
  });

  it("keeps a record's discussion and the app's saved views", async () => {
    await seed();
    const [target] = (await search(mira, { limit: 1 })).body.records;
    const path = `/api/apps/${board}/records/${target.id}/comments`;
    for (const [body, status] of [
      ["  ", 400],
      ["x".repeat(4_001), 400],
      ["Looks good.", 200],
    ] as const) {
      assert.equal((await mira.call("POST", path, { env: "live", body })).status, status);
    }
    const thread = (await mira.call("GET", `${path}?env=live`)).body;
    assert.equal(thread.record.comments, 3);
    assert.deepEqual(thread.comments.at(-1).body, "Looks good.");
    assert.equal(thread.comments.at(-1).authorId, mira.memberId);

    const view = {
      entity: "tasks",
      name: "Due soon",
      kind: "calendar",
      config: { filter: [{ field: "status", op: "ne", value: "Done" }], dateField: "due" },
    };
    const saved = (await mira.call("POST", `/api/apps/${board}/views`, view)).body;
    assert.deepEqual({ ...saved, id: undefined }, { ...view, id: undefined });
    const renamed = await mira.call("PUT", `/api/apps/${board}/views/${saved.id}`, {
      ...view,
      name: "Due later",
      kind: "table",
    });
    assert.equal(renamed.body.name, "Due later");
    for (const bad of [
      { ...view, name: "x".repeat(61) },
      { ...view, kind: "gantt" },
      { ...view, entity: "bugs" },
      { ...view, config: { filter: "status" } },
    ]) {
      assert.equal((await mira.call("POST", `/api/apps/${board}/views`, bad)).status, 400);
    }
    // A view of the draft's entity is fine: it exists in one of the schemas.
    assert.equal(
      (await mira.call("POST", `/api/apps/${board}/views`, { ...view, entity: "milestones" }))
        .status,
      200,
    );
    assert.equal((await mira.call("DELETE", `/api/apps/${board}/views/${saved.id}`)).status, 200);
    assert.equal((await mira.call("DELETE", `/api/apps/${board}/views/${saved.id}`)).status, 404);
    const names = (await mira.call("GET", `/api/apps/${board}/data`)).body.views.map(
      (v: any) => v.name,
    );
    assert.deepEqual(names, ["Board by status", "Due soon"]);
  });
});
