// @vitest-environment node
import { cutLinesNote, failureText, hasNul, metaLine, sharedLine, splitLines } from "./text";
import { IMAGE_ZOOM, PDF_ZOOM, pdfScale, stepZoom, wheelZoom, zoomKey } from "./zoom";

describe("splitLines", () => {
  it.each([
    ["one final break dropped", "a\nb\n", ["a", "b"]],
    ["only the last break", "a\n\n", ["a", ""]],
    ["CRLF", "a\r\nb\r\n", ["a", "b"]],
    ["no break", "a", ["a"]],
    ["empty", "", [""]],
  ])("%s", (_name, text, lines) => {
    expect(splitLines(text)).toEqual({ lines, cut: false });
  });

  const numbered = (n: number) => Array.from({ length: n }, (_, i) => `line ${i + 1}`).join("\n");

  it("keeps exactly 20,000 lines with a final break as whole", () => {
    const { lines, cut } = splitLines(`${numbered(20_000)}\n`);
    expect(lines).toHaveLength(20_000);
    expect(cut).toBe(false);
  });

  it("cuts the 20,001st line and says so", () => {
    const { lines, cut } = splitLines(numbered(20_001));
    expect(lines).toHaveLength(20_000);
    expect(lines.at(-1)).toBe("line 20000");
    expect(cut).toBe(true);
    expect(cutLinesNote()).toBe("Showing the first 20,000 lines. Download it for the rest.");
  });
});

describe("viewer phrases", () => {
  it.each([
    [403, "This link has expired."],
    [404, "This file was removed, or it's gone from storage."],
    [500, "Couldn't load this file."],
    [null, "Couldn't load this file."],
  ])("failure %s", (status, text) => {
    expect(failureText(status)).toBe(text);
  });

  it.each([
    [{ sharedBy: "Mira", when: "Mar 3", where: "#design" }, "Shared by Mira · Mar 3 · in #design"],
    [{ when: "Mar 3" }, "Mar 3"],
    [{ sharedBy: "Mira", where: "DM with Tomas" }, "Shared by Mira · in DM with Tomas"],
    [{}, ""],
  ])("shared line %j", (parts, text) => {
    expect(sharedLine(parts)).toBe(text);
  });

  it("joins the card's meta line from the parts that exist", () => {
    expect(metaLine("Archive", "2 MB", "application/zip")).toBe("Archive · 2 MB · application/zip");
    expect(metaLine("File", "", undefined)).toBe("File");
  });

  it("finds a NUL only within the characters it looks at", () => {
    const late = `${"a".repeat(8000)}\0`;
    expect(hasNul(late, 8000)).toBe(false);
    expect(hasNul(late, 8001)).toBe(true);
  });
});

describe("zoom", () => {
  it.each([
    ["+", 1, 1.25],
    ["=", 2, 2.5],
    ["-", 2.5, 2],
    ["_", 1, 1],
    ["0", 5, 1],
    ["+", 8, 8],
    ["a", 2, null],
  ])("image key %s at %s", (key, zoom, next) => {
    expect(zoomKey(key, zoom, IMAGE_ZOOM)).toBe(next);
  });

  it("keeps PDF zoom between 0.5 and 4", () => {
    expect(stepZoom(0.5, -1, PDF_ZOOM)).toBe(0.5);
    expect(stepZoom(0.6, -1, PDF_ZOOM)).toBe(0.5);
    expect(stepZoom(3.9, 1, PDF_ZOOM)).toBe(4);
  });

  it("zooms 1.1 per wheel notch, in when scrolling up", () => {
    expect(wheelZoom(2, -100, IMAGE_ZOOM)).toBeCloseTo(2.2);
    expect(wheelZoom(2, 100, IMAGE_ZOOM)).toBeCloseTo(2 / 1.1);
    expect(wheelZoom(1, 100, IMAGE_ZOOM)).toBe(1);
  });

  it.each([
    ["fits the stage less 48 px", 600, 1048, 1, 1000 / 600],
    ["at most three times natural size", 200, 2000, 1, 3],
    ["times the zoom", 600, 648, 2, 2],
  ])("PDF scale %s", (_name, natural, stage, zoom, scale) => {
    expect(pdfScale(natural, stage, zoom)).toBeCloseTo(scale);
  });
});
