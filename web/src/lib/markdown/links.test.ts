// @vitest-environment node
import { linkCandidates, suppressPreview } from "./links";

describe("link candidates", () => {
  it.each([
    [
      "a bare domain ending a sentence",
      "See docs.example.dev/start.",
      ["https://docs.example.dev/start"],
    ],
    [
      "an address with its scheme, without the fragment",
      "http://x.io/a?b=1#c",
      ["http://x.io/a?b=1"],
    ],
    ["inside parentheses of prose", "(see x.io/a)", ["https://x.io/a"]],
    ["the same address twice", "x.io/a and https://x.io/a", ["https://x.io/a"]],
    ["at most three", "a.io b.io c.io d.io", ["https://a.io", "https://b.io", "https://c.io"]],
    ["a bracketed address", "<https://x.io/a> and y.io", ["https://y.io"]],
    ["a Markdown link's address", "[here](https://x.io/a)", []],
    ["an e-mail address", "mail me@x.io", []],
    ["a file name", "notes.txt", []],
    ["code", "`x.io` and\n```\nhttps://y.io\n```\nz.io", ["https://z.io"]],
  ])("%s", (_name, text, expected) => {
    expect(linkCandidates(text)).toEqual(expected);
  });
});

describe("suppress preview", () => {
  it.each([
    [
      "a bare domain gets a scheme, the sentence keeps its period",
      "See docs.example.dev/start.",
      ["https://docs.example.dev/start"],
      "See <https://docs.example.dev/start>.",
    ],
    ["an address with its scheme", "go http://x.io/a!", ["http://x.io/a"], "go <http://x.io/a>!"],
    ["every bare occurrence", "x.io and x.io/", ["https://x.io"], "<https://x.io> and x.io/"],
    ["only the addresses given", "a.io b.io", ["https://b.io"], "a.io <https://b.io>"],
    ["already bracketed", "<https://x.io>", ["https://x.io"], "<https://x.io>"],
    ["a Markdown link", "[x](https://x.io)", ["https://x.io"], "[x](https://x.io)"],
    ["code stays as written", "`x.io` x.io", ["https://x.io"], "`x.io` <https://x.io>"],
  ])("%s", (_name, text, urls, expected) => {
    expect(suppressPreview(text, urls)).toBe(expected);
  });

  it("leaves nothing to preview", () => {
    const text = "look at x.io/a, https://y.io and z.io";
    expect(linkCandidates(suppressPreview(text, linkCandidates(text)))).toEqual([]);
  });
});
