// Relays: secrets answered once with only hints kept, who sees and changes what, the events'
// permission rules, installing across workspaces, and relay conversations.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { RELAY_TOKEN_PREFIX } from "./relays.ts";
import { freshStandin, type Who } from "./testing.ts";
const { control, as, url } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const BOTS = "/api/workspace/bots";
const FULL = "?understands=message-actions";

async function make(who: Who, body: Record<string, unknown>, ws = "w-atlas") {
  const made = await who.call("POST", BOTS + FULL, { description: "", ...body }, ws);
  assert.equal(made.status, 200, JSON.stringify(made.body));
  return made.body;
}

async function roomId(name: string, ws = "w-atlas"): Promise<string> {
  const state = await control("GET", "/_control/state");
  return state.conversations.find((c: any) => c.workspaceId === ws && c.name === name).id;
}

describe("relays: secrets", () => {
  it("answers tokens, webhook addresses and signing secrets once, and keeps only hints", async () => {
    const mira = await as(MIRA);
    const relay = await make(mira, { name: "My CI!", permissions: ["post", "read"] });
    assert.equal(relay.handle, "my-ci");
    const general = await roomId("general");
    await mira.call("PUT", `${BOTS}/${relay.id}/rooms`, { roomIds: [general] });

    const token = (await mira.call("POST", `${BOTS}/${relay.id}/token`, {})).body;
    assert.ok(token.secret.startsWith(RELAY_TOKEN_PREFIX) && token.secret.length > 20);
    assert.equal(token.bot.token.hint, token.secret.slice(-4));

    const events = { eventUrl: "https://ci.example.com/hook", events: ["mention", "message"] };
    const first = (await mira.call("PUT", `${BOTS}/${relay.id}/events`, events)).body;
    assert.match(first.secret, /^[0-9a-f]{64}$/);
    assert.equal(first.bot.signing, true);
    const again = (await mira.call("PUT", `${BOTS}/${relay.id}/events`, events)).body;
    assert.equal(again.secret, null, "a signing secret is made only once");
    const rotated = (await mira.call("POST", `${BOTS}/${relay.id}/signing-secret`, {})).body;
    assert.notEqual(rotated.secret, first.secret);

    const hook = (
      await mira.call("POST", `${BOTS}/${relay.id}/webhooks`, { roomId: general, name: "Alerts" })
    ).body;
    assert.ok(hook.url.startsWith(`${url()}/api/relay-hooks/`));
    assert.equal(hook.bot.webhooks[0].hint, hook.url.slice(-4));

    // Nothing made above is read back, by anyone.
    const listed = JSON.stringify((await mira.call("GET", BOTS + FULL)).body);
    const records = JSON.stringify(await control("GET", "/_control/relays"));
    for (const secret of [token.secret, first.secret, rotated.secret, hook.url]) {
      assert.ok(!listed.includes(secret) && !records.includes(secret));
    }

    // Both secrets post, and the record keeps the webhook's address without its secret.
    await control("DELETE", "/_control/recorded");
    const viaToken = await fetch(`${url()}/api/relay/messages`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token.secret}`, "Content-Type": "application/json" },
      body: JSON.stringify({ room: "#general", text: "Deploy finished" }),
    });
    assert.equal(viaToken.status, 200);
    const viaHook = await fetch(hook.url, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ text: "Hello from My CI!" }),
    });
    assert.equal(viaHook.status, 200);
    const wrong = await fetch(hook.url.replace(/.{4}$/, "xxxx"), { method: "POST" });
    assert.equal(wrong.status, 404);
    const recorded = await control("GET", "/_control/recorded");
    assert.ok(!JSON.stringify(recorded).includes(hook.url.split("/").at(-1)));
    const activity = (await mira.call("GET", `${BOTS}/${relay.id}/activity`)).body;
    assert.deepEqual(
      activity.map((a: any) => [a.action, a.via, a.roomId]),
      [
        ["post", "webhook", general],
        ["post", "token", general],
      ],
    );

    // A revoked token no longer posts.
    await mira.call("DELETE", `${BOTS}/${relay.id}/token`);
    const revoked = await fetch(`${url()}/api/relay/messages`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token.secret}`, "Content-Type": "application/json" },
      body: JSON.stringify({ room: "#general", text: "Still here?" }),
    });
    assert.equal(revoked.status, 401);
  });
});

