import type { Block, BlockElement, MessageRecord } from "../types";
import {
  ALREADY_DONE,
  NOT_YOURS,
  approvalHint,
  availability,
  blocksClass,
  collectValues,
  columnPrefix,
  currentState,
  detailsPrefix,
  loginsPhrase,
  missingRequired,
  namesPhrase,
  newClickId,
  nextVote,
  placeBlocks,
  placesLeft,
  pollFoot,
  rsvpCounts,
  visibleBlocks,
} from "./logic";

const b = (type: string, fields: Record<string, unknown> = {}): Block => ({ type, ...fields });

describe("block ids", () => {
  it.each([
    ["top level", "b", [b("header"), b("divider")], ["b0", "b1"]],
    ["own block_id wins", "b", [b("header"), b("section", { block_id: "intro" })], ["b0", "intro"]],
    ["inside columns", columnPrefix("b2", 1), [b("section"), b("section")], ["b2.1.0", "b2.1.1"]],
    ["inside details", detailsPrefix("b3"), [b("section"), b("list")], ["b3.0", "b3.1"]],
    ["private answers", "p", [b("section"), b("actions")], ["p0", "p1"]],
    ["empty block_id falls back", "b", [b("header", { block_id: "" })], ["b0"]],
  ])("%s", (_name, prefix, blocks, ids) => {
    expect(placeBlocks(blocks, prefix).map((p) => p.id)).toEqual(ids);
  });
});

describe("which blocks show", () => {
  const link = { type: "button", text: "Open", url: "https://x.example" };
  const act = { type: "button", text: "Run", action_id: "run", value: "1" };
  const linkWithValue = { ...link, value: "v" };

  it("keeps the ids blocks had before others were left out", () => {
    const blocks = [b("facts"), b("event"), b("section"), b("actions", { elements: [link] })];
    const shown = visibleBlocks(blocks);
    expect(shown.map((p) => [p.block.type, p.id])).toEqual([
      ["event", "b1"],
      ["section", "b2"],
    ]);
  });

  it.each([
    [
      "event block: detail types go to the panel",
      [b("event"), b("facts"), b("steps"), b("columns"), b("details"), b("header")],
      undefined,
      true,
      ["event", "header"],
    ],
    [
      "no event block: everything shows",
      [b("facts"), b("steps"), b("header")],
      undefined,
      true,
      ["facts", "steps", "header"],
    ],
    [
      "a type filter shows only those",
      [b("event"), b("facts"), b("header")],
      ["facts"],
      true,
      ["facts"],
    ],
    [
      "unknown types still count for ids",
      [b("mystery"), b("header")],
      undefined,
      true,
      ["mystery", "header"],
    ],
  ])("%s", (_name, blocks, types, keepLinks, expected) => {
    expect(visibleBlocks(blocks, { types, keepLinks }).map((p) => p.block.type)).toEqual(expected);
  });

  it.each([
    ["links kept without an event", [b("actions", { elements: [link, act] })], {}, 2],
    [
      "links dropped when not kept",
      [b("actions", { elements: [link, act] })],
      { keepLinks: false },
      1,
    ],
    [
      "links dropped with an event block",
      [b("event"), b("actions", { elements: [link, act] })],
      {},
      1,
    ],
    [
      "a link button with a value is an action",
      [b("actions", { elements: [linkWithValue] })],
      { keepLinks: false },
      1,
    ],
    [
      "a filter keeps links even with an event",
      [b("event"), b("actions", { elements: [link] })],
      { types: ["actions"] },
      1,
    ],
  ])("%s", (_name, blocks, options, count) => {
    const row = visibleBlocks(blocks, options).find((p) => p.block.type === "actions");
    expect(row?.block.elements).toHaveLength(count);
  });

  it("drops action rows left empty, or empty from the start", () => {
    const blocks = [
      b("actions", { elements: [link] }),
      b("actions", { elements: [] }),
      b("actions"),
    ];
    expect(visibleBlocks(blocks, { keepLinks: false })).toEqual([]);
  });
});

