import type { Run } from "../../lib/live";
import { message } from "../../lib/live/testing";
import type { MessageRecord } from "../types";
import {
  NO_ARRIVALS,
  applyArrivals,
  countFrom,
  newAtEnd,
  newMessagesText,
  placeDivider,
  type ArrivalState,
} from "./divider";
import { isGrouped, type GroupingContext } from "./grouping";
import { ItemBuilder, type RowItem } from "./items";
import {
  centredTop,
  firstVisibleIndex,
  keepDistanceFromEnd,
  keepRowStill,
  placement,
  seenEnough,
  shouldLoadOlder,
} from "./scroll";

// Tests run in America/New_York (vite.config.ts); local times below are New York times.
const at = (local: string) => new Date(local).toISOString();
const msg = (fields: Partial<MessageRecord> = {}): MessageRecord =>
  message({ roomId: "r1", authorMemberId: "m-ana", ...fields }) as MessageRecord;

/** The items as day sections: each day's line with the rows under it. */
function buildSections(messages: MessageRecord[], context: GroupingContext, now?: Date) {
  const sections: { key: string; label: string; title: string; rows: RowItem[] }[] = [];
  for (const item of new ItemBuilder().build(messages, context, now).items) {
    if (item.kind === "day") sections.push({ ...item, rows: [] });
    else sections[sections.length - 1]!.rows.push(item);
  }
  return sections;
}

const ctx = (over: Partial<GroupingContext> = {}): GroupingContext => ({
  enabled: true,
  inRoom: true,
  runsOn: () => [],
  dividerId: null,
  ...over,
});

describe("grouping a row with the one above", () => {
  const prev = msg({ id: "p", createdAt: at("2025-03-04T10:00:00") });
  const later = (seconds: number, fields: Partial<MessageRecord> = {}) =>
    msg({
      id: "c",
      createdAt: new Date(Date.parse(prev.createdAt) + seconds * 1000).toISOString(),
      ...fields,
    });

  it.each<[string, MessageRecord, MessageRecord, Partial<GroupingContext>, boolean]>([
    ["same author a minute later", prev, later(60), {}, true],
    ["299 seconds later", prev, later(299), {}, true],
    ["exactly 300 seconds later", prev, later(300), {}, false],
    ["another author", prev, later(60, { authorMemberId: "m-bo" }), {}, false],
    [
      "another relay",
      msg({ ...prev, bot: { id: "b1" } }),
      later(60, { bot: { id: "b2" } }),
      {},
      false,
    ],
    [
      "another former author with the same (empty) author id",
      msg({ ...prev, authorMemberId: null, formerAuthor: { handle: "kit", displayName: "Kit" } }),
      later(60, { authorMemberId: null, formerAuthor: { handle: "kit", displayName: "Kat" } }),
      {},
      false,
    ],
    ["another outside tool", prev, later(60, { via: "Zapier" }), {}, false],
    ["an observer note above", msg({ ...prev, observerNote: true }), later(60), {}, false],
    ["an observer note itself", prev, later(60, { observerNote: true }), {}, false],
    ["posted for someone", prev, later(60, { postedFor: { requesterId: "m-bo" } }), {}, false],
    ["a system message above", msg({ ...prev, kind: "system" }), later(60), {}, false],
    ["a system message itself", prev, later(60, { kind: "system" }), {}, false],
    ["the row carrying the divider", prev, later(60), { dividerId: "c" }, false],
    ["grouping switched off", prev, later(60), { enabled: false }, false],
    ["a root with replies, in the room", msg({ ...prev, replyCount: 2 }), later(60), {}, false],
    [
      "a root with replies, in a thread",
      msg({ ...prev, replyCount: 2 }),
      later(60),
      { inRoom: false },
      true,
    ],
  ])("%s → %s", (_, a, b, over, grouped) => {
    expect(isGrouped(a, b, ctx(over))).toBe(grouped);
  });

  it.each([
    ["running", false],
    ["queued", false],
    ["failed", false],
    ["succeeded", true],
  ])("a run on the thread above that is %s → grouped %s", (status, grouped) => {
    const run = { id: "run", agentMemberId: "m-agent", status, threadRootId: "p" } as Run;
    const runsOn = (id: string) => (id === "p" ? [run] : []);
    expect(isGrouped(prev, later(60), ctx({ runsOn }))).toBe(grouped);
    expect(isGrouped(prev, later(60), ctx({ runsOn, inRoom: false }))).toBe(true);
  });

  it("starts a new group and a new day section after local midnight, 2 minutes apart", () => {
    const before = msg({ id: "a", createdAt: at("2025-03-04T23:59:00") });
    const after = msg({ id: "b", createdAt: at("2025-03-05T00:01:00") });
    expect(isGrouped(before, after, ctx())).toBe(false);
    const sections = buildSections([before, after], ctx(), new Date("2025-03-05T12:00:00"));
    expect(sections.map((s) => [s.label, s.title, s.rows.map((r) => r.grouped)])).toEqual([
      ["Yesterday", "Tuesday, March 4, 2025", [false]],
      ["Today", "Wednesday, March 5, 2025", [false]],
    ]);
  });
});

