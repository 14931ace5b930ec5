// @vitest-environment node
import hljs from "highlight.js/lib/core";
import { CODE_LANGUAGES, codeLanguage, guessLanguage } from "./languages";

it("registers exactly the grammars of the language table", () => {
  expect(hljs.listLanguages().sort()).toEqual(
    [...new Set(CODE_LANGUAGES.map((l) => l.grammar))].sort(),
  );
  expect(hljs.listLanguages()).toHaveLength(24);
});

it.each([
  ["ts", "TypeScript"],
  ["TSX", "TypeScript"],
  ["c#", "C#"],
  ["c++", "C++"],
  ["editorconfig", "TOML / INI"],
  ["txt", "Plain text"],
  ["cobol", null],
  ["", null],
])("the fence word %j names %s", (word, label) => {
  expect(codeLanguage(word)?.label ?? null).toBe(label);
});

describe("guessing the language", () => {
  it.each([
    [
      "Python",
      "def total(items):\n    return sum(i.price for i in items)\n\nprint(total([]))",
      "python",
    ],
    ["Go", 'package main\n\nimport "fmt"\n\nfunc main() {\n\tfmt.Println("hi")\n}', "go"],
    ["JSON", '{\n  "name": "pellmora",\n  "private": true,\n  "version": "0.6.9"\n}', "json"],
    ["a diff", "--- a/x.txt\n+++ b/x.txt\n@@ -1,2 +1,2 @@\n-old line\n+new line\n same", "diff"],
    ["prose", "Hello there, how are you doing today?", null],
    ["eleven characters", "let x = 1;\n", null],
    ["twelve characters of white space and code", "   x = 1;   \n\n\n", null],
  ])("%s", (_name, code, id) => {
    const guess = guessLanguage(code);
    expect(guess.language?.id ?? null).toBe(id);
    expect(guess.html === null).toBe(id === null);
  });

  it("leaves blocks of 20,000 characters or more alone", () => {
    const line = "def f(x):\n    return x\n";
    const code = line.repeat(Math.ceil(20_000 / line.length)).slice(0, 20_000);
    expect(guessLanguage(code).language).toBeNull();
    expect(guessLanguage(code.slice(0, 19_999)).language?.id).toBe("python");
  });
});
