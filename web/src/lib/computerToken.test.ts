// @vitest-environment node
import {
  COMPUTER_TOKEN_PATTERN,
  COMPUTER_TOKEN_PREFIX,
  RELAY_TOKEN_PREFIX,
  isComputerToken,
} from "./computerToken";

describe("computer token form", () => {
  it("pattern starts with the prefix", () => {
    expect(COMPUTER_TOKEN_PATTERN.source.startsWith(`^${COMPUTER_TOKEN_PREFIX}`)).toBe(true);
  });

  it("relay tokens have their own prefix: three lower-case letters and an underscore", () => {
    expect(RELAY_TOKEN_PREFIX).toMatch(/^[a-z]{3}_$/);
    expect(isComputerToken(RELAY_TOKEN_PREFIX + "A".repeat(20))).toBe(false);
  });

  it.each([
    ["shortest", "pc_" + "A".repeat(20), true],
    ["longest", "pc_" + "z".repeat(200), true],
    ["every allowed kind", "pc_aZ09-_" + "x".repeat(14), true],
    ["one short", "pc_" + "A".repeat(19), false],
    ["one long", "pc_" + "z".repeat(201), false],
    ["upper-case prefix", "PC_" + "A".repeat(20), false],
    ["other prefix", "pd_" + "A".repeat(20), false],
    ["dot", "pc_" + "A".repeat(19) + ".", false],
    ["non-ASCII letter", "pc_" + "A".repeat(19) + "é", false],
    ["trailing line break", "pc_" + "A".repeat(20) + "\n", false],
  ])("%s", (_name, token, ok) => {
    expect(isComputerToken(token)).toBe(ok);
  });
});
