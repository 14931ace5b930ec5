// @vitest-environment node
import { customEntries } from "./codes";
import { matchScore, normalizeQuery, searchEmoji } from "./search";
import { fixtureList } from "./testing";
import type { EmojiEntry } from "./types";

const list = fixtureList();
const names = (entries: EmojiEntry[]) => entries.map((e) => e.name);

describe("emoji search", () => {
  it.each([
    ["  :Tada:  ", "tada"],
    [":+1:", "+1"],
    ["::", ""],
    [":", ""],
    ["   ", ""],
  ])("reads the query %j as %j", (query, normalized) => {
    expect(normalizeQuery(query)).toBe(normalized);
  });

  it.each([
    // [query, entry name, score]
    ["tada", "party popper", 0], // short code equal
    ["thumbs", "thumbs up", 1], // short code starts with it
    ["umbsu", "thumbs up", 5], // short code contains it
    ["frog", "frog", 0], // name equal
    ["tears", "face with tears of joy", 2], // a word of the name starts with it
    ["ubb", "light bulb", null], // nowhere
    ["ght", "light bulb", 4], // inside the name only
    ["hoor", "raising hands", 3], // a keyword only
    ["celebr", "party popper", 3], // keyword; its short code doesn't match
  ])("scores %j against %s as %s", (query, name, score) => {
    const entry = list.find((e) => e.name === name)!;
    expect(matchScore(entry, query)).toBe(score);
  });

  it("finds the same entries for a query wrapped in colons as for the bare word", () => {
    expect(searchEmoji(list, ":face:")).toEqual(searchEmoji(list, "face"));
    expect(names(searchEmoji(list, ":tada:"))).toEqual(["party popper"]);
  });

  it("ranks name-word matches before keyword-only matches, ties in list order", () => {
    // "face" starts a word of two names and is only a keyword of the frog and the eyes.
    expect(names(searchEmoji(list, "face"))).toEqual([
      "grinning face",
      "face with tears of joy",
      "eyes",
      "frog",
    ]);
  });

  it("keeps a short-code hit ahead of a name-word hit", () => {
    const joyFirst = searchEmoji(list, "joy");
    expect(names(joyFirst)[0]).toBe("face with tears of joy");
    expect(names(searchEmoji(list, "hand"))).toEqual(["handshake", "raising hands", "thumbs up"]);
  });

  it("gives nothing for an empty query and stops at the limit", () => {
    expect(searchEmoji(list, "  ")).toEqual([]);
    expect(searchEmoji(list, "e", 3)).toHaveLength(3);
    const many: EmojiEntry[] = Array.from({ length: 300 }, (_, i) => ({
      emoji: `e${i}`,
      name: `sample ${i}`,
      shortcodes: [],
      keywords: [],
      group: "symbols",
    }));
    expect(searchEmoji(many, "sample")).toHaveLength(120);
  });

  it("matches custom emoji by their name", () => {
    const custom = customEntries([
      { name: "shipit", url: "https://x.example/s.png" },
      { name: "party-parrot", url: "https://x.example/p.gif" },
    ]);
    expect(searchEmoji([...custom, ...list], "parrot").map((e) => e.emoji)).toEqual([
      ":party-parrot:",
    ]);
    expect(searchEmoji([...custom, ...list], ":shipit:")[0]?.emoji).toBe(":shipit:");
  });
});
