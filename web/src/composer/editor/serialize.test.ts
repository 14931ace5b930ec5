import type { JSONContent } from "@tiptap/core";
import Heading from "@tiptap/extension-heading";
import HorizontalRule from "@tiptap/extension-horizontal-rule";
import { renderBody, setRenderContext } from "../../lib/markdown";
import { makeEditor, typeText } from "./testing";
import { toMarkdown, unescapeMarkdown } from "./serialize";

const text = (t: string, marks: string[] = [], href?: string): JSONContent => ({
  type: "text",
  text: t,
  marks: marks.map((m) => (m === "link" ? { type: "link", attrs: { href } } : { type: m })),
});
const para = (...content: JSONContent[]): JSONContent => ({ type: "paragraph", content });
const doc = (...content: JSONContent[]): JSONContent => ({ type: "doc", content });

function md(content: JSONContent): string {
  const editor = makeEditor(content);
  try {
    return toMarkdown(editor.state.doc);
  } finally {
    editor.destroy();
  }
}

describe("toMarkdown escaping", () => {
  it.each([
    ["2*3", "2\\*3"],
    ["a\\b `c` ~d~ [e] <f>", "a\\\\b \\`c\\` \\~d\\~ \\[e\\] \\<f>"],
    ["snake_case stays", "snake_case stays"],
    ["_lead and trail_", "\\_lead and trail\\_"],
    ["AT&T &amp; &#38; &x", "AT&T \\&amp; \\&#38; &x"],
    ["1.", "1\\."],
    ["12) twelve", "12\\) twelve"],
    ["1.5 litres", "1.5 litres"],
    ["# not a heading", "\\# not a heading"],
    ["#hashtag", "#hashtag"],
    ["> not a quote", "\\> not a quote"],
    ["- not a list", "\\- not a list"],
    ["+", "\\+"],
    ["---", "\\---"],
    ["===", "\\==="],
    ["a - b", "a - b"],
  ])("escapes %j as %j", (input, expected) => {
    expect(md(doc(para(text(input))))).toBe(expected);
  });

  it.each([
    ["see https://x.com/a_b*c~d for it", "see https://x.com/a_b*c~d for it"],
    ["www.x.com/_x_ too", "www.x.com/_x_ too"],
    ["mail first_last@x.co now", "mail first_last@x.co now"],
    ["http://a.io/<b>", "http://a.io/\\<b>"],
  ])("leaves addresses in %j untouched", (input, expected) => {
    expect(md(doc(para(text(input))))).toBe(expected);
  });

  it("treats every line after a break as a line start and drops its indentation", () => {
    const content = doc(
      para(
        text("first"),
        { type: "hardBreak" },
        text("   # two"),
        { type: "hardBreak" },
        text("3. x"),
      ),
    );
    expect(md(content)).toBe("first\n\\# two\n3\\. x");
  });
});

describe("toMarkdown marks", () => {
  it.each<[string, JSONContent, string]>([
    ["bold", para(text("word", ["bold"])), "**word**"],
    [
      "nesting order",
      para(text("x", ["underline", "strike", "italic", "bold"])),
      "***~~<u>x</u>~~***",
    ],
    [
      "a mark kept open across pieces",
      para(text("a ", ["bold"]), text("b", ["bold", "italic"]), text(" c", ["bold"])),
      "**a *b* c**",
    ],
    [
      "spaces moved out of closing and opening marks",
      para(text("say"), text(" hi ", ["bold"]), text("there")),
      "say **hi** there",
    ],
    ["white space alone opens nothing", para(text("a"), text("  ", ["bold"]), text("b")), "a  b"],
    [
      "link with other text",
      para(text("the docs", ["link"], "https://x.com/a b(c)")),
      "[the docs](https://x.com/a%20b%28c%29)",
    ],
    [
      "link equal to its text",
      para(text("https://x.com/a_b", ["link"], "https://x.com/a_b")),
      "https://x.com/a_b",
    ],
    ["link with https added", para(text("x.com/a_b", ["link"], "https://x.com/a_b")), "x.com/a_b"],
    ["mail link", para(text("me@x.io", ["link"], "mailto:me@x.io")), "me@x.io"],
    [
      "neighbouring links to different places",
      para(text("a", ["link"], "https://a.io"), text("b", ["link"], "https://b.io")),
      "[a](https://a.io)[b](https://b.io)",
    ],
    [
      "an exclamation mark before a link, which would make it a picture",
      para(text("wow!"), text("docs", ["link"], "https://x.io/a.png")),
      "wow\\![docs](https://x.io/a.png)",
    ],
    [
      "bold link text",
      para(text("go", ["link", "bold"], "https://a.io")),
      "[**go**](https://a.io)",
    ],
    [
      "a hard break closes marks",
      para(text("a", ["bold"]), { type: "hardBreak" }, text("b", ["bold"])),
      "**a**\n**b**",
    ],
    ["inline code", para(text("a*b", ["code"])), "`a*b`"],
    ["backquotes in inline code", para(text("x ``y`` z", ["code"])), "```x ``y`` z```"],
    ["code starting with a backquote", para(text("`tick", ["code"])), "`` `tick ``"],
    ["bold code", para(text("f()", ["code", "bold"])), "**`f()`**"],
    [
      "mentions and room references",
      para(
        text("hi "),
        { type: "mention", attrs: { handle: "nelka", kind: "human", label: "Nelka Orr" } },
        text(" in "),
        { type: "roomMention", attrs: { id: "r1", name: "random", private: false } },
      ),
      "hi @nelka in #random",
    ],
  ])("%s", (_name, paragraph, expected) => {
    expect(md(doc(paragraph))).toBe(expected);
  });
});

