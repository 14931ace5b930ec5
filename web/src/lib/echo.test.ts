// @vitest-environment node
import { ECHO_MAX, echoParts, shortenMiddle } from "./echo";

describe("shortenMiddle", () => {
  const long = `https://${"a".repeat(3000)}.example.com`;

  it.each([
    ["an empty value", "", 10, ""],
    ["a value that fits", "team.example.com", 16, "team.example.com"],
    ["one character too many", "abcdefghijk", 10, "abcde…hijk"],
    ["an even limit", "abcdefghijk", 9, "abcd…hijk"],
    ["a limit below three still keeps both ends", "abcdefghijk", 1, "a…k"],
    // Counted and cut by whole characters: a flag or an accent isn't broken in two.
    ["emoji counted as one character each", "🇳🇴🇳🇴🇳🇴🇳🇴🇳🇴", 4, "🇳🇴🇳🇴…🇳🇴"],
    ["a letter with its accent fits", "cafe\u0301", 4, "cafe\u0301"],
    [
      "a letter with its accent is kept whole",
      "e\u0301e\u0301e\u0301e\u0301e\u0301",
      4,
      "e\u0301e\u0301…e\u0301",
    ],
  ])("%s", (_, value, max, shown) => {
    expect(shortenMiddle(value, max)).toBe(shown);
  });

  it("keeps a 3,000-character address to a line or two, with both of its ends", () => {
    const shown = shortenMiddle(long);
    expect(Array.from(shown)).toHaveLength(ECHO_MAX);
    expect(shown.startsWith("https://aaaa")).toBe(true);
    expect(shown.endsWith("aaaa.example.com")).toBe(true);
    expect(shown).toContain("…");
  });
});

describe("echoParts", () => {
  it.each([
    ["no value in the message", "Check the address.", ["x.com"], [{ text: "Check the address." }]],
    [
      "a value inside a sentence",
      "No server answered at https://x.com. Check it.",
      ["https://x.com"],
      [{ text: "No server answered at " }, { value: "https://x.com" }, { text: ". Check it." }],
    ],
    [
      "the longer of two overlapping values",
      "x.com answered at https://x.com",
      ["x.com", "https://x.com"],
      [{ value: "x.com" }, { text: " answered at " }, { value: "https://x.com" }],
    ],
    ["a value repeated", "a·a", ["a"], [{ value: "a" }, { text: "·" }, { value: "a" }]],
    ["an empty value is ignored", "Wrong.", [""], [{ text: "Wrong." }]],
    ["the whole message", "ada@x.com", ["ada@x.com"], [{ value: "ada@x.com" }]],
  ])("%s", (_, message, values, parts) => {
    expect(echoParts(message, values)).toEqual(parts);
  });
});
