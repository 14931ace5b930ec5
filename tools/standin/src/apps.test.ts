// Apps over REST: who sees and manages an app, the checks on what people send, releases and
// their cards, launching into the test page, moves and archive requests, and the showcase's.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { Script } from "node:vm";
import { freshStandin, type Who } from "./testing.ts";
const { url, control, as, listen } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const NELKA = "nelka@example.com";

async function roomId(who: Who, name: string): Promise<string> {
  const list = await who.call("GET", "/api/conversations");
  return list.body.find((c: any) => c.name === name).id;
}

/** Mira's app in #design (Mira, Nelka and Quill; not Tomás). */
async function designApp(mira: Who, fields: Record<string, unknown> = {}) {
  const made = await mira.call("POST", "/api/apps", {
    roomId: await roomId(mira, "design"),
    name: "Icon review",
    icon: "chart:plum",
    template: "dashboard",
    ...fields,
  });
  assert.equal(made.status, 200, JSON.stringify(made.body));
  return made.body;
}

const statuses = (app: any) => app.versions.map((v: any) => `${v.number ?? "-"}:${v.status}`);

describe("apps: who sees and changes them", () => {
  it("shows an app to its room, or the whole workspace when shared, and tells who gains or loses it", async () => {
    const [mira, tomas, nelka] = [await as(MIRA), await as(TOMAS), await as(NELKA)];
    const heard = await listen(tomas);
    const app = await designApp(mira);
    assert.equal(app.canManage, true);
    assert.equal(app.live, null);
    assert.equal(app.draftChanged, true);
    assert.deepEqual(Object.keys(app.draftSchema.entities), ["items"]);

    assert.equal((await nelka.call("GET", `/api/apps/${app.id}`)).body.canManage, true);
    assert.deepEqual((await tomas.call("GET", "/api/apps")).body, []);
    for (const [method, path, body] of [
      ["GET", `/api/apps/${app.id}`, undefined],
      ["POST", `/api/apps/${app.id}/launch`, { draft: true }],
      ["POST", `/api/apps/${app.id}/token`, { env: "live" }],
      ["PUT", `/api/apps/${app.id}/pin`, undefined],
    ] as const) {
      assert.equal((await tomas.call(method, path, body)).status, 404, `${method} ${path}`);
    }

    const shared = await mira.call("PATCH", `/api/apps/${app.id}`, { visibility: "workspace" });
    assert.equal(shared.body.visibility, "workspace");
    const seen = await tomas.call("GET", `/api/apps/${app.id}`);
    assert.equal(seen.body.canManage, false);
    assert.equal((await tomas.call("PATCH", `/api/apps/${app.id}`, { name: "Mine" })).status, 403);
    // Nothing is live and the draft is only for the room.
    assert.equal((await tomas.call("POST", `/api/apps/${app.id}/launch`, {})).status, 403);
    assert.equal(
      (await tomas.call("POST", `/api/apps/${app.id}/token`, { env: "preview" })).status,
      403,
    );

    await mira.call("PATCH", `/api/apps/${app.id}`, { visibility: "room" });
    await heard.settle();
    assert.deepEqual(
      heard.events.filter((e) => e.type.startsWith("app.")).map((e) => `${e.type} ${e.appId}`),
      [`app.changed ${app.id}`, `app.removed ${app.id}`],
    );
    heard.close();
  });

  it("refuses what doesn't fit and changes nothing then", async () => {
    const mira = await as(MIRA);
    const design = await roomId(mira, "design");
    const make = (fields: Record<string, unknown>) =>
      mira.call("POST", "/api/apps", { roomId: design, name: "A", ...fields });
    for (const [fields, status] of [
      [{ name: "  " }, 400],
      [{ name: "x".repeat(81) }, 400],
      [{ icon: "chart:pink" }, 400],
      [{ icon: "spaceship" }, 400],
      [{ template: "wiki" }, 400],
      [{ roomId: await roomId(await as(TOMAS), "random") }, 403],
      [{ roomId: "" }, 400],
    ] as const) {
      assert.equal((await make(fields)).status, status, JSON.stringify(fields));
    }
    for (const icon of ["📈", "chart", "rocket:pine"]) {
      assert.equal((await make({ icon })).body.icon, icon);
    }

    const app = await designApp(mira);
    for (const body of [
      { name: "Renamed", description: "x".repeat(501) },
      { name: "Renamed", networkAllow: ["ok.example.com", "not an address"] },
      { visibility: "everyone" },
    ]) {
      assert.equal((await mira.call("PATCH", `/api/apps/${app.id}`, body)).status, 400);
    }
    const after = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    assert.equal(after.name, "Icon review");
    assert.deepEqual(after.networkAllow, []);
  });

  it("stores allowed addresses in lower case, without a trailing slash, with a scheme", async () => {
    const mira = await as(MIRA);
    const app = await designApp(mira);
    const saved = await mira.call("PATCH", `/api/apps/${app.id}`, {
      networkAllow: [" API.Example.com/ ", "http://Local.test:8080/", "api.example.com"],
    });
    assert.deepEqual(saved.body.networkAllow, [
      "https://api.example.com",
      "http://local.test:8080",
    ]);
    assert.deepEqual(
      saved.body.activity.slice(0, 2).map((a: any) => a.text),
      ["allowed http://local.test:8080", "allowed https://api.example.com"],
    );
  });

  it("keeps pins per person and lists archived apps apart", async () => {
    const [mira, nelka] = [await as(MIRA), await as(NELKA)];
    const app = await designApp(mira);
    await nelka.call("PUT", `/api/apps/${app.id}/pin`);
    assert.equal((await nelka.call("GET", `/api/apps/${app.id}`)).body.pinned, true);
    assert.equal((await mira.call("GET", `/api/apps/${app.id}`)).body.pinned, false);
    await nelka.call("DELETE", `/api/apps/${app.id}/pin`);
    assert.equal((await nelka.call("GET", `/api/apps/${app.id}`)).body.pinned, false);

    await mira.call("POST", `/api/apps/${app.id}/archive`, {});
    assert.deepEqual((await mira.call("GET", "/api/apps")).body, []);
    const archived = (await mira.call("GET", "/api/apps?archived=1")).body;
    assert.deepEqual(
      archived.map((a: any) => a.id),
      [app.id],
    );
    assert.equal((await mira.call("POST", `/api/apps/${app.id}/launch`, {})).status, 409);
    assert.equal((await mira.call("POST", `/api/apps/${app.id}/publish`, {})).status, 409);
    await mira.call("POST", `/api/apps/${app.id}/restore`, {});
    assert.equal((await mira.call("GET", "/api/apps")).body.length, 1);
  });

  it("answers as an older server without the feature; moves need their own", async () => {
    const mira = await as(MIRA);
    const app = await designApp(mira);
    const general = await roomId(mira, "general");
    await control("PUT", "/_control/features", { workspaceId: "w-atlas", disable: ["app-move"] });
    assert.equal((await mira.call("GET", `/api/apps/${app.id}/move?to=${general}`)).status, 404);
    assert.equal((await mira.call("GET", `/api/apps/${app.id}`)).status, 200);
    await control("PUT", "/_control/features", { workspaceId: "w-atlas", disable: ["apps"] });
    assert.equal((await mira.call("GET", "/api/apps")).status, 404);
    assert.equal((await mira.call("POST", `/api/apps/${app.id}/records/search`, {})).status, 404);
  });
});

