// Workspace connections: secret values never answered, null keeping and "" wiping a saved value
// (and the recorder telling them apart), definitions, grants waiting for an agent's owner, asks.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin, type Who } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

async function overview(who: Who) {
  const answer = await who.call("GET", "/api/connections");
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body;
}

const named = (o: any, name: string) => o.connections.find((c: any) => c.name === name);

async function agentId(name: string): Promise<string> {
  const state = await control("GET", "/_control/state");
  return state.members.find((m: any) => m.workspaceId === "w-atlas" && m.displayName === name).id;
}

describe("connections: secrets", () => {
  it("answers names only; null keeps a saved value, an empty one wipes it", async () => {
    const mira = await as(MIRA);
    const before = await overview(mira);
    const secrets = await control("GET", "/_control/connections/secrets");
    const answered = JSON.stringify(before);
    for (const kept of secrets) {
      for (const value of [...Object.values(kept.env), ...Object.values(kept.headers)]) {
        assert.ok(!answered.includes(value as string), `${kept.name} leaked a value`);
      }
    }
    const billing = named(before, "billing");
    assert.deepEqual(billing.headers, [{ key: "Authorization" }, { key: "X-Account" }]);

    await control("DELETE", "/_control/recorded");
    const definition = {
      name: "billing",
      kind: "api",
      description: "Invoices",
      template: null,
      transport: "http",
      command: "",
      args: [],
      url: "https://billing.example.com/v2/",
      env: [],
      enabled: true,
    };
    const saved = await mira.call("PUT", `/api/connections/${billing.id}`, {
      ...definition,
      headers: [
        { key: "Authorization", value: null },
        { key: "X-Account", value: "" },
        { key: "X-Trace", value: "tr_$&_$1" },
      ],
    });
    assert.deepEqual(saved.body.headers, [{ key: "Authorization" }, { key: "X-Trace" }]);
    const after = (await control("GET", "/_control/connections/secrets")).find(
      (c: any) => c.name === "billing",
    );
    assert.deepEqual(after.headers, {
      Authorization: "Bearer seeded-billing-key",
      "X-Trace": "tr_$&_$1",
    });
    const { calls } = await control("GET", "/_control/recorded?prefix=/api/connections");
    assert.deepEqual(calls.at(-1).body.headers, [
      { key: "Authorization", value: null },
      { key: "X-Account", value: "" },
      { key: "X-Trace", value: "(secret)" },
    ]);

    // Nothing saved under a name: null can't keep it.
    const nothing = await mira.call("PUT", `/api/connections/${billing.id}`, {
      ...definition,
      headers: [{ key: "X-Account", value: null }],
    });
    assert.equal(nothing.status, 400);
  });
});

describe("connections: definitions", () => {
  it("stores what a definition means, and refuses what can't work", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const base = {
      description: "",
      template: null,
      transport: "stdio",
      command: "",
      args: [],
      url: "",
      env: [],
      headers: [],
      enabled: true,
    };
    const made = await mira.call("POST", "/api/connections", {
      ...base,
      name: "Tracker",
      kind: "api",
      command: "npx",
      args: ["-y", "left-over@1.0.0"],
      url: "https://tracker.example.com/api",
      headers: [{ key: "Authorization", value: "Bearer t" }],
    });
    assert.deepEqual(
      [made.body.name, made.body.transport, made.body.command, made.body.args],
      ["tracker", "http", "", []],
    );
    const refused: [Record<string, unknown>, number][] = [
      [{ name: "tracker", kind: "api", url: "https://x.example.com" }, 409],
      [{ name: "runner", kind: "mcp", transport: "stdio" }, 400], // no command
      [{ name: "remote", kind: "mcp", transport: "http", url: "ftp://x.example.com" }, 400],
      [{ name: "with space", kind: "mcp", transport: "http", url: "https://x.example.com" }, 400],
      [{ name: "sentry-2", kind: "mcp", template: "sentry" }, 400], // its token is required
      [{ name: "ok", kind: "mcp", template: "nowhere" }, 400],
    ];
    for (const [body, status] of refused) {
      const answer = await mira.call("POST", "/api/connections", { ...base, ...body });
      assert.equal(answer.status, status, JSON.stringify(body));
    }
    // A template's optional variable may be left out; its command comes from the template.
    const sentry = await mira.call("POST", "/api/connections", {
      ...base,
      name: "sentry-2",
      kind: "mcp",
      template: "sentry",
      command: "rm",
      args: ["-y", "@sentry/mcp-server@0.12.0", "--organization=birch"],
      env: [{ key: "SENTRY_ACCESS_TOKEN", value: "sntryu_x" }],
    });
    assert.deepEqual(
      [sentry.body.command, sentry.body.env],
      ["npx", [{ key: "SENTRY_ACCESS_TOKEN" }]],
    );

    assert.equal(
      (await tomas.call("POST", "/api/connections", { ...base, name: "x" })).status,
      403,
    );
    await control("PUT", "/_control/features", {
      workspaceId: "w-atlas",
      disable: ["connections"],
    });
    assert.equal((await mira.call("GET", "/api/connections")).status, 403);
  });
});

