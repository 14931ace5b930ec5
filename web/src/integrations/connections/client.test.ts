// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { connectionsClient, type ConnectionsClient } from "./client";
import type { ConnectionDefinition } from "./types";

function recording(answer: unknown = {}) {
  const call = vi.fn(async (..._args: unknown[]) => answer);
  return { call, client: connectionsClient({ call: call as never }) };
}

describe("the connections client", () => {
  const id = "c/1?x#y";
  const enc = "c%2F1%3Fx%23y";
  const agent = "a/../2";
  const agentEnc = "a%2F..%2F2";
  const definition: ConnectionDefinition = {
    name: "billing",
    kind: "api",
    description: "",
    enabled: true,
    template: null,
    transport: "http",
    command: "",
    args: [],
    url: "https://api.example.com",
    env: [],
    headers: [{ key: "Authorization", value: null }],
  };
  const cases: [string, (c: ConnectionsClient) => Promise<unknown>, unknown[]][] = [
    ["overview", (c) => c.overview(), ["GET", "/api/connections"]],
    ["add", (c) => c.add(definition), ["POST", "/api/connections", definition]],
    ["update", (c) => c.update(id, definition), ["PUT", `/api/connections/${enc}`, definition]],
    ["remove", (c) => c.remove(id), ["DELETE", `/api/connections/${enc}`]],
    [
      "grant in rooms",
      (c) => c.grant(id, agent, ["r1"]),
      ["PUT", `/api/connections/${enc}/grants/${agentEnc}`, { rooms: ["r1"] }],
    ],
    [
      "revoke",
      (c) => c.revoke(id, agent),
      ["DELETE", `/api/connections/${enc}/grants/${agentEnc}`],
    ],
    [
      "accept",
      (c) => c.accept(id, agent),
      ["POST", `/api/connections/${enc}/grants/${agentEnc}/accept`, {}],
    ],
    ["usage", (c) => c.usage(id), ["GET", `/api/connections/${enc}/usage`]],
    [
      "agentConnections",
      (c) => c.agentConnections(agent),
      ["GET", `/api/agents/${agentEnc}/connections`],
    ],
    [
      "ask",
      (c) => c.ask(agent, { connectionId: "c1", why: "bugs" }),
      ["POST", `/api/agents/${agentEnc}/connection-requests`, { connectionId: "c1", why: "bugs" }],
    ],
    [
      "decide in rooms",
      (c) => c.decide("q/1", "grant", ["r1", "r2"]),
      ["POST", "/api/connection-requests/q%2F1/decide", { action: "grant", rooms: ["r1", "r2"] }],
    ],
    [
      "decline",
      (c) => c.decide("q1", "decline"),
      ["POST", "/api/connection-requests/q1/decide", { action: "decline", rooms: [] }],
    ],
  ];

  it.each(cases)("%s asks the right path with ids encoded", async (_name, run, expected) => {
    const { call, client } = recording();
    await run(client);
    expect(call).toHaveBeenCalledWith(...expected);
  });

  it.each([
    ["a bare list", [{ at: "t", agentId: "a", kind: "run", detail: "", place: null }], 1],
    [
      "a wrapped list",
      { usage: [{ at: "t", agentId: "a", kind: "api", detail: "GET /x", place: null }] },
      1,
    ],
    ["nothing usable", { usage: "nope" }, 0],
  ])("usage reads %s", async (_name, answer, length) => {
    const { client } = recording(answer);
    expect(await client.usage("c1")).toHaveLength(length);
  });
});
