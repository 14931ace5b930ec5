import { placeCard } from "./placement";

const view = { width: 1280, height: 800 };

describe("where the card goes", () => {
  it.each([
    // name, anchor, card height, expected
    [
      "right of a short name",
      { left: 100, right: 180, top: 200, width: 80 },
      320,
      { left: 188, top: 192 },
    ],
    [
      "52 px into a wide row",
      { left: 100, right: 700, top: 200, width: 600 },
      320,
      { left: 160, top: 192 },
    ],
    [
      "exactly 240 px wide counts as short",
      { left: 100, right: 340, top: 200, width: 240 },
      320,
      { left: 348, top: 192 },
    ],
    [
      "left of an anchor near the right edge",
      { left: 1000, right: 1100, top: 200, width: 100 },
      320,
      { left: 688, top: 192 },
    ],
    [
      "at least 8 px from the left when neither side fits",
      { left: 200, right: 1000, top: 200, width: 200 },
      320,
      { left: 8, top: 192 },
    ],
    [
      "held below the top edge",
      { left: 100, right: 180, top: 4, width: 80 },
      320,
      { left: 188, top: 8 },
    ],
    [
      "lifted above the bottom edge by its measured height",
      { left: 100, right: 180, top: 760, width: 80 },
      400,
      { left: 188, top: 392 },
    ],
    [
      "taller than the window: pinned to the top",
      { left: 100, right: 180, top: 300, width: 80 },
      900,
      { left: 188, top: 8 },
    ],
  ])("%s", (_case, anchor, height, expected) => {
    expect(placeCard(anchor, view, height)).toEqual(expected);
  });

  it("assumes 320 px of height until measured", () => {
    expect(placeCard({ left: 100, right: 180, top: 790, width: 80 }, view).top).toBe(472);
  });
});
