import type { ActivityItem } from "../lib/api/activity";
import { conversation, member, message } from "../lib/live/testing";
import { INBOX_TAB_KEY } from "../lib/storageKeys";
import {
  authorOf,
  groupItems,
  itemText,
  placeOf,
  readTab,
  reminderChoices,
  reminderWhen,
  remindsSoon,
  verbOf,
} from "./model";

// The tests run in America/New_York (see vite.config.ts): 2026's clocks go forward on
// Sunday 8 March and back on Sunday 1 November.
const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi);

function item(fields: Partial<ActivityItem> & { msg?: Partial<ActivityItem["message"]> }) {
  const { msg, ...rest } = fields;
  return {
    message: message({ roomId: "r-1", ...msg }),
    unread: false,
    saved: false,
    reasons: [],
    ...rest,
  } as ActivityItem;
}

describe("verbs", () => {
  it.each([
    ["relay update", { relayUpdate: true, reasons: ["mention"] }, false, "posted an update"],
    [
      "relay update in a thread",
      { relayUpdate: true, msg: { parentId: "root" } },
      false,
      "posted an update in a thread",
    ],
    ["mention", { reasons: ["mention"] }, false, "mentioned you"],
    [
      "room mention in a thread",
      { reasons: ["mention"], msg: { parentId: "root", roomMention: true } },
      false,
      "mentioned the room in a thread",
    ],
    [
      "the first known reason wins",
      { reasons: ["later", "dm", "mention"] },
      false,
      "sent you a message",
    ],
    ["direct message from an agent", { reasons: ["dm"] }, true, "wrote to you"],
    ["direct reply", { reasons: ["dm"], msg: { parentId: "root" } }, false, "replied in a thread"],
    ["agent answer", { reasons: ["agent"] }, true, "answered you"],
    ["no reason reads as thread", { reasons: [] }, false, "replied in a thread"],
  ] as const)("%s", (_name, fields, agent, verb) => {
    expect(verbOf(item(fields as Parameters<typeof item>[0]), agent)).toBe(verb);
  });
});

describe("places", () => {
  const title = () => "Scout";
  it.each([
    ["a room", conversation({ id: "r", name: "design" }), null, "#design"],
    [
      "an agent chat",
      conversation({ id: "a", kind: "agent", memberIds: ["m-me", "a-1"] }),
      null,
      "your chat with Scout",
    ],
    ["a two-person DM has none", conversation({ id: "d", kind: "dm" }), null, null],
    [
      "a group DM by its title",
      conversation({ id: "g", kind: "dm", memberIds: ["m-me", "b", "c"] }),
      null,
      "Scout",
    ],
    ["a conversation the viewer can't see", undefined, "a private room", "a private room"],
    ["nothing known", undefined, null, null],
  ] as const)("%s", (_name, c, where, label) => {
    const place = placeOf(c, where, title);
    expect(place.kind === "none" ? null : place.label).toBe(label);
  });

  it("marks a private room", () => {
    const place = placeOf(conversation({ id: "r", name: "ops", private: true }), null, () => "");
    expect(place).toMatchObject({ kind: "room", locked: true });
  });
});

it.each([
  ["a stand-in", { standIn: { forMemberId: "m-ana", kind: "away" } }, "Ana's stand-in", true],
  ["a member", { authorMemberId: "m-ana" }, "Ana Lind", false],
  ["a relay", { authorMemberId: null, bot: { name: "Deploys" } }, "Deploys", false],
  [
    "a former author",
    { authorMemberId: "gone", formerAuthor: { displayName: "Old Bo" } },
    "Old Bo",
    false,
  ],
  ["a removed member", { authorMemberId: "gone" }, "Removed member", false],
])("names %s", (_name, fields, name, agent) => {
  const ana = member({ id: "m-ana", displayName: "Ana Lind" });
  const author = authorOf(message({ roomId: "r", ...fields }), (id) =>
    id === ana.id ? ana : undefined,
  );
  expect(author).toMatchObject({ name, agent });
});

it.each([
  ["keeps underscores inside words", { body: "run **make_target** now" }, "run make_target now"],
  [
    "a clip's label",
    { body: "", attachments: [{ clip: { durationMs: 65_000 } }] },
    "🎙 Voice message 1:05",
  ],
  [
    "the files' names",
    { body: "", attachments: [{ name: "a.png" }, { name: "b.pdf" }] },
    "a.png, b.pdf",
  ],
  ["else an ellipsis", { body: "" }, "…"],
])("the text %s", (_name, fields, text) => {
  expect(itemText(message({ roomId: "r", ...fields }))).toBe(text);
});