describe("relays: rules", () => {
  it("shows owners every relay and others their own; sharing is for owners", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const hers = await make(mira, { name: "Uptime", permissions: ["post"] });
    const his = await make(tomas, { name: "Forms", permissions: ["post"] });
    const names = async (who: Who) =>
      (await who.call("GET", BOTS)).body.map((r: any) => r.name).sort();
    assert.deepEqual(await names(mira), ["Forms", "Uptime"]);
    assert.deepEqual(await names(tomas), ["Forms"]);
    assert.equal((await tomas.call("PATCH", `${BOTS}/${hers.id}`, { disabled: true })).status, 404);
    assert.equal(
      (await tomas.call("PATCH", `${BOTS}/${his.id}`, { distributable: true })).status,
      403,
    );
    const off = await mira.call("PATCH", `${BOTS}/${his.id}`, { disabled: true });
    assert.equal(off.body.disabled, true);
    const none = await mira.call("PATCH", `${BOTS}/${hers.id}`, { permissions: [] });
    assert.deepEqual(
      [none.status, none.body.error],
      [400, "Give it at least one permission, or turn it off."],
    );
  });

  it("refuses events a relay's permissions don't allow, and drops them when one goes", async () => {
    const mira = await as(MIRA);
    const relay = await make(mira, { name: "Listener", permissions: ["read"] });
    const eventUrl = "https://listener.example.com/events";
    const cases: [string[], number][] = [
      [["message"], 200],
      [["dm"], 400], // needs Post
      [["mention", "reply", "reaction"], 200],
      [["everything"], 400],
    ];
    for (const [events, status] of cases) {
      const put = await mira.call("PUT", `${BOTS}/${relay.id}/events`, { eventUrl, events });
      assert.equal(put.status, status, `${events}: ${JSON.stringify(put.body)}`);
    }
    const bad = await mira.call("PUT", `${BOTS}/${relay.id}/events`, {
      eventUrl: "javascript:alert(1)",
      events: [],
    });
    assert.equal(bad.status, 400);

    await mira.call("PUT", `${BOTS}/${relay.id}/events`, {
      eventUrl,
      events: ["reply", "message"],
    });
    const changed = await mira.call("PATCH", `${BOTS}/${relay.id}`, { permissions: ["post"] });
    assert.deepEqual(changed.body.events, ["reply"]);

    await control("PUT", "/_control/features", { workspaceId: "w-atlas", disable: ["relay-dms"] });
    const dm = await mira.call("PUT", `${BOTS}/${relay.id}/events`, { eventUrl, events: ["dm"] });
    assert.equal(dm.status, 403);
    assert.equal((await mira.call("GET", "/api/relays")).status, 403);
  });

  it("keeps message actions from clients that don't understand them", async () => {
    const mira = await as(MIRA);
    const relay = await make(mira, { name: "Triage", permissions: ["post", "message-actions"] });
    assert.deepEqual(relay.permissions, ["post", "message-actions"]);
    const plain = (await mira.call("GET", BOTS)).body.find((r: any) => r.id === relay.id);
    assert.deepEqual(plain.permissions, ["post"]);
    await mira.call("PATCH", `${BOTS}/${relay.id}`, { permissions: ["post", "react"] });
    const full = (await mira.call("GET", BOTS + FULL)).body.find((r: any) => r.id === relay.id);
    assert.deepEqual(full.permissions, ["post", "react", "message-actions"]);

    // Five actions at most, each with a fitting id, and only once it has a webhook.
    const path = `${BOTS}/${relay.id}/message-actions`;
    const action = (i: number) => ({ id: `act.${i}`, label: `Action ${i}` });
    assert.equal((await mira.call("PUT", path, { actions: [action(1)] })).status, 400);
    await mira.call("PUT", `${BOTS}/${relay.id}/events`, {
      eventUrl: "https://triage.example.com/",
      events: ["mention"],
    });
    const cases: [unknown[], number][] = [
      [[1, 2, 3, 4, 5].map(action), 200],
      [[1, 2, 3, 4, 5, 6].map(action), 400],
      [[{ id: "has space", label: "File it" }], 400],
      [[{ id: "file", label: "" }], 400],
      [[action(1), action(1)], 400],
    ];
    for (const [actions, status] of cases) {
      assert.equal(
        (await mira.call("PUT", path, { actions })).status,
        status,
        JSON.stringify(actions),
      );
    }
    const saved = (await mira.call("GET", BOTS + FULL)).body.find((r: any) => r.id === relay.id);
    assert.equal(saved.messageActions.length, 5);
  });
});

