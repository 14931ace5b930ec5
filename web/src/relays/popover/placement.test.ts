import { placeRelayPopover, RELAY_POPOVER_WIDTH } from "./placement";

const view = { width: 1280, height: 800 };
const anchor = (left: number, top: number, width = 80) => ({ left, right: left + width, top });

describe("where a relay's pop-over goes", () => {
  it.each([
    [
      "room on the right: 8 px right of the element, level with it",
      anchor(100, 300),
      view,
      200,
      { left: 188, top: 300 },
    ],
    [
      "no room on the right: 8 px left of it",
      anchor(1100, 300),
      view,
      200,
      { left: 1100 - 8 - 288, top: 300 },
    ],
    ["exactly room on the right", anchor(900, 300, 76), view, 200, { left: 984, top: 300 }],
    [
      "one pixel short on the right flips left",
      anchor(900, 300, 77),
      view,
      200,
      { left: 604, top: 300 },
    ],
    [
      "no room either side stays 8 px inside the left edge",
      anchor(120, 300, 200),
      { width: 420, height: 800 },
      200,
      { left: 8, top: 300 },
    ],
    [
      "near the bottom it rises to stay 8 px inside",
      anchor(100, 760),
      view,
      200,
      { left: 188, top: 592 },
    ],
    [
      "above the window top it comes down to 8 px",
      anchor(100, -40),
      view,
      200,
      { left: 188, top: 8 },
    ],
    [
      "taller than the window: its top stays 8 px in",
      anchor(100, 300),
      { width: 1280, height: 300 },
      400,
      { left: 188, top: 8 },
    ],
    [
      "tall window: it just lines up with the element",
      anchor(100, 1500),
      { width: 1280, height: 2400 },
      200,
      { left: 188, top: 1500 },
    ],
  ])("%s", (_name, rect, size, height, expected) => {
    const place = placeRelayPopover(rect, size, height);
    expect(place).toEqual(expected);
    expect(place.left).toBeGreaterThanOrEqual(8);
    if (size.width >= RELAY_POPOVER_WIDTH + 16)
      expect(place.left + RELAY_POPOVER_WIDTH).toBeLessThanOrEqual(size.width - 8);
  });
});
