// @vitest-environment node
import { suggestedHandle } from "./handle";

describe("suggestedHandle", () => {
  it.each([
    ["Ünïcode Bot!", [], "unicode-bot"],
    ["Q", [], "member-q"],
    ["Ünïcode Bot!", ["unicode-bot"], "unicode-bot-2"],
    ["Ünïcode Bot!", ["Unicode-Bot", "@unicode-bot-2"], "unicode-bot-3"],
    ["  --Release_Notes__  ", [], "release_notes"],
    ["Crème brûlée & Co.", [], "creme-brulee-co"],
    ["build_bot-2", [], "build_bot-2"],
    ["ＦＵＬＬ width", [], "full-width"],
    // Nothing Latin to keep: a plain word, never "member-".
    ["Кот", [], "member"],
    ["東京", ["member"], "member-2"],
    ["Кот 7", [], "member-7"],
  ])("%j (taken %j) → %s", (name, taken, handle) => {
    expect(suggestedHandle(name, taken)).toBe(handle);
  });

  it("cuts a long name to 24 characters without a dash left at the cut", () => {
    // The 24th character is the space before "x": cut there, it would end in "-".
    expect(suggestedHandle("Research assistants for x")).toBe("research-assistants-for");
    expect(suggestedHandle("abcdefghijklmnopqrstuvwxyz")).toBe("abcdefghijklmnopqrstuvwx");
  });

  it("makes room for the number on a full-length handle", () => {
    const name = "abcdefghijklmnopqrstuvwxyz";
    expect(suggestedHandle(name, ["abcdefghijklmnopqrstuvwx"])).toBe("abcdefghijklmnopqrstuv-2");
    // Room for "-2" would end the base at a dash: no "…--2".
    const dashed = "Release notes for the ab";
    expect(suggestedHandle(dashed)).toBe("release-notes-for-the-ab");
    expect(suggestedHandle(dashed, ["release-notes-for-the-ab"])).toBe("release-notes-for-the-2");
    const taken = ["abcdefghijklmnopqrstuvwx"];
    for (let n = 2; n <= 9; n++) taken.push(`abcdefghijklmnopqrstuv-${n}`);
    expect(suggestedHandle(name, taken)).toBe("abcdefghijklmnopqrstu-10");
  });

  it("always gives a handle of the allowed characters, 2 to 24 long", () => {
    for (const name of ["", "-", "!!!", "a", "__x__", "Ω".repeat(40), "a-".repeat(30)]) {
      const handle = suggestedHandle(name, ["member", "member-a"]);
      expect(handle).toMatch(/^[a-z0-9](?:[a-z0-9_-]*[a-z0-9])?$/);
      expect(handle.length).toBeGreaterThanOrEqual(2);
      expect(handle.length).toBeLessThanOrEqual(24);
    }
  });
});
