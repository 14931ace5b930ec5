// @vitest-environment node
import { isSpecial, plainExcerpt } from "./text";

describe("plain excerpt", () => {
  it.each([
    ["marks and white space", "# Title\n\n> **bold** _it_ | cell |", "Title bold it cell"],
    ["a fenced block becomes a space", "before\n```js\nconst a = 1;\n```\nafter", "before after"],
    ["an unclosed fence runs to the end", "before\n~~~\nsecret", "before"],
    ["inline code keeps its text", "run `npm test` now", "run npm test now"],
    [
      "links keep their label",
      "see [the docs](https://x.io/a) and [Ana](member:ana)",
      "see the docs and Ana",
    ],
    ["an empty body", "  \n ", ""],
  ])("%s", (_name, text, expected) => {
    expect(plainExcerpt(text)).toBe(expected);
  });
});

describe("is special", () => {
  it.each([
    ["a plain message", {}, false],
    ["empty fields", { poll: null, bot: undefined, command: false }, false],
    ["a poll", { poll: { id: "p" } }, true],
    ["a slash-command post", { command: { name: "giphy" } }, true],
    ["a relay message", { bot: { id: "b" } }, true],
    ["an imported message", { imported: true }, true],
    ["blocks without a task", { blocks: [{ type: "section" }] }, false],
    ["a task block", { blocks: [{ type: "section" }, { type: "task" }] }, true],
  ])("%s", (_name, message, expected) => {
    expect(isSpecial(message)).toBe(expected);
  });
});
