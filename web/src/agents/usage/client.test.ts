// @vitest-environment node
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import { usageClient } from "./client";

const SERVER = "https://team.example.com";
let fake: FakeFetch;

beforeEach(() => {
  fake = installFakeFetch();
});
afterEach(() => fake.restore());

const client = () => usageClient(createApi(SERVER, "tok", "w1"), "tok");

it("asks for a report with the range, the agent only when given, and the time zone", async () => {
  fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
  await client().report({
    scope: "agent",
    agentId: "a 1",
    from: "2025-01-01",
    to: "2025-01-07",
    tz: "Europe/Oslo",
  });
  await client().report({
    scope: "mine",
    agentId: null,
    from: "2025-01-01",
    to: "2025-01-07",
    tz: "UTC",
  });
  await client().exportLink({
    scope: "workspace",
    from: "2025-01-01",
    to: "2025-01-31",
    tz: "UTC",
  });
  const [agent, mine, link] = fake.requests;
  expect(agent?.url).toBe(
    `${SERVER}/api/usage/report?scope=agent&agentId=a+1&from=2025-01-01&to=2025-01-07&tz=Europe%2FOslo`,
  );
  expect(mine?.url).toBe(
    `${SERVER}/api/usage/report?scope=mine&from=2025-01-01&to=2025-01-07&tz=UTC`,
  );
  expect(link?.body).toEqual({
    scope: "workspace",
    from: "2025-01-01",
    to: "2025-01-31",
    tz: "UTC",
  });
});

it("falls back to the browser's time zone", async () => {
  fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
  await client().report({ scope: "mine", from: "2025-01-01", to: "2025-01-07" });
  const tz = new URL(fake.requests[0]!.url).searchParams.get("tz");
  expect(tz).toBe(Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC");
});

it("downloads the CSV with the token and workspace but no JSON headers", async () => {
  fake.routes["GET /api/usage/export.csv?scope=workspace&from=2025-01-01&to=2025-01-31&tz=UTC"] = {
    text: "day,runs\n2025-01-01,3\n",
  };
  const blob = await client().exportCsv({
    scope: "workspace",
    from: "2025-01-01",
    to: "2025-01-31",
    tz: "UTC",
  });
  expect(await blob.text()).toBe("day,runs\n2025-01-01,3\n");
  expect(fake.requests[0]?.headers).toEqual({
    authorization: "Bearer tok",
    "x-workspace-id": "w1",
  });
});

it.each([
  [403, "Couldn't export (403)."],
  [500, "Couldn't export (500)."],
])("refuses a CSV answered %i", async (status, message) => {
  fake.routes = new Proxy({}, { get: () => ({ status, json: { error: "Not yours." } }) });
  await expect(
    client().exportCsv({ scope: "mine", from: "2025-01-01", to: "2025-01-02" }),
  ).rejects.toThrow(message);
});

it("sends budgets, prices and notices where the server expects them", async () => {
  fake.routes = new Proxy({}, { get: () => ({ json: {} }) });
  const c = client();
  const fields = {
    scope: "agent" as const,
    agentId: "a1",
    appliesTo: "all" as const,
    memberId: null,
    period: "month" as const,
    metric: "usd" as const,
    limit: 20,
    onExceed: "pause" as const,
  };
  await c.addBudget(fields, "Europe/Oslo");
  await c.updateBudget("b/1", { limit: 15 });
  await c.removeBudget("b1");
  await c.letThrough("r1");
  await c.savePrices([{ model: "*", input: 1, output: 2, cacheRead: null, cacheWrite: null }]);
  await c.dismissNotice("n1");
  expect(fake.requests.map((r) => [r.method, r.url.slice(SERVER.length), r.body])).toEqual([
    ["POST", "/api/usage/budgets", { timeZone: "Europe/Oslo", ...fields }],
    ["PATCH", "/api/usage/budgets/b%2F1", { limit: 15 }],
    ["DELETE", "/api/usage/budgets/b1", undefined],
    ["POST", "/api/runs/r1/budget-override", {}],
    [
      "PUT",
      "/api/usage/prices",
      { prices: [{ model: "*", input: 1, output: 2, cacheRead: null, cacheWrite: null }] },
    ],
    ["POST", "/api/usage/notices/n1/dismiss", {}],
  ]);
});
