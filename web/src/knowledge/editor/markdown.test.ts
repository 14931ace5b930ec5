// @vitest-environment node
import { restorePageLinks, richTextAllowed } from "./markdown";

describe("what only Markdown keeps", () => {
  it.each([
    ["a table", "| a | b |\n| --- | --- |\n| 1 | 2 |"],
    ["a table without outer pipes", "a | b\n:---|---:"],
    ["a table in a quote", "> a | b\n> --- | ---"],
    ["an image", "see ![chart](https://x.io/c.png)"],
    ["a reference image", "![chart][c]\n\n[c]: https://x.io/c.png"],
    ["an HTML block", "<div>boxed</div>"],
    ["a line break tag", "one<br>two"],
    ["an underline tag with attributes", '<u class="x">under</u>'],
    ["an HTML comment", "<!-- draft -->"],
    ["a task item", "- [ ] ship it"],
    ["a done task item", "* [x] shipped"],
    ["a nested numbered task item", "1. plan\n   2. [X] done"],
    ["a task item in a quote", "> - [ ] later"],
    ["a heading of level 5", "##### Small"],
    ["a heading of level 6", "###### Smaller"],
    ["a heading of level 5 in a list", "- ##### Small"],
    ["a footnote definition", "Text.[^1]\n\n[^1]: The note."],
  ])("not with %s", (_name, markdown) => {
    expect(richTextAllowed(markdown)).toBe(false);
  });

  it.each([
    ["headings 1 to 4, rules and lists", "# A\n\n#### D\n\n---\n\n- a\n1. b\n> c"],
    ["underline", "<u>under</u> and <U>more</U>"],
    ["links and addresses in angle brackets", "[x](https://x.io) <https://x.io> <me@x.io>"],
    ["comparisons", "a < b and c > d, 1<2"],
    ["a pipe without a separator row", "a | b\nc | d"],
    ["a rule under a line with a pipe", "a | b\n---"],
    ["a footnote reference alone", "Text.[^1]"],
    ["an empty text", ""],
    ["escaped signs", "\\<div> \\##### x\n\n\\- \\[ \\] x \\!\\[a\\](b)"],
    ["a table in a fence", "```\n| a | b |\n|---|---|\n```"],
    ["a level 5 heading in a tilde fence", "~~~md\n##### x\n~~~"],
    ["a task item in a fence", "```\n- [ ] x\n```"],
    ["HTML in inline code", "use `<div>` or ``<br>``"],
    ["an image in inline code", "`![x](y.png)`"],
    ["a footnote in a fence", "```\n[^1]: x\n```"],
  ])("with %s", (_name, markdown) => {
    expect(richTextAllowed(markdown)).toBe(true);
  });

  it("counts what follows an unclosed backquote, which isn't code", () => {
    expect(richTextAllowed("a ` b <div>")).toBe(false);
    expect(richTextAllowed("a \\`<div>\\`")).toBe(false);
  });
});

describe("page links after the serialiser", () => {
  it.each([
    ["See \\[\\[How we deploy\\]\\].", "See [[How we deploy]]."],
    ["\\[\\[how-we-deploy\\|the guide\\]\\]", "[[how-we-deploy|the guide]]"],
    ["\\[\\[how-we-deploy|the guide\\]\\]", "[[how-we-deploy|the guide]]"],
    ["\\[\\[a\\]\\] and \\[\\[b\\]\\]", "[[a]] and [[b]]"],
    // Other escapes inside stay: they keep the text as it was typed.
    ["\\[\\[2\\*3\\]\\]", "[[2\\*3]]"],
    ["\\\\\\[\\[a\\]\\]", "\\\\[[a]]"],
    ["\\[\\[a\\\\|b\\]\\]", "[[a\\\\|b]]"],
  ])("%j becomes %j", (markdown, expected) => {
    expect(restorePageLinks(markdown)).toBe(expected);
  });

  it.each([
    ["single brackets", "\\[x\\]"],
    ["an empty pair", "\\[\\[\\]\\]"],
    ["a line break inside", "\\[\\[a\nb\\]\\]"],
    ["inline code", "`\\[\\[a\\]\\]` and ``x \\[\\[b\\]\\]``"],
    ["a fenced block", "```\n\\[\\[a\\]\\]\n```"],
    ["an unclosed pair", "\\[\\[a\\]"],
  ])("leaves %s alone", (_name, markdown) => {
    expect(restorePageLinks(markdown)).toBe(markdown);
  });
});
