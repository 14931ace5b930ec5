import { setStorageForTests } from "../lib/prefs/storage";
import { EMOJI_TONE_KEY, EMOJI_USAGE_KEY } from "../lib/storageKeys";
import { setEmojiList } from "./data";
import { installFixtureList } from "./testing";
import { applyTone, parseTone, readTone, writeTone } from "./tone";
import {
  WEEK_MS,
  mostUsed,
  quickReactions,
  quickReactionsFrom,
  rankUsage,
  readUsage,
  recordUse,
  trimUsage,
  type Usage,
} from "./usage";

const NOW = Date.UTC(2026, 5, 1);

beforeEach(() => localStorage.clear());
afterEach(() => {
  setStorageForTests(null);
  setEmojiList(null);
});

const stored = () => JSON.parse(localStorage.getItem(EMOJI_USAGE_KEY) ?? "null") as Usage;

describe("recording uses", () => {
  it("counts each use and moves `last` to now", () => {
    recordUse("🎉", NOW);
    recordUse("🎉", NOW + 5000);
    expect(stored()).toEqual({ "🎉": { count: 2, last: NOW + 5000 } });
  });

  it("records a toned emoji under its base, before and after the list has loaded", () => {
    recordUse("👍🏽", NOW);
    expect(Object.keys(stored())).toEqual(["👍"]);
    installFixtureList();
    // The loaded form carries U+FE0F; it still counts for the same entry.
    recordUse("👍🏿", NOW + 1);
    recordUse("🤝🏻", NOW + 2);
    expect(stored()).toEqual({
      "👍": { count: 2, last: NOW + 1 },
      "🤝": { count: 1, last: NOW + 2 },
    });
  });

  it("keeps custom codes as they are", () => {
    recordUse(":shipit:", NOW);
    expect(stored()).toEqual({ ":shipit:": { count: 1, last: NOW } });
  });

  it.each([
    ["not JSON", "{nope"],
    ["a list", "[1,2]"],
    ["a number", "7"],
  ])("reads %s as empty and starts over", (_label, text) => {
    localStorage.setItem(EMOJI_USAGE_KEY, text);
    expect(readUsage()).toEqual({});
    recordUse("🎉", NOW);
    expect(stored()).toEqual({ "🎉": { count: 1, last: NOW } });
  });

  it("skips broken entries and keeps the good ones", () => {
    localStorage.setItem(
      EMOJI_USAGE_KEY,
      JSON.stringify({
        "🎉": { count: 3, last: NOW },
        "🐸": { count: "many", last: NOW },
        "🍕": { count: 2 },
        "💡": null,
      }),
    );
    expect(readUsage()).toEqual({ "🎉": { count: 3, last: NOW } });
  });

  it("ignores storage that throws", () => {
    setStorageForTests({
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {},
    });
    expect(() => recordUse("🎉", NOW)).not.toThrow();
    expect(mostUsed(3, NOW)).toEqual([]);
    expect(quickReactions(NOW)).toEqual(["✅", "👀", "🙌"]);
  });
});

describe("keeping the 60 highest counts", () => {
  // 60 emoji counted 5 times each, "e0" the oldest.
  const full = (): Usage =>
    Object.fromEntries(
      Array.from({ length: 60 }, (_, i) => [`e${i}`, { count: 5, last: NOW + i }]),
    );

  it("keeps a newly used emoji and drops the lowest other, the oldest among equals", () => {
    localStorage.setItem(EMOJI_USAGE_KEY, JSON.stringify(full()));
    recordUse("🆕", NOW + 100);
    const after = stored();
    expect(Object.keys(after)).toHaveLength(60);
    expect(after["🆕"]).toEqual({ count: 1, last: NOW + 100 });
    expect(after).not.toHaveProperty("e0");
    expect(after).toHaveProperty("e1");
  });

  it("lets a new emoji grow into the frequent ones instead of being dropped each time", () => {
    localStorage.setItem(EMOJI_USAGE_KEY, JSON.stringify(full()));
    for (let i = 0; i < 6; i++) recordUse("🆕", NOW + 100 + i);
    expect(stored()["🆕"]?.count).toBe(6);
    expect(mostUsed(1, NOW + 200)).toEqual(["🆕"]);
  });

  it("drops by count before age", () => {
    const usage: Usage = {
      old: { count: 9, last: 0 },
      low: { count: 1, last: NOW },
      keep: { count: 1, last: 0 },
    };
    expect(Object.keys(trimUsage(usage, "keep", 2)).sort()).toEqual(["keep", "old"]);
    expect(trimUsage(usage, null, 3)).toBe(usage);
  });
});

describe("ranking by use", () => {
  it("weighs the count by the weeks since the last use", () => {
    const usage: Usage = {
      // 6 uses three weeks ago: 6 / 4 = 1.5
      "🍕": { count: 6, last: NOW - 3 * WEEK_MS },
      // 2 uses now: 2
      "🐸": { count: 2, last: NOW },
      // 3 uses a week ago: 1.5, listed after the pizza
      "💡": { count: 3, last: NOW - WEEK_MS },
      "🎉": { count: 1, last: NOW - 10 * WEEK_MS },
    };
    expect(rankUsage(usage, 3, NOW)).toEqual(["🐸", "🍕", "💡"]);
    expect(rankUsage(usage, 0, NOW)).toEqual([]);
  });

  it.each([
    [[], ["✅", "👀", "🙌"]],
    [["🎉"], ["🎉", "✅", "👀"]],
    [
      ["👀", "🎉"],
      ["👀", "🎉", "✅"],
    ],
    [
      ["🐸", "🍕", "💡", "🎉"],
      ["🐸", "🍕", "💡"],
    ],
    [["✅️"], ["✅️", "👀", "🙌"]],
  ])("makes quick reactions from %j", (used, quick) => {
    expect(quickReactionsFrom(used)).toEqual(quick);
  });

  it("reads the three quick reactions from the stored uses", () => {
    recordUse("🐸", NOW);
    recordUse("🐸", NOW);
    recordUse("🍕", NOW);
    expect(quickReactions(NOW)).toEqual(["🐸", "🍕", "✅"]);
  });
});

describe("skin tone", () => {
  it.each([
    [null, 0],
    ["0", 0],
    ["3", 3],
    ["5", 5],
    ["6", 0],
    ["-1", 0],
    ["2.5", 0],
    ["two", 0],
    ["", 0],
  ])("reads %j as %i", (text, tone) => {
    expect(parseTone(text)).toBe(tone);
  });

  it("keeps the chosen tone", () => {
    writeTone(4);
    expect(localStorage.getItem(EMOJI_TONE_KEY)).toBe("4");
    expect(readTone()).toBe(4);
  });

  it("applies a tone only to entries with skins", () => {
    const list = installFixtureList();
    const entry = (name: string) => list.find((e) => e.name === name)!;
    expect(applyTone(entry("thumbs up"), 0)).toBe("👍️");
    expect(applyTone(entry("thumbs up"), 1)).toBe("👍🏻");
    expect(applyTone(entry("thumbs up"), 5)).toBe("👍🏿");
    expect(applyTone(entry("raising hands"), 3)).toBe("🙌");
    expect(applyTone(entry("frog"), 2)).toBe("🐸");
  });
});
