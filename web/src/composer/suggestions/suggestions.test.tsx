import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { writeTone } from "../../emoji";
import { replaceCustomEmoji, resetCustomEmojiForTests } from "../../emoji/customStore";
import { installFixtureList } from "../../emoji/testing";
import type { RoomEntry } from "../../lib/live";
import { Mention, RoomMention } from "../editor/nodes";
import type { MentionMember } from "../types";
import { findQuery } from "./query";
import { rankMembers, rankRooms, roomWord } from "./rank";
import { useSuggestions, type SuggestionSources } from "./useSuggestions";

const person = (handle: string, name: string, offline = false): MentionMember => ({
  id: `m-${handle}`,
  handle,
  name,
  kind: "human",
  offline,
});
const agent = (handle: string, name: string): MentionMember => ({
  id: `a-${handle}`,
  handle,
  name,
  kind: "agent",
});

describe("the query before the cursor", () => {
  it.each([
    // Mentions: after anything but a letter, digit, "_" or "@".
    ["@", { kind: "mention", query: "", index: 0 }],
    ["hi @Nel", { kind: "mention", query: "nel", index: 3 }],
    ["(@ne_l-ka", { kind: "mention", query: "ne_l-ka", index: 1 }],
    ["line\n@x", { kind: "mention", query: "x", index: 5 }],
    ["mail a@b", null],
    ["x_@b", null],
    ["@@b", null],
    ["@nelka ", null],
    [`@${"a".repeat(32)}`, { kind: "mention", query: "a".repeat(32), index: 0 }],
    [`@${"a".repeat(33)}`, null],
    // Rooms: not after a letter, digit, "_", "#", "&", "/", "=" or "?".
    ["see #Gen", { kind: "room", query: "gen", index: 4 }],
    ["#", { kind: "room", query: "", index: 0 }],
    ["(#ops-2", { kind: "room", query: "ops-2", index: 1 }],
    ["c#", null],
    ["##x", null],
    ["&#39", null],
    ["a.com/#top", null],
    ["?x=#y", null],
    ["page?#y", null],
    ["#a_b", null],
    [`#${"r".repeat(40)}`, { kind: "room", query: "r".repeat(40), index: 0 }],
    [`#${"r".repeat(41)}`, null],
    // Emoji: 2 to 32 characters after a space, "(" or the line start.
    [":sm", { kind: "emoji", query: "sm", index: 0 }],
    ["ok :+1", { kind: "emoji", query: "+1", index: 3 }],
    ["(:Tada", { kind: "emoji", query: "tada", index: 1 }],
    ["a\n:ey", { kind: "emoji", query: "ey", index: 2 }],
    [":s", null],
    ["10:30", null],
    ["http://x", null],
    [`:${"e".repeat(33)}`, null],
    ["", null],
  ])("%j → %j", (text, expected) => {
    expect(findQuery(text)).toEqual(expected);
  });

  it("looks back 64 characters and no further", () => {
    const long = "x".repeat(200);
    expect(findQuery(`${long} @ab`)).toEqual({ kind: "mention", query: "ab", index: 201 });
    // The window's edge isn't a line start: the "x" before the ":" still counts.
    expect(findQuery(`${"x".repeat(100)}:smile`)).toBeNull();
    expect(findQuery(`@${"a".repeat(70)}`)).toBeNull();
  });
});

describe("ranking", () => {
  const members = [
    person("zed", "Zed Ahlberg"),
    person("nelka", "Nelka Dev"),
    agent("scout", "Scout"),
    person("anna", "Anna Nel"),
    agent("atlas", "Atlas"),
    person("bo", "Bo"),
  ];

  it.each([
    // Agents first, then people, each by name.
    ["", ["atlas", "scout", "anna", "bo", "nelka", "zed"]],
    // Handle prefix or name containing.
    ["nel", ["anna", "nelka"]],
    ["a", ["atlas", "anna", "nelka", "zed"]],
    ["SC", ["scout"]],
    ["xyz", []],
  ])("%j → %j", (query, expected) => {
    expect(rankMembers(members, query).map((m) => m.handle)).toEqual(expected);
  });

  it("keeps eight at most and follows a changed list", () => {
    const many = Array.from({ length: 20 }, (_, i) => person(`p${i}`, `Person ${i}`));
    expect(rankMembers(many, "p")).toHaveLength(8);
    const next = [...many, agent("pilot", "Pilot")];
    expect(rankMembers(next, "p")[0]!.handle).toBe("pilot");
  });

  it.each([
    [{ people: 25, aliases: true }, "", "channel: notify everyone here (25 people)"],
    [{ people: 25, aliases: true }, "r", "room: notify everyone here (25 people)"],
    [{ people: 25, aliases: true }, "e", "everyone: notify everyone here (25 people)"],
    [{ people: 1, aliases: true }, "HE", "here: notify everyone here (1 person)"],
    [{ people: 25, aliases: false }, "", "room: notify everyone here (25 people)"],
    [{ people: 25, aliases: false }, "he", null],
    [{ people: 25, aliases: true }, "rooms", null],
    [null, "room", null],
  ])("@room with %j and %j → %j", (allowance, query, label) => {
    expect(roomWord(query, allowance)?.label ?? null).toBe(label);
  });

  it("orders rooms: name prefix, then joined, then by name", () => {
    const room = (name: string, joined: boolean): RoomEntry => ({
      id: `r-${name}`,
      name,
      private: false,
      joined,
    });
    const rooms = [
      room("team-design", true),
      room("design", false),
      room("design-crit", true),
      room("redesign", false),
      room("random", true),
    ];
    expect(rankRooms(rooms, "design").map((r) => r.name)).toEqual([
      "design-crit",
      "design",
      "team-design",
      "redesign",
    ]);
  });
});

