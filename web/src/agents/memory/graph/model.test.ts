import { describe, expect, it } from "vitest";
import { MEMORY_KINDS, type Place } from "../rules";
import type { Episode, MemoryKind, MemoryRecord } from "../types";
import {
  connectionGroups,
  nodeName,
  overview,
  relation,
  tooltipLines,
  type GraphNames,
} from "./describe";
import {
  DEFAULT_LAYERS,
  buildGraph,
  graphKindCounts,
  matchesSearch,
  memoryRadius,
  type GraphData,
  type GraphLayers,
  type GraphModel,
} from "./model";

const NOW = new Date("2026-03-14T12:00:00Z");

const PLACES: Record<string, Place> = {
  "r-general": { label: "#general", private: false },
  "r-design": { label: "#design", private: false },
  "dm-1": { label: "DM with Tomás Ruiz", private: true },
};

const memory = (id: string, fields: Partial<MemoryRecord> = {}): MemoryRecord => ({
  id,
  content: `Memory ${id}`,
  createdAt: "2026-03-01T10:00:00Z",
  ...fields,
});

const episode = (id: string, fields: Partial<Episode> = {}): Episode => ({
  id,
  kind: "thread",
  name: `Thread “${id}”`,
  startedAt: "2026-03-10T09:00:00Z",
  lastActivityAt: "2026-03-10T10:00:00Z",
  ...fields,
});

// Scout's memory: a thread in #general with Tomás and Mira, a chat in a private DM, and
// memories of every source.
const EPISODES = [
  episode("e-plan", {
    name: "Thread “Release plan”",
    roomId: "r-general",
    people: [
      { memberId: "m-tomas", role: "answered" },
      { memberId: "m-mira", role: "asked" },
      { memberId: "m-scout", role: "answered" },
    ],
  }),
  episode("e-dm", { kind: "chat", name: "Chat “Staging”", roomId: "dm-1" }),
];

const LIVE = [
  memory("learned", {
    content: "Tomás ships on Thursdays",
    source: "learned",
    learnedFrom: { id: "e-plan", roomId: "r-general", name: "Release plan" },
    recallCount: 4,
  }),
  memory("added", {
    content: "Tomás prefers staging first",
    kind: "preference",
    source: "person",
    addedBy: "m-tomas",
    recallCount: 9,
  }),
  memory("saved", { content: "The design room owns icons", source: "agent", roomId: "r-design" }),
  memory("expired", {
    content: "Freeze until March",
    source: "agent",
    expiresAt: "2026-03-01T00:00:00Z",
    recallCount: 1,
  }),
  memory("migrated", { content: "Old habit", source: "migration", pinned: true }),
];

const OLDER = memory("older", {
  content: "Tomás ships on Fridays",
  source: "learned",
  learnedFrom: { id: "e-dm", roomId: "dm-1" },
  supersededBy: "learned",
  supersededAt: "2026-03-05T10:00:00Z",
});

const DATA: GraphData = {
  live: LIVE,
  replaced: new Map([["learned", [OLDER]]]),
  episodes: EPISODES,
  people: [
    { id: "m-mira", name: "Mira Olsen" },
    { id: "m-tomas", name: "Tomás Ruiz" },
    { id: "m-nelka", name: "Nelka Dev" },
  ],
  agentId: "m-scout",
  place: (roomId, label) =>
    PLACES[roomId ?? ""] ?? { label: label || "a conversation", private: true },
  now: NOW,
};

const graph = (
  layers: Partial<GraphLayers> = {},
  kinds: readonly MemoryKind[] = MEMORY_KINDS,
  data = DATA,
) => buildGraph(data, { kinds: new Set(kinds), layers: { ...DEFAULT_LAYERS, ...layers } });

const linksOf = (g: GraphModel) =>
  g.links.map((l) => `${l.source.id} ${l.type} ${l.target.id}`).sort();

