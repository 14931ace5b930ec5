// @vitest-environment node
import type { MemoryRecord } from "../types";
import {
  expiryOptions,
  fixChange,
  heldLine,
  hiddenNote,
  menuEntries,
  reviewResult,
  scopeLine,
  sourceLine,
  stateParts,
  warningBand,
  type Namer,
} from "./phrases";

const NOW = new Date(2025, 2, 10, 12, 0);
const at = (month: number, day: number, hour = 9, minute = 0, second = 0) =>
  new Date(2025, month, day, hour, minute, second).toISOString();

const NAMES: Record<string, string> = { "m-mira": "Mira Okafor", "m-tomas": "Tomás Berg" };
const PLACES: Record<string, { label: string; private: boolean }> = {
  "r-general": { label: "#general", private: false },
  "r-releases": { label: "#releases", private: true },
};

const namer = (over: Partial<Namer> = {}): Namer => ({
  agentName: "Scout",
  ownerName: "Mira Okafor",
  ownerId: "m-mira",
  viewerId: "m-me",
  isOwner: false,
  who: (id) => (id === "m-me" ? "you" : (NAMES[id ?? ""] ?? "Removed member")),
  place: (roomId, label) =>
    PLACES[roomId ?? ""] ?? { label: label || "a conversation", private: !label?.startsWith("#") },
  ...over,
});

const memory = (over: Partial<MemoryRecord> = {}): MemoryRecord => ({
  id: "m1",
  content: "Releases go out on Thursdays.",
  createdAt: at(2, 1),
  ...over,
});

describe("the warning band", () => {
  it.each<[string, Partial<MemoryRecord>[], string | null, string | null]>([
    ["nothing to check", [{}, { needsReview: true, canChange: false }], null, null],
    [
      "one old memory",
      [{ needsReview: true, canChange: true }],
      "One memory is from before memory was kept per person and conversation, so it's Mira Okafor's alone until checked. Keep, fix or forget it.",
      "Show it",
    ],
    [
      "two old and one flagged by someone else",
      [
        { needsReview: true, canChange: true },
        { needsReview: true, canChange: true },
        { flaggedBy: "m-tomas", canChange: true },
      ],
      "2 memories are from before memory was kept per person and conversation, so they're Mira Okafor's alone until checked. Someone asked you to check one memory. Keep, fix or forget each.",
      "Show them",
    ],
    [
      "flagged by the viewer themselves doesn't count",
      [{ flaggedBy: "m-me", canChange: true }],
      null,
      null,
    ],
    [
      "one memory both old and flagged is still one",
      [{ needsReview: true, flaggedBy: "m-tomas", canChange: true }],
      "One memory is from before memory was kept per person and conversation, so it's Mira Okafor's alone until checked. Someone asked you to check one memory. Keep, fix or forget it.",
      "Show it",
    ],
    [
      "several flagged",
      [
        { flaggedBy: "m-tomas", canChange: true },
        { flaggedBy: "m-tomas", canChange: true },
      ],
      "People asked you to check 2 memories. Keep, fix or forget each.",
      "Show them",
    ],
  ])("%s", (_, list, text, link) => {
    const band = warningBand(
      list.map((m, i) => memory({ id: `m${i}`, ...m })),
      "m-me",
      "Mira Okafor",
    );
    expect(band?.text ?? null).toBe(text);
    expect(band?.link ?? null).toBe(link);
  });
});

describe("the hidden note", () => {
  it.each<[string, Parameters<typeof hiddenNote>[0], boolean, string | null]>([
    ["no counts", undefined, false, null],
    ["all zero", { owner: 0, episode: 0 }, true, null],
    ["one, the owner's", { owner: 1 }, true, "1 more memory isn't shown: Mira Okafor's own."],
    [
      "several reasons, for a non-owner",
      { owner: 8, conversation: 1, project: 1, episode: 7 },
      false,
      "17 more memories aren't shown: Mira Okafor's own, kept for someone else, from a project you're not in or from conversations you can't read. Mira Okafor manages Scout's memory.",
    ],
    [
      "a count without a reason of its own",
      { workspace: 2 },
      true,
      "2 more memories aren't shown.",
    ],
  ])("%s", (_, hidden, isOwner, text) => {
    expect(hiddenNote(hidden, namer({ isOwner }))).toBe(text);
  });
});

