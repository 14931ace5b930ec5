import { installCodeCopyButtons } from "../../app/startup";
import { buildRendererLookups, setRendererLookups, NO_LOOKUPS } from "../live/rendererLookups";
import { member } from "../live/testing";
import type { RoomEntry } from "../live/lookups";
import { setRenderContext, type RenderContext } from "./context";
import { renderBody, renderWithoutMedia, type BodyOptions } from "./render";

const ROOMS: RoomEntry[] = [
  { id: "r-general", name: "general", private: false, joined: true },
  { id: "r-design", name: "design", private: true, joined: true },
  { id: "r-random", name: "random", private: false, joined: false },
  // Two rooms may share a name; the message's own list says which one it meant.
  { id: "r-ops-old", name: "ops", private: false, joined: true },
  { id: "r-ops", name: "ops", private: true, joined: false },
];

const context: RenderContext = {
  kindOf: (h) => ({ nelka: "human", tomas: "human", scout: "agent", here: "human" })[h] ?? null,
  nameOf: (h) => ({ nelka: "Nelka Ward", tomas: "Tomás <b>Berg</b>", here: "Here Bot" })[h] ?? null,
  meHandle: "nelka",
  room: ({ id, name }) =>
    ROOMS.find((r) => r.id === id) ?? ROOMS.find((r) => r.name === name) ?? null,
};

beforeEach(() => setRenderContext(context));
afterEach(() => setRenderContext(null));

/** The inside of the single paragraph a one-line body renders to. */
function inline(text: string, options?: BodyOptions): string {
  const html = renderBody(text, options);
  const m = /^<p>([\s\S]*)<\/p>\n?$/.exec(html);
  if (!m) throw new Error(`not one paragraph: ${html}`);
  return m[1]!;
}

function dom(html: string): HTMLElement {
  const div = document.createElement("div");
  div.innerHTML = html;
  return div;
}

const TOMAS =
  '<span class="pm-mention" data-handle="tomas" data-profile-handle="tomas">@Tomás &lt;b&gt;Berg&lt;/b&gt;</span>';

describe("mentions", () => {
  it.each([
    ["a person, shown by display name", "hi @tomas", `hi ${TOMAS}`],
    ["any letter case", "@TOMAS!", `${TOMAS}!`],
    [
      "an agent, by handle and without a profile link",
      "@Scout look",
      '<span class="pm-mention pm-mention--agent" data-handle="scout">@scout</span> look',
    ],
    [
      "the viewer",
      "@nelka",
      '<span class="pm-mention pm-mention--me" data-handle="nelka" data-profile-handle="nelka">@Nelka Ward</span>',
    ],
    ["a handle nobody has", "@nobody there", "@nobody there"],
    ["after a letter (an e-mail-like word)", "ask@tomas", "ask@tomas"],
    ["after another @", "@@tomas", "@@tomas"],
    ["inside emphasis", "**@tomas**", `<strong>${TOMAS}</strong>`],
    ["inside inline code", "`@tomas`", "<code>@tomas</code>"],
    ["a handle that runs on", "@tomas_b", "@tomas_b"],
  ])("%s", (_name, text, expected) => {
    expect(inline(text)).toBe(expected);
  });

  it("tries mentions before @room, so a member called here keeps the mention", () => {
    expect(inline("@here", { roomMention: true })).toBe(
      '<span class="pm-mention" data-handle="here" data-profile-handle="here">@Here Bot</span>',
    );
  });
});

describe("person links", () => {
  it.each([
    [
      "a person, by current display name",
      "[Tom](member:Tomas)",
      '<span class="pm-mention pm-mention--person" data-handle="tomas" data-profile-handle="tomas" role="button" tabindex="0">Tomás &lt;b&gt;Berg&lt;/b&gt;</span>',
    ],
    [
      "the viewer",
      "[me](member:nelka)",
      '<span class="pm-mention pm-mention--person pm-mention--self" data-handle="nelka" data-profile-handle="nelka" role="button" tabindex="0">Nelka Ward</span>',
    ],
    ["an agent, as plain text", "[Scout](member:scout)", '<span class="pm-person">Scout</span>'],
    [
      "someone unknown, by the written name without escapes and zero-width spaces",
      "[Old \\] Na\u200bme](member:gone)",
      '<span class="pm-person">Old ] Name</span>',
    ],
    [
      "a written name with markup",
      "[<i>x</i>](member:gone)",
      '<span class="pm-person">&lt;i&gt;x&lt;/i&gt;</span>',
    ],
    // An ordinary link then, whose unknown scheme the sanitiser drops.
    ["a name over 80 characters", `[${"a".repeat(81)}](member:tomas)`, `<a>${"a".repeat(81)}</a>`],
  ])("%s", (_name, text, expected) => {
    expect(inline(text)).toBe(expected);
  });
});

