import { placeCard, reactors, whoPhrase, type ReactorLookups } from "./who";

describe("who phrase", () => {
  it.each([
    [[], "No one yet"],
    [["You"], "You"],
    [["Rina"], "Rina"],
    [["You", "Rina"], "You and Rina"],
    [["You", "Rina", "CI"], "You, Rina and 1 other"],
    [["Rina", "Tomás", "Scout", "CI"], "Rina, Tomás and 2 others"],
  ])("%j reads %s", (names, phrase) => {
    expect(whoPhrase(names)).toBe(phrase);
  });

  it("puts the viewer first and relays after members, whatever the order given", () => {
    const look: ReactorLookups = {
      viewerId: "m-me",
      nameOf: (id) => ({ "m-rina": "Rina", "a-scout": "Scout" })[id] ?? "Removed member",
      isAgent: (id) => id.startsWith("a-"),
    };
    const list = reactors(
      { emoji: "👍", memberIds: ["m-rina", "a-scout", "m-me"], relays: [{ id: "r", name: "CI" }] },
      look,
    );
    expect(list.map((p) => [p.name, p.tag])).toEqual([
      ["You", null],
      ["Rina", null],
      ["Scout", "agent"],
      ["CI", "relay"],
    ]);
  });
});

describe("who card placement", () => {
  const view = { width: 1000, height: 800 };
  const card = { width: 200, height: 100 };
  const button = (left: number, top: number, width = 40) => ({
    left,
    top,
    bottom: top + 24,
    width,
  });

  it.each([
    // Room above: 10 px gap over the button, centred on it.
    ["above when it fits", button(480, 400), { top: 290, left: 400, arrow: 100, above: true }],
    // Exactly 10 px gap and 8 px spare still fits above.
    ["above at the limit", button(480, 118), { top: 8, left: 400, arrow: 100, above: true }],
    ["below one pixel short", button(480, 117), { top: 151, left: 400, arrow: 100, above: false }],
    // Near the left edge the card stays 8 px in and the arrow follows the button, 14 px from the edge at most.
    ["kept inside on the left", button(0, 400, 10), { top: 290, left: 8, arrow: 14, above: true }],
    [
      "kept inside on the right",
      button(900, 400),
      { top: 290, left: 792, arrow: 128, above: true },
    ],
    [
      "arrow clamped on the right",
      button(990, 400, 10),
      { top: 290, left: 792, arrow: 186, above: true },
    ],
  ])("%s", (_, box, expected) => {
    expect(placeCard(box, card, view)).toEqual(expected);
  });

  it("below, it is kept 8 px inside the bottom of a short window", () => {
    const place = placeCard(button(480, 50), card, { width: 1000, height: 150 });
    expect(place).toMatchObject({ above: false, top: 42 });
  });
});