describe("a memory's lines", () => {
  it.each<[string, Partial<MemoryRecord>, string]>([
    ["workspace", { scope: "workspace" }, "Everyone in the workspace"],
    ["project", { scope: "project" }, "For a project"],
    ["owner by default", {}, "Mira Okafor's requests only"],
    [
      "kept for someone in a room",
      { scope: "conversation", requesterId: "m-tomas", roomId: "r-general" },
      "For Tomás Berg, in #general",
    ],
    [
      "kept for the viewer, no room",
      { scope: "conversation", requesterId: "m-me" },
      "For you, in one conversation",
    ],
    [
      "episode from a private place",
      { scope: "episode", learnedFrom: { id: "e1", roomId: "r-releases" } },
      "Whoever can read where it came from · private",
    ],
    [
      "episode from a room",
      { scope: "episode", learnedFrom: { id: "e1", roomId: "r-general" } },
      "Whoever can read where it came from",
    ],
  ])("scope: %s", (_, over, text) => {
    expect(scopeLine(memory(over), namer())).toBe(text);
  });

  it.each<[string, Partial<MemoryRecord>, string, string | undefined]>([
    [
      "learned in an episode",
      {
        source: "learned",
        learnedFrom: {
          id: "e1",
          kind: "thread",
          name: "Thread “Release plan”",
          roomId: "r-general",
        },
      },
      "Learned from thread “Release plan” in #general",
      "e1",
    ],
    [
      "saved in an episode somewhere unknown",
      {
        source: "agent",
        learnedFrom: {
          id: "e2",
          kind: "agent_chat",
          name: "Icon export",
          where: "a chat with Quill",
        },
      },
      "Saved by Scout in chat between agents “Icon export” in a chat with Quill",
      "e2",
    ],
    [
      "saved while helping the requester",
      { source: "agent", scope: "conversation", requesterId: "m-tomas", roomId: "r-general" },
      "Saved by Scout while helping Tomás Berg, in #general",
      undefined,
    ],
    [
      "saved for the owner",
      { source: "agent" },
      "Saved by Scout while helping Mira Okafor",
      undefined,
    ],
    [
      "saved for the workspace",
      { source: "agent", scope: "workspace" },
      "Saved by Scout",
      undefined,
    ],
    ["added by the viewer", { source: "person", addedBy: "m-me" }, "Added by you", undefined],
    ["added by nobody known", { source: "person" }, "Added by a person", undefined],
    [
      "migration",
      { source: "migration" },
      "Kept from before memory was kept per person",
      undefined,
    ],
  ])("source: %s", (_, over, text, episodeId) => {
    expect(sourceLine(memory(over), namer())).toEqual({ text, episodeId });
  });

  it.each<[string, Partial<MemoryRecord>, string[]]>([
    ["new and unrecalled", { source: "learned" }, ["Learned 1 Mar", "Not recalled yet"]],
    [
      "recalled once, pinned, expiring",
      {
        source: "person",
        recallCount: 1,
        lastRecalledAt: at(2, 10, 11, 0),
        pinned: true,
        expiresAt: at(3, 2),
      },
      ["Added 1 Mar", "Recalled 1 time, last an hour ago", "Expires 2 Apr", "In every prompt"],
    ],
    [
      "expired and flagged, recalled often",
      { source: "migration", recallCount: 3, expiresAt: at(2, 9), flaggedBy: "m-tomas" },
      ["Kept 1 Mar", "Recalled 3 times", "Expired 9 Mar: no run gets it", "Flagged by Tomás Berg"],
    ],
    [
      "an update within the same second isn't a fix",
      { createdAt: at(2, 1, 9, 0, 5), updatedAt: at(2, 1, 9, 0, 5), updatedBy: "m-mira" },
      ["Saved 1 Mar", "Not recalled yet"],
    ],
    [
      "fixed later",
      { updatedAt: at(2, 4), updatedBy: "m-me" },
      ["Saved 1 Mar", "Not recalled yet", "Fixed by you 4 Mar"],
    ],
  ])("states: %s", (_, over, texts) => {
    expect(stateParts(memory(over), namer(), NOW).map((p) => p.text)).toEqual(texts);
  });

  it("marks expiry and flags as warnings", () => {
    const parts = stateParts(memory({ expiresAt: at(2, 9), flaggedBy: "m-tomas" }), namer(), NOW);
    expect(parts.filter((p) => p.warn).map((p) => p.text)).toEqual([
      "Expired 9 Mar: no run gets it",
      "Flagged by Tomás Berg",
    ]);
  });

  it.each<[string, Partial<MemoryRecord>, string]>([
    [
      "learned",
      {
        source: "learned",
        learnedFrom: { id: "e1", name: "Thread “Plan”" },
        supersededAt: at(2, 5),
      },
      "Held 1 Mar to 5 Mar · learned from thread “Plan”. No run gets it now.",
    ],
    [
      "added",
      { source: "person", addedBy: "m-tomas", supersededAt: at(2, 5) },
      "Held 1 Mar to 5 Mar · added by Tomás Berg. No run gets it now.",
    ],
    [
      "migration",
      { source: "migration", supersededAt: at(2, 5) },
      "Held 1 Mar to 5 Mar. No run gets it now.",
    ],
  ])("older version: %s", (_, over, text) => {
    expect(heldLine(memory(over), namer(), NOW)).toBe(text);
  });
});

