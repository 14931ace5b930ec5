// @vitest-environment node
import { agentsOf, peopleOf } from "../lib/live/lookups";
import { conversation, member } from "../lib/live/testing";
import type { Conversation, Member } from "../lib/live";
import {
  foldCase,
  keepInView,
  localGroups,
  markFirst,
  nextFilter,
  parseQuery,
  recentEntries,
  searchIndex,
  snippet,
  type SearchFilter,
} from "./model";

const byId = <T extends { id: string }>(list: T[]) => new Map(list.map((x) => [x.id, x] as const));

const members = byId<Member>([
  member({ id: "m-me", displayName: "Ada Quist", handle: "ada" }),
  member({ id: "m-nelka", displayName: "Nelka Brandt", handle: "nelka" }),
  member({ id: "m-nelkan", displayName: "Jo Nelkan", handle: "nelkan" }),
  member({ id: "m-left", displayName: "Gone Person", handle: "gone", removedAt: "2025-01-01" }),
  member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: "m-me", purpose: "Research" } as Member["agent"],
  }),
  member({ id: "a-hidden", kind: "agent", displayName: "Ghost", handle: "ghost", hidden: true }),
]);

const conversations = byId<Conversation>([
  conversation({ id: "r-design", name: "design", topic: "Pixels (and more)" }),
  conversation({ id: "r-launch", name: "launch", topic: "Ship it" }),
  conversation({ id: "d-nelka", kind: "dm", memberIds: ["m-me", "m-nelka"] }),
  conversation({
    id: "d-group",
    kind: "dm",
    memberIds: ["m-me", "m-nelka", "m-nelkan"],
    agents: [{ memberId: "a-scout" }],
  }),
  conversation({ id: "c-scout", kind: "agent", agentId: "a-scout", purpose: "agent_chat" }),
  conversation({ id: "c-old", kind: "agent", agentId: "a-deleted" }),
]);

const state = { conversations, members };
const index = () => searchIndex(state, "m-me", agentsOf(members), peopleOf(members));

function titles(query: string, filter: SearchFilter = "all", scoped = false) {
  const groups = localGroups(index(), parseQuery(query), filter, scoped);
  return {
    conversations: groups.conversations.map((e) => `${e.title} | ${e.subtitle}`),
    members: groups.members.map((e) => `${e.title} | ${e.subtitle}`),
  };
}

describe("reading a query", () => {
  it.each([
    ["plain words", "  Launch Plan ", { lower: "launch plan", from: null, text: "launch plan" }],
    ["a handle alone", "from:@nelka", { lower: "from:@nelka", from: "nelka", text: "" }],
    [
      "a handle then words, any case",
      "From:@Nelka  the Plan",
      { lower: "from:@nelka  the plan", from: "nelka", text: "the plan" },
    ],
    ["no handle after from:@", "from:@", { lower: "from:@", from: null, text: "" }],
    ["pattern characters", "from:@a(b [x", { lower: "from:@a(b [x", from: "a(b", text: "[x" }],
  ])("%s", (_, raw, expected) => {
    expect(parseQuery(raw)).toEqual(expected);
  });
});

