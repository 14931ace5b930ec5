// @vitest-environment node
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import { configsClient, evaluationOf, versionsOf } from "./configs";

const SERVER = "https://team.example.com";
let fake: FakeFetch;
beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const client = () => configsClient(createApi(SERVER, "tok", "w1"));
const asked = () =>
  fake.requests.map((r) => [`${r.method} ${r.url.slice(SERVER.length)}`, r.body ?? null]);

it("asks each operation at its path, ids as single segments", async () => {
  fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
  const c = client();
  const fields = { name: "n", prompt: "p", checks: [], required: true };
  await c.versions("a/1");
  await c.publish("a/1", { summary: "s" });
  await c.apply("a/1", "v#2");
  await c.share("a/1", true);
  await c.examples("a/1", [{ request: "r", outcome: "o" }]);
  await c.evals("a/1");
  await c.saveCase("a/1", fields);
  await c.saveCase("a/1", fields, "c?1");
  await c.removeCase("a/1", "c?1");
  await c.runEval("a/1");
  await c.cancelEval("a/1", "r 1");
  await c.review("a/1", "r 1", "c?1", { passed: false });
  await c.gate("a/1", true);
  await c.directory();
  await c.check("v#2");
  await c.check("v#2", "g&1");
  await c.copy("v#2", { name: "My Scout", gatewayId: null });
  expect(asked()).toEqual([
    ["GET /api/agents/a%2F1/config-versions", null],
    ["POST /api/agents/a%2F1/config-versions", { summary: "s" }],
    ["POST /api/agents/a%2F1/config-versions/v%232/apply", {}],
    ["PUT /api/agents/a%2F1/config-sharing", { shared: true }],
    ["PATCH /api/agents/a%2F1", { examples: [{ request: "r", outcome: "o" }] }],
    ["GET /api/agents/a%2F1/evals", null],
    ["POST /api/agents/a%2F1/eval-cases", fields],
    ["PUT /api/agents/a%2F1/eval-cases/c%3F1", fields],
    ["DELETE /api/agents/a%2F1/eval-cases/c%3F1", null],
    ["POST /api/agents/a%2F1/evals", {}],
    ["POST /api/agents/a%2F1/evals/r%201/cancel", {}],
    ["POST /api/agents/a%2F1/evals/r%201/results/c%3F1/review", { passed: false, note: "" }],
    ["PUT /api/agents/a%2F1/eval-gate", { on: true }],
    ["GET /api/agent-directory", null],
    ["GET /api/agent-configs/v%232/check", null],
    ["GET /api/agent-configs/v%232/check?gatewayId=g%261", null],
    ["POST /api/agent-configs/v%232/copy", { name: "My Scout", gatewayId: null }],
  ]);
});

describe("reading answers", () => {
  it("gives versions and evaluations their defaults", () => {
    expect(versionsOf(null)).toEqual({ versions: [], unpublished: [], current: null });
    const answer = versionsOf({
      versions: [{ id: "v1", version: 1, config: { skills: ["pdf", 3] } }, { version: 2 }, "x"],
    });
    expect(answer.versions).toEqual([
      {
        id: "v1",
        version: 1,
        summary: "",
        publishedBy: null,
        publishedAt: "",
        changes: [],
        evaluation: null,
        config: {
          runtime: "",
          model: "",
          accessLevel: "",
          template: "",
          skills: ["pdf"],
          mcpServers: [],
          instructions: "",
        },
      },
    ]);

    expect(evaluationOf(undefined)).toEqual({
      cases: [],
      runs: [],
      gate: false,
      promotion: { allowed: true, reason: null },
    });
    const e = evaluationOf({
      cases: [{ id: "c1", name: "n", checks: [{ kind: "includes" }, { value: "x" }] }],
      runs: [
        {
          id: "r1",
          results: [
            { caseId: "c1", checks: [{ check: { kind: "excludes", value: "y" }, passed: true }] },
          ],
        },
      ],
      promotion: { allowed: false },
    });
    expect(e.cases[0]).toEqual({
      id: "c1",
      name: "n",
      prompt: "",
      checks: [{ kind: "includes", value: "" }],
      required: true,
    });
    expect(e.runs[0]?.current).toBe(true);
    expect(e.runs[0]?.results[0]).toMatchObject({
      status: "pending",
      regression: false,
      output: null,
      checks: [{ check: { kind: "excludes", value: "y" }, passed: true }],
    });
    expect(e.promotion).toEqual({ allowed: false, reason: null });
  });

  it("reads directory entries, missing items and copy answers defensively", async () => {
    fake.routes["GET /api/agent-directory"] = {
      json: [
        {
          agentId: "a1",
          name: "Scout",
          teammatesRun: "weird",
          examples: [{ request: "r" }, { outcome: "o" }],
          latestVersion: { id: "v3", version: 3 },
          canCopy: true,
        },
        { name: "no id" },
      ],
    };
    fake.routes["POST /api/agent-configs/v3/copy"] = {
      json: {
        agent: { id: "a9", kind: "agent", displayName: "My Scout" },
        missing: [{ kind: "mcp" }],
      },
    };
    const [entry, ...rest] = await client().directory();
    expect(rest).toEqual([]);
    expect(entry).toMatchObject({
      agentId: "a1",
      teammatesRun: null,
      examples: [{ request: "r", outcome: "" }],
      latestVersion: { id: "v3", version: 3, summary: "" },
      canUse: false,
      canCopy: true,
      projects: [],
    });
    const copied = await client().copy("v3", { name: "My Scout", gatewayId: "g1" });
    expect(copied.agent?.id).toBe("a9");
    expect(copied.missing).toEqual([{ kind: "mcp", name: "", detail: "" }]);
  });

  it("passes the server's refusal on", async () => {
    fake.routes["POST /api/agents/a1/config-versions"] = {
      status: 400,
      json: { error: "Say why you're publishing without a passing evaluation." },
    };
    await expect(client().publish("a1", { summary: "s" })).rejects.toThrow(
      "Say why you're publishing without a passing evaluation.",
    );
  });
});