describe("@room", () => {
  const ROOM = (word: string) =>
    `<span class="pm-mention pm-mention--room" data-handle="${word.toLowerCase()}" title="Notifies everyone in this room" aria-label="@${word.toLowerCase()}: notifies everyone in this room">@${word}</span>`;

  it.each([
    ["@room", true, `${ROOM("room")}`],
    ["Hey @Everyone, look", true, `Hey ${ROOM("Everyone")}, look`],
    ["@channel @all", true, `${ROOM("channel")} ${ROOM("all")}`],
    ["@room", false, "@room"],
    [
      "@ROOM in a message the server didn't honour",
      false,
      "@ROOM in a message the server didn't honour",
    ],
    ["@rooms", true, "@rooms"],
    ["@room-1", true, "@room-1"],
    ["x.@room", true, "x.@room"],
    ["a+@room", true, "a+@room"],
    ["write to desk@room.dev", true, 'write to <a href="mailto:desk@room.dev">desk@room.dev</a>'],
  ])("%s (honoured: %s)", (text, roomMention, expected) => {
    expect(inline(text, { roomMention })).toBe(expected);
  });

  it("is off again for the next message", () => {
    renderBody("@room", { roomMention: true });
    expect(inline("@room")).toBe("@room");
  });
});

describe("room references", () => {
  it.each([
    [
      "a public room",
      "#general",
      {},
      '<span class="pm-room-ref" data-room-id="r-general" role="link" tabindex="0" aria-label="Room general"><span class="pm-room-ref__hash">#</span>general</span>',
    ],
    [
      "a private room, without the #",
      "#Design",
      {},
      '<span class="pm-room-ref pm-room-ref--private" data-room-id="r-design" role="link" tabindex="0" aria-label="Private room design">design</span>',
    ],
    [
      "a room the viewer isn't in",
      "see #random.",
      {},
      'see <span class="pm-room-ref" data-room-id="r-random" role="link" tabindex="0" aria-label="Room random, not joined"><span class="pm-room-ref__hash">#</span>random</span>.',
    ],
    [
      "the room the message's own list resolved",
      "#ops",
      { rooms: [{ id: "r-ops", name: "OPS" }] },
      '<span class="pm-room-ref pm-room-ref--private" data-room-id="r-ops" role="link" tabindex="0" aria-label="Private room ops, not joined">ops</span>',
    ],
    ["an unknown room", "#nowhere", {}, "#nowhere"],
    ["after a letter", "issue#general", {}, "issue#general"],
    ["after =", "page=#general", {}, "page=#general"],
    ["followed by _", "#general_old", {}, "#general_old"],
  ])("%s", (_name, text, options: BodyOptions, expected) => {
    expect(inline(text, options)).toBe(expected);
  });

  it("forgets the message's rooms after the render", () => {
    renderBody("#ops", { rooms: [{ id: "r-ops", name: "ops" }] });
    expect(
      dom(renderBody("#ops")).querySelector("[data-room-id]")?.getAttribute("data-room-id"),
    ).toBe("r-ops-old");
  });
});

describe("bare links", () => {
  const a = (href: string, text = href) => `<a href="${href}">${text}</a>`;

  it.each([
    [
      "a .dev domain with a path ending a sentence",
      "See docs.example.dev/start.",
      `See ${a("https://docs.example.dev/start", "docs.example.dev/start")}.`,
    ],
    [
      "the same inside parentheses",
      "(docs.example.dev/start)",
      `(${a("https://docs.example.dev/start", "docs.example.dev/start")})`,
    ],
    [
      "parentheses that belong to the path",
      "en.wiki.org/a_(b)",
      a("https://en.wiki.org/a_(b)", "en.wiki.org/a_(b)"),
    ],
    ["a file name", "open notes.txt now", "open notes.txt now"],
    ["a trailing slash that was written", "x.io/", a("https://x.io/", "x.io/")],
    ["the fragment left out of the address", "x.io/a#top", a("https://x.io/a", "x.io/a#top")],
    [
      "www and query",
      "www.Example.com?q=1!",
      `${a("https://www.example.com/?q=1", "www.Example.com?q=1")}!`,
    ],
    ["a longer top-level domain that isn't listed", "example.community", "example.community"],
    ["after @", "me@example.com", a("mailto:me@example.com", "me@example.com")],
    ["after a slash", "a/example.com", "a/example.com"],
    ["with quotes around", '"example.com"', `"${a("https://example.com", "example.com")}"`],
    [
      "a link's own text",
      "[example.com](https://example.org)",
      a("https://example.org", "example.com"),
    ],
  ])("%s", (_name, text, expected) => {
    expect(inline(text)).toBe(expected);
  });
});

