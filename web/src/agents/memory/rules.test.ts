// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Conversation } from "../../lib/api/types";
import {
  ago,
  chatMemoryLists,
  containsWholeWord,
  effectiveShow,
  episodeGroupName,
  episodeKindInfo,
  episodeName,
  episodeRole,
  filterMemories,
  freshMemories,
  kindCounts,
  kindInfo,
  matchingWords,
  matchWords,
  MEMORY_KINDS,
  memoryDate,
  memoryDateTime,
  memoryKind,
  memorySpan,
  namedPeople,
  personRole,
  placeOf,
  replacedChains,
  sourceClass,
  stem,
  type MemoryFilter,
  type PlaceLookup,
} from "./rules";
import type { MemoryRecord } from "./types";

// A Wednesday afternoon, local time.
const NOW = new Date(2026, 2, 11, 15, 30);
const minutes = (n: number) => new Date(NOW.getTime() - n * 60_000);

function memory(id: string, fields: Partial<MemoryRecord> = {}): MemoryRecord {
  return { id, content: `memory ${id}`, createdAt: minutes(100).toISOString(), ...fields };
}

describe("kinds, sources and roles", () => {
  it("lists kinds in their fixed order and reads unknown kinds as facts", () => {
    expect(MEMORY_KINDS).toEqual([
      "fact",
      "preference",
      "decision",
      "commitment",
      "procedure",
      "person",
    ]);
    expect(memoryKind({})).toBe("fact");
    expect(memoryKind({ kind: "gossip" })).toBe("fact");
    expect(memoryKind({ kind: "toString" })).toBe("fact");
    expect(kindInfo("person")).toEqual({ label: "Person", plural: "People", icon: "user" });
    expect(episodeKindInfo("agent_chat").plural).toBe("Agent chats");
    expect(episodeKindInfo("constructor").label).toBe("Conversation");
  });

  it.each([
    ["learned", "learned"],
    ["person", "added"],
    ["migration", "migration"],
    ["agent", "saved"],
    [undefined, "saved"],
  ])("source %s is the class %s", (source, cls) => {
    expect(sourceClass({ source })).toBe(cls);
  });

  it.each([
    [["listened", "asked"], "asked"],
    [["mentioned", "answered"], "answered"],
    [["listened"], "listened"],
    [["read"], "present"],
    [undefined, "present"],
  ])("roles %j give the episode role %s", (roles, role) => {
    expect(episodeRole(roles)).toBe(role);
  });

  it("reads an unknown person role as being there", () => {
    expect(personRole("asked")).toBe("asked");
    expect(personRole("present")).toBe("was there");
    expect(personRole(undefined)).toBe("was there");
  });
});

describe("dates", () => {
  it("writes the day before the short month, with the year only in another year", () => {
    expect(memoryDate(new Date(2026, 0, 5, 9, 0), NOW)).toBe("5 Jan");
    expect(memoryDate(new Date(2025, 11, 31, 9, 0), NOW)).toBe("31 Dec 2025");
    expect(memoryDateTime(new Date(2026, 2, 1, 8, 5), NOW)).toBe("1 Mar, 08:05");
    expect(memoryDate("not a date", NOW)).toBe("");
  });

  it("writes a span within a day with one date and two across days", () => {
    expect(memorySpan(new Date(2026, 2, 9, 9, 0), new Date(2026, 2, 9, 10, 45), NOW)).toBe(
      "9 Mar, 09:00–10:45",
    );
    expect(memorySpan(new Date(2026, 2, 9, 23, 0), new Date(2026, 2, 10, 1, 15), NOW)).toBe(
      "9 Mar, 23:00 – 10 Mar, 01:15",
    );
  });

  it.each([
    [0, "just now"],
    [-5, "just now"],
    [1.99, "just now"],
    [2, "2 minutes ago"],
    [59.9, "59 minutes ago"],
    [60, "an hour ago"],
    [119, "an hour ago"],
    [120, "2 hours ago"],
    [24 * 60 - 1, "23 hours ago"],
    [24 * 60, "yesterday"],
    [48 * 60 - 1, "yesterday"],
    [48 * 60, "2 days ago"],
    [30 * 24 * 60 - 1, "29 days ago"],
    [30 * 24 * 60, "9 Feb"],
  ])("%s minutes before is “%s”", (n, text) => {
    expect(ago(minutes(n), NOW)).toBe(text);
  });

  it.each([
    [new Date(2026, 2, 11, 0, 1), "Today"],
    [new Date(2026, 2, 10, 23, 59), "Yesterday"],
    [new Date(2026, 2, 5, 0, 0), "This week"],
    [new Date(2026, 2, 4, 23, 59), "Earlier"],
  ])("an episode last active %s is in %s", (at, group) => {
    expect(episodeGroupName(at, NOW)).toBe(group);
  });
});

