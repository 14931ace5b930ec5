import { describe, expect, it } from "vitest";
import { MIN_EXTENT, bounds, hitTest, moveBy, resize, snapAngle, squareCorner } from "./geometry";
import { transformPoints, type Kind, type Stroke } from "./model";

const stroke = (kind: Kind, points: number[], extra: Partial<Stroke> = {}): Stroke => ({
  id: `${kind}${points.join("_")}`,
  by: "ann",
  kind,
  color: 0,
  size: 24,
  points,
  done: true,
  endedAt: 0,
  rev: 0,
  ...extra,
});

describe("hitTest", () => {
  const rect = stroke("rect", [1_000, 1_000, 3_000, 3_000]);
  const text = stroke("text", [6_000, 6_000], { text: "ab\ncd", size: 48 });
  const line = stroke("line", [0, 9_000, 2_000, 9_000]);
  const all = [rect, text, line];

  it.each([
    ["a rectangle's side", 2_000, 1_010, rect],
    ["inside a rectangle, away from its sides", 2_000, 2_000, null],
    ["a line between its points", 1_000, 9_005, line],
    ["text inside its box", 6_100, 6_500, text],
    ["text beyond its box and the tolerance", 6_500, 6_000, null],
  ])("%s", (_name, x, y, hit) => {
    expect(hitTest(all, x, y, 20, 1.6)).toBe(hit);
  });

  it("prefers the topmost stroke", () => {
    const over = stroke("rect", [1_000, 1_000, 3_000, 3_000], { id: "over" });
    expect(hitTest([rect, over], 1_000, 2_000, 20, 1.6)).toBe(over);
  });
});

describe("snapping", () => {
  it("turns lines to 15° steps on screen, keeping the length", () => {
    // 10° on a square board snaps to 15°.
    const angle = (10 * Math.PI) / 180;
    const end = snapAngle(0, 0, 1_000 * Math.cos(angle), 1_000 * Math.sin(angle), 1);
    expect(Math.atan2(end.y, end.x)).toBeCloseTo(Math.PI / 12, 2);
    expect(Math.hypot(end.x, end.y)).toBeCloseTo(1_000, -1);
    // Flat stays flat on a wide board.
    expect(snapAngle(100, 500, 900, 520, 1.6)).toEqual({ x: 900, y: 500 });
  });

  it("makes squares square on screen", () => {
    // On a 16:10 board a square is 1.6 times as many units down as across.
    expect(squareCorner(0, 0, 1_000, 200, 1.6)).toEqual({ x: 1_000, y: 1_600 });
  });
});

describe("moving and resizing", () => {
  it("keeps a moved stroke on the board", () => {
    const line = stroke("line", [9_000, 100, 9_500, 500]);
    expect(moveBy(line, line, 2_000, -300, 1)).toEqual({ p: [9_500, 0, 10_000, 400] });
    const pen = stroke("pen", [100, 100, 200, 200]);
    expect(moveBy(pen, pen, -500, 50, 1)).toEqual({ m: [1, 1, -100, 50] });
  });

  it("scales a pen stroke about the opposite corner", () => {
    const pen = stroke("pen", [1_000, 1_000, 2_000, 2_000]);
    const placement = resize(pen, "se", 3_000, 1_500, false, 1) as {
      m: [number, number, number, number];
    };
    expect(placement.m).toEqual([2, 0.5, -1_000, 500]);
    expect(transformPoints(pen.points, placement.m)).toEqual([1_000, 1_000, 3_000, 1_500]);
  });

  it("keeps at least 40 units when shrunk and keeps scales within 0.02..50", () => {
    const pen = stroke("pen", [1_000, 1_000, 2_000, 2_000]);
    const small = resize(pen, "se", 1_000, 1_001, false, 1) as {
      m: [number, number, number, number];
    };
    const b = bounds({ ...pen, points: transformPoints(pen.points, small.m) }, 1);
    expect([b.x1 - b.x0, b.y1 - b.y0]).toEqual([MIN_EXTENT, MIN_EXTENT]);
    const tiny = stroke("pen", [0, 0, 10_000, 10_000], {
      base: [0, 0, 10_000, 10_000],
      m: [0.02, 0.02, 0, 0],
      points: [0, 0, 200, 200],
    });
    const floor = resize(tiny, "se", 0, 0, false, 1) as { m: number[] };
    expect(floor.m[0]).toBeGreaterThanOrEqual(0.02);
    const dot = stroke("pen", [5_000, 5_000, 5_001, 5_001]);
    const huge = resize(dot, "se", 10_000, 10_000, true, 1) as { m: number[] };
    expect(huge.m.slice(0, 2)).toEqual([50, 50]);
  });

  it("keeps the opposite corner of a rectangle and doesn't resize text", () => {
    const rect = stroke("rect", [1_000, 1_000, 2_000, 2_000]);
    expect(resize(rect, "nw", 500, 1_500, false, 1)).toEqual({ p: [2_000, 2_000, 500, 1_500] });
    expect(resize(stroke("text", [1, 1], { text: "a" }), "se", 10, 10, false, 1)).toBeNull();
  });
});
