// @vitest-environment node
import { describe, expect, it } from "vitest";
import { matchDisplay, type Display } from "./displays";

const display = (id: number, width: number, height: number, scale = 1, x = 0): Display => ({
  id,
  name: `Display ${id}`,
  x,
  y: 0,
  width,
  height,
  scale,
});

describe("matchDisplay", () => {
  const retina = display(1, 1440, 900, 2);
  const wide = display(2, 2560, 1440, 1, 1440);
  const otherWide = display(3, 2560, 1440, 1, 4000);

  it.each([
    [
      "the only display of that shape",
      { width: 2880, height: 1800 },
      [retina, wide],
      null,
      1,
      true,
    ],
    [
      "a display scaled down by the share, within 2 px",
      { width: 2558, height: 1439 },
      [wide],
      null,
      2,
      true,
    ],
    [
      "the one under the cursor among twins",
      { width: 2560, height: 1440 },
      [wide, otherWide],
      { x: 4100, y: 10 },
      3,
      true,
    ],
    [
      "the one of exactly the share's size",
      { width: 2560, height: 1440 },
      [display(4, 3840, 2160), wide],
      null,
      2,
      true,
    ],
    [
      "the first when nothing tells twins apart",
      { width: 2560, height: 1440 },
      [wide, otherWide],
      null,
      2,
      false,
    ],
  ])("finds %s", (_name, share, displays, cursor, id, sure) => {
    const match = matchDisplay(share, { displays, cursor });
    expect(match?.display.id).toBe(id);
    expect(match?.sure).toBe(sure);
  });

  it.each([
    ["another aspect", { width: 1920, height: 1200 }, [wide]],
    ["a share larger than any display", { width: 3000, height: 1688 }, [wide]],
    ["no displays", { width: 2560, height: 1440 }, []],
    ["a share of no size", { width: 0, height: 0 }, [wide]],
  ])("finds nothing for %s", (_name, share, displays) => {
    expect(matchDisplay(share, { displays, cursor: null })).toBeNull();
  });
});
