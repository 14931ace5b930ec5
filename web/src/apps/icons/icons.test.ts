// @vitest-environment node
import { describe, expect, it } from "vitest";
import { GLYPHS, iconValue, parseIcon } from "./icons";
import { pickGlyph, pickTone } from "./IconPicker";

describe("icon values", () => {
  it.each([
    ["📈", "chart", "slate"],
    ["chart", "chart", "slate"],
    ["chart:plum", "chart", "plum"],
    ["rocket", "rocket", "clay"],
    ["✅", "checklist", "pine"],
    // The same emoji typed with and without the variation selector.
    ["🗓️", "calendar", "plum"],
    ["🗓", "calendar", "plum"],
    ["☑", "checklist", "pine"],
    ["✉️", "inbox", "slate"],
    ["🧑‍🤝‍🧑", "people", "clay"],
    ["🎉", "sparkle", "heather"],
    ["🧩", "kanban", "heather"],
    ["🍕", "dashboard", "slate"],
    ["", "dashboard", "slate"],
    ["nonsense", "dashboard", "slate"],
    ["chart:neon", "chart", "slate"],
    ["chart:plum:extra", "dashboard", "slate"],
  ])("%j shows %s in %s", (value, glyph, tone) => {
    expect(parseIcon(value)).toEqual({ glyph, tone });
  });

  it("writes the tone only when it isn't the glyph's own", () => {
    expect(iconValue({ glyph: "chart", tone: "slate" })).toBe("chart");
    expect(iconValue({ glyph: "chart", tone: "plum" })).toBe("chart:plum");
  });

  it("has sixteen glyphs, each reading back its own value", () => {
    expect(GLYPHS).toHaveLength(16);
    for (const g of GLYPHS)
      expect(parseIcon(iconValue({ glyph: g.id, tone: g.tone }))).toEqual({
        glyph: g.id,
        tone: g.tone,
      });
  });
});

describe("picking an icon", () => {
  it("stores chart when chart is chosen in slate", () => {
    expect(pickTone("chart:plum", "slate")).toBe("chart");
    expect(pickGlyph("dashboard", "chart")).toBe("chart");
  });

  it("keeps a chosen tone across glyphs, else takes the new glyph's own", () => {
    expect(pickGlyph("dashboard:plum", "chart")).toBe("chart:plum");
    expect(pickGlyph("dashboard", "rocket")).toBe("rocket");
    expect(pickGlyph("📈", "bug")).toBe("bug");
  });
});