describe("replaced chains", () => {
  it("gathers older versions breadth-first, newest replacement first, each once", () => {
    const at = (n: number) => minutes(n).toISOString();
    const memories = [
      memory("live"),
      memory("a", { supersededBy: "live", supersededAt: at(50) }),
      memory("b", { supersededBy: "live", supersededAt: at(10) }),
      memory("c", { supersededBy: "a", supersededAt: at(70) }),
      memory("d", { supersededBy: "b", supersededAt: at(20) }),
      memory("e", { supersededBy: "d", supersededAt: at(30) }),
      memory("other"),
      // Two replaced ones pointing at each other reach no live memory.
      memory("x", { supersededBy: "y" }),
      memory("y", { supersededBy: "x" }),
    ];
    const chains = replacedChains(memories);
    expect(chains.get("live")?.map((m) => m.id)).toEqual(["b", "a", "d", "c", "e"]);
    expect(chains.has("other")).toBe(false);
    expect([...chains.keys()]).toEqual(["live"]);
  });
});

describe("list filter and order", () => {
  const learned = memory("learned", {
    source: "learned",
    content: "Deploys go out on Tuesdays",
    learnedFrom: { id: "e1", name: "Thread “Release Plan”" },
    recallCount: 3,
    createdAt: minutes(30).toISOString(),
    canChange: true,
  });
  const saved = memory("saved", {
    source: "agent",
    kind: "preference",
    recallCount: 3,
    createdAt: minutes(10).toISOString(),
    canChange: true,
  });
  const added = memory("added", {
    source: "person",
    kind: "preference",
    needsReview: true,
    recallCount: 7,
  });
  const flagged = memory("flagged", { source: "migration", flaggedBy: "u2" });
  const expired = memory("expired", { expiresAt: minutes(1).toISOString() });
  const list = [learned, saved, added, flagged, expired];
  const none: MemoryFilter = { query: "", kind: null, show: "all" };

  it.each<[string, Partial<MemoryFilter>, string[]]>([
    ["everything", {}, ["added", "saved", "learned", "flagged", "expired"]],
    ["a query in the content, any case", { query: "TUESDAY" }, ["learned"]],
    ["a query in the episode's name", { query: "release plan" }, ["learned"]],
    ["one kind", { kind: "preference" }, ["added", "saved"]],
    ["learned", { show: "learned" }, ["learned"]],
    ["saved", { show: "saved" }, ["saved", "expired"]],
    ["added", { show: "added" }, ["added"]],
    ["needs a check", { show: "review" }, ["added", "flagged"]],
    ["expired", { show: "expired" }, ["expired"]],
    ["kind and show together", { kind: "preference", show: "saved" }, ["saved"]],
  ])("%s", (_, change, ids) => {
    const shown = filterMemories(list, { ...none, ...change }, "recalled", NOW);
    expect(shown.map((m) => m.id)).toEqual(ids);
  });

  it("orders by recall count with the newest first among equals, or by age alone", () => {
    const ids = (order: "recalled" | "newest") =>
      filterMemories([learned, saved, added], none, order, NOW).map((m) => m.id);
    expect(ids("recalled")).toEqual(["added", "saved", "learned"]);
    expect(ids("newest")).toEqual(["saved", "learned", "added"]);
  });

  it("shows everything for a saved “Needs a check” when nothing can change", () => {
    const readOnly = list.map((m) => ({ ...m, canChange: false }));
    const shown = filterMemories(readOnly, { ...none, show: "review" }, "newest", NOW);
    expect(shown).toHaveLength(list.length);
    expect(effectiveShow("review", false)).toBe("all");
    expect(effectiveShow("review", true)).toBe("review");
  });

  it("counts each kind over the other filters, not the chosen kind", () => {
    const counts = kindCounts(list, { query: "", kind: "fact", show: "review" }, NOW);
    expect(counts).toEqual({
      fact: 1,
      preference: 1,
      decision: 0,
      commitment: 0,
      procedure: 0,
      person: 0,
    });
  });
});