describe("apps: releases", () => {
  it("publishes the draft, takes an agent's request, rolls back, and keeps the cards current", async () => {
    const [mira, tomas] = [await as(MIRA), await as(TOMAS)];
    const app = await designApp(mira);
    const first = (await mira.call("POST", `/api/apps/${app.id}/publish`, { note: "First" })).body;
    assert.deepEqual(first.live, { number: 1, versionId: first.versions[0].id });
    assert.equal(first.draftChanged, false);
    assert.equal((await mira.call("POST", `/api/apps/${app.id}/publish`, {})).status, 409);

    // Scout asks twice: the first candidate is replaced, and only managers see it.
    const ask = () =>
      control("POST", `/_control/apps/${app.id}/publish-request`, {
        agent: "scout",
        note: "Adds a chart\nNew field: size",
        hosts: ["cdn.example.net"],
      });
    const old = await ask();
    const asked = await ask();
    const cards = (await control("GET", "/_control/apps")).publishRequests;
    assert.deepEqual(
      cards.map((r: any) => r.status),
      ["withdrawn", "open"],
    );
    let seen = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    assert.equal(seen.pendingRequestId, asked.request.id);
    assert.equal(seen.draftChanged, true);
    assert.deepEqual(statuses(seen), ["-:candidate", "-:withdrawn", "1:live"]);
    await mira.call("PATCH", `/api/apps/${app.id}`, { visibility: "workspace" });
    assert.deepEqual(statuses((await tomas.call("GET", `/api/apps/${app.id}`)).body), [
      "-:candidate",
      "1:live",
    ]);
    assert.equal(
      (
        await tomas.call("POST", `/api/app-publish-requests/${asked.request.id}/decide`, {
          action: "publish",
        })
      ).status,
      403,
    );
    assert.equal(
      (
        await mira.call("POST", `/api/app-publish-requests/${old.request.id}/decide`, {
          action: "publish",
        })
      ).status,
      409,
    );
    for (const body of [{ action: "ship" }, { action: "publish", standing: "forever" }]) {
      const bad = await mira.call(
        "POST",
        `/api/app-publish-requests/${asked.request.id}/decide`,
        body,
      );
      assert.equal(bad.status, 400);
    }

    const decided = await mira.call(
      "POST",
      `/api/app-publish-requests/${asked.request.id}/decide`,
      {
        action: "publish",
        standing: "24h",
      },
    );
    assert.equal(decided.status, 200);
    seen = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    assert.deepEqual(statuses(seen), ["2:live", "-:withdrawn", "1:retired"]);
    assert.equal(seen.pendingRequestId, null);
    assert.equal(seen.grants.length, 1);
    assert.ok(Date.parse(seen.grants[0].expiresAt) > Date.now() + 23 * 3_600_000);
    const card = async (id: string) =>
      (await mira.call("GET", `/api/rooms/${await roomId(mira, "design")}/messages`)).body.find(
        (m: any) => m.id === id,
      ).app;
    assert.deepEqual(
      { ...(await card(asked.message.id)), appId: undefined },
      {
        appId: undefined,
        appName: "Icon review",
        appIcon: "chart:plum",
        card: "publish_request",
        status: "published",
        versionId: asked.version.id,
        number: 2,
        note: "Adds a chart\nNew field: size",
        externalHosts: ["cdn.example.net"],
        decidedBy: seen.grants[0].grantedBy,
        movedTo: null,
        requestId: asked.request.id,
      },
    );
    assert.equal((await card(old.message.id)).status, "withdrawn");

    // With its grant, Scout's next version goes live without asking.
    const direct = await ask();
    assert.equal(direct.request, null);
    assert.equal(direct.message.app.card, "published");
    assert.equal(direct.version.number, 3);

    const retired = seen.versions.find((v: any) => v.number === 1);
    const rolled = (
      await mira.call("POST", `/api/apps/${app.id}/rollback`, { versionId: retired.id })
    ).body;
    assert.equal(rolled.live.number, 4);
    assert.equal(rolled.versions[0].restoredFrom, 1);
    assert.equal(rolled.activity[0].text, "rolled back to v1");
    assert.equal(
      (
        await mira.call("POST", `/api/apps/${app.id}/rollback`, {
          versionId: rolled.live.versionId,
        })
      ).status,
      409,
    );

    // Renaming reaches the cards; declining marks the version and the card.
    await mira.call("PATCH", `/api/apps/${app.id}`, { name: "Icons", icon: "bug" });
    assert.equal((await card(asked.message.id)).appName, "Icons");
    const grant = (await mira.call("GET", `/api/apps/${app.id}`)).body.grants[0];
    await mira.call("DELETE", `/api/apps/${app.id}/grants/${grant.id}`);
    const declined = await ask();
    await mira.call("POST", `/api/app-publish-requests/${declined.request.id}/decide`, {
      action: "decline",
      standing: null,
    });
    assert.equal((await card(declined.message.id)).status, "declined");
    seen = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    assert.equal(seen.versions[0].status, "declined");
    assert.equal(seen.live.number, 4);
  });

  it("grants only to agents of the workspace, for a known time", async () => {
    const mira = await as(MIRA);
    const app = await designApp(mira);
    const members = (await mira.call("GET", "/api/members")).body;
    const quill = members.find((m: any) => m.handle === "quill").id;
    const tomas = members.find((m: any) => m.handle === "tomas-berg").id;
    for (const [body, status] of [
      [{ agentId: tomas, standing: "always" }, 400],
      [{ agentId: quill, standing: "week" }, 400],
      [{ agentId: quill, standing: "always" }, 200],
      [{ agentId: quill, standing: "24h" }, 200],
    ] as const) {
      assert.equal((await mira.call("POST", `/api/apps/${app.id}/grants`, body)).status, status);
    }
    const grants = (await mira.call("GET", `/api/apps/${app.id}`)).body.grants;
    assert.equal(grants.length, 1, "a new grant replaces the agent's old one");
    assert.notEqual(grants[0].expiresAt, null);
  });
});