describe("More for this memory", () => {
  it.each<[string, Partial<MemoryRecord>, boolean, string[]]>([
    [
      "a changeable owner memory, for the owner",
      { canChange: true },
      true,
      ["Set when it expires", "Share with the workspace"],
    ],
    [
      "an expiring workspace memory from an episode, for the owner",
      { canChange: true, scope: "workspace", expiresAt: at(3, 2), learnedFrom: { id: "e1" } },
      true,
      ["Expires 2 Apr: change it", "Back to your requests only", "Open where it came from"],
    ],
    ["someone else's view of an owner memory", { canChange: false }, false, []],
    [
      "a non-owner who may change it",
      { canChange: true, scope: "workspace" },
      false,
      ["Set when it expires"],
    ],
  ])("%s", (_, over, isOwner, labels) => {
    expect(menuEntries(memory(over), namer({ isOwner }), NOW).map((e) => e.label)).toEqual(labels);
  });
});

describe("Fix", () => {
  it.each<[string, string | null, string[]]>([
    [
      "no expiry",
      null,
      ["Expires: never", "Expires: in 30 days", "Expires: in 90 days", "Expires: in a year"],
    ],
    [
      "a future expiry",
      at(3, 2),
      [
        "Expires: keep 2 Apr",
        "Expires: never",
        "Expires: in 30 days",
        "Expires: in 90 days",
        "Expires: in a year",
      ],
    ],
    [
      "an expired one",
      at(2, 9),
      [
        "Expires: keep, expired",
        "Expires: never",
        "Expires: in 30 days",
        "Expires: in 90 days",
        "Expires: in a year",
      ],
    ],
  ])("offers expiry choices for %s", (_, expiresAt, labels) => {
    expect(expiryOptions(expiresAt, NOW).map((o) => o.label)).toEqual(labels);
  });

  const m = memory({ kind: "decision", expiresAt: at(3, 2) });
  it.each<[string, Parameters<typeof fixChange>[1], object]>([
    ["nothing changed", { content: m.content, kind: "decision", expiry: "keep" }, {}],
    ["only spaces added", { content: `  ${m.content}\n`, kind: "decision", expiry: "keep" }, {}],
    [
      "a new text, trimmed",
      { content: " Releases go out on Wednesdays. ", kind: "decision", expiry: "keep" },
      { content: "Releases go out on Wednesdays." },
    ],
    ["the kind", { content: m.content, kind: "fact", expiry: "keep" }, { kind: "fact" }],
    ["never", { content: m.content, kind: "decision", expiry: "never" }, { expiresAt: null }],
    [
      "in 30 days",
      { content: m.content, kind: "decision", expiry: "30" },
      { expiresAt: new Date(NOW.getTime() + 30 * 86_400_000).toISOString() },
    ],
    [
      "in a year",
      { content: m.content, kind: "decision", expiry: "365" },
      { expiresAt: new Date(NOW.getTime() + 365 * 86_400_000).toISOString() },
    ],
  ])("sends only what changed: %s", (_, draft, change) => {
    expect(fixChange(m, draft, "decision", NOW)).toEqual(change);
  });

  it("sends no expiry for never when there was none", () => {
    const plain = memory();
    expect(
      fixChange(plain, { content: plain.content, kind: "fact", expiry: "never" }, "fact", NOW),
    ).toEqual({});
  });

  it.each<[string, Parameters<typeof reviewResult>[0], string]>([
    [
      "text",
      { content: "New", kind: "fact" },
      "Fixed. Sessions that saw the old version start fresh.",
    ],
    ["kind", { kind: "fact", expiresAt: null }, "Kind changed"],
    ["keep", { reviewed: true }, "Kept"],
    ["an expiry", { expiresAt: at(3, 2) }, "It expires then"],
    ["no expiry", { expiresAt: null }, "It doesn't expire"],
  ])("says what a review did: %s", (_, change, text) => {
    expect(reviewResult(change)).toBe(text);
  });
});