describe("day sections", () => {
  it("labels days with the date phrase and lets a system message break a group", () => {
    const rows = [
      msg({ id: "a", createdAt: at("2024-12-30T09:00:00") }),
      msg({ id: "b", createdAt: at("2025-03-01T09:00:00") }),
      msg({ id: "c", createdAt: at("2025-03-01T09:01:00") }),
      msg({ id: "s", createdAt: at("2025-03-01T09:02:00"), kind: "system", authorMemberId: null }),
      msg({ id: "d", createdAt: at("2025-03-01T09:03:00") }),
    ];
    const sections = buildSections(rows, ctx(), new Date("2025-03-05T12:00:00"));
    expect(sections.map((s) => s.label)).toEqual([
      "Monday, December 30th, 2024",
      "Saturday, March 1st",
    ]);
    expect(sections[1]!.rows.map((r) => [r.message.id, r.grouped])).toEqual([
      ["b", false],
      ["c", true],
      ["s", false],
      ["d", false],
    ]);
  });

  it("gives a day met twice (times out of order) keys of its own", () => {
    const rows = [
      msg({ createdAt: at("2025-03-01T09:00:00") }),
      msg({ createdAt: at("2025-03-02T09:00:00") }),
      msg({ createdAt: at("2025-03-01T10:00:00") }),
    ];
    const keys = buildSections(rows, ctx()).map((s) => s.key);
    expect(new Set(keys).size).toBe(3);
  });
});

describe("the New divider on opening", () => {
  const since = at("2025-03-04T10:00:00");
  const old = (id: string, author = "m-ana") =>
    msg({ id, authorMemberId: author, createdAt: at("2025-03-04T09:00:00") });
  const fresh = (id: string, minute: number, author = "m-ana") =>
    msg({
      id,
      authorMemberId: author,
      createdAt: at(`2025-03-04T10:${String(minute).padStart(2, "0")}:00`),
    });

  it.each<[string, MessageRecord[], number, string | null, boolean]>([
    [
      "3 unread, only 2 loaded, both newer: before the older of the two, with more",
      [old("mine", "m-me"), fresh("n1", 1), fresh("n2", 2)],
      3,
      "n1",
      true,
    ],
    [
      "2 unread of 3 newer: before the one leaving exactly 2",
      [old("o1"), fresh("n1", 1), fresh("n2", 2), fresh("n3", 3)],
      2,
      "n2",
      false,
    ],
    [
      "own messages in between are not counted",
      [old("o1"), fresh("n1", 1), fresh("me1", 2, "m-me"), fresh("n2", 3), fresh("me2", 4, "m-me")],
      2,
      "n1",
      false,
    ],
    [
      "an older message by others is loaded: fewer loaded than unread gives no +",
      [old("o1"), fresh("n1", 1)],
      3,
      "n1",
      false,
    ],
    ["nothing by others is newer", [old("o1"), fresh("me1", 1, "m-me")], 2, null, false],
    ["no unread messages (mentions only)", [old("o1"), fresh("n1", 1)], 0, null, false],
  ])("%s", (_, messages, unread, id, more) => {
    const boundary = placeDivider(messages, "m-me", { since, unread });
    expect(boundary).toEqual(id ? { id, more } : null);
  });

  it("counts everything by others when the conversation was never read", () => {
    const messages = [old("o1"), fresh("n1", 1)];
    expect(placeDivider(messages, "m-me", { since: null, unread: 5 })).toEqual({
      id: "o1",
      more: true,
    });
  });

  it("reads the pill for the edge case as 2+ new messages", () => {
    const messages = [old("mine", "m-me"), fresh("n1", 1), fresh("n2", 2)];
    const boundary = placeDivider(messages, "m-me", { since, unread: 3 })!;
    expect(newMessagesText(countFrom(messages, boundary.id, "m-me"), boundary.more)).toBe(
      "2+ new messages",
    );
  });

  it.each([
    [1, false, "1 new message"],
    [4, false, "4 new messages"],
    [1, true, "1+ new messages"],
    [12, true, "12+ new messages"],
  ])("%d with more=%s reads %j", (n, more, text) => {
    expect(newMessagesText(n, more)).toBe(text);
  });
});

