// @vitest-environment node
import { message } from "../../lib/live/testing";
import type { MessageRecord } from "../types";
import type { GroupingContext } from "./grouping";
import { ItemBuilder, type ListItem } from "./items";
import { ItemSizes, layoutOf, sizeKey } from "./sizes";

// Tests run in America/New_York (vite.config.ts).
const start = Date.parse("2025-03-04T09:00:00-05:00");
const msg = (id: string, minute: number, fields: Partial<MessageRecord> = {}): MessageRecord =>
  message({
    id,
    roomId: "r1",
    authorMemberId: "m-ana",
    createdAt: new Date(start + minute * 60_000).toISOString(),
    ...fields,
  }) as MessageRecord;
const noRuns = () => [];
const ctx = (over: Partial<GroupingContext> = {}): GroupingContext => ({
  enabled: true,
  inRoom: true,
  runsOn: noRuns,
  dividerId: null,
  ...over,
});
const NOW = new Date("2025-03-05T12:00:00-05:00");
const shape = (items: readonly ListItem[]) =>
  items.map((item) =>
    item.kind === "day" ? `day ${item.label}` : `${item.message.id}${item.grouped ? "+" : ""}`,
  );

describe("the list's items", () => {
  it("puts a day line before each day's rows and groups rows within a day", () => {
    const { items, heads } = new ItemBuilder().build(
      [msg("a", 0), msg("b", 1), msg("c", 24 * 60), msg("d", 24 * 60 + 1)],
      ctx(),
      NOW,
    );
    expect(shape(items)).toEqual(["day Yesterday", "a", "b+", "day Today", "c", "d+"]);
    expect(heads).toEqual([0, 3]);
  });

  it("works out again only the rows whose record or the one above changed", () => {
    const builder = new ItemBuilder();
    const list = Array.from({ length: 3000 }, (_, i) => msg(`m${i}`, i % 600));
    const first = builder.build(list, ctx(), NOW).items;

    // One message at the end: every row before it is the very item it was.
    const grown = builder.build([...list, msg("new", 601)], ctx(), NOW).items;
    expect(grown.slice(0, first.length).every((item, i) => item === first[i])).toBe(true);
    expect(shape(grown.slice(-1))).toEqual(["new+"]);

    // A record changed in the middle (another author): it and the row below it are new.
    const changed = [...list];
    changed[1500] = { ...list[1500]!, authorMemberId: "m-bo" };
    const after = builder.build(changed, ctx(), NOW).items;
    const fresh = after.filter((item, i) => item !== first[i]).map((item) => item.key);
    expect(fresh).toEqual(["m1500", "m1501"]);
    expect(shape(after.filter((item) => fresh.includes(item.key)))).toEqual(["m1500", "m1501"]);
  });

  it("moves only the divider's rows out of their groups when the divider moves", () => {
    const builder = new ItemBuilder();
    const list = [msg("a", 0), msg("b", 1), msg("c", 2), msg("d", 3)];
    const before = builder.build(list, ctx({ dividerId: "b" }), NOW).items;
    expect(shape(before)).toEqual(["day Yesterday", "a", "b", "c+", "d+"]);
    const after = builder.build(list, ctx({ dividerId: "d" }), NOW).items;
    expect(shape(after)).toEqual(["day Yesterday", "a", "b+", "c+", "d"]);
    expect(after[1]).toBe(before[1]);
    expect(after[3]).toBe(before[3]);
  });

  it.each<[string, Partial<GroupingContext>]>([
    ["grouping turned off", { enabled: false }],
    ["other runs", { runsOn: () => [] }],
  ])("works out every row again with %s", (_, over) => {
    const builder = new ItemBuilder();
    const list = [msg("a", 0), msg("b", 1)];
    const before = builder.build(list, ctx(), NOW).items;
    const after = builder.build(list, ctx(over), NOW).items;
    expect(after[2]).not.toBe(before[2]);
  });

  it("names the days again after midnight", () => {
    const builder = new ItemBuilder();
    const list = [msg("a", 0)];
    expect(shape(builder.build(list, ctx(), new Date(start)).items)[0]).toBe("day Today");
    expect(shape(builder.build(list, ctx(), NOW).items)[0]).toBe("day Yesterday");
  });
});

describe("the heights of the list's items", () => {
  const row = (fields: Partial<MessageRecord> = {}): ListItem => ({
    kind: "row",
    key: "a",
    message: msg("a", 0, fields),
    grouped: false,
    day: "2025-3-4",
  });

  it("keeps a row's height until the row is edited, then estimates it", () => {
    const sizes = new ItemSizes();
    sizes.layoutIs(layoutOf(600, "look"));
    const estimate = sizes.sizeOf(row());
    sizes.measured(row(), 132);
    expect(sizes.sizeOf(row())).toBe(132);
    const edited = row({ editedAt: "2025-03-04T10:00:00Z" });
    expect(sizeKey(edited)).not.toBe(sizeKey(row()));
    expect(sizes.sizeOf(edited)).toBe(estimate);
  });

  it.each([
    ["the width", layoutOf(480, "look"), true],
    ["the theme or font", layoutOf(600, "other look"), true],
    ["less than a pixel of the width", layoutOf(600.2, "look"), false],
  ])("drops the heights when %s changes: %s", (_, layout, dropped) => {
    const sizes = new ItemSizes();
    expect(sizes.layoutIs(layoutOf(600, "look"))).toBe(false);
    sizes.measured(row(), 132);
    expect(sizes.layoutIs(layout)).toBe(dropped);
    expect(sizes.sizeOf(row()) === 132).toBe(!dropped);
  });
});
