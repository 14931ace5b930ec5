// @vitest-environment node
import { conversation } from "../../../lib/live/testing";
import type { RecallAnswer } from "../types";
import { alsoGivenHeading, askerOptions, leftOutNote, matchedHeading, recallPlaces } from "./logic";

const group = (n: number, unseen = 0) => ({
  items: Array.from({ length: n }, (_, i) => ({ memoryId: `m${i}`, content: `memory ${i}` })),
  unseen,
});

function answer(fields: Partial<RecallAnswer>): RecallAnswer {
  return { core: group(0), matched: group(0), leftOut: group(0), ...fields };
}

describe("askerOptions", () => {
  it("puts the viewer first as (you), then everyone else by name", () => {
    const people = [
      { id: "m2", name: "Tomás Berg" },
      { id: "m1", name: "Mira Okafor" },
      { id: "m4", name: "Ádám Kis" },
      { id: "m3", name: "Nelka Dev" },
    ];
    expect(askerOptions(people, "m1", "Mira Okafor").map((o) => o.label)).toEqual([
      "Mira Okafor (you)",
      "Ádám Kis",
      "Nelka Dev",
      "Tomás Berg",
    ]);
  });
});

describe("recallPlaces", () => {
  const labels: Record<string, string> = {
    general: "#general",
    design: "#design",
    releases: "#releases",
    dm: "DM with Tomás Berg",
    chat: "Scout",
    zoo: "#zoo",
  };
  const place = (id: string) => ({ label: labels[id]!, private: !labels[id]!.startsWith("#") });

  it("orders where the agent was most recently, then where it is, then by name", () => {
    const conversations = [
      conversation({ id: "zoo", kind: "room", name: "zoo" }),
      conversation({ id: "dm", kind: "dm", memberIds: ["m1", "m2"] }),
      conversation({ id: "design", kind: "room", name: "design", memberIds: ["m1", "a1"] }),
      conversation({ id: "general", kind: "room", name: "general" }),
      conversation({ id: "chat", kind: "agent", agentId: "a1" }),
      conversation({ id: "releases", kind: "room", name: "releases" }),
    ];
    const episodes = [
      { roomId: "general", lastActivityAt: "2025-03-01T10:00:00Z" },
      { roomId: "releases", lastActivityAt: "2025-03-05T10:00:00Z" },
      { roomId: "general", lastActivityAt: "2025-03-08T10:00:00Z" },
      { roomId: "gone", lastActivityAt: "2025-03-09T10:00:00Z" },
      { roomId: null, lastActivityAt: "2025-03-09T10:00:00Z" },
    ];
    expect(recallPlaces(conversations, "a1", episodes, place).map((p) => p.label)).toEqual([
      "#general",
      "#releases",
      "#design",
      "Scout",
      "#zoo",
      "DM with Tomás Berg",
    ]);
  });
});

describe("what the result's headings say", () => {
  it.each([
    [
      "every memory given",
      answer({ all: true, total: 5, matched: group(2) }),
      "2, of 5 memories it may have",
    ],
    [
      "one memory in all",
      answer({ all: true, total: 1, matched: group(1) }),
      "1, of 1 memory it may have",
    ],
    ["the best of more", answer({ matched: group(12), matchedTotal: 30 }), "12 of 30"],
    ["unseen ones counted", answer({ matched: group(3, 2), matchedTotal: 5 }), "5"],
    [
      "some not matched",
      answer({ matched: group(4), matchedTotal: 4, unmatched: 9 }),
      "4 · 9 more it may have weren't matched",
    ],
  ])("matches: %s", (_, a, text) => {
    expect(matchedHeading(a)).toBe(text);
  });

  it("says why the others are also given", () => {
    expect(alsoGivenHeading(answer({ all: true, alsoGiven: group(3) }))).toBe(
      "3: few enough that it gets every one",
    );
    expect(alsoGivenHeading(answer({ alsoGiven: group(2, 1) }))).toBe(
      "3, the newest, to make up 12",
    );
  });

  it("names the place in the left-out note only when it isn't private", () => {
    const start =
      "Core memories are left out too when the person asking may not have them. A memory from a private conversation is marked private when the run is somewhere wider";
    expect(leftOutNote("Scout", { label: "#general", private: false })).toBe(
      `${start}, like #general, so Scout repeats only what was asked for.`,
    );
    expect(leftOutNote("Scout", { label: "DM with Tomás", private: true })).toBe(
      `${start}, so Scout repeats only what was asked for.`,
    );
  });
});
