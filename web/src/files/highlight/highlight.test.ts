// @vitest-environment node
import { describe, expect, it } from "vitest";
import { highlight } from "./engine";
import { kindLabel, languageName, loadHighlighter } from "./index";
import type { Token } from "./kinds";

/** The coloured tokens as "kind:text", plain text left out. */
function marked(text: string, language: string): string[] {
  return highlight(text, language)
    .filter((t) => t.kind)
    .map((t) => `${t.kind}:${t.text}`);
}

describe("highlight", () => {
  it.each<[string, string, string[]]>([
    [
      "javascript",
      "const a = `x${1}` // done\n/* b */ 'c' \"d\" 0x1F 1_000.5e-3",
      [
        "keyword:const",
        "string:`x${1}`",
        "comment:// done",
        "comment:/* b */",
        "string:'c'",
        'string:"d"',
        "number:0x1F",
        "number:1_000.5e-3",
      ],
    ],
    ["c", "int main() { return `raw\\`; }", ["keyword:int", "keyword:return", "string:`raw\\`"]],
    [
      "python",
      "def f(): # hi\n  return rb'''x\ny''' + f\"z\" + 3",
      [
        "keyword:def",
        "comment:# hi",
        "keyword:return",
        "string:rb'''x\ny'''",
        'string:f"z"',
        "number:3",
      ],
    ],
    ["shell", "if [ $# -gt 0 ]; then echo \"a\nb\" 'c'; fi # end", [
      "keyword:if", "number:0", "keyword:then", 'string:"a\nb"', "string:'c'", "keyword:fi", "comment:# end",
    ]], // prettier-ignore
    [
      "ruby",
      "def x\n  'it' # note\nend",
      ["keyword:def", "string:'it'", "comment:# note", "keyword:end"],
    ],
    [
      "sql",
      "SELECT 'it''s' FROM t -- all\n/* x */ where n = 2",
      ["keyword:SELECT", "string:'it''s'", "keyword:FROM", "comment:-- all", "comment:/* x */", "keyword:where", "number:2"],
    ], // prettier-ignore
    [
      "yaml",
      "name: demo # c\nlist:\n  - key two: \"v\"\n    on: yes\nurl: a#b",
      ["key:name", "comment:# c", "key:list", "key:key two", 'string:"v"', "key:on", "keyword:yes", "key:url"],
    ], // prettier-ignore
    [
      "ini",
      "[main]\n; note\nname = a # b\n  path=x",
      ["key:[main]", "comment:; note", "key:name", "comment:# b", "key:path"],
    ],
    [
      "json",
      '{"a": [1.5, "b", true, null], "c" : -2}',
      ['key:"a"', "number:1.5", 'string:"b"', "keyword:true", "keyword:null", 'key:"c"', "number:2"],
    ], // prettier-ignore
    ["lua", "--[==[ long\n]] still ]==] local x = [[s]] -- end", [
      "comment:--[==[ long\n]] still ]==]", "keyword:local", "string:[[s]]", "comment:-- end",
    ]], // prettier-ignore
    [
      "css",
      "@media (x) { a { margin: 1.5rem 10px 2ms 50% 3s 90deg 12sec; } } /* c */ \"s\"",
      ["keyword:@media", "number:1.5rem", "number:10px", "number:2ms", "number:50%", "number:3s", "number:90deg", "number:12", "comment:/* c */", 'string:"s"'],
    ], // prettier-ignore
    [
      "html",
      '<!DOCTYPE html><!-- c --><a href="x" data-id=1>t</a><br/>',
      ["tag:<!DOCTYPE", "tag:>", "comment:<!-- c -->", "tag:<a", "attr:href", "attr:data-id", "tag:>", "tag:</a", "tag:>", "tag:<br", "tag:/>"],
    ], // prettier-ignore
  ])("%s", (language, text, expected) => {
    expect(marked(text, language)).toEqual(expected);
  });

  it.each([
    ["typescript", "javascript"],
    ["rust", "c"],
    ["csharp", "c"],
    ["hcl", "c"],
    ["dockerfile", "shell"],
    ["makefile", "shell"],
    ["powershell", "shell"],
    ["r", "python"],
    ["toml", "ini"],
    ["xml", "html"],
  ])("reads %s with the %s grammar", (alias, grammar) => {
    const sample = '# c\n// c\n<a b="1">\nk = "v" 42 if return';
    expect(highlight(sample, alias)).toEqual(highlight(sample, grammar));
  });

  it("keeps every character, in order, and merges plain text", () => {
    const text = "let x = 1; // one\n\tπ = 'ü' + y€ + \u{1F600};";
    const tokens = highlight(text, "typescript");
    expect(tokens.map((t) => t.text).join("")).toBe(text);
    tokens.forEach((t, i) => {
      expect(t.text).not.toBe("");
      if (i > 0) expect(t.kind !== null || tokens[i - 1]!.kind !== null).toBe(true);
    });
  });

  it("gives a language without a grammar plain", () => {
    expect(highlight("if (x) return 1", "brainfuck")).toEqual<Token[]>([
      { kind: null, text: "if (x) return 1" },
    ]);
    expect(highlight("", "javascript")).toEqual([]);
  });

  it("sees keywords only as whole identifiers, and SQL's in any case", () => {
    expect(marked("iffy $if _return if2 if", "javascript")).toEqual(["keyword:if"]);
    expect(marked("Select sElEcT selection", "sql")).toEqual(["keyword:Select", "keyword:sElEcT"]);
    expect(marked("Const", "javascript")).toEqual([]);
  });

  it.each([
    ["a double-quoted string, at the line's end", "javascript", 'x = "abc\ny = 1', 'string:"abc'],
    ["a single-quoted string, at the line's end", "python", "x = 'abc\ny = 1", "string:'abc"],
    ["a template string, at the text's end", "javascript", "x = `abc\ny = 1", "string:`abc\ny = 1"],
    ["a block comment, at the text's end", "c", "x /* abc\ny = 1", "comment:/* abc\ny = 1"],
    ["a triple-quoted string, at the text's end", "python", 'x = """abc\ny', 'string:"""abc\ny'],
    ["an HTML comment, at the text's end", "html", "<p><!-- a\n<b>", "comment:<!-- a\n<b>"],
    ["a long Lua comment, at the text's end", "lua", "--[[ a\nb", "comment:--[[ a\nb"],
  ])("ends %s when it never closes", (_what, language, text, token) => {
    expect(marked(text, language)).toContain(token);
    expect(
      highlight(text, language)
        .map((t) => t.text)
        .join(""),
    ).toBe(text);
  });

  it("lets an unterminated comment or string take every later opener", () => {
    const comment = `/*${" /* x".repeat(200)}`;
    expect(highlight(comment, "javascript")).toEqual([{ kind: "comment", text: comment }]);
  });
});

describe("names and labels", () => {
  it.each([
    ["typescript", "TypeScript"],
    ["csharp", "C#"],
    ["cpp", "C++"],
    ["ini", "Config"],
    ["hcl", "Terraform"],
    ["graphql", "GraphQL"],
    ["rust", "Rust"],
    ["go", "Go"],
  ])("names %s %s", (language, name) => {
    expect(languageName(language)).toBe(name);
  });

  it.each<[string, string | null, string]>([
    ["code", "python", "Python"],
    ["code", null, "Code"],
    ["code", "", "Code"],
    ["json", "json", "JSON"],
    ["markdown", null, "Markdown"],
    ["tsv", null, "TSV"],
    ["diff", null, "Diff"],
    ["text", null, "Text"],
    ["pdf", null, "PDF"],
    ["none", null, "File"],
  ])("labels %s (%s) %s", (kind, language, label) => {
    expect(kindLabel(kind, language)).toBe(label);
  });

  it("loads the highlighter once", async () => {
    const [a, b] = await Promise.all([loadHighlighter(), loadHighlighter()]);
    expect(a).toBe(b);
    expect(a("1", "json")).toEqual([{ kind: "number", text: "1" }]);
  });
});
