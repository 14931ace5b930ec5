// @vitest-environment node
import { conversation, member } from "../lib/live/testing";
import type { Member } from "../lib/live";
import { dmSubtitle, participantsOf, roomSubtitle } from "./subtitles";

const people = (n: number) =>
  Array.from({ length: n }, (_, i) => member({ id: i === 0 ? "m-me" : `m-${i}` }));
const agent = (id: string, name: string) => member({ id, displayName: name, kind: "agent" });

describe("direct-message subtitles", () => {
  const group = (n: number, agents: Member[] = []) => ({ people: people(n), agents });
  it.each([
    ["two people", group(2), "Direct message · only you two can see this"],
    ["a group of three", group(3), "Direct message · only the three of you can see this"],
    ["a group of ten", group(10), "Direct message · only the ten of you can see this"],
    ["a group of twelve", group(12), "Direct message · only the 12 of you can see this"],
    [
      "a group with agents",
      group(3, [agent("a-1", "Sage"), agent("a-2", "Wren")]),
      "Direct message · only the three of you can see this and Sage and Wren",
    ],
  ])("for %s", (_, participants, expected) => {
    const c = conversation({ id: "d-1", kind: "dm" });
    expect(
      dmSubtitle({ conversation: c, meId: "m-me", participants, person: null, presence: null }),
    ).toBe(expected);
  });

  const none = { people: [], agents: [] };
  it.each([
    [
      "notes",
      conversation({ id: "n", kind: "dm", purpose: "notes" }),
      "Just you · only you can see this",
    ],
    [
      "a relay",
      conversation({
        id: "r",
        kind: "dm",
        purpose: "relay_dm",
        relay: { id: "x", name: "Deploys", handle: "deploys" },
      }),
      "Relay · @deploys",
    ],
    [
      "a deleted relay",
      conversation({ id: "r", kind: "dm", purpose: "relay_dm", relay: null }),
      "Relay · deleted",
    ],
  ])("for %s", (_, c, expected) => {
    expect(
      dmSubtitle({
        conversation: c,
        meId: "m-me",
        participants: none,
        person: null,
        presence: null,
      }),
    ).toBe(expected);
  });

  it("counts the agents talking between themselves and says when the user only watches", () => {
    const agents = [agent("a-1", "Sage"), agent("a-2", "Wren")];
    const between = conversation({
      id: "p",
      kind: "dm",
      purpose: "agent_chat",
      memberIds: ["a-1", "a-2"],
      observerIds: ["m-me"],
      canPost: false,
    });
    const input = {
      meId: "m-me",
      participants: { people: [], agents },
      person: null,
      presence: null,
    };
    expect(dmSubtitle({ ...input, conversation: between })).toBe(
      "Direct message · 2 agents talking · you're watching",
    );
    const joined = { ...between, observerIds: [], canPost: true };
    expect(
      dmSubtitle({
        ...input,
        conversation: joined,
        participants: { people: [], agents: agents.slice(0, 1) },
      }),
    ).toBe("Direct message · 1 agent talking");
  });

  it("shows the other person's presence with their title, and falls back when presence is unknown", () => {
    const c = conversation({ id: "d", kind: "dm" });
    const nelka = member({ id: "m-n", title: "Designer" });
    const participants = { people: [people(1)[0]!, nelka], agents: [] };
    const base = { conversation: c, meId: "m-me", participants, person: nelka };
    expect(dmSubtitle({ ...base, presence: "Away" })).toBe("Away · Designer");
    expect(dmSubtitle({ ...base, person: member({ id: "m-n" }), presence: "Online" })).toBe(
      "Online",
    );
    expect(dmSubtitle({ ...base, presence: null })).toBe(
      "Direct message · only you two can see this",
    );
  });
});

describe("room subtitles", () => {
  const base = {
    topic: "Ship it.",
    archived: false,
    private: false,
    people: 1,
    agents: 0,
    compact: false,
  };
  it.each([
    [{}, "Ship it. · 1 person"],
    [{ people: 25, agents: 3 }, "Ship it. · 25 people, 3 agents"],
    [{ topic: "", private: true, people: 2, agents: 1 }, "Private · 2 people, 1 agent"],
    [{ archived: true, private: true }, "Ship it. · Archived · Private · 1 person"],
    [{ compact: true, people: 25 }, "Ship it."],
    [{ compact: true, topic: null }, ""],
  ])("with %j reads %j", (change, expected) => {
    expect(roomSubtitle({ ...base, ...change })).toBe(expected);
  });
});

describe("participants", () => {
  it("lists members and agents once each, people first, leaving out unknown ids", () => {
    const members = new Map(
      [member({ id: "m-me" }), member({ id: "m-2" }), agent("a-1", "Sage")].map((m) => [m.id, m]),
    );
    const c = conversation({
      id: "r",
      memberIds: ["a-1", "m-me", "m-gone", "m-2"],
      agents: [{ memberId: "a-1" }],
    });
    const { people: p, agents } = participantsOf(c, (id) => members.get(id));
    expect(p.map((m) => m.id)).toEqual(["m-me", "m-2"]);
    expect(agents.map((m) => m.id)).toEqual(["a-1"]);
  });
});