describe("custom emoji", () => {
  it.each([
    [
      ":party-parrot:",
      '<span class="pm-emoji-custom" data-emoji="party-parrot" title=":party-parrot:">:party-parrot:</span>',
    ],
    [":Party:", ":Party:"],
    [":x:", ":x:"],
  ])("%s", (text, expected) => {
    expect(inline(text)).toBe(expected);
  });
});

describe("code blocks", () => {
  function block(markdown: string) {
    const root = dom(renderBody(markdown));
    const div = root.querySelector<HTMLElement>(".pm-codeblock")!;
    const code = div.querySelector("pre > code")!;
    return {
      language: div.dataset.language,
      label: div.querySelector(".pm-msgcode__lang")!.textContent,
      codeClass: code.className,
      highlighted: code.querySelector("[class^=hljs-]") !== null,
      text: code.textContent,
    };
  }

  it.each([
    [
      "an alias of the table",
      "```tsx\nconst a: number = 1;\n```",
      { language: "ts", label: "TypeScript", codeClass: "hljs language-tsx", highlighted: true },
    ],
    [
      "an id in capitals, with more words after it",
      "```PYTHON title=x\ndef f(): return 1\n```",
      { language: "python", label: "Python", codeClass: "hljs language-PYTHON", highlighted: true },
    ],
    [
      "a word outside the table",
      "```cobol\nMOVE A TO B.\n```",
      { language: "cobol", label: "cobol", codeClass: "hljs language-cobol", highlighted: false },
    ],
    [
      "plain text by name",
      "```text\nlet x = 1; // not code\n```",
      { language: "", label: "Plain text", codeClass: "hljs language-text", highlighted: false },
    ],
    [
      "11 characters without a word",
      "```\nlet x = 1;\n```",
      { language: "", label: "Plain text", codeClass: "hljs", highlighted: false },
    ],
    [
      "a guessed language",
      '```\npackage main\n\nimport "fmt"\n\nfunc main() {\n\tfmt.Println("hi")\n}\n```',
      { language: "go", label: "Go", codeClass: "hljs", highlighted: true },
    ],
    [
      "an indented block",
      "    SELECT id, name FROM users WHERE id = 1 ORDER BY name;",
      { language: "sql", label: "SQL", codeClass: "hljs", highlighted: true },
    ],
  ])("%s", (_name, markdown, expected) => {
    expect(block(markdown)).toMatchObject(expected);
  });

  it("keeps the code as written, without its last newline", () => {
    const code = "if (a < b && c > \"d\") {\n  x = '&amp;';\n}";
    for (const fence of ["```js", "```", "```cobol"]) {
      expect(block(`${fence}\n${code}\n\n\`\`\``).text).toBe(`${code}\n`);
      expect(block(`${fence}\n${code}\n\`\`\``).text).toBe(code);
    }
  });

  it("escapes a hostile language word", () => {
    const root = dom(renderBody('```x"><img/src=x>\nhi\n```'));
    expect(root.querySelector("img")).toBeNull();
    expect(root.querySelector(".pm-msgcode__lang")!.textContent).toBe('x"><img/src=x>');
  });

  it("has a copy button that the page's handler serves", async () => {
    vi.useFakeTimers();
    const copy = vi.fn(() => true);
    const uninstall = installCodeCopyButtons(document, copy);
    try {
      document.body.innerHTML = renderBody("```ts\nconst a = 1;\n```");
      const button = document.querySelector<HTMLButtonElement>(".pm-codeblock__copy")!;
      expect(button).toHaveAccessibleName("Copy code");
      expect(button.type).toBe("button");
      button.click();
      await vi.advanceTimersByTimeAsync(0);
      expect(copy).toHaveBeenCalledWith("const a = 1;");
      expect(button).toHaveTextContent("Copied");
      expect(button.querySelector(".pm-codeblock__icon")).not.toBeNull();
    } finally {
      uninstall();
      vi.useRealTimers();
      document.body.innerHTML = "";
    }
  });
});

