// @vitest-environment node
import { describe, expect, it } from "vitest";
import { cardHasContent } from "../rules";
import type { MessageRecord } from "../types";
import {
  cardShows,
  countParts,
  eventFromBlock,
  eventFromCard,
  eventIcon,
  metaChip,
  plainTitle,
  relayExtraLinks,
  showsCardAsEvent,
  titleParts,
  toneStyle,
  webUrl,
} from "./logic";

type Card = Record<string, unknown>;
const asCard = (card: Card) => card as NonNullable<MessageRecord["card"]>;

describe("a relay card as an event", () => {
  it.each<[string, Card, string]>([
    [
      "the state's tone first",
      { state: { label: "Open", tone: "success" }, tone: "danger" },
      "success",
    ],
    [
      "the card's tone without a state tone",
      { state: { label: "Open" }, tone: "warning" },
      "warning",
    ],
    [
      "the card's tone when the state's is unknown",
      { state: { label: "x", tone: "ok" }, tone: "merged" },
      "merged",
    ],
    ["neutral without either", { eyebrow: "acme/web" }, "neutral"],
    ["neutral for a tone cards don't take", { tone: "tip", body: "b" }, "neutral"],
    ["neutral for a hostile tone", { tone: "info pm-modal-scrim", body: "b" }, "neutral"],
  ])("takes %s", (_, card, tone) => {
    expect(eventFromCard(asCard(card)).tone).toBe(tone);
  });

  it.each<[string, Card, { title: string; source: string }]>([
    [
      "title and eyebrow",
      { title: "Fix login", eyebrow: "acme/web · issue #4" },
      { title: "Fix login", source: "acme/web · issue #4" },
    ],
    [
      "eyebrow alone as the title, with no source",
      { eyebrow: "acme/web" },
      { title: "acme/web", source: "" },
    ],
    ["neither", { body: "Something moved" }, { title: "Update", source: "" }],
  ])("names it from %s", (_, card, want) => {
    const event = eventFromCard(asCard(card));
    expect({ title: event.title, source: event.source }).toEqual(want);
  });

  it("carries the state, meta, body, items, code as log and only a web address", () => {
    const event = eventFromCard(
      asCard({
        icon: "deploy",
        title: "Deploy",
        url: "javascript:alert(1)",
        state: { label: "Live", tone: "success" },
        meta: ["by ana", { text: "main → prod", code: true }, null, 7],
        body: "Shipped",
        items: [
          { label: "abc123", url: "https://x.test/c/abc123", text: "Fix" },
          { label: "x", url: "mailto:a@b.c" },
        ],
        code: "line 1\nline 2",
      }),
    );
    expect(event).toMatchObject({
      icon: "deploy",
      url: null,
      status: { label: "Live", tone: "success" },
      meta: [
        { text: "by ana", code: false },
        { text: "main → prod", code: true },
        { text: "7", code: false },
      ],
      body: "Shipped",
      items: [
        { label: "abc123", url: "https://x.test/c/abc123", text: "Fix" },
        { label: "x", url: null, text: "" },
      ],
      log: "line 1\nline 2",
    });
  });

  it("reads an event block's fields, dropping a status without a label", () => {
    const event = eventFromBlock({
      type: "event",
      title: 5,
      status: { tone: "danger" },
      url: "https://github.test/acme/web/pull/12",
      files: [{ path: "a.ts" }, "junk"],
    });
    expect(event).toMatchObject({
      title: "5",
      tone: "neutral",
      status: null,
      url: "https://github.test/acme/web/pull/12",
      files: [{ path: "a.ts" }],
    });
  });
});

describe("which cards read as events", () => {
  const relay = (fields: Partial<MessageRecord>) =>
    ({ id: "m", roomId: "r", bot: { kind: "github" }, ...fields }) as MessageRecord;
  it.each<[string, MessageRecord, string | undefined, boolean]>([
    ["a relay's card with content", relay({ card: { eyebrow: "acme/web" } }), undefined, true],
    ["a relay member's card", relay({ bot: null, card: { body: "x" } }), "relay", true],
    ["a person's card", relay({ bot: null, card: { body: "x" } }), "human", false],
    ["a card with only a title", relay({ card: { title: "Hi" } }), undefined, false],
    [
      "a card beside an event block",
      relay({ card: { body: "x" }, blocks: [{ type: "event" }] }),
      undefined,
      false,
    ],
    ["no card", relay({}), undefined, false],
  ])("%s", (_, message, authorKind, want) => {
    expect(showsCardAsEvent(message, authorKind)).toBe(want);
  });

  it.each<[Card | null, boolean]>([
    [null, false],
    [{ title: "Only a title", fields: [{ title: "a", value: "b" }] }, false],
    [{ eyebrow: "acme" }, true],
    [{ state: { label: "Open" } }, true],
    [{ meta: [] }, false],
    [{ meta: ["x"] }, true],
    [{ body: "" }, false],
    [{ body: "text" }, true],
    [{ items: [] }, false],
    [{ items: [{ label: "a" }] }, true],
    [{ code: "make" }, true],
  ])("card %j has content: %s", (card, want) => {
    expect(cardHasContent(card && asCard(card))).toBe(want);
  });

  it.each<[Card, boolean]>([
    [{ tone: "info" }, false],
    [{ title: "Weekly" }, true],
    [{ context: "via CI" }, true],
    [{ fields: [{}, null] }, false],
    [{ fields: [{ title: "Region", value: "eu" }] }, true],
    [{ links: [{ label: "Run", url: "javascript:alert(1)" }] }, false],
    [{ links: [{ label: "Docs", url: "https://docs.test" }] }, true],
    [{ body: "text" }, true],
  ])("card %j draws something outside an event: %s", (card, want) => {
    expect(cardShows(asCard(card))).toBe(want);
  });

  it("keeps the card's links other than its own and Open on GitHub, web ones only", () => {
    const links = relayExtraLinks({
      url: "https://github.test/acme/web/pull/12",
      links: [
        { label: "Pull request", url: "https://github.test/acme/web/pull/12" },
        { label: "OPEN ON GITHUB", url: "https://github.test/acme/web" },
        { label: "Build log", url: "https://ci.test/run/9" },
        { label: "Mail", url: "mailto:team@acme.test" },
        { label: "Run", url: "javascript:alert(1)" },
        { url: "http://status.test/" },
      ],
    });
    expect(links).toEqual([
      { label: "Build log", url: "https://ci.test/run/9" },
      { label: "http://status.test/", url: "http://status.test/" },
    ]);
  });

  it.each([
    ["https://a.test/x", "https://a.test/x"],
    [" http://a.test ", "http://a.test/"],
    ["HTTPS://A.TEST/", "https://a.test/"],
    ["mailto:a@b.c", null],
    ["javascript:alert(1)", null],
    ["/relative/path", null],
    ["", null],
    [42, null],
  ])("web address of %j is %j", (value, want) => {
    expect(webUrl(value)).toBe(want);
  });
});

