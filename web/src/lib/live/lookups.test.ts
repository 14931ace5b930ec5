// @vitest-environment node
import {
  agentsOf,
  canManageAgent,
  canUseAgent,
  conversationTitle,
  decidesAsOwner,
  displayName,
  peopleOf,
  roomDirectory,
  ticketsFor,
} from "./lookups";
import { conversation, member } from "./testing";
import type { Member, Run } from "./types";

const members = new Map<string, Member>(
  [
    member({ id: "me", displayName: "Nelka Dev" }),
    member({ id: "tomas", displayName: "Tomás Berg" }),
    member({ id: "ada", displayName: "" }),
    member({ id: "scout", kind: "agent", displayName: "Scout" }),
    member({ id: "quill", kind: "agent", displayName: "Quill" }),
    member({ id: "hidden", kind: "agent", displayName: "Aardvark", hidden: true }),
    member({ id: "left", displayName: "Bo", removedAt: "2025-01-01T00:00:00Z" }),
  ].map((m) => [m.id, m]),
);

describe("conversation titles", () => {
  it.each([
    ["a room", { kind: "room", name: "design" }, "design"],
    ["a room without a name", { kind: "room", name: undefined }, ""],
    ["notes to self", { kind: "dm", purpose: "notes" }, "Nelka Dev (you)"],
    [
      "a relay chat",
      { kind: "dm", purpose: "relay_dm", relay: { id: "x", name: "Deploys" } },
      "Deploys",
    ],
    ["a deleted relay's chat", { kind: "dm", purpose: "relay_dm", relay: null }, "Deleted relay"],
    [
      "a chat with agents",
      {
        kind: "dm",
        purpose: "agent_chat",
        agents: [{ memberId: "scout" }, { memberId: "quill" }, { memberId: "gone" }],
      },
      "Scout, Quill and Removed agent",
    ],
    ["a chat with no agents", { kind: "dm", purpose: "agent_chat", agents: [] }, "Agents"],
    [
      "agents talking to each other",
      { kind: "dm", purpose: "agent_pair", memberIds: ["scout", "me", "quill"] },
      "Nelka ↔ Scout ↔ Quill · agents",
    ],
    ["a private chat with an agent", { kind: "agent", agentId: "scout" }, "Scout"],
    ["a private chat with a removed agent", { kind: "agent", agentId: "gone" }, "Removed agent"],
    ["a direct message", { kind: "dm", memberIds: ["me", "tomas"] }, "Tomás"],
    [
      "a group message",
      { kind: "dm", memberIds: ["me", "tomas", "ada", "gone"] },
      "Tomás, Someone and Someone",
    ],
    ["a message with only the viewer", { kind: "dm", memberIds: ["me"] }, "Just you"],
  ] as const)("%s", (_name, fields, title) => {
    expect(conversationTitle(conversation({ id: "c", ...fields } as never), members, "me")).toBe(
      title,
    );
  });
});

describe("member look-ups", () => {
  it("names unknown and empty members as removed", () => {
    expect(displayName(members, "tomas")).toBe("Tomás Berg");
    expect(displayName(members, "ada")).toBe("Removed member");
    expect(displayName(members, "gone")).toBe("Removed member");
    expect(displayName(members, null)).toBe("Removed member");
  });

  it("lists visible agents and present people by name, once per snapshot", () => {
    expect(agentsOf(members).map((m) => m.id)).toEqual(["quill", "scout"]);
    expect(peopleOf(members).map((m) => m.id)).toEqual(["ada", "me", "tomas"]);
    expect(agentsOf(members)).toBe(agentsOf(members));
  });
});

describe("someone else's stand-in", () => {
  const standIn = (owner: string, info: Record<string, unknown> = {}) =>
    member({
      id: `standin-${owner}`,
      kind: "agent",
      displayName: `Stand-in of ${owner}`,
      agent: { ownerMemberId: owner, job: "stand_in", ...info },
    });
  const withStandIns = new Map<string, Member>(
    [...members.values(), standIn("me"), standIn("tomas")].map((m) => [m.id, m]),
  );

  it("is left out of the viewer's agent list, their own kept", () => {
    expect(agentsOf(withStandIns, "me").map((m) => m.id)).toEqual(["quill", "scout", "standin-me"]);
    expect(agentsOf(withStandIns, "tomas").map((m) => m.id)).toEqual([
      "quill",
      "scout",
      "standin-tomas",
    ]);
    expect(agentsOf(withStandIns, null).map((m) => m.id)).toEqual(["quill", "scout"]);
    expect(agentsOf(withStandIns, "me")).toBe(agentsOf(withStandIns, "me"));
  });

  it("can't be used, managed or decided for, even when the server says it's shared", () => {
    const shared = standIn("tomas", {
      shareMode: "everyone",
      shares: [{ memberId: "me", permission: "manage" }],
      needsOwnerSince: "2025-01-01",
    });
    const owner = member({ id: "me", role: "owner" });
    expect(canUseAgent(shared, "me")).toBe(false);
    expect(canManageAgent(shared, owner)).toBe(false);
    expect(decidesAsOwner(shared, owner)).toBe(false);
    const mine = standIn("me");
    expect(canUseAgent(mine, "me")).toBe(true);
    expect(canManageAgent(mine, owner)).toBe(true);
  });
});