describe("groups", () => {
  const now = local(2026, 12, 16, 15);
  const at = (d: Date) => d.toISOString();
  const list = [
    item({ unread: false, msg: { id: "today", createdAt: at(local(2026, 12, 16, 9)) } }),
    item({ unread: true, msg: { id: "new-old", createdAt: at(local(2026, 12, 1)) } }),
    item({ unread: false, msg: { id: "yday", createdAt: at(local(2026, 12, 15, 23)) } }),
    item({ unread: false, msg: { id: "week", createdAt: at(local(2026, 12, 10)) } }),
    item({ unread: false, msg: { id: "early", createdAt: at(local(2026, 12, 9, 23)) } }),
    item({ unread: true, msg: { id: "new-today", createdAt: at(local(2026, 12, 16, 8)) } }),
  ];
  const shape = (tab: "all" | "unread") =>
    groupItems(list, tab, now).map((g) => [g.label, g.items.map((i) => i.message.id)]);

  it("puts unread first, then the rest by day", () => {
    expect(shape("all")).toEqual([
      ["Unread", ["new-old", "new-today"]],
      ["Today", ["today"]],
      ["Yesterday", ["yday"]],
      ["Earlier this week", ["week"]],
      ["Earlier", ["early"]],
    ]);
  });

  it("groups only by day on the Unread tab, a new group whenever the label changes", () => {
    expect(shape("unread")).toEqual([
      ["Today", ["today"]],
      ["Earlier", ["new-old"]],
      ["Yesterday", ["yday"]],
      ["Earlier this week", ["week"]],
      ["Earlier", ["early"]],
      ["Today", ["new-today"]],
    ]);
  });
});

describe("reminders", () => {
  const pick = (now: Date, label: string) =>
    reminderChoices(now).find((c) => c.label === label)!.at;

  it.each([
    ["on a Sunday, next Monday is tomorrow", local(2026, 12, 13, 20), local(2026, 12, 14, 9)],
    ["on a Monday, it is a week away", local(2026, 12, 14, 8), local(2026, 12, 21, 9)],
    ["on a Saturday before clocks go forward", local(2026, 3, 7, 10), local(2026, 3, 9, 9)],
    ["on the Sunday clocks go back", local(2026, 11, 1, 0, 30), local(2026, 11, 2, 9)],
  ])("Next Monday at 9:00 %s", (_name, now, expected) => {
    expect(pick(now, "Next Monday at 9:00")).toEqual(expected);
  });

  it.each([
    ["across the spring change", local(2026, 3, 7, 22), local(2026, 3, 8, 9)],
    ["across the autumn change", local(2026, 10, 31, 22), local(2026, 11, 1, 9)],
  ])("Tomorrow at 9:00 is nine on the next calendar day %s", (_name, now, expected) => {
    const at = pick(now, "Tomorrow at 9:00");
    expect(at).toEqual(expected);
    expect(at.getHours()).toBe(9);
  });

  it("offers the short choices from now", () => {
    const now = local(2026, 12, 16, 10, 7);
    expect(
      reminderChoices(now)
        .slice(0, 3)
        .map((c) => (c.at.getTime() - now.getTime()) / 60_000),
    ).toEqual([20, 60, 180]);
  });

  it.each([
    ["later today", local(2026, 12, 16, 17, 30), "today at 5:30 PM"],
    ["tomorrow", local(2026, 12, 17, 9), "tomorrow at 9:00 AM"],
    ["two days on", local(2026, 12, 18, 9), "Fri at 9:00 AM"],
    ["six days on", local(2026, 12, 22, 0, 5), "Tue at 12:05 AM"],
    ["a week on", local(2026, 12, 23, 9), "Dec 23 at 9:00 AM"],
    ["next year", local(2027, 1, 4, 9), "Jan 4 at 9:00 AM"],
  ])("{when} %s", (_name, at, phrase) => {
    expect(reminderWhen(at, local(2026, 12, 16, 10))).toBe(phrase);
  });

  it("stands out under 24 hours", () => {
    const now = local(2026, 12, 16, 10);
    expect(remindsSoon(local(2026, 12, 17, 9, 59), now)).toBe(true);
    expect(remindsSoon(local(2026, 12, 17, 10), now)).toBe(false);
  });
});

it.each([
  [JSON.stringify({ tab: "saved" }), "saved"],
  [JSON.stringify({ tab: "inbox" }), "all"],
  ["not json", "all"],
  [null, "all"],
])("reads the stored tab %s as %s", (stored, tab) => {
  if (stored === null) localStorage.removeItem(INBOX_TAB_KEY);
  else localStorage.setItem(INBOX_TAB_KEY, stored);
  expect(readTab()).toBe(tab);
});
