// @vitest-environment node
import { vi } from "vitest";
import {
  buildEmojiList,
  buildLookup,
  drawableOnly,
  loadEmoji,
  lookupEmoji,
  setEmojiList,
} from "./data";
import { FIXTURE_RECORDS, FIXTURE_SHORTCODES, fixtureList } from "./testing";

afterEach(() => setEmojiList(null));

describe("building the emoji list", () => {
  const list = fixtureList();
  const byName = (name: string) => list.find((e) => e.name === name);

  it("follows emojibase order and leaves out components and records without a group", () => {
    expect(list.map((e) => e.emoji)).toEqual([
      "😀",
      "😂",
      "👀",
      "👍️",
      "🤝",
      "🙌",
      "🎉",
      "🐸",
      "🍕",
      "✈️",
      "💡",
      "✅",
      "🏁",
    ]);
  });

  it.each([
    ["grinning face", "people"],
    ["thumbs up", "people"],
    ["frog", "nature"],
    ["pizza", "food"],
    ["airplane", "travel"],
    ["party popper", "activities"],
    ["light bulb", "objects"],
    ["check mark button", "symbols"],
    ["chequered flag", "flags"],
  ])("puts %s in %s", (name, group) => {
    expect(byName(name)?.group).toBe(group);
  });

  it("takes short codes given as one string or a list, and tags as keywords", () => {
    expect(byName("thumbs up")).toMatchObject({
      shortcodes: ["+1", "thumbsup"],
      keywords: ["+1", "hand", "yes"],
    });
    expect(byName("frog")?.shortcodes).toEqual(["frog"]);
    const bare = buildEmojiList([{ hexcode: "1F438", label: "frog", unicode: "🐸", group: 3 }], {});
    expect(bare[0]).toMatchObject({ shortcodes: [], keywords: [] });
  });

  it("sets skins only when each of the five tones has a variant with that tone alone", () => {
    expect(byName("thumbs up")?.skins).toEqual(["👍🏻", "👍🏼", "👍🏽", "👍🏾", "👍🏿"]);
    // The two-tone handshake listed first is not the light variant.
    expect(byName("handshake")?.skins).toEqual(["🤝🏻", "🤝🏼", "🤝🏽", "🤝🏾", "🤝🏿"]);
    expect(byName("raising hands")).not.toHaveProperty("skins");
    expect(byName("frog")).not.toHaveProperty("skins");
  });

  it("does not change the records it was given", () => {
    const before = JSON.stringify(FIXTURE_RECORDS);
    buildEmojiList(FIXTURE_RECORDS, FIXTURE_SHORTCODES);
    expect(JSON.stringify(FIXTURE_RECORDS)).toBe(before);
  });
});

describe("keeping what the fonts draw", () => {
  it("drops sequences that fall apart into pieces, and keeps all when nothing measures", async () => {
    const entries = fixtureList();
    const ballet = { ...entries[0]!, emoji: "🧑‍🩰", name: "ballet dancer" };
    // A joined sequence the font lacks is drawn piece by piece: two pictures wide.
    const width = (text: string) => (text === ballet.emoji ? 70 : 34);
    expect(await drawableOnly([...entries, ballet], width)).toEqual(entries);
    expect(await drawableOnly([...entries, ballet], () => 0)).toHaveLength(entries.length + 1);
  });

  it("keeps single pictures whatever they measure: only a sequence can fall apart", async () => {
    const entries = fixtureList();
    const keycap = { ...entries[0]!, emoji: "1\uFE0F\u20E3", name: "keycap: 1" };
    const measured: string[] = [];
    const width = (text: string) => {
      measured.push(text);
      // Some single pictures are drawn wide (a sleeping face's "zzz"): only the keycap is dropped.
      return text === "✈️" || text === keycap.emoji ? 70 : 34;
    };
    expect(await drawableOnly([...entries, keycap], width)).toEqual(entries);
    // U+FE0F alone doesn't make a sequence; of the fixture only the keycap needed measuring.
    expect(measured).toEqual(["\u{1F600}", keycap.emoji]);
  });

  it("lets the page run between slices of measuring, and keeps the order", async () => {
    const entries = fixtureList();
    const sequences = Array.from({ length: 40 }, (_, i) => ({
      ...entries[0]!,
      emoji: `\u{1F9D1}\u200D${String.fromCodePoint(0x1f300 + i)}`,
      name: `sequence ${i}`,
    }));
    let clock = 0;
    const now = vi.spyOn(performance, "now").mockImplementation(() => clock);
    let pauses = 0;
    // Each measure takes 3 ms: a pause comes every few sequences, never in the middle of one.
    const width = (text: string) => {
      clock += 3;
      return text === sequences[7]!.emoji ? 70 : 34;
    };
    const kept = await drawableOnly([...sequences, ...entries], width, "\u{1F600}", async () => {
      pauses += 1;
    });
    now.mockRestore();
    expect(kept).toEqual([...sequences.slice(0, 7), ...sequences.slice(8), ...entries]);
    expect(pauses).toBeGreaterThanOrEqual(10);
  });
});

describe("looking up an emoji", () => {
  const list = fixtureList();
  const lookup = buildLookup(list);

  it.each([
    ["👍", "thumbs up"],
    ["👍️", "thumbs up"],
    ["👍🏽", "thumbs up"],
    ["✈", "airplane"],
    ["🤝🏿", "handshake"],
  ])("finds %s as %s, with or without U+FE0F and in any tone", (emoji, name) => {
    expect(lookup.get(emoji.replace(/\uFE0F/g, ""))?.name).toBe(name);
  });

  it("answers nothing before the list has loaded, and the entry once it has", () => {
    expect(lookupEmoji("👍")).toBeUndefined();
    setEmojiList(list);
    expect(lookupEmoji("👍🏾")?.emoji).toBe("👍️");
    expect(lookupEmoji("🦄")).toBeUndefined();
  });
});

describe("loading the data", () => {
  it("shares one load between callers and builds entries from the shipped files", async () => {
    const first = loadEmoji();
    const second = loadEmoji();
    expect(second).toBe(first);
    const list = await first;
    expect(list.length).toBeGreaterThan(1000);
    expect(lookupEmoji("👍")?.shortcodes).toContain("+1");
    expect(list.some((e) => e.skins?.length === 5)).toBe(true);
    await expect(loadEmoji()).resolves.toBe(list);
  });
});