describe("the graph model", () => {
  it("puts nodes in keyboard order: memories by falling recalls, older versions, episodes, people, places", () => {
    expect(graph({ history: true }).nodes.map((n) => n.id)).toEqual([
      "memory:added",
      "memory:learned",
      "memory:expired",
      "memory:saved",
      "memory:migrated",
      "older:older",
      "episode:e-plan",
      "episode:e-dm",
      "person:m-tomas",
      "person:m-mira",
      "place:r-design",
      "place:r-general",
      "place:dm-1",
    ]);
  });

  it.each<[string, Partial<GraphLayers>, string[]]>([
    [
      "with the default layers",
      {},
      [
        "episode:e-dm in place:dm-1",
        "episode:e-plan in place:r-general",
        "episode:e-plan took person:m-mira",
        "episode:e-plan took person:m-tomas",
        "memory:added added person:m-tomas",
        "memory:learned about person:m-tomas",
        "memory:learned learned episode:e-plan",
        "memory:saved saved place:r-design",
      ],
    ],
    [
      "without conversations, learned memories link straight to their places",
      { conversations: false },
      [
        "memory:added added person:m-tomas",
        "memory:learned about person:m-tomas",
        "memory:learned learned place:r-general",
        "memory:saved saved place:r-design",
      ],
    ],
    [
      "without people",
      { people: false },
      [
        "episode:e-dm in place:dm-1",
        "episode:e-plan in place:r-general",
        "memory:learned learned episode:e-plan",
        "memory:saved saved place:r-design",
      ],
    ],
    [
      "without places",
      { places: false },
      [
        "episode:e-plan took person:m-mira",
        "episode:e-plan took person:m-tomas",
        "memory:added added person:m-tomas",
        "memory:learned about person:m-tomas",
        "memory:learned learned episode:e-plan",
      ],
    ],
    [
      "with replaced and expired, older versions link to what replaced them and where they came from",
      { history: true },
      [
        "episode:e-dm in place:dm-1",
        "episode:e-plan in place:r-general",
        "episode:e-plan took person:m-mira",
        "episode:e-plan took person:m-tomas",
        "memory:added added person:m-tomas",
        "memory:learned about person:m-tomas",
        "memory:learned learned episode:e-plan",
        "memory:saved saved place:r-design",
        "older:older learned episode:e-dm",
        "older:older replaced memory:learned",
      ],
    ],
    [
      "with only memories and history, an older version still links to its replacement",
      { history: true, conversations: false, people: false, places: false },
      ["older:older replaced memory:learned"],
    ],
  ])("links %s", (_name, layers, links) => {
    const g = graph(layers);
    expect(linksOf(g)).toEqual(links);
    // Every drawn person and place is one a link needs.
    for (const n of g.nodes.filter((n) => n.type === "person" || n.type === "place")) {
      expect(g.neighbours.get(n.id)!.length).toBeGreaterThan(0);
    }
  });

  it("keeps the first link type of a pair: a memory added by the person it names is only 'added'", () => {
    const g = graph();
    const pair = g.links.filter(
      (l) => l.source.id === "memory:added" && l.target.id === "person:m-tomas",
    );
    expect(pair.map((l) => l.type)).toEqual(["added"]);
    expect(g.links.filter((l) => l.source.id === "memory:added")).toHaveLength(1);
  });

  it("leaves out the agent, unknown people and people a shared first name doesn't single out", () => {
    const data: GraphData = {
      ...DATA,
      live: [memory("m", { content: "Tomás and Scout and Ana met Ana Lee" })],
      episodes: [],
      people: [
        ...DATA.people,
        { id: "m-scout", name: "Scout" },
        { id: "m-ana1", name: "Ana Lee" },
        { id: "m-ana2", name: "Ana Park" },
      ],
    };
    expect(linksOf(graph({}, MEMORY_KINDS, data))).toEqual([
      "memory:m about person:m-ana1",
      "memory:m about person:m-tomas",
    ]);
  });

  it("falls back to the learned-from place when the episode isn't in the list", () => {
    const data: GraphData = { ...DATA, live: [LIVE[0]!], episodes: [] };
    expect(linksOf(graph({ people: false }, MEMORY_KINDS, data))).toEqual([
      "memory:learned learned place:r-general",
    ]);
  });

  it("draws only the shown kinds, and expired memories only with the history layer", () => {
    const ids = (g: GraphModel) => g.nodes.filter((n) => n.type === "memory").map((n) => n.ref);
    expect(ids(graph())).not.toContain("expired");
    expect(ids(graph({ history: true }))).toContain("expired");
    const noPreferences = graph({}, ["fact"]);
    expect(ids(noPreferences)).toEqual(["learned", "saved", "migrated"]);
    // Tomás stays: the learned memory names him and he took part in the thread.
    expect(noPreferences.byId.has("person:m-tomas")).toBe(true);
    expect(graph({ people: false }, ["preference"]).nodes.map((n) => n.id)).toEqual([
      "memory:added",
      "episode:e-plan",
      "episode:e-dm",
      "place:r-general",
      "place:dm-1",
    ]);
  });

  it.each([
    [undefined, 5],
    [0, 5],
    [1, 6.4],
    [4, 7.8],
    [25, 12],
    [42, 14],
    [1000, 14],
  ])("gives a memory recalled %s times radius %s", (recalls, radius) => {
    expect(memoryRadius(recalls)).toBeCloseTo(radius, 5);
  });

  it("sizes the other nodes: older 5, episode 15, person 13, a place's pill by its label", () => {
    const g = graph({ history: true });
    const at = (id: string) => g.byId.get(id)!;
    expect(at("older:older").radius).toBe(5);
    expect(at("episode:e-plan").radius).toBe(15);
    expect(at("person:m-tomas").radius).toBe(13);
    expect(at("place:r-general").width).toBeCloseTo(8 * 6.3 + 24);
    // A private place has room for its lock.
    expect(at("place:dm-1").width).toBeCloseTo(18 * 6.3 + 24 + 36);
    expect(at("memory:migrated").core).toBe(true);
    expect(at("memory:expired").old).toBe(true);
  });

  it("counts kinds for the chips, expired ones only with the history layer", () => {
    expect(graphKindCounts(LIVE, false, NOW)).toMatchObject({ fact: 3, preference: 1, person: 0 });
    expect(graphKindCounts(LIVE, true, NOW)).toMatchObject({ fact: 4, preference: 1 });
  });

  it.each([
    ["thursdays", "memory:learned", true],
    ["RELEASE", "memory:learned", true],
    ["release", "episode:e-plan", true],
    ["#gen", "place:r-general", true],
    ["fridays", "memory:learned", false],
    ["  ", "memory:learned", false],
  ])("search %j marks %s: %s", (query, id, marked) => {
    expect(matchesSearch(graph().byId.get(id)!, query)).toBe(marked);
  });
});