describe("groups found in the store", () => {
  it("finds rooms by name or topic, and people and agents by name, handle or subtitle", () => {
    expect(titles("des")).toEqual({ conversations: ["#design | Pixels (and more)"], members: [] });
    expect(titles("ship").conversations).toEqual(["#launch | Ship it"]);
    expect(titles("research").members).toEqual(["Scout | @scout · Research · Ada's"]);
    expect(titles("ada").members).toEqual([
      "Scout | @scout · Research · Ada's",
      "Ada Quist | @ada · you",
    ]);
  });

  it('lists the person with the handle after "from:@" under People & agents, and only them', () => {
    expect(titles("from:@nelka")).toEqual({
      conversations: [],
      members: ["Nelka Brandt | @nelka"],
    });
    expect(titles("from:@Nelka budget").members).toEqual(["Nelka Brandt | @nelka"]);
  });

  it("labels conversations: DMs with their agents, and only chats of agents that are gone", () => {
    const all = index().conversations.map((e) => `${e.title} | ${e.subtitle}`);
    expect(all).toContain("Nelka | Direct message");
    expect(all).toContain("Nelka and Jo | Direct message · with Scout");
    expect(all).toContain("Removed agent | Private chat · only you can see this");
    // The living agent is reached through its own entry.
    expect(all.some((t) => t.startsWith("Scout |"))).toBe(false);
  });

  it("leaves out hidden agents and people who left", () => {
    expect(titles("ghost").members).toEqual([]);
    expect(titles("gone").members).toEqual([]);
  });

  it.each<[SearchFilter, boolean, boolean]>([
    ["all", true, true],
    ["conversations", true, false],
    ["members", false, true],
    ["messages", false, false],
  ])("with the filter %s shows conversations %s and members %s", (filter, convs, people) => {
    const found = titles("nelka", filter);
    expect(found.conversations.length > 0).toBe(convs);
    expect(found.members.length > 0).toBe(people);
  });

  it("finds nothing locally in a room scope or without a query", () => {
    expect(titles("design", "messages", true)).toEqual({ conversations: [], members: [] });
    expect(titles("   ")).toEqual({ conversations: [], members: [] });
  });

  it.each(["(", "[", "*", "\\", "a(b", "from:@(", "+?"])(
    "takes %j as plain text without throwing",
    (query) => {
      expect(() => titles(query)).not.toThrow();
    },
  );

  it('matches "(" as a character', () => {
    expect(titles("(and").conversations).toEqual(["#design | Pixels (and more)"]);
  });

  it("is built once per snapshot of the store's maps", () => {
    const first = index();
    expect(index()).toBe(first);
    const renamed = new Map(members);
    renamed.set("m-nelka", { ...members.get("m-nelka")!, displayName: "Nelka Ruiz" });
    const again = searchIndex(
      { conversations, members: renamed },
      "m-me",
      agentsOf(renamed),
      peopleOf(renamed),
    );
    expect(again).not.toBe(first);
    expect(again.people.map((e) => e.title)).toContain("Nelka Ruiz");
  });

  it("keeps the entries of unchanged records across a store change, and redoes what they read", () => {
    // Fresh maps: the store's maps only move forward.
    const members0 = new Map(members);
    const first = searchIndex(
      { conversations: new Map(conversations), members: members0 },
      "m-me",
      agentsOf(members0),
      peopleOf(members0),
    );
    const entryOf = (i: typeof first, id: string) =>
      [...i.conversations, ...i.agents, ...i.people].find(
        (e) => (e.kind === "conversation" ? e.conversation.id : e.member.id) === id,
      )!;

    // A message in one room: only that room's entry is new.
    const moved = new Map(conversations);
    moved.set("r-launch", { ...conversations.get("r-launch")!, topic: "Shipped" });
    const afterMessage = searchIndex(
      { conversations: moved, members: members0 },
      "m-me",
      agentsOf(members0),
      peopleOf(members0),
    );
    expect(entryOf(afterMessage, "r-design")).toBe(entryOf(first, "r-design"));
    expect(entryOf(afterMessage, "a-scout")).toBe(entryOf(first, "a-scout"));
    expect(entryOf(afterMessage, "r-launch").subtitle).toBe("Shipped");

    // The owner renamed: the agent's subtitle and a DM's title follow, though neither record
    // changed; an unrelated person's entry is kept.
    const renamed = new Map(members0);
    renamed.set("m-me", { ...members.get("m-me")!, displayName: "Bea Quist" });
    renamed.set("m-nelka", { ...members.get("m-nelka")!, displayName: "Mara Brandt" });
    const afterRename = searchIndex(
      { conversations, members: renamed },
      "m-me",
      agentsOf(renamed),
      peopleOf(renamed),
    );
    expect(entryOf(afterRename, "a-scout").subtitle).toBe("@scout · Research · Bea's");
    expect(entryOf(afterRename, "d-nelka").title).toBe("Mara");
    expect(entryOf(afterRename, "m-nelkan")).toBe(entryOf(first, "m-nelkan"));
  });

  it("keeps the first three recent conversations that still exist, in order", () => {
    const recent = recentEntries(index(), ["gone", "r-launch", "d-nelka", "c-old", "r-design"]);
    expect(recent.map((e) => e.conversation.id)).toEqual(["r-launch", "d-nelka", "c-old"]);
  });
});

describe("snippets", () => {
  const long = "a".repeat(60) + "Needle" + "b".repeat(120);
  it.each([
    ["a short text as it is", "Ship the beta", "beta", "Ship the beta"],
    ["a match in the first 40 from the start", "x".repeat(120), "x", `${"x".repeat(110)}…`],
    ["no match from the start", "y".repeat(200), "zzz", `${"y".repeat(110)}…`],
    ["a later match: 30 before, 80 from it", long, "needle", `…${long.slice(30, 140)}…`],
    [
      "no closing dots when the text ends inside",
      "c".repeat(50) + "end",
      "end",
      `…${"c".repeat(30)}end`,
    ],
    ["only the first 110 without a text query", "z".repeat(111), "", `${"z".repeat(110)}…`],
  ])("%s", (_, text, query, expected) => {
    expect(snippet(text, query)).toBe(expected);
  });

  it("counts the 40 characters by the match's start", () => {
    const at39 = `${"d".repeat(39)}Q${"e".repeat(100)}`;
    const at40 = `${"d".repeat(40)}Q${"e".repeat(100)}`;
    expect(snippet(at39, "q").startsWith("d")).toBe(true);
    expect(snippet(at40, "q").startsWith("…")).toBe(true);
  });
});

describe("marks", () => {
  it.each([
    ["case-insensitive", "Launch Plan", "plan", ["Launch ", "Plan", ""]],
    ["a bracket", "call f(x) now", "f(x", ["call ", "f(x", ") now"]],
    ["only the first", "aa aa", "aa", ["", "aa", " aa"]],
    ["after a letter whose lower case is longer", "İstanbul (x)", "(x", ["İstanbul ", "(x", ")"]],
  ])("%s", (_, text, query, [before, match, after]) => {
    expect(markFirst(text, query)).toEqual({ before, match, after });
  });

  it("marks nothing for an empty or absent query", () => {
    expect(markFirst("text", "")).toBeNull();
    expect(markFirst("text", "zz")).toBeNull();
  });

  it("folds case without changing the length", () => {
    const text = "İSTANBUL Ǆ";
    expect(foldCase(text)).toHaveLength(text.length);
  });
});

describe("keys", () => {
  it("cycles the filters with Tab and Shift+Tab", () => {
    expect(nextFilter("all", false)).toBe("messages");
    expect(nextFilter("members", false)).toBe("all");
    expect(nextFilter("all", true)).toBe("members");
  });

  it.each([
    ["a row in view stays", 100, 40, 50, 300, 50],
    ["a row above leaves 30 px clear", 100, 40, 120, 300, 70],
    ["a row below leaves 8 px clear", 400, 40, 50, 300, 148],
    ["never above the top", 10, 40, 20, 300, 0],
  ])("%s", (_, top, height, scroll, view, expected) => {
    expect(keepInView(top, height, scroll, view)).toBe(expected);
  });
});