describe("relays: installing", () => {
  it("installs a shared relay in another workspace, and a delete removes it everywhere", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const relay = await make(mira, {
      name: "Deploys",
      description: "Tells rooms about deploys.",
      permissions: ["post", "read", "message-actions"],
    });
    await mira.call("PUT", `${BOTS}/${relay.id}/events`, {
      eventUrl: "https://deploys.example.com/pellmora",
      events: ["mention", "message"],
    });
    const shared = (await mira.call("PATCH", `${BOTS}/${relay.id}`, { distributable: true })).body;
    const code = shared.installUrl.split("/").at(-1);
    assert.ok(code.length >= 8);
    assert.ok(shared.installUrl.startsWith(url()));

    const install = `/api/workspace/relays/install/${encodeURIComponent(code)}${FULL}`;
    // Only the other workspace's owners install it, once.
    assert.equal((await mira.call("GET", install, undefined, "w-birch")).status, 403);
    assert.equal((await mira.call("GET", install)).status, 409);
    const preview = (await tomas.call("GET", install, undefined, "w-birch")).body;
    assert.deepEqual(
      [preview.name, preview.fromWorkspace, preview.eventHost, preview.permissions],
      ["Deploys", "Atlas", "deploys.example.com", ["post", "read", "message-actions"]],
    );
    const asked = { permissions: ["post", "people"] };
    assert.equal((await tomas.call("POST", install, asked, "w-birch")).status, 400);
    const copy = (await tomas.call("POST", install, { permissions: ["post"] }, "w-birch")).body;
    assert.deepEqual(copy.source, { workspaceName: "Atlas", wants: [] });
    assert.deepEqual([copy.eventUrl, copy.token, copy.installUrl], [null, null, null]);
    assert.equal(
      (await tomas.call("POST", install, { permissions: ["post"] }, "w-birch")).status,
      409,
    );
    assert.equal(
      (await tomas.call("GET", `/api/workspace/relays/install/nothing-here`, undefined, "w-birch"))
        .status,
      404,
    );

    // What it newly asks for shows there until that workspace decides.
    await mira.call("PATCH", `${BOTS}/${relay.id}${FULL}`, {
      permissions: ["post", "read", "people", "message-actions"],
    });
    const birchView = async () =>
      (await tomas.call("GET", BOTS + FULL, undefined, "w-birch")).body.find(
        (r: any) => r.id === copy.id,
      );
    assert.deepEqual((await birchView()).source.wants, ["people"]);
    assert.equal((await mira.call("GET", BOTS)).body[0].installs, 1);
    const allowed = await tomas.call(
      "PATCH",
      `${BOTS}/${copy.id}${FULL}`,
      { permissions: ["post", "people"] },
      "w-birch",
    );
    assert.deepEqual(allowed.body.source.wants, []);
    assert.equal(
      (await tomas.call("PATCH", `${BOTS}/${copy.id}`, { distributable: true }, "w-birch")).status,
      400,
    );

    // Whatever the origin stops doing, no install does either.
    await mira.call("PATCH", `${BOTS}/${relay.id}${FULL}`, { permissions: ["read"] });
    assert.deepEqual((await birchView()).permissions, []);

    await mira.call("DELETE", `${BOTS}/${relay.id}`);
    assert.equal(await birchView(), undefined);
    const birchRelays = (await tomas.call("GET", "/api/relays", undefined, "w-birch")).body;
    assert.ok(!birchRelays.some((r: any) => r.name === "Deploys"));
  });
});

describe("relays: conversations", () => {
  it("opens one conversation with a relay that hears direct messages", async () => {
    const mira = await as(MIRA);
    const relay = await make(mira, { name: "Helpdesk", permissions: ["post"] });
    const listed = async () =>
      (await mira.call("GET", "/api/relays")).body.find((r: any) => r.id === relay.id);
    assert.equal((await listed()).takesDms, false);
    assert.equal((await mira.call("POST", `/api/relays/${relay.id}/dm`)).status, 403);

    await mira.call("PUT", `${BOTS}/${relay.id}/events`, {
      eventUrl: "https://help.example.com/",
      events: ["dm"],
    });
    assert.equal((await listed()).takesDms, true);
    const dm = (await mira.call("POST", `/api/relays/${relay.id}/dm`)).body;
    assert.equal(dm.purpose, "relay_dm");
    assert.equal(dm.relay.id, relay.id);
    assert.equal((await mira.call("POST", `/api/relays/helpdesk/dm`)).body.id, dm.id);

    await mira.call("DELETE", `${BOTS}/${relay.id}`);
    const state = await control("GET", "/_control/state");
    assert.equal(state.conversations.find((c: any) => c.id === dm.id).relay, null);
  });
});