describe("agent access", () => {
  const agent = (info: Record<string, unknown>, extra: Partial<Member> = {}) =>
    member({ id: "a", kind: "agent", agent: { ownerMemberId: "owner", ...info }, ...extra });
  const viewer = member({ id: "me" });
  const owner = member({ id: "me", role: "owner" });

  it.each([
    ["its owner", agent({ ownerMemberId: "me" }), true],
    ["shared with everyone", agent({ shareMode: "everyone" }), true],
    ["shared with the viewer", agent({ shareMode: "people", shares: [{ memberId: "me" }] }), true],
    ["shared with others", agent({ shareMode: "people", shares: [{ memberId: "x" }] }), false],
    ["private", agent({ shareMode: "private" }), false],
    ["hidden, even for its owner", agent({ ownerMemberId: "me" }, { hidden: true }), false],
  ])("can use an agent: %s", (_name, a, expected) => {
    expect(canUseAgent(a, "me")).toBe(expected);
  });

  it.each([
    ["its owner", agent({ ownerMemberId: "me" }), viewer, true],
    ["a maintainer", agent({ maintainers: ["me"] }), viewer, true],
    ["a workspace owner, for a workspace agent", agent({ ownership: "workspace" }), owner, true],
    [
      "a workspace owner, for an orphaned agent",
      agent({ needsOwnerSince: "2025-01-01" }),
      owner,
      true,
    ],
    ["a workspace owner, for someone's personal agent", agent({}), owner, false],
    [
      "a share with manage",
      agent({ shareMode: "people", shares: [{ memberId: "me", permission: "manage" }] }),
      viewer,
      true,
    ],
    [
      "a share to use",
      agent({ shareMode: "people", shares: [{ memberId: "me", permission: "use" }] }),
      viewer,
      false,
    ],
  ])("can manage an agent: %s", (_name, a, v, expected) => {
    expect(canManageAgent(a, v)).toBe(expected);
  });

  it.each([
    ["its owner", agent({ ownerMemberId: "me" }), viewer, true],
    [
      "its owner after it lost them",
      agent({ ownerMemberId: "me", needsOwnerSince: "x" }),
      viewer,
      false,
    ],
    ["a workspace owner, for a workspace agent", agent({ ownership: "workspace" }), owner, true],
    ["anyone else", agent({ shareMode: "everyone" }), viewer, false],
  ])("decides as owner: %s", (_name, a, v, expected) => {
    expect(decidesAsOwner(a, v)).toBe(expected);
  });
});

describe("thread tickets", () => {
  const run = (id: string, agent: string, createdAt: string, extra: Partial<Run> = {}): Run => ({
    id,
    agentMemberId: agent,
    status: "succeeded",
    threadRootId: "root",
    createdAt,
    ...extra,
  });

  it("keeps the latest run per agent in a thread, oldest first, skipping ephemeral ones", () => {
    const runs = new Map(
      [
        run("1", "scout", "2025-01-01T10:00:00Z"),
        run("2", "scout", "2025-01-01T12:00:00Z"),
        run("3", "quill", "2025-01-01T11:00:00Z"),
        run("4", "quill", "2025-01-01T13:00:00Z", { ephemeral: true }),
        run("5", "scout", "2025-01-01T14:00:00Z", { threadRootId: "other" }),
      ].map((r) => [r.id, r]),
    );
    expect(ticketsFor(runs, "root").map((r) => r.id)).toEqual(["3", "2"]);
    expect(ticketsFor(runs, "none")).toEqual([]);
  });
});

describe("room directory", () => {
  it("joins named rooms with browsable ones, without duplicates, by name", () => {
    const joined = [
      conversation({ id: "r-2", name: "design", private: true }),
      conversation({ id: "r-1", name: "general" }),
      conversation({ id: "d-1", kind: "dm" }),
    ];
    const browse = [
      { id: "r-1", name: "general" },
      { id: "r-3", name: "announcements" },
    ];
    expect(roomDirectory(joined, browse)).toEqual([
      { id: "r-3", name: "announcements", private: false, joined: false },
      { id: "r-2", name: "design", private: true, joined: true },
      { id: "r-1", name: "general", private: false, joined: true },
    ]);
  });
});
