// Agents' tools and MCP servers: overrides and who may change them, and MCP values that stay on
// the server.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { freshStandin } from "./testing.ts";
const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";

async function seeded() {
  const seed = await control("POST", "/_control/agents/admin-seed", {});
  const mira = await as(MIRA);
  const tomas = await as(TOMAS);
  return { seed, mira, tomas, tools: `/api/agents/${seed.agentId}/tools` };
}

async function manageable(agentId: string, tomasId: string) {
  await control("PUT", `/_control/agents/${agentId}/settings`, {
    shares: [{ memberId: tomasId, permission: "manage" }],
  });
}

describe("tools", () => {
  it("keeps overrides and skills, and owner-only tools to the owner", async () => {
    const { seed, mira, tomas, tools } = await seeded();
    const catalogue = (await mira.call("GET", "/api/agent-tools")).body;
    const byId = new Map(catalogue.tools.map((t: any) => [t.id, t]));
    assert.deepEqual((byId.get("save_file") as any).requires, ["storage"]);
    assert.equal((byId.get("check_sessions") as any).ownerOnly, true);
    assert.ok(byId.has("view_page") && catalogue.cliPresets.length > 0);

    assert.deepEqual((await mira.call("GET", tools)).body, {
      tools: {},
      skills: [],
      customServers: [],
    });
    const saved = await mira.call("PUT", tools, {
      tools: { post_message: { note: "Thread replies only." }, view_page: { localNetwork: true } },
      skills: ["release-notes"],
    });
    assert.deepEqual(saved.body.tools.view_page, { localNetwork: true });
    assert.deepEqual(saved.body.skills, ["release-notes"]);

    await manageable(seed.agentId, tomas.memberId);
    // He sees no servers, may change notes, but not owner-only tools or the local network.
    const his = (await tomas.call("GET", tools)).body;
    assert.equal(his.customServers, null);
    const refused = [
      { tools: { ...his.tools, check_sessions: { enabled: true } } },
      { tools: { post_message: his.tools.post_message } },
    ];
    for (const body of refused) {
      assert.equal((await tomas.call("PUT", tools, body)).status, 403, JSON.stringify(body));
    }
    const ok = await tomas.call("PUT", tools, {
      tools: { ...his.tools, post_message: { note: "Be brief." } },
      skills: [],
    });
    assert.equal(ok.status, 200, JSON.stringify(ok.body));

    for (const body of [
      { tools: { nope: { enabled: true } } },
      { tools: { post_message: { localNetwork: true } } },
      { tools: { post_message: { note: "x".repeat(1001) } } },
      { skills: ["not-a-skill"] },
    ]) {
      assert.equal((await mira.call("PUT", tools, body)).status, 400, JSON.stringify(body));
    }
  });
});

describe("MCP servers", () => {
  it("keeps values on the server, answers keys only, and keeps a value sent as null", async () => {
    const { seed, mira, tomas, tools } = await seeded();
    const base = `/api/agents/${seed.agentId}/mcp-servers`;
    const added = await mira.call("POST", base, {
      name: "linear",
      transport: "stdio",
      command: " npx ",
      args: ["-y", " ", "@linear/mcp-server"],
      env: [
        { key: "LINEAR_API_KEY", value: "lin_secret_1" },
        { key: "  ", value: "dropped" },
      ],
      enabled: true,
    });
    assert.equal(added.status, 200, JSON.stringify(added.body));
    assert.deepEqual(added.body, {
      id: added.body.id,
      name: "linear",
      transport: "stdio",
      command: "npx",
      args: ["-y", "@linear/mcp-server"],
      url: null,
      env: [{ key: "LINEAR_API_KEY", set: true }],
      headers: [],
      enabled: true,
    });
    const path = `${base}/${added.body.id}`;
    // A saved key sent as null keeps its value; a new one needs one.
    const kept = await mira.call("PUT", path, {
      name: "linear",
      transport: "stdio",
      command: "npx",
      args: ["-y", "@linear/mcp-server"],
      env: [
        { key: "LINEAR_API_KEY", value: null },
        { key: "LINEAR_TEAM", value: "core" },
      ],
      enabled: false,
    });
    assert.equal(kept.status, 200, JSON.stringify(kept.body));
    assert.equal(
      (await mira.call("PUT", path, { env: [{ key: "OTHER", value: null }] })).status,
      400,
    );
    const secrets = await control("GET", `/_control/agents/${seed.agentId}/secrets`);
    assert.deepEqual(secrets.servers[0].env, {
      LINEAR_API_KEY: "lin_secret_1",
      LINEAR_TEAM: "core",
    });

    // No answer, list or record holds a value.
    const seen = JSON.stringify([
      kept.body,
      (await mira.call("GET", tools)).body,
      await control("GET", "/_control/recorded?prefix=/api/agents"),
    ]);
    for (const value of ["lin_secret_1", "core"]) assert.ok(!seen.includes(value), value);

    // Only the owner adds, changes or removes them.
    await control("PUT", `/_control/agents/${seed.agentId}/settings`, {
      shares: [{ memberId: tomas.memberId, permission: "manage" }],
    });
    assert.equal((await tomas.call("POST", base, { name: "x", command: "x" })).status, 403);
    assert.equal((await tomas.call("DELETE", path)).status, 403);

    const cases: [unknown, number][] = [
      [{ name: "linear", command: "npx" }, 409],
      [{ name: "Bad Name", command: "npx" }, 400],
      [{ name: "web", transport: "http", url: "ftp://x" }, 400],
      [{ name: "web", transport: "sse", url: "https://mcp.example.com/sse" }, 200],
      [{ name: "cmdless", transport: "stdio" }, 400],
    ];
    for (const [body, status] of cases) {
      assert.equal((await mira.call("POST", base, body)).status, status, JSON.stringify(body));
    }
    assert.equal((await mira.call("DELETE", path)).status, 200);
    const left = (await mira.call("GET", tools)).body.customServers;
    assert.deepEqual(
      left.map((s: any) => [s.name, s.transport, s.url]),
      [["web", "sse", "https://mcp.example.com/sse"]],
    );
  });
});
