// @vitest-environment node
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import { forgetToolCatalogs, toolsClient } from "./tools";

const SERVER = "https://team.example.com";
const OTHER = "https://other.example.com";
const CATALOG = { tools: [], groups: [], cliPresets: [] };
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
  forgetToolCatalogs();
});
afterEach(() => fake.restore());

const client = (server = SERVER, workspace = "w1") =>
  toolsClient(createApi(server, "tok", workspace));
const catalogAsks = () => fake.requests.filter((r) => r.url.endsWith("/api/agent-tools"));

describe("catalog", () => {
  it("asks each server once, whichever client asks", async () => {
    fake.routes["GET /api/agent-tools"] = { json: CATALOG };
    const [a, b] = await Promise.all([client().catalog(), client(SERVER, "w2").catalog()]);
    await client().catalog();
    expect(a).toEqual(CATALOG);
    expect(b).toBe(a);
    expect(catalogAsks()).toHaveLength(1);
    await client(OTHER).catalog();
    expect(catalogAsks().map((r) => r.url)).toEqual([
      `${SERVER}/api/agent-tools`,
      `${OTHER}/api/agent-tools`,
    ]);
  });

  it("asks again after a failure", async () => {
    fake.routes["GET /api/agent-tools"] = { status: 500, json: { error: "Down for a moment." } };
    await expect(client().catalog()).rejects.toThrow("Down for a moment.");
    fake.routes["GET /api/agent-tools"] = { json: CATALOG };
    await expect(client().catalog()).resolves.toEqual(CATALOG);
    await client().catalog();
    expect(catalogAsks()).toHaveLength(2);
  });
});

it("puts ids in the path as single segments", async () => {
  fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
  const c = client();
  const body = { name: "linear", transport: "stdio" as const, enabled: true };
  await c.agentTools("a/1");
  await c.saveAgentTools("a/1", { tools: {}, skills: [] });
  await c.addServer("a/1", body);
  await c.updateServer("a/1", "s?1", body);
  await c.removeServer("a/1", "s?1");
  await c.removeSkill("pdf tools", 3);
  await c.removeSkill("pdf tools");
  await c.updateGrant("a/1", "g#1", { text: "x", expiresAt: null });
  expect(fake.requests.map((r) => `${r.method} ${r.url.slice(SERVER.length)}`)).toEqual([
    "GET /api/agents/a%2F1/tools",
    "PUT /api/agents/a%2F1/tools",
    "POST /api/agents/a%2F1/mcp-servers",
    "PUT /api/agents/a%2F1/mcp-servers/s%3F1",
    "DELETE /api/agents/a%2F1/mcp-servers/s%3F1",
    "DELETE /api/skills/pdf%20tools?version=3",
    "DELETE /api/skills/pdf%20tools",
    "PUT /api/agents/a%2F1/grants/g%231",
  ]);
});
