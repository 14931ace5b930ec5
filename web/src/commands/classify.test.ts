// @vitest-environment node
import { classify, findCommand, liveParse, usage } from "./classify";
import { joinTokens, mentionOf, takeMention, tokenize, afterWords, beforeWords } from "./tokens";
import type { EnvMember } from "./types";

describe("classify", () => {
  it.each([
    ["//shrug", { kind: "escaped", text: "/shrug" }],
    ["  //shrug me", { kind: "escaped", text: "  /shrug me" }],
    ["/ shrug", { kind: "text" }],
    ["/etc/hosts", { kind: "text" }],
    ["/Todo", { kind: "command", name: "todo", rest: "" }],
    [
      "/todo  Send the invoice Fri  ",
      { kind: "command", name: "todo", rest: "Send the invoice Fri" },
    ],
    ["/status-of @scout", { kind: "command", name: "status-of", rest: "@scout" }],
    ["/schedule fri\nLine two", { kind: "command", name: "schedule", rest: "fri\nLine two" }],
    ["/2fa", { kind: "text" }],
    ["/", { kind: "text" }],
    ["hello /todo", { kind: "text" }],
  ])("%j", (text, expected) => {
    expect(classify(text)).toEqual(expected);
  });
});

describe("live parse", () => {
  it.each([
    ["/", { name: "", args: null }],
    ["/rem", { name: "rem", args: null }],
    ["/Rem", { name: "rem", args: null }],
    ["/remind ", { name: "remind", args: "" }],
    ["/remind  me", { name: "remind", args: " me" }],
    ["//shrug", null],
    ["hi", null],
    ["/remind me\ntomorrow", null],
  ])("%j", (text, expected) => {
    expect(liveParse(text)).toEqual(expected);
  });
});

describe("find and usage", () => {
  const commands = [
    { name: "todo", aliases: ["task"], args: [] },
    { name: "task", aliases: [], args: [] },
    { name: "help", aliases: ["commands"], args: [{ name: "command", optional: true }] },
    {
      name: "remind",
      aliases: ["reminder"],
      args: [
        { name: "me|@who", optional: false },
        { name: "when", optional: false },
      ],
    },
  ];

  it("prefers a name over an alias, and ignores letter case", () => {
    expect(findCommand(commands, "task")).toBe(commands[1]);
    expect(findCommand(commands, "Commands")).toBe(commands[2]);
    expect(findCommand(commands, "nope")).toBeUndefined();
  });

  it("writes required and optional arguments", () => {
    expect(usage(commands[3]!)).toBe("/remind <me|@who> <when>");
    expect(usage(commands[2]!)).toBe("/help [command]");
    expect(usage(commands[0]!)).toBe("/todo");
  });
});

describe("tokenizer", () => {
  it.each([
    [
      "a  b\tc",
      [
        ["a", false],
        ["b", false],
        ["c", false],
      ],
    ],
    [
      '"Where for lunch?" Pizza',
      [
        ["Where for lunch?", true],
        ["Pizza", false],
      ],
    ],
    ['" padded "', [["padded", true]]],
    [
      'say "unclosed run here',
      [
        ["say", false],
        ["unclosed run here", true],
      ],
    ],
    [
      "\u201cBack Tuesday\u201d soon",
      [
        ["Back Tuesday", true],
        ["soon", false],
      ],
    ],
    ["\u201copen curly", [["open curly", true]]],
    [
      "it's a\"b",
      [
        ["it's", false],
        ['a"b', false],
      ],
    ],
    ['""', [["", true]]],
    ["", []],
  ])("%j", (text, expected) => {
    expect(tokenize(text).map((t) => [t.text, t.quoted])).toEqual(expected);
  });

  it("joins with single spaces", () => {
    expect(joinTokens(tokenize('  a "b  c"   d '))).toBe("a b  c d");
    expect(joinTokens([])).toBe("");
  });
});

describe("mentions in tokens", () => {
  const nelka: EnvMember = { id: "m-1", handle: "nelka", name: "Nelka Ward", kind: "human" };
  const jd: EnvMember = { id: "m-2", handle: "j.doe", name: "J Doe", kind: "human" };
  const env = { members: [nelka, jd] };

  it.each([
    ["@nelka", nelka],
    ["@NELKA", nelka],
    ["@nelka,", nelka],
    ["@nelka?!", nelka],
    ["@j.doe.", jd],
  ])("%j names a member", (text, member) => {
    expect(mentionOf({ text, quoted: false }, env)).toEqual({ ok: true, member });
  });

  it.each([["@ghost"], ["@ghost:"]])("%j is an error naming the token", (text) => {
    expect(mentionOf({ text, quoted: false }, env)).toEqual({
      ok: false,
      error: "No one here is called @ghost.",
    });
  });

  it.each([
    ["nelka", false],
    ["mail@nelka", false],
    ["@", false],
    ["@!", false],
    ["@nelka", true],
  ])("%j (quoted %s) is no mention", (text, quoted) => {
    expect(mentionOf({ text, quoted }, env)).toBeNull();
  });

  it("takes the first mention out and keeps the rest in order", () => {
    const taken = takeMention(tokenize("call @nelka @j.doe now"), env);
    expect(taken.ok && taken.member).toBe(nelka);
    expect(taken.ok && joinTokens(taken.rest)).toBe("call @j.doe now");
    expect(takeMention(tokenize("no one"), env)).toEqual({
      ok: true,
      member: null,
      rest: tokenize("no one"),
    });
    expect(takeMention(tokenize("ask @ghost and @nelka"), env)).toEqual({
      ok: false,
      error: "No one here is called @ghost.",
    });
  });
});

describe("cutting the typed text at words", () => {
  it("keeps line breaks and Markdown of what remains", () => {
    const typed = " tomorrow 9am  **Standup**\n\n- notes 2\\*3 ";
    expect(afterWords(typed, 2)).toBe("**Standup**\n\n- notes 2\\*3");
    expect(afterWords("tomorrow 9am", 2)).toBe("");
    expect(afterWords("one", 3)).toBe("");
    expect(beforeWords("Ship *it*\nnow by  fri 5pm ", 3)).toBe("Ship *it*\nnow");
    expect(beforeWords("fri 5pm", 2)).toBe("");
  });
});
