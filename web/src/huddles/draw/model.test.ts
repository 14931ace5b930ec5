import { describe, expect, it } from "vitest";
import { avatarHash } from "../../ui/avatar/hashes";
import { isBoard, newStrokeId, normalizeText, penColorOf } from "./model";

describe("normalizeText", () => {
  it.each([
    ["line endings", "a\r\nb\rc", "a\nb\nc"],
    [
      "control and invisible characters",
      "a\u0000b\tc\u001fd\u0085e\u200bf\u202eg\u2066h",
      "abcdefgh",
    ],
    ["trailing blanks", "hello  \n  ", "hello"],
    ["leading blanks kept", "  hi", "  hi"],
    [
      "25 lines keep 20",
      Array.from({ length: 25 }, (_, i) => `${i}`).join("\n"),
      Array.from({ length: 20 }, (_, i) => `${i}`).join("\n"),
    ],
    ["600 characters keep 500", "x".repeat(600), "x".repeat(500)],
  ])("%s", (_name, input, output) => {
    expect(normalizeText(input)).toBe(output);
  });

  it.each([[""], ["   \n\t "], ["\u0000\u0007\u200b"], [42], [null], [["a"]]])(
    "rejects %j",
    (input) => {
      expect(normalizeText(input)).toBeNull();
    },
  );
});

describe("penColorOf", () => {
  it("picks Red to Purple from the member id's avatar hash", () => {
    for (const id of ["m_1", "m_2", "someone", "", "ü-ä"]) {
      expect(penColorOf(id, avatarHash)).toBe(1 + (Math.abs(avatarHash(id)) % 6));
    }
    // A hash of -2^31 still lands on a colour.
    expect(penColorOf("x", () => -(2 ** 31))).toBe(1 + (2 ** 31 % 6));
    const colors = new Set(
      Array.from({ length: 200 }, (_, i) => penColorOf(`member-${i}`, avatarHash)),
    );
    expect([...colors].sort()).toEqual([1, 2, 3, 4, 5, 6]);
  });
});

describe("ids and boards", () => {
  it("makes unique ids in the wire's alphabet", () => {
    const ids = new Set(
      Array.from({ length: 50 }, () => newStrokeId(1_772_445_600_000, Math.random)),
    );
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[a-z0-9]{1,64}$/);
  });

  it.each([
    ["wb", true],
    ["screen:TR_a-1", true],
    [`screen:${"a".repeat(64)}`, true],
    [`screen:${"a".repeat(65)}`, false],
    ["screen:", false],
    ["screen:a.b", false],
    ["WB", false],
    [3, false],
  ])("board %j is valid: %s", (board, valid) => {
    expect(isBoard(board)).toBe(valid);
  });
});