describe("the relay card's classes", () => {
  const relay = (card: MessageRecord["card"], blocks: Block[] = []) =>
    ({ id: "m", roomId: "r", body: "", bot: { kind: "github" }, card, blocks }) as MessageRecord;

  it.each([
    ["the card's tone", { tone: "success" }, "success"],
    ["else its state's tone", { state: { tone: "danger" } }, "danger"],
    ["else neutral", {}, "neutral"],
    ["a tone with a space adds no class", { tone: "x pm-modal-scrim" }, "neutral"],
    ["a hostile tone falls to the state's", { tone: 'a"b', state: { tone: "merged" } }, "merged"],
    ["case matters", { tone: "Danger" }, "neutral"],
  ])("%s", (_name, card, tone) => {
    expect(blocksClass(relay(card), true)).toBe(`pm-blocks pm-relaycard pm-relaycard--${tone}`);
  });

  it("is plain with an event block, or for a message that isn't a relay's", () => {
    expect(blocksClass(relay({ tone: "info" }, [b("event")]), true)).toBe("pm-blocks");
    expect(blocksClass(relay({ tone: "info" }), false)).toBe("pm-blocks");
  });
});

describe("availability", () => {
  const viewer = { memberId: "m-me", isOwner: false };
  const ownerViewer = { memberId: "m-boss", isOwner: true };
  const button = (fields: Record<string, unknown>): BlockElement => ({
    type: "button",
    action_id: "go",
    ...fields,
  });

  it.each([
    ["free to use", button({}), viewer, undefined, { disabled: false }],
    [
      "owners only, for a member",
      button({ who: { owners: true } }),
      viewer,
      undefined,
      { disabled: true, title: NOT_YOURS },
    ],
    [
      "owners only, for an owner",
      button({ who: { owners: true } }),
      ownerViewer,
      undefined,
      { disabled: false },
    ],
    [
      "named people include the viewer",
      button({ who: { people: ["m-me"] } }),
      viewer,
      undefined,
      { disabled: false },
    ],
    [
      "named people without the viewer",
      button({ who: { people: ["m-x"], owners: false } }),
      viewer,
      undefined,
      { disabled: true, title: NOT_YOURS },
    ],
    [
      "spent for everyone",
      button({}),
      viewer,
      { spent: ["go"] },
      { disabled: true, title: ALREADY_DONE },
    ],
    [
      "once, used by the viewer",
      button({ once: true }),
      viewer,
      { used: { go: ["m-me"] } },
      { disabled: true, title: ALREADY_DONE },
    ],
    [
      "once, used by someone else",
      button({ once: true }),
      viewer,
      { used: { go: ["m-x"] } },
      { disabled: false },
    ],
    [
      "used, but not once-per-person",
      button({}),
      viewer,
      { used: { go: ["m-me"] } },
      { disabled: false },
    ],
    ["a disabled button", button({ disabled: true }), viewer, undefined, { disabled: true }],
    [
      "who is checked before spent",
      button({ who: { people: [] } }),
      viewer,
      { spent: ["go"] },
      { disabled: true, title: NOT_YOURS },
    ],
  ])("%s", (_name, element, who, state, expected) => {
    expect(availability(element, who, state)).toEqual(expected);
  });
});

describe("the values sent", () => {
  const blocks: Block[] = [
    b("section", { accessory: { type: "menu", action_id: "env", initial: "prod" } }),
    b("actions", {
      elements: [
        { type: "input", action_id: "note" },
        { type: "toggle", action_id: "notify", initial: true },
        { type: "checkboxes", action_id: "days", initial: ["mon"] },
        { type: "button", action_id: "go", value: "1" },
      ],
    }),
    b("columns", {
      columns: [{ blocks: [b("actions", { elements: [{ type: "rating", action_id: "stars" }] })] }],
    }),
  ];

  it("as `state`: every control's current value, typed values over initial ones", () => {
    expect(currentState(blocks, { note: { value: "ship it" }, env: { value: "staging" } })).toEqual(
      {
        env: { value: "staging" },
        note: { value: "ship it" },
        notify: { value: "true" },
        days: { values: ["mon"] },
      },
    );
  });

  it("leaves out buttons and untouched controls without an initial value", () => {
    const state = currentState(blocks, {});
    expect(state).not.toHaveProperty("go");
    expect(state).not.toHaveProperty("stars");
    expect(state).not.toHaveProperty("note");
  });

  it("as form values: values, else value, else initial, else null", () => {
    const fields: BlockElement[] = [
      { type: "checkboxes", action_id: "days", initial: ["mon"] },
      { type: "input", action_id: "name", initial: "Ada" },
      { type: "menu", action_id: "env", initial: "prod" },
      { type: "datepicker", action_id: "when" },
      { type: "input" },
    ];
    expect(
      collectValues(fields, { days: { values: ["tue", "wed"] }, env: { value: "dev" } }),
    ).toEqual({ days: ["tue", "wed"], name: "Ada", env: "dev", when: null });
  });

  it.each([
    ["an empty required input", [{ type: "input", action_id: "a" }], {}, true],
    ["only spaces", [{ type: "input", action_id: "a" }], { a: { value: "  " } }, true],
    ["typed", [{ type: "input", action_id: "a" }], { a: { value: "x" } }, false],
    ["an initial text counts", [{ type: "input", action_id: "a", initial: "x" }], {}, false],
    ["optional may stay empty", [{ type: "input", action_id: "a", optional: true }], {}, false],
    ["other controls are never required", [{ type: "menu", action_id: "m" }], {}, false],
  ])("required inputs: %s", (_name, fields, values, missing) => {
    expect(missingRequired(fields as BlockElement[], values)).toBe(missing);
  });

  it("makes click ids of ten base-36 characters", () => {
    expect(newClickId()).toMatch(/^[0-9a-z]{10}$/);
    expect(newClickId(() => 0.999999)).toBe("zzzzzzzzzz");
  });
});