describe("connections: grants and asks", () => {
  it("waits for an agent's owner before a command runs on their computer", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const quill = await agentId("Quill"); // Tomás's
    const scout = await agentId("Scout"); // Mira's
    const o = await overview(mira);
    const general = o.rooms.find((r: any) => r.name === "general");
    const staging = named(o, "staging-db"); // a command
    const tracker = named(o, "linear"); // a URL

    const grant = (who: Who, c: any, agent: string, rooms: string[] = []) =>
      who.call("PUT", `/api/connections/${c.id}/grants/${agent}`, { rooms });
    const statusOf = async (c: any, agent: string) =>
      named(await overview(mira), c.name).grants.find((g: any) => g.agentId === agent);

    assert.equal((await grant(tomas, staging, quill)).status, 403);
    await grant(mira, staging, quill, [general.id]);
    assert.deepEqual(await statusOf(staging, quill), {
      agentId: quill,
      rooms: [{ id: general.id, label: "#general" }],
      status: "awaiting_owner",
    });
    assert.equal(
      (await mira.call("POST", `/api/connections/${staging.id}/grants/${quill}/accept`)).status,
      403,
    );
    await tomas.call("POST", `/api/connections/${staging.id}/grants/${quill}/accept`);
    assert.equal((await statusOf(staging, quill)).status, "active");
    // Her own agent, or a URL: active at once.
    assert.equal((await statusOf(staging, scout)).status, "active");
    await mira.call("DELETE", `/api/connections/${tracker.id}/grants/${quill}`);
    await grant(mira, tracker, quill);
    assert.equal((await statusOf(tracker, quill)).status, "active");

    // Tomás sees only his agents' grants, and takes one away himself.
    const his = named(await overview(tomas), "staging-db");
    assert.deepEqual(
      his.grants.map((g: any) => g.agentId),
      [quill],
    );
    assert.equal(
      (await tomas.call("DELETE", `/api/connections/${staging.id}/grants/${scout}`)).status,
      403,
    );
    assert.equal(
      (await tomas.call("DELETE", `/api/connections/${staging.id}/grants/${quill}`)).status,
      200,
    );
  });

  it("takes asks from an agent's managers, and grants them in some rooms or declines", async () => {
    const mira = await as(MIRA);
    const tomas = await as(TOMAS);
    const quill = await agentId("Quill");
    const mine = `/api/agents/${quill}/connections`;
    const before = (await tomas.call("GET", mine)).body;
    assert.deepEqual([before.canRequest, before.isOwner], [true, true]);
    assert.deepEqual(before.requests.map((a: any) => a.connectionName).sort(), [
      "billing",
      "staging-db",
    ]);
    const sse = before.granted.find((c: any) => c.name === "docs-search");
    assert.deepEqual([sse.transport, sse.grant.status], ["sse", "active"]);
    assert.deepEqual(
      before.requestable.map((c: any) => c.name),
      ["github-app"],
    );

    const sentry = before.granted.find((c: any) => c.name === "sentry");
    assert.equal(sentry.grant.status, "awaiting_owner");
    const asked = await tomas.call("POST", `/api/agents/${quill}/connection-requests`, {
      connectionId: before.requestable[0].id,
      why: "To read errors",
    });
    assert.equal(asked.body.connectionName, before.requestable[0].name);
    assert.equal(
      (
        await tomas.call("POST", `/api/agents/${quill}/connection-requests`, {
          connectionId: before.requestable[0].id,
          why: "Again",
        })
      ).status,
      409,
    );
    assert.deepEqual((await overview(tomas)).requests, []);
    const asks = (await overview(mira)).requests;
    assert.equal(asks.length, 3);

    const design = (await overview(mira)).rooms.find((r: any) => r.name === "design");
    const billingAsk = asks.find((a: any) => a.connectionName === "billing");
    await mira.call("POST", `/api/connection-requests/${billingAsk.id}/decide`, {
      action: "grant",
      rooms: [design.id],
    });
    const declined = asks.find((a: any) => a.connectionName === "staging-db");
    await mira.call("POST", `/api/connection-requests/${declined.id}/decide`, {
      action: "decline",
    });
    const again = await mira.call("POST", `/api/connection-requests/${declined.id}/decide`, {
      action: "grant",
    });
    assert.equal(again.status, 404);

    const after = (await tomas.call("GET", mine)).body;
    const billing = after.granted.find((c: any) => c.name === "billing");
    assert.deepEqual(billing.grant.rooms, [{ id: design.id, label: "#design" }]);
    assert.ok(after.requestable.some((c: any) => c.name === "staging-db"));
    assert.equal(after.requests.length, 1);
  });
});
