// @vitest-environment node
import {
  cropKey,
  initialCrop,
  moveBy,
  outputSide,
  visibleSquare,
  VIEW,
  wheelZoom,
  zoomTo,
  type CropState,
} from "./crop";

const near = (c: CropState, x: number, y: number, size: number) => {
  const sq = visibleSquare(c);
  expect(sq.x).toBeCloseTo(x);
  expect(sq.y).toBeCloseTo(y);
  expect(sq.size).toBeCloseTo(size);
};

const covers = (c: CropState) => {
  const sq = visibleSquare(c);
  expect(sq.x).toBeGreaterThanOrEqual(-1e-9);
  expect(sq.y).toBeGreaterThanOrEqual(-1e-9);
  expect(sq.x + sq.size).toBeLessThanOrEqual(c.width + 1e-9);
  expect(sq.y + sq.size).toBeLessThanOrEqual(c.height + 1e-9);
};

describe("the crop", () => {
  it("starts with the shorter side filling the view, centred", () => {
    near(initialCrop(4000, 3000), 500, 0, 3000);
    near(initialCrop(300, 900), 0, 300, 300);
  });

  it.each([
    [100, 100, 100],
    [4000, 3000, 512],
    [512, 800, 512],
    [300, 200, 200],
  ])("a %ix%i picture gives a %i-pixel square", (w, h, side) => {
    expect(outputSide(visibleSquare(initialCrop(w, h)))).toBe(side);
  });

  it("zooms about the view's centre, between 1 and 4", () => {
    const c = zoomTo(initialCrop(4000, 3000), 2);
    const sq = visibleSquare(c);
    expect(sq.size).toBeCloseTo(1500);
    // The centre of the picture stays under the centre of the view.
    expect(sq.x + sq.size / 2).toBeCloseTo(2000);
    expect(sq.y + sq.size / 2).toBeCloseTo(1500);
    expect(zoomTo(c, 9).zoom).toBe(4);
    expect(zoomTo(c, 0.2).zoom).toBe(1);
    // A small crop of a big picture is output at its source size.
    expect(outputSide(visibleSquare(zoomTo(c, 4)))).toBe(512);
    expect(outputSide(visibleSquare(zoomTo(initialCrop(1000, 1000), 4)))).toBe(250);
  });

  it("never lets the picture uncover the view, however far it is moved or zoomed out", () => {
    let c = zoomTo(initialCrop(4000, 3000), 3);
    c = moveBy(c, 10_000, -10_000);
    covers(c);
    expect(c.x).toBe(0);
    expect(c.y).toBeCloseTo(VIEW - 3000 * (VIEW / 3000) * 3);
    c = zoomTo(c, 1);
    covers(c);
  });

  it("answers its keys and the wheel", () => {
    const c = zoomTo(initialCrop(1000, 1000), 2);
    expect(cropKey(c, "+", false)!.zoom).toBeCloseTo(2.3);
    expect(cropKey(c, "=", false)!.zoom).toBeCloseTo(2.3);
    expect(cropKey(c, "-", false)!.zoom).toBeCloseTo(2 / 1.15);
    expect(cropKey(c, "ArrowLeft", false)!.x).toBeCloseTo(c.x - 10);
    expect(cropKey(c, "ArrowDown", true)!.y).toBeCloseTo(c.y + 40);
    expect(cropKey(c, "a", false)).toBeNull();
    expect(wheelZoom(c, -100).zoom).toBeCloseTo(2.16);
    expect(wheelZoom(c, 100).zoom).toBeCloseTo(2 / 1.08);
  });
});
