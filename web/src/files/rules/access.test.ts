// @vitest-environment node
import type { Conversation, Member } from "../../lib/live";
import { fileAccess, type AccessInput } from "./access";

const person = (id: string, displayName: string, extra: Partial<Member> = {}): Member => ({
  id,
  kind: "human",
  displayName,
  ...extra,
});
const agent = (id: string, displayName: string, extra: Partial<Member> = {}): Member => ({
  id,
  kind: "agent",
  displayName,
  ...extra,
});

const members = new Map(
  [
    person("me", "Mara Quinn"),
    person("rina", "Rina Solberg"),
    person("arlo", "Arlo Fenwick"),
    person("gone", "Old Timer", { removedAt: "2024-01-01T00:00:00Z" }),
    agent("scout", "Scout"),
    agent("atlas", "Atlas"),
    agent("ghost", "Ghost", { hidden: true }),
  ].map((m) => [m.id, m]),
);

const conversation = (fields: Partial<Conversation> & Pick<Conversation, "kind">) =>
  ({ id: "c1", observerIds: [], canPost: true, ...fields }) as Conversation;

const roomAgents = (list: { memberId: string; visibleFrom?: string | null }[]) =>
  list as unknown as Conversation["agents"];

const SHARED = "2026-03-10T12:00:00Z";
const access = (c: Conversation | null, extra: Partial<AccessInput> = {}) =>
  fileAccess({
    conversation: c,
    sharedAt: SHARED,
    workspaceName: "Acme",
    viewerId: "me",
    members,
    ...extra,
  });
const ids = (list: Member[]) => list.map((m) => m.id);

describe("fileAccess", () => {
  it("says little when the conversation isn't known", () => {
    expect(access(null)).toEqual({
      scope: "private",
      label: "Only the people in it",
      short: "Private",
      where: "a conversation",
      everyone: false,
      people: [],
      agents: [],
      agentsLine: "Agents never browse Files on their own.",
    });
  });

  it("limits a private room to its people and the agents reading from before the file", () => {
    const room = conversation({
      kind: "room",
      name: "design",
      private: true,
      memberIds: ["me", "rina", "gone", "scout", "atlas"],
      agents: roomAgents([
        { memberId: "scout", visibleFrom: null },
        // Let in after the file was shared: it can't read it.
        { memberId: "atlas", visibleFrom: "2026-03-11T00:00:00Z" },
      ]),
    });
    const result = access(room);
    expect(result).toMatchObject({
      scope: "conversation",
      label: "Only the people in #design",
      short: "#design",
      where: "#design, a private room",
      agentsLine:
        "Scout can read it, only when asked in this room. Agents never browse Files on their own.",
    });
    expect(ids(result.people)).toEqual(["me", "rina"]);
    expect(ids(result.agents)).toEqual(["scout"]);

    // An agent reading from exactly the file's time can read it; with none: the no-agent line.
    const atTime = conversation({
      ...room,
      memberIds: ["me"],
      agents: roomAgents([{ memberId: "atlas", visibleFrom: SHARED }]),
    });
    expect(ids(access(atTime).agents)).toEqual(["atlas"]);
    const none = conversation({ ...room, memberIds: ["me"], agents: [] });
    expect(access(none).agentsLine).toBe(
      "No agent can read it. Agents never browse Files on their own.",
    );
  });

  it.each([
    [["me", "rina", "arlo"], "Everyone in Acme", true],
    [["me", "rina"], "Everyone in #general", false],
  ])(
    "names the workspace only when every person is in the public room",
    (memberIds, label, everyone) => {
      const result = access(conversation({ kind: "room", name: "general", memberIds }));
      expect(result).toMatchObject({
        scope: "workspace",
        label,
        short: "#general",
        where: "#general",
        everyone,
        agentsLine: "Agents can read it when someone asks them to, in any room or chat.",
      });
      // Every agent that isn't hidden.
      expect(ids(result.agents).sort()).toEqual(["atlas", "scout"]);
    },
  );

  it("keeps an agent chat to the viewer and that agent", () => {
    const result = access(conversation({ kind: "agent", agentId: "scout", memberIds: ["me"] }));
    expect(result).toMatchObject({
      scope: "private",
      label: "Only you",
      where: "Your chat with Scout",
      agentsLine: "Scout can read it, only when you ask in your chat.",
    });
    expect(ids(result.people)).toEqual(["me"]);
    expect(ids(result.agents)).toEqual(["scout"]);
  });

  it.each([
    [
      ["me", "rina", "arlo"],
      {
        scope: "conversation",
        label: "Only you and Rina & Arlo",
        short: "You & Rina, Arlo",
        where: "DM with Rina, Arlo",
      },
    ],
    [
      ["me", "rina"],
      {
        scope: "conversation",
        label: "Only you and Rina",
        short: "You & Rina",
        where: "DM with Rina",
      },
    ],
    [
      ["me"],
      { scope: "private", label: "Only you", short: "Only you", where: "your notes to self" },
    ],
  ])("names a direct message's people: %j", (memberIds, expected) => {
    expect(access(conversation({ kind: "dm", memberIds }))).toMatchObject(expected);
  });

  it("lets a DM's agents read it only when asked there", () => {
    const dm = conversation({
      kind: "dm",
      memberIds: ["me", "rina"],
      agents: roomAgents([{ memberId: "scout" }, { memberId: "atlas" }]),
    });
    expect(access(dm).agentsLine).toBe(
      "Scout and Atlas can read it, only when asked in this DM. Agents never browse Files on their own.",
    );
  });

  it("judges a file still uploading by the time now", () => {
    const room = conversation({
      kind: "room",
      name: "design",
      private: true,
      memberIds: ["me"],
      agents: roomAgents([{ memberId: "atlas", visibleFrom: "2026-03-11T00:00:00Z" }]),
    });
    const later = Date.parse("2026-03-12T00:00:00Z");
    expect(ids(access(room, { sharedAt: null, now: later }).agents)).toEqual(["atlas"]);
  });
});