describe("people a memory names", () => {
  const people = [
    { id: "ana-l", name: "Ana Lima" },
    { id: "ana-c", name: "Ana Costa" },
    { id: "tomas", name: "Tomás Ruiz" },
    { id: "jr", name: "J.R. Okafor" },
    { id: "ann", name: "Ann (Ops)" },
    { id: "oleg", name: "Олег Петров" },
    { id: "taro", name: "山田太郎" },
    { id: "bo", name: "Bo" },
  ];
  const named = (content: string) => namedPeople(content, people).map((p) => p.id);

  it.each<[string, string, string[]]>([
    ["a shared first name names nobody", "Ana prefers mornings", []],
    ["the full name names one of them", "Ana Lima prefers mornings", ["ana-l"]],
    ["a unique first name, as a whole word", "Ask Tomás, he knows", ["tomas"]],
    ["not inside a longer word of any script", "Tomásito and Tomás2 and ŁTomás", []],
    ["not in another case", "tomás knows", []],
    ["dots are written, not patterns", "J.R. owns billing", ["jr"]],
    ["a dot doesn't match any character", "JxRx owns billing", []],
    ["brackets neither throw nor match loosely", "Ann (Ops) is on call", ["ann"]],
    ["a first name before brackets", "Ann is on call", ["ann"]],
    ["Cyrillic at a word edge", "Спросите Олег, он знает", ["oleg"]],
    ["Cyrillic inside a word", "Олегу нравится чай", []],
    ["a name followed by a letter of its script is inside a word", "山田太郎は月曜に休む", []],
    ["names shorter than 3 characters never count", "Bo likes tea", []],
    ["emoji and punctuation are edges", "🙂Tomás!", ["tomas"]],
    ["a letter beyond the basic plane is not an edge", "𝒜Tomás", []],
    ["a combining accent after the name is not an edge", "Tomás\u0301 is here", []],
  ])("%s", (_, content, ids) => {
    expect(named(content)).toEqual(ids);
  });

  it("finds a name as written further on when the first place is inside a word", () => {
    expect(containsWholeWord("Tomásito met Tomás", "Tomás")).toBe(true);
    expect(containsWholeWord("abc", "")).toBe(false);
  });
});

describe("matching words", () => {
  it("takes runs of letters and digits joined by dots, slashes or dashes, leaving stop words", () => {
    expect(matchWords("What about the v1.2-beta of api/users and CI? Go, Привет!")).toEqual([
      "v1.2-beta",
      "api/users",
      "привет",
    ]);
  });

  it("keeps vowel signs and combining accents inside their word", () => {
    expect(matchWords("नमस्ते दुनिया and Cafe\u0301s")).toEqual(["नमस्ते", "दुनिया", "cafe\u0301s"]);
  });

  it.each([
    ["deploying", "deploy"],
    ["deployed", "deploy"],
    ["releases", "releas"],
    ["release", "releas"],
    ["notes", "note"],
    ["fridays", "friday"],
    ["used", "used"],
    ["runs", "runs"],
    ["meetings", "meeting"],
  ])("the stem of %s is %s", (word, s) => {
    expect(stem(word)).toBe(s);
  });

  it("gives the message's words sharing a stem with the memory, once each, in message order", () => {
    expect(
      matchingWords(
        "Who is deploying the releases on Friday? Deploying Friday again",
        "Mira deployed release 4 on fridays",
      ),
    ).toEqual(["deploying", "releases", "friday"]);
    expect(matchingWords("the and for", "the and for")).toEqual([]);
  });
});