describe("the list in the editor", () => {
  let editor: Editor;
  beforeEach(() => {
    editor = new Editor({ extensions: [StarterKit, Mention, RoomMention], content: "<p></p>" });
  });
  afterEach(() => editor.destroy());

  const members = [person("nelka", "Nelka Dev"), agent("nemo", "Nemo"), person("bo", "Bo")];
  const rooms: RoomEntry[] = [
    { id: "r1", name: "random", private: false, joined: true },
    { id: "r2", name: "ranch", private: true, joined: false },
  ];
  const sources: SuggestionSources = {
    members,
    rooms,
    roomMention: { people: 25, aliases: false },
  };

  function mount() {
    const hook = renderHook(() => useSuggestions(editor, sources));
    const view = render(<>{hook.result.current.element}</>);
    const refresh = () => view.rerender(<>{hook.result.current.element}</>);
    const type = (text: string) => {
      act(() => void editor.commands.insertContent(text));
      refresh();
    };
    const key = (name: string) => {
      let used = false;
      act(
        () =>
          void (used = hook.result.current.onKeyDown(new KeyboardEvent("keydown", { key: name }))),
      );
      refresh();
      return used;
    };
    return { hook, type, key, refresh };
  }

  // Each entry's name and what follows it (handle, "not joined", emoji name).
  const options = () =>
    screen
      .queryAllByRole("option")
      .map((o) =>
        [...o.querySelectorAll(".pm-suggest__name, .pm-badge, .pm-suggest__detail")]
          .map((part) => part.textContent)
          .join(" "),
      );

  it("lists the @room entry, agents, then people, and Tab picks the highlighted one", () => {
    const { hook, type, key } = mount();
    type("Hi @");
    expect(hook.result.current.open).toBe(true);
    expect(screen.getByText("Mention someone")).toBeTruthy();
    expect(screen.getAllByRole("presentation").map((g) => g.textContent)).toEqual([
      "Agents",
      "People",
    ]);
    type("ne");
    expect(options()).toEqual(["Nemo Agent @nemo", "Nelka Dev @nelka"]);
    // Down, then round the end back to the top, then Up wraps to the end.
    expect(key("ArrowDown")).toBe(true);
    key("ArrowDown");
    key("ArrowUp");
    expect(screen.getByRole("option", { selected: true })).toHaveTextContent("Nelka Dev");
    expect(key("Tab")).toBe(true);
    expect(editor.getJSON().content![0]!.content).toEqual([
      { type: "text", text: "Hi " },
      { type: "mention", attrs: { handle: "nelka", kind: "human", label: "Nelka Dev" } },
      { type: "text", text: " " },
    ]);
    expect(hook.result.current.open).toBe(false);
    expect(key("Enter")).toBe(false);
  });

  it("picks @room and rooms with Enter", () => {
    const { type, key } = mount();
    type("@ro");
    expect(options()).toEqual(["room: notify everyone here (25 people)"]);
    key("Enter");
    type("in #ra");
    expect(screen.getByText("Mention a room")).toBeTruthy();
    expect(options()).toEqual(["random", "ranch not joined"]);
    key("Enter");
    expect(editor.getJSON().content![0]!.content).toEqual([
      { type: "mention", attrs: { handle: "room", kind: "room", label: null } },
      { type: "text", text: " in " },
      { type: "roomMention", attrs: { id: "r1", name: "random", private: false } },
      { type: "text", text: " " },
    ]);
  });

  it("hides on Escape until the query starts somewhere else; resets the highlight on edits", () => {
    const { hook, type, key } = mount();
    type("@n");
    key("ArrowDown");
    type("e");
    expect(screen.getByRole("option", { selected: true })).toHaveTextContent("Nemo");
    expect(key("Escape")).toBe(true);
    expect(hook.result.current.open).toBe(false);
    type("l");
    expect(hook.result.current.open).toBe(false);
    type(" @b");
    expect(hook.result.current.open).toBe(true);
    expect(options()).toEqual(["Bo @bo"]);
  });

  it("stays shut inside code and with a selection", () => {
    const { hook, type } = mount();
    act(() => void editor.commands.setContent("<pre><code></code></pre>"));
    type("@ne");
    expect(hook.result.current.open).toBe(false);
    act(() => void editor.commands.setContent("<p><code>x</code></p>"));
    act(() => void editor.commands.setTextSelection(2));
    type("@ne");
    expect(hook.result.current.open).toBe(false);
    act(() => void editor.commands.setContent("<p>@ne</p>"));
    act(() => void editor.commands.setTextSelection({ from: 1, to: 4 }));
    expect(hook.result.current.open).toBe(false);
  });

  it("offers emoji and inserts the glyph in the user's tone, or a custom code with a space", () => {
    installFixtureList();
    writeTone(2);
    replaceCustomEmoji([{ name: "tada-parrot", url: "https://x.example/p.gif" }]);
    const { type, key } = mount();
    type("nice :tad");
    expect(options()).toEqual([":tada-parrot:", ":tada: party popper"]);
    key("ArrowDown");
    key("Enter");
    type(" :+1");
    key("Tab");
    type(" (:tada-p");
    key("Enter");
    expect(editor.getText()).toBe("nice 🎉 👍🏼 (:tada-parrot: ");
    resetCustomEmojiForTests();
    writeTone(0);
  });

  it("picks with the mouse without taking focus from the editor", () => {
    const { type, refresh } = mount();
    type("@bo");
    const option = screen.getByRole("option");
    const event = fireEvent.mouseDown(option);
    refresh();
    expect(event).toBe(false);
    expect(editor.getText()).toBe("@bo ");
  });
});