describe("live arrivals", () => {
  const a = msg({ id: "a" });
  const b = msg({ id: "b" });
  const c = msg({ id: "c", authorMemberId: "m-bo" });
  const mine = msg({ id: "mine", authorMemberId: "m-me" });
  const state = (over: Partial<ArrivalState> = {}): ArrivalState => ({ ...NO_ARRIVALS, ...over });

  it("finds what came after the last seen, or after its time when it is gone", () => {
    expect(newAtEnd([a, b, c], { id: "a", createdAt: a.createdAt }).map((m) => m.id)).toEqual([
      "b",
      "c",
    ]);
    expect(newAtEnd([b, c], { id: "a", createdAt: a.createdAt }).map((m) => m.id)).toEqual([
      "b",
      "c",
    ]);
    expect(newAtEnd([a, b], { id: "b", createdAt: b.createdAt })).toEqual([]);
  });

  it("the user's own message clears the divider and the pending ones and sticks", () => {
    const before = state({ boundary: { id: "x", more: true }, pending: new Set(["x"]) });
    const { state: after, stick } = applyArrivals(before, [c, mine], "m-me", false);
    expect(stick).toBe(true);
    expect(after.boundary).toBeNull();
    expect(after.pending.size).toBe(0);
  });

  it.each<[string, Partial<ArrivalState>, string]>([
    ["there was none", {}, "b"],
    ["the old one was dismissed", { boundary: { id: "x", more: false }, dismissedId: "x" }, "b"],
    [
      "the old one was on screen long enough",
      { boundary: { id: "x", more: true }, seenLongEnough: true },
      "b",
    ],
    ["the old one is still fresh: it stays", { boundary: { id: "x", more: true } }, "x"],
  ])("the first new message by someone else becomes the boundary when %s", (_, over, id) => {
    const { state: after } = applyArrivals(state(over), [b, c], "m-me", true);
    expect(after.boundary?.id).toBe(id);
  });

  it("marks arrivals at the bottom and counts them as pending when scrolled up", () => {
    expect([...applyArrivals(state(), [b, c], "m-me", true).state.arrived]).toEqual(["b", "c"]);
    const up = applyArrivals(state(), [b, c], "m-me", false).state;
    expect([...up.pending]).toEqual(["b", "c"]);
    expect(up.arrived.size).toBe(0);
  });
});

describe("scroll arithmetic", () => {
  it("keeps the distance from the end when a page goes in above", () => {
    // 2,000 px of content, 100 px from the top; a page adds 1,500 px above.
    expect(keepDistanceFromEnd(100, 2000, 3500)).toBe(1600);
  });

  it("follows the first visible row when something above it changes height", () => {
    expect(keepRowStill(640, 700, 820)).toBe(760);
    expect(keepRowStill(640, 700, 650)).toBe(590);
  });

  it.each([
    [1000, 100, 400, 850],
    [1000, 600, 400, 1000],
    [50, 100, 400, 0],
  ])("centres a row at %d (%d tall) in a %d px view at %d", (top, height, view, expected) => {
    expect(centredTop(top, height, view)).toBe(expected);
  });

  it.each([
    [{}, true],
    [{ scrollTop: 80 }, false],
    [{ complete: true }, false],
    [{ loading: true }, false],
    [{ stalled: true }, false],
    [{ inRoom: false }, false],
  ])("loads an older page with %j: %s", (over, expected) => {
    const base = { inRoom: true, scrollTop: 79, complete: false, loading: false, stalled: false };
    expect(shouldLoadOlder({ ...base, ...over })).toBe(expected);
  });

  it("finds the first visible row by halving", () => {
    const bottoms = [50, 100, 150, 200];
    expect(firstVisibleIndex(4, (i) => bottoms[i]!, 0)).toBe(0);
    expect(firstVisibleIndex(4, (i) => bottoms[i]!, 100)).toBe(2);
    expect(firstVisibleIndex(4, (i) => bottoms[i]!, 120)).toBe(2);
    expect(firstVisibleIndex(4, (i) => bottoms[i]!, 200)).toBe(-1);
  });

  it.each([
    [80, 300, true],
    [79, 300, false],
    [40, 40, true],
    [39, 40, false],
  ])("%d px showing of a %d px row is seen: %s", (visible, height, expected) => {
    expect(seenEnough(visible, height)).toBe(expected);
  });

  it("places content above, on or below the view", () => {
    const box = { scrollTop: 100, clientHeight: 400, scrollHeight: 1000 };
    expect(placement(60, 40, box)).toBe("above");
    expect(placement(90, 20, box)).toBe("on");
    expect(placement(500, 20, box)).toBe("below");
  });
});