describe("what the graph says", () => {
  const names: GraphNames = {
    agentName: "Scout",
    ownerName: "Mira",
    viewerId: "m-mira",
    name: (id) => DATA.people.find((p) => p.id === id)?.name ?? "Someone",
    place: DATA.place,
    now: NOW,
  };
  const g = graph({ history: true });
  const at = (id: string) => g.byId.get(id)!;

  it.each([
    ["memory:migrated", "Fact, core: Old habit"],
    ["memory:added", "Preference: Tomás prefers staging first"],
    ["older:older", "Older version, replaced: Tomás ships on Fridays"],
    ["episode:e-plan", "Thread “Release plan”"],
    ["person:m-tomas", "Tomás Ruiz"],
    ["place:dm-1", "DM with Tomás Ruiz, private"],
    ["place:r-general", "#general"],
  ])("names %s %j", (id, name) => {
    expect(nodeName(at(id))).toBe(name);
  });

  it.each([
    ["memory:learned", ["Tomás ships on Thursdays", "Fact · recalled 4 times"]],
    ["memory:migrated", ["Old habit", "Fact · core · not recalled yet"]],
    ["memory:expired", ["Freeze until March", "Fact · recalled 1 time · expired"]],
    ["older:older", ["Tomás ships on Fridays", "Replaced 5 Mar. No run gets it."]],
    ["episode:e-plan", ["Thread “Release plan”", "#general · 10 Mar, 05:00–06:00"]],
    ["person:m-tomas", ["Tomás Ruiz", "3 connections"]],
    ["place:dm-1", ["DM with Tomás Ruiz", "Private · 1 connection"]],
  ])("shows %s's tooltip", (id, lines) => {
    expect(tooltipLines(at(id), g, names)).toEqual(lines);
  });

  it("tells each side of a link how they relate", () => {
    const relations = (id: string) =>
      Object.fromEntries(
        connectionGroups(at(id), g, "Scout").flatMap((group) =>
          group.items.map((i) => [i.node.id, i.relation]),
        ),
      );
    expect(relations("memory:learned")).toEqual({
      "older:older": "An older version",
      "episode:e-plan": "Where it was learned",
      "person:m-tomas": "It names them",
    });
    expect(relations("older:older")).toEqual({
      "memory:learned": "What replaced it",
      "episode:e-dm": "Where it was learned",
    });
    expect(relations("person:m-tomas")).toEqual({
      "memory:learned": "Names them",
      "memory:added": "Added by them",
      "episode:e-plan": "Answered",
    });
    expect(relations("episode:e-dm")).toEqual({
      "older:older": "Learned here, since replaced",
      "place:dm-1": "Where it happened",
    });
    expect(relations("place:r-design")).toEqual({ "memory:saved": "Saved here by Scout" });
    expect(relation(at("memory:saved"), g.neighbours.get("memory:saved")![0]!, "Scout")).toBe(
      "Saved there by Scout",
    );
  });

  it("sums up the overview: most learned from, most connected besides the viewer, unlinked memories, hidden ones", () => {
    const o = overview(graph(), names, { owner: 2, episode: 1 });
    expect(o.counts).toEqual({ memories: 4, conversations: 2, people: 2, places: 3 });
    expect(o.learnedMost?.node.id).toBe("episode:e-plan");
    expect(o.mostConnected?.node.id).toBe("person:m-tomas");
    expect(o.noSource.map((s) => [s.node.ref, s.reason])).toEqual([
      ["migrated", "Kept from before memory was kept per person"],
    ]);
    expect(o.hidden).toBe(
      "3 memories you can't see aren't drawn: Mira's own or from conversations you can't read.",
    );
    expect(o.fromPrivate).toBeNull();
  });
});
