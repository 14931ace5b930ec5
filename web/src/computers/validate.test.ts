// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isComputerToken, isDistroName, isServerAddress } from "./validate";

const chars = (n: number) => "a".repeat(n);

describe("isServerAddress", () => {
  it.each([
    ["https://pellmora.example", true],
    ["http://10.0.0.2:8080/base/", true],
    ["https://", true],
    [`https://${chars(2048 - 8)}`, true],
    [`https://${chars(2048 - 7)}`, false],
    ["ftp://x.example", false],
    ["HTTPS://x.example", false],
    ["https://x.example/a b", false],
    ["https://x.example\n", false],
    ...["'", '"', "`", "\\", "$", ";", "|", "&", "<", ">", "(", ")"].map(
      (c) => [`https://x.example/${c}`, false] as [string, boolean],
    ),
  ])("%j -> %s", (text, ok) => {
    expect(isServerAddress(text)).toBe(ok);
  });
});

describe("isComputerToken", () => {
  it.each([
    [`pc_${chars(20)}`, true],
    [`pc_${chars(200)}`, true],
    [`pc_${chars(19)}`, false],
    [`pc_${chars(201)}`, false],
    [`pc_${chars(18)}-_`, true],
    [`pc_${chars(19)}'`, false],
    [`px_${chars(20)}`, false],
  ])("%j -> %s", (text, ok) => {
    expect(isComputerToken(text)).toBe(ok);
  });
});

describe("isDistroName", () => {
  it.each([
    ["Ubuntu", true],
    ["Ubuntu-24.04", true],
    ["9lives_x", true],
    [`a${chars(63)}`, true],
    [`a${chars(64)}`, false],
    ["-Ubuntu", false],
    [".hidden", false],
    ["", false],
    ["Ubuntu 24", false],
    ["x';rm -rf ~;'", false],
  ])("%j -> %s", (text, ok) => {
    expect(isDistroName(text)).toBe(ok);
  });
});
