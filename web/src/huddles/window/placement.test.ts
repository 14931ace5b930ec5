import { describe, expect, it } from "vitest";
import { clampPlacement, defaultPlacement, draggedPlacement, parsePlacement } from "./placement";

const WINDOW = { width: 520, height: 400 };

describe("clampPlacement", () => {
  it.each([
    [
      "inside stays",
      { right: 24, bottom: 300 },
      { width: 1280, height: 800 },
      { right: 24, bottom: 300 },
    ],
    [
      "off the right edge",
      { right: -200, bottom: 300 },
      { width: 1280, height: 800 },
      { right: 16, bottom: 300 },
    ],
    [
      "off the left edge",
      { right: 900, bottom: 300 },
      { width: 1280, height: 800 },
      { right: 744, bottom: 300 },
    ],
    [
      "off the top",
      { right: 24, bottom: 700 },
      { width: 1280, height: 800 },
      { right: 24, bottom: 384 },
    ],
    [
      "off the bottom",
      { right: 24, bottom: -40 },
      { width: 1280, height: 800 },
      { right: 24, bottom: 16 },
    ],
    [
      "exactly at the margins",
      { right: 16, bottom: 384 },
      { width: 1280, height: 800 },
      { right: 16, bottom: 384 },
    ],
    [
      "after the main window shrank",
      { right: 700, bottom: 380 },
      { width: 900, height: 600 },
      { right: 364, bottom: 184 },
    ],
    [
      "a main window smaller than the window",
      { right: 40, bottom: 40 },
      { width: 400, height: 300 },
      { right: 16, bottom: 16 },
    ],
  ])("%s", (_name, at, viewport, expected) => {
    expect(clampPlacement(at, WINDOW, viewport)).toEqual(expected);
  });

  it("uses the window's real size", () => {
    const small = { width: 300, height: 200 };
    expect(
      clampPlacement({ right: 900, bottom: 700 }, small, { width: 1280, height: 800 }),
    ).toEqual({ right: 900, bottom: 584 });
  });
});

describe("defaultPlacement", () => {
  it.each([
    [800, { right: 24, bottom: 328 }],
    [488, { right: 24, bottom: 16 }],
    [300, { right: 24, bottom: 16 }],
  ])("for a %i px high main window", (height, expected) => {
    expect(defaultPlacement(height)).toEqual(expected);
  });
});

describe("parsePlacement", () => {
  it.each([
    ['{"right":30,"bottom":40}', { right: 30, bottom: 40 }],
    ['{"right":-5.5,"bottom":0}', { right: -5.5, bottom: 0 }],
    ['{"right":30}', null],
    ['{"right":"30","bottom":40}', null],
    ['{"right":null,"bottom":40}', null],
    ['{"right":1e999,"bottom":40}', null],
    ["[30,40]", null],
    ["null", null],
    ["not json", null],
    [null, null],
  ])("%s", (raw, expected) => {
    expect(parsePlacement(raw)).toEqual(expected);
  });
});

it("drags by the pointer's movement, measured from the right and bottom", () => {
  expect(
    draggedPlacement({ right: 24, bottom: 300 }, { x: 500, y: 100 }, { x: 450, y: 140 }),
  ).toEqual({
    right: 74,
    bottom: 260,
  });
});