describe("here, for you and fresh", () => {
  const viewer = { id: "u1", name: "Mira Sol" };
  const people = [viewer, { id: "u2", name: "Tomás Ruiz" }];
  const at = (n: number) => minutes(n).toISOString();
  const memories = [
    memory("learned-here", { learnedFrom: { id: "e1", roomId: "chat" }, createdAt: at(30) }),
    memory("saved-here", { roomId: "chat", createdAt: at(5), addedBy: "agent" }),
    memory("mine-here", { roomId: "chat", createdAt: at(2), addedBy: "u1" }),
    memory("replaced-here", { roomId: "chat", supersededBy: "saved-here" }),
    memory("expired-here", { roomId: "chat", expiresAt: at(1) }),
    memory("kept-for-me", { scope: "conversation", requesterId: "u1", createdAt: at(40) }),
    memory("kept-for-other", { scope: "conversation", requesterId: "u2" }),
    memory("owner", { createdAt: at(20) }),
    memory("pinned-owner", { pinned: true, createdAt: at(90) }),
    memory("names-me", { scope: "workspace", content: "Mira is off on Fridays", createdAt: at(3) }),
    memory("workspace", { scope: "workspace" }),
  ];
  const lists = (isOwner: boolean, hidden?: Set<string>) => {
    const { here, forYou } = chatMemoryLists(memories, {
      chatId: "chat",
      viewerId: "u1",
      isOwner,
      people,
      now: NOW,
      hidden,
    });
    return { here: here.map((m) => m.id), forYou: forYou.map((m) => m.id) };
  };

  it("splits live, unexpired memories into this chat's and the viewer's", () => {
    expect(lists(true)).toEqual({
      here: ["mine-here", "saved-here", "learned-here"],
      forYou: ["pinned-owner", "names-me", "owner", "kept-for-me"],
    });
    expect(lists(false).forYou).toEqual(["names-me", "kept-for-me"]);
  });

  it("hides memories being forgotten from both lists", () => {
    const shown = lists(true, new Set(["saved-here", "owner"]));
    expect(shown.here).not.toContain("saved-here");
    expect(shown.forYou).not.toContain("owner");
  });

  it("counts as fresh what came after the seen time and was not the viewer's own", () => {
    const { here } = chatMemoryLists(memories, {
      chatId: "chat",
      viewerId: "u1",
      isOwner: true,
      people,
      now: NOW,
    });
    expect(freshMemories(here, at(10), "u1").map((m) => m.id)).toEqual(["saved-here"]);
    expect(freshMemories(here, at(5), "u1")).toEqual([]);
    expect(freshMemories(here, null, "u1")).toEqual([]);
  });
});

describe("places", () => {
  const conversations: Record<string, Conversation> = {
    general: { id: "general", kind: "room", name: "general" },
    secret: { id: "secret", kind: "room", name: "secret", private: true },
    dm: { id: "dm", kind: "dm", memberIds: ["u1", "u2", "u3"] },
    notes: { id: "notes", kind: "dm", memberIds: ["u1"] },
    chat: { id: "chat", kind: "agent", purpose: "agent_chat" },
  };
  const names: Record<string, string> = { u2: "Tomás Ruiz", u3: "Ana Lima" };
  const lookup: PlaceLookup = {
    conversation: (id) => conversations[id],
    memberName: (id) => names[id],
    viewerId: "u1",
    title: () => "Scout",
  };

  it.each<[string | null, string | null, string, boolean]>([
    ["gone", "#old-room", "#old-room", false],
    ["gone", "Tomás's chat", "Tomás's chat", true],
    [null, null, "a conversation", true],
    ["general", "ignored", "#general", false],
    ["secret", null, "#secret", true],
    ["dm", null, "DM with Tomás Ruiz and Ana Lima", true],
    ["notes", null, "Your notes", true],
    ["chat", null, "Scout", true],
  ])("room %s (fallback %s) is “%s”, private %s", (roomId, fallback, label, isPrivate) => {
    expect(placeOf(roomId, fallback, lookup)).toEqual({ label, private: isPrivate });
  });
});

describe("episode names", () => {
  it.each([
    ["Thread “Release plan”", "Release plan"],
    ['Huddle "Standup"', "Standup"],
    ["Day in a room “Tomás's launch day”  ", "Tomás's launch day"],
    ["Mira's notes", "Mira's notes"],
    ["“Only quoted”", "Only quoted"],
    ["", ""],
  ])("%s shows as %s", (name, shown) => {
    expect(episodeName(name)).toBe(shown);
  });
});