describe("title code parts", () => {
  const c = (text: string) => ({ text, code: true });
  const p = (text: string) => ({ text, code: false });
  it.each([
    [
      "backquotes",
      "Fix `parseDate` in `lib/dates`",
      "acme/web · issue #3",
      [p("Fix "), c("parseDate"), p(" in "), c("lib/dates")],
    ],
    ["an unmatched backquote", "Use `a` and `b", "", [p("Use "), c("a"), p(" and `b")]],
    ["a lone backquote", "It's a ` tick", "", [p("It's a ` tick")]],
    [
      "backquotes before the push rule",
      "pushed `x` to main",
      "acme/web · push",
      [p("pushed "), c("x"), p(" to main")],
    ],
    [
      "a created branch's one-word title",
      "feature/login",
      "acme/web · branch created",
      [c("feature/login")],
    ],
    ["a deleted branch's one-word title", "old", "acme/web · Branch deleted", [c("old")]],
    [
      "a created branch's longer title",
      "feature login",
      "acme/web · branch created",
      [p("feature login")],
    ],
    ["a one-word title elsewhere", "v1.2", "acme/web · release", [p("v1.2")]],
    [
      "a push, after the last ' to '",
      "pushed 3 new commits to main",
      "acme/web · push",
      [p("pushed 3 new commits to "), c("main")],
    ],
    [
      "a push with two ' to '",
      "moved to docs to release/1.2",
      "acme/web · push",
      [p("moved to docs to "), c("release/1.2")],
    ],
    ["a push without ' to '", "force-pushed main", "acme/web · push", [p("force-pushed main")]],
    [
      "' to ' outside a push",
      "pushed 3 commits to main",
      "acme/web · pull request #2",
      [p("pushed 3 commits to main")],
    ],
  ])("%s", (_, title, source, want) => {
    expect(titleParts(title, source)).toEqual(want);
  });

  it("titles a link without backquotes", () => {
    expect(plainTitle("Fix `a` and `b`")).toBe("Fix a and b");
  });
});

describe("meta chips", () => {
  it.each([
    [
      { text: "feature/x → main", code: true },
      { kind: "branches", from: "feature/x", to: "main" },
    ],
    [
      { text: "v1.2.0", code: true },
      { kind: "code", text: "v1.2.0" },
    ],
    [
      { text: "feature/x → main", code: false },
      { kind: "plain", parts: [{ text: "feature/x → main" }] },
    ],
  ])("%j", (meta, want) => {
    expect(metaChip(meta)).toEqual(want);
  });

  it.each([
    ["+12 -3", [{ text: "+12", mark: "add" }, { text: " " }, { text: "−3", mark: "del" }]],
    ["−5 lines", [{ text: "−5", mark: "del" }, { text: " lines" }]],
    ["in 4 files", [{ text: "in 4 files" }]],
    ["a-3 +x 2+2", [{ text: "a-3 +x 2+2" }]],
    ["by ana +1", [{ text: "by ana " }, { text: "+1", mark: "add" }]],
  ])("counts in %j", (text, want) => {
    expect(countParts(text)).toEqual(want);
  });
});

describe("tables", () => {
  it.each([
    ["neutral", "off"],
    ["note", "off"],
    ["info", "info"],
    ["tip", "merged"],
    ["success", "ok"],
    ["danger", "bad"],
    ["warning", "wait"],
    ["merged", "merged"],
    ["purple", "off"],
    ["constructor", "off"],
    [undefined, "off"],
  ])("tone %s is styled %s", (tone, style) => {
    expect(toneStyle(tone)).toBe(style);
  });

  it.each([
    ["pull", "git-pull-request"],
    ["release", "tag"],
    ["run", "workflow"],
    ["review", "message-square-reply"],
    ["person", "user"],
    ["info", "info"],
    ["rocket", "circle-dot"],
    ["toString", "circle-dot"],
    [null, "circle-dot"],
  ])("icon %s draws %s", (name, icon) => {
    expect(eventIcon(name)).toBe(icon);
  });
});
