import { describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { WorkspaceTile } from "./WorkspaceTile";
import { monogram, tileColours, tileHash, tileIndex } from "./tiles";

describe("workspace logo fallback", () => {
  it.each([
    ["Birch Studio", "BS"],
    ["  birch   studio  north ", "BS"],
    ["émile zola", "ÉZ"],
    ["", "?"],
    [" \t\n ", "?"],
  ])("initials of %j are %s", (name, expected) => {
    expect(monogram(name)).toBe(expected);
  });

  it.each([
    // h = −2^31: |h| is 2^31 as a double and 2^31 mod 8 is 0; a `| 0` after Math.abs would
    // leave it negative and index outside the table.
    ["vjljquxdrp", -(2 ** 31), 0],
    ["", 0, 0],
    ["a", 97, 1],
    ["ab", 97 * 31 + 98, (97 * 31 + 98) % 8],
  ])("%j hashes to %d, colour %d", (text, hash, index) => {
    expect(tileHash(text)).toBe(hash);
    expect(tileIndex(tileHash(text))).toBe(index);
  });

  it("keeps the hash within 32 bits at every step of a long text", () => {
    const hash = tileHash("w-".repeat(500) + "Birch Studio");
    expect(hash).toBe(hash | 0);
    expect(tileIndex(hash)).toBeGreaterThanOrEqual(0);
    expect(tileIndex(hash)).toBeLessThan(8);
  });

  it("hashes the id alone for the sidebar, the id and the name for the workspace's pages", () => {
    // "w-1" lands on entry 3, "w-1Birch Studio" on entry 7.
    expect(tileColours("w-1")).toEqual({ background: "#3F5D86", color: "#FFFFFF" });
    expect(tileColours("w-1Birch Studio")).toEqual({ background: "#4F6A2D", color: "#FFFFFF" });
    // Dark ink only on the first, light, colour.
    expect(tileColours("vjljquxdrp")).toEqual({ background: "#FCFBF8", color: "#131210" });
  });
});

describe("WorkspaceTile", () => {
  it("falls back to the initials on the id-and-name colour when the logo fails", () => {
    render(
      <WorkspaceTile
        id="w-1"
        name="Birch Studio"
        logoUrl="https://x/logo.png"
        size={64}
        hashName
      />,
    );
    fireEvent.error(document.querySelector("img")!);
    const tile = screen.getByText("BS");
    expect(tile.style.background).toBe("rgb(79, 106, 45)");
    expect(tile.style.fontSize).toBe("25.6px");
  });
});
