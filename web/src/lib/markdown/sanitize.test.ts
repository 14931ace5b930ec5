import { setRenderContext } from "./context";
import { renderBody } from "./render";
import { newMark } from "./sanitize";

beforeEach(() =>
  setRenderContext({
    kindOf: (h) => (h === "tomas" ? "human" : null),
    nameOf: (h) => (h === "tomas" ? '<img src=x onerror="alert(1)">Tom' : null),
    meHandle: null,
    room: () => null,
  }),
);
afterEach(() => setRenderContext(null));

describe("HTML written by the author", () => {
  it.each([
    ["a style sheet", "<style>.pm-msg{display:none}</style>\n\nhi", "<p>hi</p>\n"],
    [
      "a style sheet inside SVG",
      "<svg><style>*{color:red}</style><circle r=1 /></svg>",
      '<p><svg><circle r="1"></circle></svg></p>\n',
    ],
    [
      "a form and its controls, keeping their words",
      '<form action="https://evil.example/"><input name="q" value="x"><button formaction="https://e.x/">Send</button><select><option>a</option></select><textarea>t</textarea></form>',
      "Sendat",
    ],
    ["a task box of its own", "<input type=checkbox checked> yes", "<p> yes</p>\n"],
    ["a style attribute", '<div style="position:fixed;inset:0">cover</div>', "<div>cover</div>"],
    [
      "ids and names that clash with the app's",
      '<span id="message-x" name="pm-custom-emoji">clash</span>',
      "<p><span>clash</span></p>\n",
    ],
    [
      "a fake mention",
      '<span class="pm-mention pm-mention--me" data-handle="tomas" data-profile-handle="tomas">@fake</span>',
      "<p><span>@fake</span></p>\n",
    ],
    [
      "a fake room link among other classes",
      '<span class="pm-room-ref plain ws-message-new hljs-keyword" data-room-id="r1" role="link">#fake</span>',
      '<p><span class="plain" role="link">#fake</span></p>\n',
    ],
    ["the modal scrim's class", '<div class="pm-modal-scrim">x</div>', "<div>x</div>"],
    [
      "a fake copy button",
      '<button class="pm-codeblock__copy pm-msgcode__copy">Copy</button>',
      "<p>Copy</p>\n",
    ],
    [
      "a guessed marker attribute",
      '<span data-pm0011223344556677889900aa="" class="pm-mention">guess</span>',
      "<p><span>guess</span></p>\n",
    ],
    [
      "script addresses, in Markdown and in HTML",
      '[click](javascript:alert(1)) <a href="javascript:alert(1)">js</a> <a href="https://ok.example">ok</a>',
      '<p><a>click</a> <a>js</a> <a href="https://ok.example">ok</a></p>\n',
    ],
    [
      "an event handler",
      '<img src="https://x.io/a.png" onerror="alert(1)" alt="pic">',
      '<img src="https://x.io/a.png" alt="pic">',
    ],
    [
      "plain formatting, which stays",
      "<u>under</u> <b>bold</b> <i>it</i> <s>gone</s> <sub>2</sub>",
      "<p><u>under</u> <b>bold</b> <i>it</i> <s>gone</s> <sub>2</sub></p>\n",
    ],
    [
      "display names with markup, which are text",
      "@tomas [Tom](member:tomas)",
      '<p><span class="pm-mention" data-handle="tomas" data-profile-handle="tomas">@&lt;img src=x onerror="alert(1)"&gt;Tom</span> <span class="pm-mention pm-mention--person" data-handle="tomas" data-profile-handle="tomas" role="button" tabindex="0">&lt;img src=x onerror="alert(1)"&gt;Tom</span></p>\n',
    ],
  ])("%s", (_name, markdown, expected) => {
    expect(renderBody(markdown)).toBe(expected);
  });

  it("can't dress up the renderer's own markup around it", () => {
    const div = document.createElement("div");
    div.innerHTML = renderBody(
      '<div class="pm-codeblock" data-language="x" style="color:red">\n\n```ts\nlet a = 1;\n```\n\n</div>',
    );
    const outer = div.firstElementChild!;
    expect(outer.attributes).toHaveLength(0);
    const own = outer.querySelector(".pm-codeblock")!;
    expect(own.getAttribute("data-language")).toBe("ts");
    expect(own.querySelector("button.pm-codeblock__copy")).not.toBeNull();
  });
});

describe("link targets", () => {
  // Anything that isn't a web or mail address or a place in the page would resolve against the program's own scheme.
  it.each([
    ["scheme-relative", "[x](//evil.example/a)"],
    ["backslashes", "<a href='\\\\evil.example'>x</a>"],
    ["slash and backslash", "<a href='/\\evil.example'>x</a>"],
    ["backslash and slash", "<a href='\\/evil.example'>x</a>"],
    ["a tab inside", "<a href='/&#9;/evil.example'>x</a>"],
    ["a newline inside", "<a href='/&#10;/evil.example'>x</a>"],
    ["leading spaces", "<a href='  //evil.example'>x</a>"],
    ["a path", "[x](/settings)"],
    ["a script address with a tab", "<a href='java&#9;script:alert(1)'>x</a>"],
    ["another scheme", "[x](ftp://files.example/a)"],
    ["an SVG link", "<svg><a xlink:href='//evil.example'><text>x</text></a></svg>"],
  ])("%s stays text", (_name, markdown) => {
    const div = document.createElement("div");
    div.innerHTML = renderBody(markdown);
    expect(div.querySelector("[href], [*|href]")).toBeNull();
    expect(div.textContent).toContain("x");
  });

  it.each([
    ["https", "[x](https://ok.example/a)", "https://ok.example/a"],
    ["http in capitals", "<a href='HTTP://ok.example'>x</a>", "HTTP://ok.example"],
    ["mail", "<a href='mailto:desk@ok.example'>x</a>", "mailto:desk@ok.example"],
    ["a bare domain", "ok.example.dev/a", "https://ok.example.dev/a"],
    ["a place in this page", "[x](#top)", "#top"],
  ])("%s stays a link", (_name, markdown, href) => {
    const div = document.createElement("div");
    div.innerHTML = renderBody(markdown);
    expect(div.querySelector("a")?.getAttribute("href")).toBe(href);
  });
});

it("marks the renderer's own markup differently on every render, and leaves no mark behind", () => {
  const marks = new Set([newMark(), newMark(), newMark()]);
  expect(marks.size).toBe(3);
  for (const mark of marks) expect(mark).toMatch(/^data-pm[0-9a-f]{24}$/);
  const html = renderBody(
    "@tomas\n\n```ts\nconst a = 1;\n```\n\n| a |\n|---|\n| b |\n\n- [x] done",
  );
  expect(html).not.toMatch(/data-pm[0-9a-f]/);
});