describe("apps: launching", () => {
  it("launches on the server's own address, in the environment of what is shown", async () => {
    const mira = await as(MIRA);
    const app = await designApp(mira);
    const launch = (body: unknown) => mira.call("POST", `/api/apps/${app.id}/launch`, body);
    assert.equal((await launch({ draft: false, versionId: null })).body.env, "preview");
    await mira.call("POST", `/api/apps/${app.id}/publish`, {});
    await control("POST", `/_control/apps/${app.id}/draft`, {});
    const asked = await control("POST", `/_control/apps/${app.id}/publish-request`, {});
    const seen = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    const [candidate, live] = seen.versions;
    for (const [body, env] of [
      [{ draft: false, versionId: null }, "live"],
      [{ draft: true, versionId: null }, "preview"],
      [{ draft: false, versionId: candidate.id }, "preview"],
      [{ draft: false, versionId: live.id }, "live"],
    ] as const) {
      const answer = await launch(body);
      assert.equal(answer.body.env, env, JSON.stringify(body));
      assert.ok(answer.body.url.startsWith(`${url()}/api/app-frames/`), answer.body.url);
    }
    await mira.call("POST", `/api/app-publish-requests/${asked.request.id}/decide`, {
      action: "decline",
      standing: null,
    });
    assert.equal((await launch({ versionId: candidate.id })).status, 409);
    assert.equal((await launch({ versionId: "ver-nope" })).status, 404);

    const page = await fetch((await launch({})).body.url);
    assert.equal(page.status, 200);
    assert.match(
      page.headers.get("content-security-policy")!,
      /^sandbox allow-scripts allow-forms;/,
    );
    assert.equal(page.headers.get("referrer-policy"), "no-referrer");
    const html = await page.text();
    for (const text of ["Ask for a token", "Open a record", "Say hello again", "Go elsewhere"]) {
      assert.ok(html.includes(`>${text}</button>`), text);
    }
    assert.ok(html.includes('"title":"Icon review · live · v1"'));
    // The page's own script at least compiles (a browser runs it in the client's tests).
    const code = /<script>([\s\S]*)<\/script><\/body>/.exec(html)?.[1];
    assert.ok(code);
    assert.doesNotThrow(() => new Script(code));
    assert.equal((await fetch(`${url()}/api/app-frames/nope`)).status, 404);
  });

  it("gives a fresh token per call, for a known environment", async () => {
    const mira = await as(MIRA);
    const app = await designApp(mira);
    const token = (env: unknown) => mira.call("POST", `/api/apps/${app.id}/token`, { env });
    const [a, b] = [await token("live"), await token("live")];
    assert.notEqual(a.body.token, b.body.token);
    const left = Date.parse(a.body.expiresAt) - Date.now();
    assert.ok(left > 10 * 60_000 && left <= 15 * 60_000, String(left));
    assert.equal((await token("staging")).status, 400);
  });
});