describe("tables and lists", () => {
  it("wraps a table and renders its cells' inline syntax", () => {
    const root = dom(renderBody("| who | where |\n|---|---|\n| @tomas | #general |"));
    const wrap = root.querySelector(".pm-table-wrap")!;
    expect(wrap.firstElementChild?.tagName).toBe("TABLE");
    expect(wrap.querySelector("td .pm-mention")).toHaveTextContent("@Tomás <b>Berg</b>");
    expect(wrap.querySelector("td .pm-room-ref")).not.toBeNull();
  });

  it("keeps task-list boxes, which can't be changed", () => {
    const boxes = dom(renderBody("- [x] done\n- [ ] to do")).querySelectorAll("input");
    expect([...boxes].map((b) => [b.type, b.checked, b.disabled])).toEqual([
      ["checkbox", true, true],
      ["checkbox", false, true],
    ]);
  });

  it("breaks lines where the author did", () => {
    expect(inline("one\ntwo")).toBe("one<br>two");
  });
});

describe("the rendering context", () => {
  afterEach(() => setRendererLookups(NO_LOOKUPS));

  it("follows the live workspace's look-ups when nothing else is set", () => {
    setRenderContext(null);
    setRendererLookups(
      buildRendererLookups(
        [
          member({ id: "m1", handle: "Ada", displayName: "Ada Quist" }),
          member({ id: "m2", handle: "pip", kind: "agent" }),
        ],
        "ada",
        ROOMS,
      ),
    );
    const root = dom(renderBody("@ada @pip #random [x](member:ada)"));
    expect(
      [...root.querySelectorAll("span[class]")].map((s) => [s.className, s.textContent]),
    ).toEqual([
      ["pm-mention pm-mention--me", "@Ada Quist"],
      ["pm-mention pm-mention--agent", "@pip"],
      ["pm-room-ref", "#random"],
      ["pm-room-ref__hash", "#"],
      ["pm-mention pm-mention--person pm-mention--self", "Ada Quist"],
    ]);
  });

  it("works with onboarding's reduced context", () => {
    setRenderContext({ kindOf: (h) => (h === "scout" ? "agent" : null), meHandle: "ada" });
    expect(inline("@scout #general [Ada](member:ada)")).toBe(
      '<span class="pm-mention pm-mention--agent" data-handle="scout">@scout</span> #general <span class="pm-person">Ada</span>',
    );
  });

  it("shows the text and resets the message's rooms and @room when a look-up fails", () => {
    let fail = true;
    setRenderContext({
      ...context,
      kindOf: (h) => {
        if (fail) throw new Error("store gone");
        return context.kindOf(h);
      },
    });
    expect(
      renderBody("<b>hi</b> @tomas @room", {
        roomMention: true,
        rooms: [{ id: "r-ops", name: "ops" }],
      }),
    ).toBe("<p>&lt;b&gt;hi&lt;/b&gt; @tomas @room</p>");
    fail = false;
    expect(inline("@room #ops")).toContain(
      '@room <span class="pm-room-ref" data-room-id="r-ops-old"',
    );
  });
});

describe("without media", () => {
  it("drops pictures, players and frames but keeps text and code", () => {
    const root = dom(
      renderWithoutMedia(
        '![cat](https://x.io/cat.png) <video src="a.mp4"></video><iframe src="https://x.io"></iframe><svg><circle/></svg><object data="x"></object>\n\n```ts\nconst a = 1;\n```\n\n@tomas',
      ),
    );
    expect(
      root.querySelector("img, picture, video, audio, source, iframe, svg, object, embed"),
    ).toBeNull();
    expect(root.querySelector(".pm-codeblock__copy .pm-codeblock__icon")).not.toBeNull();
    expect(root.querySelector(".pm-mention")).toHaveTextContent("@Tomás <b>Berg</b>");
  });

  it("has no @room or message rooms", () => {
    expect(renderWithoutMedia("@room #ops")).not.toContain("pm-mention--room");
    expect(renderWithoutMedia("#ops")).toContain('data-room-id="r-ops-old"');
  });
});
