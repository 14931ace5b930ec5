// @vitest-environment node
import {
  branchName,
  exchangeShown,
  isTurnPrompt,
  keptSteps,
  toggleWeekday,
  weeklyDays,
} from "./planning";

describe("planning", () => {
  it.each([
    ["@scout Round 2 of 7: your turn.", true],
    ["  @scout Round 2 of 7: your turn.\n", true],
    ["@scout Round 2 of 7: your turn. And I think we should split it.", false],
    ["@scout Round 2 of 7: your turn", false],
    ["@sc out Round 2 of 7: your turn.", false],
    ["Round 2 of 7: your turn.", false],
  ])("%j is a turn prompt: %s", (body, prompt) => {
    expect(isTurnPrompt(body)).toBe(prompt);
  });

  it("hides only the turn prompts from the exchange", () => {
    const messages = [
      { id: "1", body: "@scout Round 1 of 7: your turn." },
      { id: "2", body: "I'd start with the schema." },
    ];
    expect(exchangeShown(messages).map((m) => m.id)).toEqual(["2"]);
  });

  it.each<[boolean[], number[] | undefined]>([
    [[true, true, true, true], undefined],
    [
      [true, false, true, true],
      [0, 2, 3],
    ],
    [[false, false], []],
    [[], undefined],
  ])("keeping %j sends %j", (kept, keep) => {
    expect(keptSteps(kept)).toEqual(keep);
  });
});

describe("weekly repetition", () => {
  const wednesday = new Date(2026, 11, 16);

  it("starts with the chosen days, else the due date's weekday", () => {
    expect(weeklyDays(null, wednesday)).toEqual([3]);
    expect(weeklyDays([5, 1, 9], wednesday)).toEqual([1, 5]);
  });

  it.each<[number[], number, number[]]>([
    [[3], 3, [3]],
    [[3], 1, [1, 3]],
    [[5, 1, 3], 3, [1, 5]],
  ])("toggling %j at %d gives %j", (days, day, expected) => {
    expect(toggleWeekday(days, day)).toEqual(expected);
  });
});

describe("branch names", () => {
  it.each([
    ["ATL-42", "Fix the déploy script, now!", "atl-42-fix-the-deploy-script-now"],
    ["ATL-7", "One two three four five six seven eight", "atl-7-one-two-three-four-five-six"],
    ["ATL-9", "¡Ünïcödé!  —  ça marche", "atl-9-unicode-ca-marche"],
    ["ATL-1", "!!!", "atl-1"],
    ["ATL-3", `${"x".repeat(76)} y`, `atl-3-${"x".repeat(74)}`],
  ])("%s %j → %s", (ref, title, branch) => {
    expect(branchName(ref, title)).toBe(branch);
  });
});
