// @vitest-environment node
import { mentionsHandle } from "./mentions";
import { clipSnippet, cut, messageSnippet, plainText } from "./text";
import { message } from "./testing";

describe("mentionsHandle", () => {
  it.each([
    ["@nelka", true],
    ["hi @Nelka, look", true],
    ["(@nelka)", true],
    ["@nelka.", true],
    ["@NELKA!", true],
    ["@nelka-dev", false],
    ["mail@nelka", false],
    ["@@nelka", false],
    ["_@nelka", false],
    ["@nelka_2", false],
    ["@nelkas", false],
    ["émile@nelka", false],
    ["", false],
  ])("%j mentions nelka: %s", (text, expected) => {
    expect(mentionsHandle(text, "nelka")).toBe(expected);
  });

  it("treats the handle as text, not a pattern", () => {
    expect(mentionsHandle("@a.b", "a.b")).toBe(true);
    expect(mentionsHandle("@axb", "a.b")).toBe(false);
  });

  it("never matches an empty handle", () => {
    expect(mentionsHandle("@ hello", "")).toBe(false);
  });
});

describe("plainText", () => {
  it.each([
    ["**bold** and _it_ and ~~gone~~", "bold and it and gone"],
    ["use `npm ci` first", "use npm ci first"],
    ["see [the docs](https://x.example) now", "see the docs now"],
    ["# Title\n> quoted\n- one\n- two", "Title quoted one two"],
    ["before\n```ts\nconst x = 1;\n```\nafter", "before after"],
    ["open fence\n```\nnever closed", "open fence"],
    ["snake_case_name stays", "snake_case_name stays"],
    ["2 * 3 * 4", "2 * 3 * 4"],
    ["  lots   of\n\n space  ", "lots of space"],
  ])("%j becomes %j", (markdown, text) => {
    expect(plainText(markdown)).toBe(text);
  });
});

describe("message snippets", () => {
  it("cuts by characters the reader sees", () => {
    expect(cut("👍".repeat(200), 180)).toBe("👍".repeat(180));
    expect(cut("short", 180)).toBe("short");
  });

  it.each([
    [{ kind: "audio_clip", durationMs: 65_400 }, "🎙 Voice message 1:05"],
    [{ kind: "video_clip", durationMs: 3_723_000 }, "🎬 Video message 1:02:03"],
  ])("names a clip %j", (clip, text) => {
    expect(clipSnippet(clip)).toBe(text);
  });

  it.each([
    [{ body: "", attachments: [{ name: "a.pdf" }] }, "a.pdf"],
    [{ body: "", attachments: [{ name: "a.pdf" }, { name: "b.png" }] }, "a.pdf and 1 more file"],
    [
      { body: "", attachments: [{ name: "a" }, { name: "b" }, { name: "c" }] },
      "a and 2 more files",
    ],
    [{ body: "see this", attachments: [{ name: "a.pdf" }] }, "see this"],
    [
      {
        body: "",
        attachments: [{ name: "v.mp4", clip: { kind: "video_clip", durationMs: 5000 } }],
      },
      "🎬 Video message 0:05",
    ],
    [
      { body: "x", app: { card: "publish_request", status: "open", appName: "Budget" } },
      "Budget is ready to publish · Preview it, then publish or decline.",
    ],
    [{ body: "x", app: { card: "publish_request", status: "published" } }, "x"],
  ])("%j reads %j", (fields, text) => {
    expect(messageSnippet(message({ roomId: "r", ...fields }))).toBe(text);
  });
});
