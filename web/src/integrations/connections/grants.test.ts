// @vitest-environment node
import { describe, expect, it } from "vitest";
import { member } from "../../lib/live/testing";
import { agentChoice, askPlace, askTitle, eligibleAgents, grantNotes, grantToast } from "./grants";
import { makeConnection } from "./testing";
import type { Ask } from "./types";

const ME = "m-me";
const names: Record<string, string> = { "m-me": "Nelka", "m-mira": "Mira" };
const first = (id: string) => names[id] ?? "Someone";

const agent = (
  id: string,
  over: Record<string, unknown> = {},
  info: Record<string, unknown> = {},
) => member({ id, kind: "agent", displayName: id, ...over, agent: { ownerMemberId: ME, ...info } });

const MINE = agent("Scout");
const MIRAS = agent("Quill", {}, { ownerMemberId: "m-mira" });
const CODEX = agent("Hex", {}, { ownerMemberId: "m-mira", runtime: "codex" });
const MY_CODEX = agent("Rune", {}, { runtime: "codex" });

describe("eligibleAgents", () => {
  it("offers agents neither hidden, removed nor with a job, that don't have it yet", () => {
    const agents = [
      MINE,
      MIRAS,
      agent("Hidden", { hidden: true }),
      agent("Gone", { removedAt: "2026-01-01" }),
      agent("Reporter", {}, { job: "status_reporter" }),
      agent("Granted"),
      member({ id: "m-mira", displayName: "Mira Sol" }),
    ];
    const c = makeConnection({ grants: [{ agentId: "Granted", rooms: [] }] });
    expect(eligibleAgents(agents, c, ME, first).map((a) => a.label)).toEqual([
      "Scout · yours",
      "Quill · Mira's",
    ]);
  });

  it("labels an agent nobody owns by its name alone", () => {
    expect(agentChoice(agent("Ops", {}, { ownerMemberId: null }), ME, first).label).toBe("Ops");
  });
});

describe("grant notes and toasts", () => {
  const command = makeConnection({ name: "linear" });
  const url = makeConnection({ name: "docs", transport: "http", url: "https://m.example/mcp" });
  const sse = makeConnection({ name: "old", transport: "sse", url: "https://m.example/sse" });
  const api = makeConnection({ name: "billing", kind: "api", transport: "http", url: "https://b" });

  it.each([
    ["a command for my agent", command, MINE, []],
    [
      "a command for another's agent",
      command,
      MIRAS,
      [
        "It runs npx -y @acme/linear-mcp@1.0.0 on Mira's computer, so it waits for them to allow it.",
      ],
    ],
    [
      "a URL for another's agent",
      url,
      MIRAS,
      ["Its keys reach Mira's computer with each run, in a file only they can read."],
    ],
    ["an API for another's agent", api, MIRAS, []],
    [
      "an SSE server for my Codex agent",
      sse,
      MY_CODEX,
      ["Codex can't use SSE servers: Rune won't get it."],
    ],
    [
      "an SSE server for another's Codex agent",
      sse,
      CODEX,
      [
        "Its keys reach Mira's computer with each run, in a file only they can read.",
        "Codex can't use SSE servers: Hex won't get it.",
      ],
    ],
    ["a streamable URL for a Codex agent", url, MY_CODEX, []],
  ])("%s", (_name, c, a, notes) => {
    expect(grantNotes(c, agentChoice(a, ME, first))).toEqual(notes);
  });

  it.each([
    [command, MIRAS, "Granted. Mira allows it on their computer first."],
    [command, MINE, "Scout has linear from its next run"],
    [url, MIRAS, "Quill has docs from its next run"],
  ])("granting %#", (c, a, toast) => {
    expect(grantToast(c, agentChoice(a, ME, first))).toBe(toast);
  });
});

describe("asks", () => {
  const ask: Ask = {
    id: "q1",
    agentId: "a-scout",
    requestedBy: "a-scout",
    connectionName: "linear",
    why: "bugs",
    place: null,
    createdAt: "2026-12-17T09:00:00Z",
  };
  it.each([
    [ask, "Scout asks for linear", "From its settings · "],
    [
      { ...ask, requestedBy: "m-mira", place: "#eng" },
      "Mira asks for linear for Scout",
      "In #eng · ",
    ],
  ])("%#: %s", (a, title, place) => {
    expect(askTitle(a, "Scout", "Mira")).toBe(title);
    expect(askPlace(a)).toBe(place);
  });
});
