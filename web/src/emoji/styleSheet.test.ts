import {
  STYLE_ELEMENT_ID,
  applyCustomEmojiCss,
  buildCustomEmojiCss,
  safeImageAddress,
} from "./styleSheet";

afterEach(() => {
  document.head.innerHTML = "";
  document.body.innerHTML = "";
});

describe("the custom emoji style sheet", () => {
  it("draws every known name through one shared rule and one picture rule each", () => {
    const css = buildCustomEmojiCss([
      { name: "shipit", url: "https://cdn.example/shipit.png" },
      { name: "2fast", url: "http://cdn.example/2fast.gif" },
    ]);
    const [shared, ...pictures] = css.split("\n");
    expect(shared).toBe(
      '.pm-emoji-custom[data-emoji="shipit"],.pm-emoji-custom[data-emoji="\\32 fast"]{' +
        "display:inline-block;width:var(--emoji-size,1.375em);height:var(--emoji-size,1.375em);" +
        "vertical-align:-0.3em;background-position:center;background-size:contain;" +
        "background-repeat:no-repeat;color:transparent;overflow:hidden;white-space:nowrap;" +
        "text-indent:2em}",
    );
    expect(pictures).toEqual([
      '.pm-emoji-custom[data-emoji="shipit"]{background-image:url("https://cdn.example/shipit.png")}',
      '.pm-emoji-custom[data-emoji="\\32 fast"]{background-image:url("http://cdn.example/2fast.gif")}',
    ]);
  });

  it("is empty with no custom emoji", () => {
    expect(buildCustomEmojiCss([])).toBe("");
  });

  it.each([
    ["a quote ending the selector", 'x"],body{display:none}/*'],
    ["a brace", "x{}"],
    ["upper case", "ShipIt"],
    ["one letter", "x"],
    ["33 letters", "a".repeat(33)],
    ["a space", "ship it"],
    ["a colon code", ":shipit:"],
  ])("leaves out a name with %s", (_label, name) => {
    expect(buildCustomEmojiCss([{ name, url: "https://cdn.example/x.png" }])).toBe("");
  });

  it.each([
    ["a newline that would end the rule", "https://e.example/a.png\n}body{display:none}"],
    ["a carriage return", "https://e.example/a.png\r"],
    ["a form feed", "https://e.example/\fa.png"],
    ["a NUL", "https://e.example/\u0000a.png"],
    ["a C1 control", "https://e.example/\u0085a.png"],
    ["javascript:", "javascript:alert(1)"],
    ["data:", "data:image/svg+xml,<svg/>"],
    ["a relative path", "/api/emoji/x.png"],
    ["no scheme", "//e.example/x.png"],
    ["a leading space", " https://e.example/x.png"],
  ])("skips an address with %s", (_label, url) => {
    expect(safeImageAddress(url)).toBeNull();
    expect(buildCustomEmojiCss([{ name: "bad", url }])).toBe("");
  });

  it("removes quotes and backslashes from an address, so it can't leave its string", () => {
    expect(safeImageAddress('https://e.example/a".png\\')).toBe("https://e.example/a.png");
    const css = buildCustomEmojiCss([
      { name: "sneaky", url: `https://e.example/a.png");}body{background:red}/*'\\` },
    ]);
    const rule = css.split("\n")[1]!;
    expect(rule).toBe(
      '.pm-emoji-custom[data-emoji="sneaky"]{background-image:url("https://e.example/a.png);}body{background:red}/*")}',
    );
    // Still one string: the only quotes are the two the rule puts there.
    expect(rule.match(/"/g)).toHaveLength(4);
  });

  it("keeps the good emoji when others are hostile", () => {
    const css = buildCustomEmojiCss([
      { name: "ok", url: "https://e.example/ok.png" },
      { name: "bad", url: "javascript:x" },
      { name: "Bad Name", url: "https://e.example/b.png" },
    ]);
    expect(css.split("\n")).toHaveLength(2);
    expect(css).toContain('[data-emoji="ok"]');
    expect(css).not.toContain("bad");
  });

  it("writes one element in the head and leaves a same-id element elsewhere alone", () => {
    const stray = document.createElement("div");
    stray.id = STYLE_ELEMENT_ID;
    document.body.appendChild(stray);
    applyCustomEmojiCss(".a{}");
    applyCustomEmojiCss(".b{}");
    const sheets = document.head.querySelectorAll(`style#${STYLE_ELEMENT_ID}`);
    expect(sheets).toHaveLength(1);
    expect(sheets[0]!.textContent).toBe(".b{}");
    expect(stray.isConnected).toBe(true);
    applyCustomEmojiCss("");
    expect(sheets[0]!.textContent).toBe("");
  });
});