describe("apps: moving and archiving", () => {
  it("previews and makes a move: who gains and loses it, its records, and what pauses", async () => {
    const [mira, nelka, tomas] = [await as(MIRA), await as(NELKA), await as(TOMAS)];
    const app = await designApp(mira);
    await control("POST", `/_control/apps/${app.id}/records`, {
      env: "preview",
      entity: "items",
      records: [{ title: "One" }],
    });
    await mira.call("POST", `/api/apps/${app.id}/publish`, {});
    await control("POST", `/_control/apps/${app.id}/records`, {
      entity: "items",
      records: [{ title: "One" }, { title: "Two" }],
    });
    await control("PATCH", `/_control/apps/${app.id}`, { readingAutomations: 2 });
    const general = await roomId(mira, "general");
    const preview = await mira.call("GET", `/api/apps/${app.id}/move?to=${general}`);
    assert.deepEqual(preview.body, {
      to: { id: general, label: "#general" },
      gain: [{ id: tomas.memberId, name: "Tomás Berg" }],
      lose: [],
      records: 2,
      visibilityAfter: "room",
      pausesAutomations: 2,
    });
    const dm = (await mira.call("GET", "/api/conversations")).body.find(
      (c: any) => c.kind === "dm",
    );
    await mira.call("PATCH", `/api/apps/${app.id}`, { visibility: "workspace" });
    const toDm = (await mira.call("GET", `/api/apps/${app.id}/move?to=${dm.id}`)).body;
    assert.equal(toDm.visibilityAfter, "room");
    assert.deepEqual(
      toDm.lose.map((p: any) => p.name),
      ["Nelka Dev"],
    );
    assert.equal((await tomas.call("GET", `/api/apps/${app.id}/move?to=${general}`)).status, 403);

    const heard = await listen(nelka);
    const moved = await mira.call("POST", `/api/apps/${app.id}/move`, { to: dm.id });
    assert.equal(moved.body.roomId, dm.id);
    assert.equal(moved.body.visibility, "room");
    await heard.settle();
    assert.ok(heard.events.some((e) => e.type === "app.removed" && e.appId === app.id));
    assert.equal((await nelka.call("GET", `/api/apps/${app.id}`)).status, 404);
    assert.equal((await mira.call("POST", `/api/apps/${app.id}/move`, { to: dm.id })).status, 400);
    heard.close();
  });

  it("lets only the requester confirm or cancel an agent's move or archive request", async () => {
    const [mira, nelka] = [await as(MIRA), await as(NELKA)];
    const app = await designApp(mira);
    const ask = (body: Record<string, unknown>) =>
      control("POST", `/_control/apps/${app.id}/move-request`, {
        requester: "nelka",
        why: "The whole team uses it.",
        ...body,
      });
    const first = await ask({ kind: "move", to: "general" });
    assert.deepEqual(first.message.app.move, {
      kind: "move",
      status: "open",
      requesterId: nelka.memberId,
      requestId: first.request.id,
      fromLabel: "#design",
      toLabel: "#general",
      people: 3,
      lose: 0,
      records: 0,
      why: "The whole team uses it.",
    });
    const second = await ask({ kind: "move", to: "general" });
    const decide = (who: Who, id: string, action: string) =>
      who.call("POST", `/api/app-move-requests/${id}/decide`, { action });
    assert.equal((await decide(nelka, first.request.id, "confirm")).status, 409, "replaced");
    assert.equal((await decide(mira, second.request.id, "confirm")).status, 403);
    assert.equal((await decide(nelka, second.request.id, "move")).status, 400);
    assert.equal((await decide(nelka, second.request.id, "confirm")).status, 200);
    const moved = (await mira.call("GET", `/api/apps/${app.id}`)).body;
    assert.equal(moved.roomId, await roomId(mira, "general"));
    const { moveRequests } = await control("GET", "/_control/apps");
    assert.deepEqual(
      moveRequests.map((r: any) => r.status),
      ["replaced", "done"],
    );

    const archive = await ask({ kind: "archive" });
    assert.equal(archive.message.app.move.toLabel, null);
    assert.equal((await decide(nelka, archive.request.id, "cancel")).status, 200);
    assert.equal((await mira.call("GET", `/api/apps/${app.id}`)).body.archivedAt, null);
    const again = await ask({ kind: "archive" });
    await decide(nelka, again.request.id, "confirm");
    assert.notEqual((await mira.call("GET", `/api/apps/${app.id}`)).body.archivedAt, null);
  });
});