describe("phrases of the shared blocks", () => {
  it.each([
    [
      "two of three",
      { required: 2, approvers: ["a", "b", "c"], approvedCount: 1 },
      "Needs 2 of 3 · 1 approved",
    ],
    ["anyone here", { approvers: [], approvedCount: 0 }, "Needs 1 of anyone here · 0 approved"],
    [
      "with a deadline",
      { approvers: ["a"], approvedCount: 0, until: "Oct 21 at 5:00 PM" },
      "Needs 1 of 1 · 0 approved · until Oct 21 at 5:00 PM",
    ],
    [
      "an outcome, capitalised",
      { outcome: "approved", approvers: ["a"], approvedCount: 1, until: "x" },
      "Approved",
    ],
    ["another outcome", { outcome: "expired", approvers: [], approvedCount: 0 }, "Expired"],
  ])("approval hint: %s", (_name, input, expected) => {
    expect(approvalHint(input)).toBe(expected);
  });

  it.each([
    [10, 12, "0 of 10 places left"],
    [10, 3, "7 of 10 places left"],
    [5, 5, "0 of 5 places left"],
  ])("RSVP: limit %i with %i going reads %s", (limit, going, expected) => {
    expect(placesLeft(limit, going)).toBe(expected);
  });

  it("counts RSVP answers and ignores anything else", () => {
    expect(
      rsvpCounts({ rsvp: { a: "going", b: "maybe", c: "going", d: "no", e: "later" } }),
    ).toEqual({ going: 2, maybe: 1, no: 1 });
    expect(rsvpCounts(undefined)).toEqual({ going: 0, maybe: 0, no: 0 });
  });

  it.each([
    ["single: pick", [], 1, false, [1]],
    ["single: switch", [0], 1, false, [1]],
    ["single: the same again withdraws", [1], 1, false, []],
    ["multiple: add, in order", [2], 0, true, [0, 2]],
    ["multiple: take back", [0, 2], 2, true, [0]],
  ])("votes: %s", (_name, mine, option, multiple, expected) => {
    expect(nextVote(mine, option, multiple)).toEqual(expected);
  });

  it.each([
    [{ total: 1 }, "1 vote"],
    [{ total: 0, multiple: true, anonymous: true }, "0 votes · pick any · anonymous"],
    [{ total: 3, closed: true, closes: "soon" }, "3 votes · closed"],
    [{ total: 2, closes: "Oct 21 at 5:00 PM" }, "2 votes · closes Oct 21 at 5:00 PM"],
  ])("poll foot %o", (input, expected) => {
    expect(pollFoot(input)).toBe(expected);
  });

  it.each([
    [["You"], "You"],
    [["You", "Ada"], "You and Ada"],
    [["Ada", "Bo", "Cy"], "Ada and 2 others"],
  ])("names %o", (names, expected) => {
    expect(namesPhrase(names)).toBe(expected);
  });

  it.each([
    [["a"], "@a"],
    [["a", "b"], "@a or @b"],
    [["a", "b", "c"], "@a, @b or @c"],
  ])("GitHub logins %o", (logins, expected) => {
    expect(loginsPhrase(logins)).toBe(expected);
  });
});
