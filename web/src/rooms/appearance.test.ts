// @vitest-environment node
import { gridStep, isDefaultLook, offeredGlyphs, updateFields, draftOf } from "./appearance";

describe("the icon grid's keys", () => {
  // 25 cells in rows of 9: 0-8, 9-17, 18-24.
  it.each([
    [0, "ArrowRight", 1],
    [4, "ArrowLeft", 3],
    [4, "ArrowDown", 13],
    [13, "ArrowUp", 4],
    [0, "ArrowLeft", 0],
    [24, "ArrowRight", 24],
    [2, "ArrowUp", 2],
    // No cell below in the short last row: it stays.
    [17, "ArrowDown", 17],
    [15, "ArrowDown", 24],
    [8, "ArrowRight", 9],
  ])("from %i, %s goes to %i", (from, key, to) => {
    expect(gridStep(from, key, 25, 9)).toBe(to);
  });

  it("leaves other keys alone", () => {
    expect(gridStep(3, "Enter", 25, 9)).toBeNull();
    expect(gridStep(3, "a", 25, 9)).toBeNull();
  });
});

describe("the glyphs offered", () => {
  it.each([
    [{ icons: false, colours: false }, 0, undefined],
    [{ icons: false, colours: true }, 0, undefined],
    [{ icons: true, colours: false }, 25, "coffee"],
    [{ icons: true, colours: true }, 83, "link"],
  ])("with %j: %i, ending with %s", (look, count, last) => {
    const glyphs = offeredGlyphs(look);
    expect(glyphs).toHaveLength(count);
    expect(glyphs.at(-1)?.[0]).toBe(last);
  });
});

describe("what Save sends", () => {
  const start = draftOf({ name: "design", topic: "Pixels", icon: "palette", color: "sky" });
  const both = { icons: true, colours: true };

  it.each([
    ["nothing changed", {}, both, {}],
    ["a new icon", { icon: "rocket" }, both, { icon: "rocket" }],
    ["a new colour", { color: "red" }, both, { color: "red" }],
    ["back to automatic", { color: null }, both, { color: null }],
    ["a new icon without room-icons", { icon: "rocket" }, { icons: false, colours: false }, {}],
    [
      "a new colour without room-appearance",
      { icon: "rocket", color: "red" },
      { icons: true, colours: false },
      { icon: "rocket" },
    ],
  ])("%s", (_what, change, look, extra) => {
    expect(updateFields(start, { ...start, ...change }, look)).toEqual({
      name: "design",
      topic: "Pixels",
      ...extra,
    });
  });

  it("trims name and topic and always sends them", () => {
    expect(updateFields(start, { ...start, name: " design-2 ", topic: "  " }, both)).toEqual({
      name: "design-2",
      topic: "",
    });
  });

  it("starts an unknown icon at hash and an unknown colour at automatic, sending neither", () => {
    const odd = draftOf({ name: "x", icon: "sparkle-unicorn", color: "teal" });
    expect(odd).toMatchObject({ icon: "hash", color: null });
    expect(updateFields(odd, odd, both)).toEqual({ name: "x", topic: "" });
  });

  it.each([
    [{ icon: "hash", color: null }, both, true],
    [{ icon: "hash", color: "red" }, both, false],
    [{ icon: "rocket", color: null }, both, false],
    // Without colours the colour can't be seen or reset.
    [{ icon: "hash", color: "red" }, { icons: true, colours: false }, true],
  ])("Reset is needed unless already default: %j %j", (look, features, isDefault) => {
    expect(isDefaultLook({ name: "x", topic: "", ...look }, features)).toBe(isDefault);
  });
});
