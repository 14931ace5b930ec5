import {
  canTakeOver,
  handToOptions,
  handedLine,
  mayActOnOwnership,
  ownerLeftText,
  ownershipMark,
  ownershipText,
  pendingSinceText,
  pendingTransferText,
  takeOverResult,
  type OwnershipFacts,
} from "./phrases";

const agent = (over: Partial<OwnershipFacts> = {}): OwnershipFacts => ({
  ownerMemberId: "mira",
  ownership: null,
  needsOwnerSince: null,
  maintainers: [],
  ...over,
});
const LEFT = "2026-03-02T10:00:00";

describe("who may act on an agent's ownership", () => {
  it.each([
    ["its owner", agent(), { id: "mira" }, true],
    ["a workspace owner, of someone's own agent", agent(), { id: "ws", role: "owner" }, false],
    ["a maintainer, of someone's own agent", agent({ maintainers: ["tom"] }), { id: "tom" }, false],
    ["its owner, once it needs an owner", agent({ needsOwnerSince: LEFT }), { id: "mira" }, false],
    [
      "a workspace owner, once it needs an owner",
      agent({ needsOwnerSince: LEFT }),
      { id: "ws", role: "owner" },
      true,
    ],
    [
      "a maintainer, once it needs an owner",
      agent({ needsOwnerSince: LEFT, maintainers: ["tom"] }),
      { id: "tom" },
      true,
    ],
    [
      "a workspace owner, of a workspace agent",
      agent({ ownership: "workspace", ownerMemberId: null }),
      { id: "ws", role: "owner" },
      true,
    ],
    [
      "a maintainer, of a workspace agent",
      agent({ ownership: "workspace", maintainers: ["tom"] }),
      { id: "tom" },
      true,
    ],
    [
      "anyone else, of a workspace agent",
      agent({ ownership: "workspace" }),
      { id: "nelka", role: "member" },
      false,
    ],
    ["nobody signed in", agent(), null, false],
  ])("%s: %s", (_name, a, viewer, expected) => {
    expect(mayActOnOwnership(a, viewer)).toBe(expected);
  });
});

describe("ownership text", () => {
  it.each([
    [
      { workspaceOwned: true, funding: "the office API key", ownerName: null },
      "Scout is the workspace's: it runs on a workspace computer, paid for by the office API key, and nobody's personal setup or login.",
    ],
    [
      { workspaceOwned: true, funding: "  ", ownerName: "Mira" },
      "Scout is the workspace's: it runs on a workspace computer, paid for by the workspace, and nobody's personal setup or login.",
    ],
    [
      { workspaceOwned: false, funding: null, ownerName: null },
      "Scout is yours: it runs on your computer with your login.",
    ],
    [
      { workspaceOwned: false, funding: null, ownerName: "Mira" },
      "Scout is Mira's: it runs on their computer with their login.",
    ],
  ])("%j", (p, text) => {
    expect(ownershipText({ agent: "Scout", ...p })).toBe(text);
  });

  it("dates the owner leaving without relative words, and with a year only when another", () => {
    const now = new Date("2026-03-05T12:00:00");
    expect(ownerLeftText(LEFT, now)).toMatch(
      /^Its owner left the workspace on Mar 2\. It's paused/,
    );
    expect(ownerLeftText("2026-03-05T08:00:00", now)).toMatch(/ on Mar 5\. /);
    expect(ownerLeftText("2025-12-31T10:00:00", now)).toMatch(/ on Dec 31, 2025\. /);
  });

  it.each([
    [
      { needsOwnerSince: LEFT, ownership: "workspace" },
      { text: "Needs owner", tone: "warn" },
    ],
    [{ needsOwnerSince: null, ownership: "workspace" }, { text: "Workspace" }],
    [{ needsOwnerSince: null, ownership: "personal" }, null],
  ])("marks %j as %j", (a, mark) => {
    expect(ownershipMark(a)).toEqual(mark);
  });
});

describe("a pending hand-over", () => {
  it.each([
    [{ toKind: "workspace" }, "Tomás", "Waiting for a workspace owner to accept"],
    [{ toKind: "member" }, "Tomás", "Waiting for Tomás to accept"],
    [{ toKind: "member" }, null, "Waiting for them to accept"],
  ])("%j to %s", (t, name, text) => {
    expect(pendingTransferText(t, name)).toBe(text);
  });

  it("says since when, and nothing for a date it can't read", () => {
    const now = new Date("2026-03-05T12:00:00");
    expect(pendingSinceText({ createdAt: "2026-03-05T09:05:00" }, now)).toBe(
      "Since today at 9:05 AM",
    );
    expect(pendingSinceText({ createdAt: "2026-03-04T21:00:00" }, now)).toBe(
      "Since yesterday at 9:00 PM",
    );
    expect(pendingSinceText({ createdAt: "nonsense" }, now)).toBe("");
  });

  it("offers the workspace and the people, leaving out the owner while it has one", () => {
    const people = [
      { id: "mira", name: "Mira Sol" },
      { id: "tom", name: "Tomás" },
    ];
    expect(handToOptions(agent(), people, "Atlas")).toEqual([
      { value: "workspace", label: "The workspace (Atlas)" },
      { value: "tom", label: "Tomás" },
    ]);
    expect(
      handToOptions(agent({ needsOwnerSince: LEFT }), people, "Atlas").map((o) => o.value),
    ).toEqual(["workspace", "mira", "tom"]);
    expect(
      handToOptions(agent({ ownership: "workspace", ownerMemberId: null }), people, "Atlas"),
    ).toEqual([
      { value: "mira", label: "Mira Sol" },
      { value: "tom", label: "Tomás" },
    ]);
  });
});

describe("handed to you", () => {
  it.each([
    [
      { toKind: "member" },
      "Mira",
      "Scout",
      {
        giver: "Mira",
        verb: "wants to hand you",
        agent: "Scout",
        where: "It would run on your computer, with your login.",
      },
    ],
    [
      { toKind: "workspace" },
      null,
      null,
      {
        giver: "The workspace",
        verb: "offers the workspace",
        agent: "an agent",
        where: "It would run on a workspace computer.",
      },
    ],
  ])("%j from %s", (t, giver, name, line) => {
    expect(handedLine(t, giver, name)).toEqual(line);
  });

  it.each([
    [false, { droppedServers: [], retiredMemories: 0 }, "It's yours now."],
    [
      true,
      { droppedServers: ["github", "linear"], retiredMemories: 3 },
      "It's the workspace's now. Add your own MCP servers for github, linear: the previous owner's stayed with them. 3 private memories of the previous owner's were retired.",
    ],
    [
      false,
      { droppedServers: [""], retiredMemories: 1 },
      "It's yours now. 1 private memory of the previous owner's was retired.",
    ],
  ])("take-over result (workspace %s, %j)", (workspace, answer, text) => {
    expect(takeOverResult(workspace, answer)).toBe(text);
  });

  it.each([
    [false, null, "", true],
    [true, null, "The office key", false],
    [true, "g1", " ", false],
    [true, "g1", "The office key", true],
  ])(
    "take it over (workspace %s, computer %s, payer %j): %s",
    (workspace, gateway, funding, ok) => {
      expect(canTakeOver(workspace, gateway, funding)).toBe(ok);
    },
  );
});
