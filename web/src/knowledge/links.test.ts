// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { followLink, knownPages, linkClick, linkPages, pageResolver, pageWithSlug } from "./links";

const pages = [
  { id: "p1", slug: "how-we-deploy", title: "How We Deploy" },
  { id: "p2", slug: "the-guide", title: "how-we-deploy" },
  { id: "p3", slug: "on-call", title: "  On Call  " },
  { id: "p4", slug: "q3-(draft)", title: "Q3 (draft)" },
];
const resolve = pageResolver([null, ...pages]);
const link = (markdown: string) => linkPages(markdown, resolve);

describe("page links", () => {
  it.each([
    [
      "a title in another case",
      "See [[How we deploy]].",
      "See [How we deploy](#kb:how-we-deploy).",
    ],
    [
      "a slug with a label, slug before a title that spells it",
      "[[how-we-deploy|the guide]]",
      "[the guide](#kb:how-we-deploy)",
    ],
    ["a padded title and target", "[[ on call ]]", "[on call](#kb:on-call)"],
    [
      "an unknown title",
      "[[Release Notes 2.0]]",
      "[Release Notes 2.0](#kb-new:Release%20Notes%202.0)",
    ],
    ["an empty label shows the target", "[[On Call|]]", "[On Call](#kb:on-call)"],
    ["a label keeps its bars, loses brackets", "[[x|a | [b]]", "[a | b](#kb-new:x)"],
    ["parentheses can't end the address", "[[Q3 (draft]]", "[Q3 (draft](#kb-new:Q3%20%28draft)"],
    ["a resolved slug with parentheses", "[[Q3 (draft)]]", "[Q3 (draft)](#kb:q3-%28draft%29)"],
    ["a trailing backslash stays text", "[[a\\]]", "[a\\\\](#kb-new:a%5C)"],
    [
      "two on a line",
      "[[On Call]] and [[Nope]]",
      "[On Call](#kb:on-call) and [Nope](#kb-new:Nope)",
    ],
  ])("%s", (_, markdown, expected) => {
    expect(link(markdown)).toBe(expected);
  });

  it.each([
    ["inline code", "Write `[[On Call]]` to link it."],
    ["a longer code span", "``[[On Call]] ` ``"],
    ["a fenced block", "```\n[[On Call]]\n```"],
    ["an escaped bracket", "\\[[On Call]]"],
    ["a line break in the target", "[[On\nCall]]"],
    ["a blank target", "[[  ]] and [[|label]]"],
    ["a target with a bar only in the label's place", "[[a|b|c"],
  ])("leaves %s alone", (_, markdown) => {
    expect(link(markdown)).toBe(markdown);
  });

  it("links outside code and leaves the code on the same page", () => {
    expect(link("[[On Call]] `[[On Call]]`\n```\n[[x]]\n```\n[[x]]")).toBe(
      "[On Call](#kb:on-call) `[[On Call]]`\n```\n[[x]]\n```\n[x](#kb-new:x)",
    );
  });

  it("resolves to the first of pages sharing a title", () => {
    const first = pageResolver([
      { slug: "a", title: "Same" },
      { slug: "b", title: "same" },
    ]);
    expect(first("SAME")?.slug).toBe("a");
    expect(first("missing")).toBeNull();
  });
});

describe("the pages links may name", () => {
  const index = { slug: "start-here", title: "Start here" };
  const shown = { slug: "draft", title: "Not yet in the overview" };

  it("are the index, the overview's pages and the page shown", () => {
    const known = knownPages({ index, pages }, shown);
    expect(known.map((p) => p.slug)).toEqual(["start-here", ...pages.map((p) => p.slug), "draft"]);
    expect(linkPages("[[not yet in the overview]]", pageResolver(known))).toBe(
      "[not yet in the overview](#kb:draft)",
    );
    expect(knownPages(null, null)).toEqual([]);
  });

  it("finds a clicked slug by slug only", () => {
    expect(pageWithSlug(pages, "the-guide")?.id).toBe("p2");
    // A title that reads like a slug is not a slug: the server is asked instead.
    expect(pageWithSlug([pages[1]!], "how-we-deploy")).toBeNull();
  });
});

describe("clicks on rendered links", () => {
  it.each([
    ["#kb:how-we-deploy", { kind: "page", slug: "how-we-deploy" }],
    ["#kb:q3-%28draft%29", { kind: "page", slug: "q3-(draft)" }],
    ["#kb-new:Release%20Notes", { kind: "new", title: "Release Notes" }],
    ["https://example.com/a", { kind: "open", address: "https://example.com/a" }],
    [" HTTP://example.com ", { kind: "open", address: "HTTP://example.com" }],
    ["mailto:ana@example.com", { kind: "open", address: "mailto:ana@example.com" }],
    ["#kb:%E0%A4%A", null],
    ["#kb:%", null],
    ["#kb-new:%zz", null],
    ["#kb:", null],
    ["#kb-new:%20", null],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["#section", null],
    ["/api/knowledge", null],
    ["", null],
    [null, null],
  ])("%s", (href, expected) => {
    expect(linkClick(href)).toEqual(expected);
  });

  function actions(canEdit: boolean) {
    return { openPage: vi.fn(), newPage: vi.fn(), openLink: vi.fn(), canEdit };
  }

  it("opens pages in the app and web links through the opener", () => {
    const a = actions(false);
    expect(followLink("#kb:on-call", a)).toBe(true);
    expect(followLink("https://example.com", a)).toBe(true);
    expect(a.openPage).toHaveBeenCalledWith("on-call");
    expect(a.openLink).toHaveBeenCalledWith("https://example.com");
  });

  it("offers a missing page only to someone who may edit the page shown", () => {
    const reader = actions(false);
    expect(followLink("#kb-new:Runbook", reader)).toBe(false);
    expect(reader.newPage).not.toHaveBeenCalled();
    const editor = actions(true);
    expect(followLink("#kb-new:Runbook", editor)).toBe(true);
    expect(editor.newPage).toHaveBeenCalledWith("Runbook");
  });

  it("does nothing for other or malformed addresses, without throwing", () => {
    const a = actions(true);
    for (const href of ["#kb:%E0%A4%A", "javascript:void(0)", "ftp://x"]) {
      expect(followLink(href, a)).toBe(false);
    }
    expect(a.openPage).not.toHaveBeenCalled();
    expect(a.newPage).not.toHaveBeenCalled();
    expect(a.openLink).not.toHaveBeenCalled();
  });
});
