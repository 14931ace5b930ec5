// @vitest-environment node
import { renameProblem, roomSlug, slugProblem } from "./names";

describe("room slugs", () => {
  it.each([
    ["#Launch Plan!", "launch-plan"],
    ["  ##general  ", "general"],
    ["Q3 roadmap_v2.final", "q3-roadmap-v2-final"],
    ["a  -  b", "a-b"],
    ["--- dashes first", "dashes-first"],
    ["Café crème", "caf-crme"],
    ["!!!", ""],
    ["# # #", ""],
    ["x".repeat(45), "x".repeat(40)],
    // Cutting to 40 can leave a dash at the end; the checks refuse it.
    [`${"a".repeat(39)} b`, `${"a".repeat(39)}-`],
  ])("%j becomes %j", (typed, slug) => {
    expect(roomSlug(typed)).toBe(slug);
  });
});

describe("checks on a new room's name, in order", () => {
  const taken = new Set(["general", "design"]);
  it.each([
    ["", "Give it a name."],
    ["launch-", "End it with a letter or number."],
    // A name that is both taken and ends in a dash reads the earlier check.
    ["general-", "End it with a letter or number."],
    ["-launch", "Lowercase letters, numbers and dashes only."],
    ["Launch", "Lowercase letters, numbers and dashes only."],
    ["general", "#general is taken. Try another."],
    ["general-2", null],
    ["7", null],
  ])("%j: %j", (slug, problem) => {
    expect(slugProblem(slug, taken)).toBe(problem);
  });

  it("passes what the slug makes of a typed name unless it ends in a dash", () => {
    expect(slugProblem(roomSlug("#Launch Plan!"), taken)).toBeNull();
    expect(slugProblem(roomSlug("Launch plan -"), taken)).toBe("End it with a letter or number.");
  });
});

describe("renaming a room", () => {
  it.each([
    ["launch-plan", null],
    ["-odd-but-fine-", null],
    ["Launch", "Lowercase letters, numbers and dashes only."],
    ["launch plan", "Lowercase letters, numbers and dashes only."],
    ["", "Lowercase letters, numbers and dashes only."],
  ])("%j: %j", (name, problem) => {
    expect(renameProblem(name)).toBe(problem);
  });
});
