// @vitest-environment node
import type { AgentConnections, Ask, GrantedConnection } from "../types";
import { granted } from "./testing";
import { askBody, askLine, emptyLines, grantLines, mayAsk, type Viewer } from "./texts";

const connection = (over: Partial<GrantedConnection> = {}) =>
  granted({ env: [{ key: "LINEAR_KEY" }, { key: "LINEAR_TEAM" }], ...over });

const VIEWER: Viewer = { agent: "Scout", owner: "Mira", codex: false, workspaceOwner: false };
const WAITING = { status: "awaiting_owner", rooms: [] };

describe("grantLines", () => {
  it.each([
    // [case, connection, viewer changes, viewer owns the agent, expected]
    [
      "a command its owner sees, waiting for them",
      connection({ grant: WAITING }),
      {},
      true,
      {
        chip: "MCP · command",
        command: "npx -y @acme/linear-mcp@1.2.0",
        variables: " · with LINEAR_KEY, LINEAR_TEAM",
        waiting: "Runs this on your computer: allow it first",
        canAllow: true,
        canRemove: true,
      },
    ],
    [
      "a command someone else sees while it waits for the owner",
      connection({ grant: WAITING }),
      {},
      false,
      {
        command: "npx -y @acme/linear-mcp@1.2.0",
        waiting: "Waits for Mira to allow it on their computer",
        canAllow: false,
        canRemove: false,
      },
    ],
    [
      "an active command someone else sees: no command line",
      connection(),
      {},
      false,
      { command: null, variables: "", waiting: null },
    ],
    [
      "an active command its owner sees, without variables",
      connection({ env: [] }),
      {},
      true,
      { command: "npx -y @acme/linear-mcp@1.2.0", variables: "", canAllow: false },
    ],
    [
      "an API in some rooms",
      connection({
        kind: "api",
        transport: "http",
        command: "",
        args: [],
        url: "https://api.example.com",
        env: [],
        grant: {
          rooms: [
            { id: "r-1", label: "#support" },
            { id: "r-2", label: "Ops" },
          ],
        },
      }),
      {},
      true,
      { chip: "API · call_api", where: "Only in #support, Ops", command: null },
    ],
    [
      "an SSE server for a Codex agent",
      connection({ transport: "sse", url: "https://mcp.example.com/sse", enabled: false }),
      { codex: true },
      true,
      {
        chip: "MCP · URL",
        off: true,
        where: "Wherever it works · Codex can't use SSE servers, so it doesn't get this",
        command: null,
      },
    ],
    [
      "a streamable server for a Codex agent",
      connection({ transport: "http", url: "https://mcp.example.com" }),
      { codex: true },
      true,
      { chip: "MCP · URL", where: "Wherever it works" },
    ],
    [
      "an SSE server for another runtime",
      connection({ transport: "sse", url: "https://mcp.example.com/sse" }),
      {},
      true,
      { where: "Wherever it works" },
    ],
  ] as const)("%s", (_, c, viewer, isOwner, expected) => {
    expect(grantLines(c, { ...VIEWER, ...viewer }, isOwner)).toMatchObject(expected);
  });
});

const answer = (over: Partial<AgentConnections> = {}): AgentConnections => ({
  granted: [],
  requests: [],
  requestable: [{ id: "c-9", name: "sentry", description: "" }],
  canRequest: true,
  isOwner: false,
  ...over,
});

const ASK: Ask = {
  id: "q-1",
  agentId: "a-scout",
  requestedBy: "a-scout",
  connectionName: "sentry",
  why: "Errors",
  place: null,
  createdAt: "2026-12-17T09:00:00Z",
};

describe("the empty state and asking", () => {
  it.each([
    [
      "a workspace owner",
      answer(),
      true,
      { text: "Grant connections in Workspace settings › Connections.", openConnections: true },
    ],
    [
      "someone who may ask",
      answer(),
      false,
      { text: "Ask for one, and a workspace owner decides.", openConnections: false },
    ],
    [
      "someone who may not",
      answer({ canRequest: false }),
      false,
      { text: "Workspace owners add them in Workspace settings.", openConnections: false },
    ],
    ["anyone, once something is asked", answer({ requests: [ASK] }), true, null],
    ["anyone, once something is granted", answer({ granted: [connection()] }), false, null],
  ])("%s", (_, a, workspaceOwner, expected) => {
    expect(emptyLines(a, { workspaceOwner })).toEqual(expected);
  });

  it.each([
    ["may ask, something left", answer(), true],
    ["may ask, nothing left", answer({ requestable: [] }), false],
    ["may not ask", answer({ canRequest: false }), false],
  ])("offers Ask for one when %s", (_, a, shown) => {
    expect(mayAsk(a)).toBe(shown);
  });

  it("reads where and when an ask was made", () => {
    expect(askLine(ASK, "Scout", "9:00 AM")).toBe(
      "Scout asked · 9:00 AM · waiting for a workspace owner",
    );
    expect(askLine({ ...ASK, place: "#support" }, "Mira", "Yesterday, 4:10 PM")).toBe(
      "Mira asked in #support · Yesterday, 4:10 PM · waiting for a workspace owner",
    );
  });
});

describe("askBody", () => {
  const requestable = [
    { id: "c-9", name: "sentry", description: "Errors" },
    { id: "c-8", name: "billing", description: "" },
  ];
  it.each([
    [
      "a reason, trimmed",
      "c-9",
      "  To read errors \n",
      { connectionId: "c-9", why: "To read errors" },
    ],
    ["no reason", "c-9", "", null],
    ["a blank reason", "c-9", "   \n ", null],
    ["a connection it may not ask for", "c-1", "To read errors", null],
    ["no connection", "", "To read errors", null],
    [
      "a reason past 600 characters, cut",
      "c-8",
      "x".repeat(650),
      { connectionId: "c-8", why: "x".repeat(600) },
    ],
  ])("%s", (_, id, why, expected) => {
    expect(askBody(id, why, requestable)).toEqual(expected);
  });
});
