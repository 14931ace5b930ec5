import { isAllowedHref, linkAddress } from "./links";
import { makeEditor } from "./testing";
import { markdownToHtml } from "./paste";
import { toMarkdown } from "./serialize";

describe("isAllowedHref", () => {
  it.each([
    ["https://x.com/a", true],
    ["HTTP://x.com", true],
    ["mailto:me@x.io", true],
    ["x.com/path", true],
    ["www.x.com", true],
    ["javascript:alert(1)", false],
    ["  JavaScript:alert(1)", false],
    ["java\tscript:alert(1)", false],
    ["javascript:1", false],
    ["data:text/html,<script>alert(1)</script>", false],
    ["file:///etc/passwd", false],
    ["ftp://x.com", false],
    ["vbscript:x", false],
    ["", false],
    [null, false],
  ])("%j → %s", (href, allowed) => {
    expect(isAllowedHref(href)).toBe(allowed);
  });
});

describe("linkAddress", () => {
  it.each([
    ["me@x.io", { ok: true, href: "mailto:me@x.io" }],
    ["https://x.com/a b", { ok: true, href: "https://x.com/a b" }],
    ["http://x.com", { ok: true, href: "http://x.com" }],
    ["mailto:a@b.co", { ok: true, href: "mailto:a@b.co" }],
    ["x.com/docs", { ok: true, href: "https://x.com/docs" }],
    ["  localhost:3000/x  ", { ok: true, href: "https://localhost:3000/x" }],
    ["ftp://x", { ok: false, error: "Links start with http, https or mailto." }],
    ["javascript:alert(1)", { ok: false, error: "Links start with http, https or mailto." }],
    ["   ", { ok: false, error: "Paste or type the link." }],
    ["two words", { ok: false, error: "That doesn't look like a link." }],
  ])("%j", (input, expected) => {
    expect(linkAddress(input)).toEqual(expected);
  });
});

describe("links loaded from HTML", () => {
  it("keeps safe links and leaves the text of hostile ones as plain text", () => {
    const editor = makeEditor(
      '<p><a href="https://ok.io" target="_blank" class="x">ok</a> ' +
        '<a href="javascript:alert(1)">js</a> <a href="data:text/html,x">data</a> ' +
        '<a href="file:///etc/passwd">file</a></p>',
    );
    expect(toMarkdown(editor.state.doc)).toBe("[ok](https://ok.io) js data file");
    const a = editor.view.dom.querySelector("a")!;
    expect(a.getAttribute("rel")).toBe("noopener noreferrer");
    expect(editor.view.dom.querySelectorAll("a")).toHaveLength(1);
    editor.destroy();
  });

  it("opens a draft with hostile links as plain text", () => {
    const draft =
      "[js](javascript:alert(1)) [f](file:///etc/passwd) [d](data:text/html,x) [ok](https://ok.io)";
    const editor = makeEditor(markdownToHtml(draft));
    expect(toMarkdown(editor.state.doc)).toBe("js f d [ok](https://ok.io)");
    editor.destroy();
  });
});