describe("toMarkdown blocks", () => {
  it("joins blocks by an empty line and trims the ends", () => {
    expect(md(doc(para(), para(text("a")), para(text("b")), para(text("  "))))).toBe("a\n\nb");
  });

  it("writes quotes, lists with their start and nested continuation lines", () => {
    const content = doc(
      { type: "blockquote", content: [para(text("q1")), para(text("q2"))] },
      {
        type: "bulletList",
        content: [
          { type: "listItem", content: [para(text("one"), { type: "hardBreak" }, text("more"))] },
          {
            type: "listItem",
            content: [
              para(text("two")),
              {
                type: "bulletList",
                content: [{ type: "listItem", content: [para(text("inner"))] }],
              },
            ],
          },
        ],
      },
      {
        type: "orderedList",
        attrs: { start: 9 },
        content: [
          { type: "listItem", content: [para(text("nine"))] },
          { type: "listItem", content: [para(text("ten"), { type: "hardBreak" }, text("cont"))] },
        ],
      },
    );
    expect(md(content)).toBe(
      ["> q1\n>\n> q2", "- one\n  more\n- two\n  - inner", "9. nine\n10. ten\n    cont"].join(
        "\n\n",
      ),
    );
  });

  it.each([
    ["plain", { language: null }, "let a = 1;\n", "```\nlet a = 1;\n```"],
    ["with a language", { language: "ts" }, "x", "```ts\nx\n```"],
    [
      "holding three backquotes",
      { language: null },
      "```\ninner\n```",
      "````\n```\ninner\n```\n````",
    ],
    ["holding five", { language: "md" }, "`````", "``````md\n`````\n``````"],
  ])("fences a code block %s", (_name, attrs, code, expected) => {
    expect(md(doc({ type: "codeBlock", attrs, content: [text(code)] }))).toBe(expected);
  });

  it("writes pasted headings and rules, dropping empty headings", () => {
    const editor = makeEditor("<h2>Title *x*</h2><h3></h3><hr><p>after</p>", null, [
      Heading,
      HorizontalRule,
    ]);
    expect(toMarkdown(editor.state.doc)).toBe("## Title \\*x\\*\n\n---\n\nafter");
    editor.destroy();
  });
});

describe("typed text", () => {
  it("sends 2*3 escaped and a word between double asterisks as bold", () => {
    const editor = makeEditor();
    typeText(editor, "2*3 is **word** ");
    expect(toMarkdown(editor.state.doc)).toBe("2\\*3 is **word**");
    editor.destroy();
  });
});

describe("round trips through the renderer", () => {
  beforeEach(() => {
    setRenderContext({
      kindOf: (h) => ({ nelka: "human", scout: "agent" })[h] ?? null,
      nameOf: (h) => (h === "nelka" ? "Nelka Orr" : null),
      meHandle: "me",
      room: ({ name }) =>
        name === "random"
          ? { id: "r1", name: "random", private: false, joined: true }
          : name === "vault"
            ? { id: "r2", name: "vault", private: true, joined: true }
            : null,
    } as Parameters<typeof setRenderContext>[0]);
  });
  afterEach(() => setRenderContext(null));

  it.each([
    "**bold** *italic* ~~gone~~ <u>under</u> `co*de`",
    "[the docs](https://x.com/a%20b) and https://x.com/plain",
    "hi @nelka and @scout in #random and #vault",
    "2\\*3 and snake_case and # hash",
    "- one\n- two\n  more\n\n3. three\n4. four",
    "> quoted\n>\n> again",
    "```ts\nconst a = `x`;\n```",
    "````\n```\ninner\n```\n````",
    "line one\nline two",
    "1\\. not a list",
    "wow\\![docs](https://x.io/a.png)",
  ])("%j", (markdown) => {
    const editor = makeEditor(renderBody(markdown));
    expect(toMarkdown(editor.state.doc)).toBe(markdown);
    editor.destroy();
  });

  it("ignores a rendered code block's copy bar", () => {
    const editor = makeEditor(renderBody("```\nplain words here\n```"));
    expect(editor.getText()).not.toContain("Copy");
    expect(toMarkdown(editor.state.doc)).toBe("```\nplain words here\n```");
    editor.destroy();
  });
});

describe("unescapeMarkdown", () => {
  it.each([
    ["2\\*3", "2*3"],
    [
      "\\\\ \\` \\~ \\[x\\] \\< \\_ \\& \\# \\> \\+ \\= 1\\. 2\\) \\-",
      "\\ ` ~ [x] < _ & # > + = 1. 2) -",
    ],
    ["\\a \\! stay", "\\a \\! stay"],
  ])("%j becomes %j", (input, expected) => {
    expect(unescapeMarkdown(input)).toBe(expected);
  });
});
