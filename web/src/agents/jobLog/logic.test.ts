// @vitest-environment node
import { describe, expect, it } from "vitest";
import { jobLogClient, type JobLogEntry } from "./client";
import {
  detailLine,
  NO_ENTRIES,
  offersOlder,
  outcomeTag,
  withNewestPage,
  withOlderPage,
  type JobLogList,
} from "./logic";

const entry = (id: string, createdAt: string): JobLogEntry => ({
  id,
  outcome: "answered",
  askedBy: "m-tomas",
  question: `Question ${id}`,
  roomId: null,
  createdAt,
  note: null,
  answer: null,
});

/** n entries a minute apart, newest first, ending `minutes` before 12:00. */
const run = (prefix: string, n: number, from = 0): JobLogEntry[] =>
  Array.from({ length: n }, (_, i) =>
    entry(`${prefix}${i}`, new Date(Date.UTC(2026, 0, 2, 12, -(from + i))).toISOString()),
  );

const ids = (list: JobLogList) => list.entries.map((e) => e.id);

describe("outcome tags", () => {
  it.each([
    ["pending", "Looking", "outline"],
    ["answered", "Answered", "ok"],
    ["snapshot", "From last look", "neutral"],
    ["blocked", "Held back", "danger"],
    ["refused", "Not allowed", "warning"],
    ["off", "Switched off", "neutral"],
    ["failed", "Couldn't answer", "danger"],
    ["away_note", "Away note", "neutral"],
    ["skipped", "Stayed out", "outline"],
    ["preview", "Preview", "outline"],
    ["held_for_review", "held for review", "neutral"],
    ["toString", "toString", "neutral"],
    ["", "", "neutral"],
  ])("%j shows %j (%s)", (outcome, label, tone) => {
    expect(outcomeTag(outcome)).toEqual({ label, tone });
  });
});

describe("a refetch of the newest page", () => {
  it("leads with the new page and keeps the older entries loaded before, once each", () => {
    const shown: JobLogList = { entries: [...run("a", 50), ...run("b", 20, 50)], more: false };
    // Two new entries: the page now ends two entries later than before.
    const page = [...run("new", 2, -2), ...run("a", 48)];
    const next = withNewestPage(shown, page);
    expect(ids(next)).toEqual([
      "new0",
      "new1",
      ...run("a", 48).map((e) => e.id),
      "a48",
      "a49",
      ...run("b", 20, 50).map((e) => e.id),
    ]);
    // What lay beyond the older pages was already known: there was no more.
    expect(next.more).toBe(false);
  });

  it("compares times as times, not as text", () => {
    const shown: JobLogList = {
      entries: [
        // The page's oldest moment, written another way: not older, so not kept twice.
        entry("same-moment", "2026-01-02T03:04:05.000+00:00"),
        // A second earlier, though it sorts after the page's oldest as text.
        entry("older-elsewhere", "2026-01-02T04:04:04.000+01:00"),
        entry("older", "2026-01-02T03:04:04.999Z"),
      ],
      more: false,
    };
    const next = withNewestPage(shown, [entry("fresh", "2026-01-02T03:04:05Z")]);
    expect(ids(next)).toEqual(["fresh", "older-elsewhere", "older"]);
  });

  it("drops an entry the page no longer holds only when it is newer than the page's oldest", () => {
    const shown: JobLogList = { entries: run("a", 3), more: false };
    // "a1" was removed on the server; the page still reaches back to "a2".
    const next = withNewestPage(shown, [run("a", 3)[0]!, run("a", 3)[2]!]);
    expect(ids(next)).toEqual(["a0", "a2"]);
  });

  it("empties the list for an empty page", () => {
    expect(withNewestPage({ entries: run("a", 60), more: true }, [])).toEqual(NO_ENTRIES);
  });

  it.each([
    ["a short first page", NO_ENTRIES, run("a", 49), false],
    ["a full first page", NO_ENTRIES, run("a", 50), true],
    ["a full page over the same page", { entries: run("a", 50), more: true }, run("a", 50), true],
    ["a short page over a full one", { entries: run("a", 50), more: true }, run("a", 10), false],
  ])("%s says whether more may exist", (_name, shown, page, more) => {
    expect(withNewestPage(shown, page).more).toBe(more);
  });
});

describe("older pages", () => {
  it("append after the oldest listed entry, and fewer than 50 means no more", () => {
    const first = withNewestPage(NO_ENTRIES, run("a", 50));
    expect(offersOlder(first)).toBe(true);

    const second = withOlderPage(first, run("b", 50, 50));
    expect(second.entries).toHaveLength(100);
    expect(offersOlder(second)).toBe(true);

    const third = withOlderPage(second, run("c", 10, 100));
    expect(ids(third).slice(-2)).toEqual(["c8", "c9"]);
    expect(offersOlder(third)).toBe(false);
  });

  it("never lists an entry twice", () => {
    const shown = withNewestPage(NO_ENTRIES, run("a", 50));
    const next = withOlderPage(shown, [run("a", 50)[49]!, ...run("b", 49, 50)]);
    expect(new Set(ids(next)).size).toBe(next.entries.length);
    expect(next.entries).toHaveLength(99);
  });

  it("are not offered while fewer than 50 are listed", () => {
    expect(offersOlder({ entries: run("a", 49), more: true })).toBe(false);
  });
});

it.each([
  ["Tomás Berg", { kind: "room", name: "launch" }, "Tomás Berg · #launch · Today, 9:05 AM"],
  ["Tomás Berg", { kind: "private-chat" }, "Tomás Berg · private chat · Today, 9:05 AM"],
  [undefined, { kind: "direct" }, "Someone who left · direct message · Today, 9:05 AM"],
  ["", null, "Someone who left · Today, 9:05 AM"],
] as const)("the detail line of %j in %j", (asker, place, line) => {
  expect(detailLine(asker, place, "Today, 9:05 AM")).toBe(line);
});

describe("the client", () => {
  it("asks for the page before a time with the agent id as one path part", async () => {
    const asked: string[] = [];
    const client = jobLogClient({
      call: async <T>(_method: string, path: string) => {
        asked.push(path);
        return [
          { id: "j1", outcome: "answered", createdAt: "2026-01-02T03:04:05Z", question: "Q?" },
          { outcome: "answered" },
          null,
        ] as T;
      },
    });
    const entries = await client.log("a/1", "2026-01-02T03:04:05.000+00:00");
    expect(asked).toEqual([
      "/api/agents/a%2F1/job-log?before=2026-01-02T03%3A04%3A05.000%2B00%3A00",
    ]);
    expect(entries).toEqual([
      {
        id: "j1",
        outcome: "answered",
        askedBy: null,
        question: "Q?",
        roomId: null,
        createdAt: "2026-01-02T03:04:05Z",
        note: null,
        answer: null,
      },
    ]);
    await client.log("a1");
    expect(asked[1]).toBe("/api/agents/a1/job-log");
  });
});