describe("apps: the showcase", () => {
  it("seeds a board with a waiting candidate, a page, and a card of each kind, once", async () => {
    const mira = await as(MIRA);
    await control("POST", "/_control/messages/showcase", {});
    const show = await control("POST", "/_control/messages/showcase", {});
    const apps = (await mira.call("GET", `/api/apps?roomId=${show.roomId}`)).body;
    assert.deepEqual(apps.map((a: any) => a.name).sort(), ["Release board", "Team links"]);
    const board = apps.find((a: any) => a.id === show.apps.board);
    assert.equal(board.pendingRequestId, show.apps.requests.publish);
    assert.deepEqual(statuses(board), ["-:candidate", "2:live", "1:retired"]);
    assert.equal(board.draftChanged, true);

    const messages = (await mira.call("GET", `/api/rooms/${show.roomId}/messages`)).body;
    const cards = messages.filter((m: any) => m.app);
    assert.deepEqual(
      cards.map((m: any) => m.app.card ?? `${m.app.move.kind}:${m.app.move.status}`),
      ["published", "preview", "publish_request", "move:open", "archive:open"],
    );
    assert.equal(messages[0].app?.card, "published", "the cards come before the rest");
    for (const name of [
      "appPublished",
      "appPreview",
      "appPublishRequest",
      "appMoveRequest",
      "appArchiveRequest",
    ]) {
      assert.ok(
        cards.some((m: any) => m.id === show.ids[name]),
        name,
      );
    }
    // The seeded request is a real one: deciding it publishes v3.
    await mira.call("POST", `/api/app-publish-requests/${show.apps.requests.publish}/decide`, {
      action: "publish",
      standing: null,
    });
    assert.equal((await mira.call("GET", `/api/apps/${board.id}`)).body.live.number, 3);
  });
});
