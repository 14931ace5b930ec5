// @vitest-environment node
import {
  checkRows,
  emptyText,
  priceText,
  pricesOf,
  rowsOf,
  rowsValid,
  type PriceRow,
} from "./model";

const row = (model: string, over: Partial<PriceRow> = {}): PriceRow => ({
  model,
  input: "1.25",
  output: "10",
  cacheRead: "",
  cacheWrite: "",
  ...over,
});

describe("the price editor's checks", () => {
  it.each([
    ["a model", [row("gpt-5")], true],
    ["* alone", [row("*")], true],
    ["* with spaces around it", [row(" * ")], true],
    ["a star in a name", [row("gpt-*")], false],
    ["a star after a name", [row("gpt-5 *")], false],
    ["no name", [row("  ")], false],
    ["the same name in another case", [row("gpt-5"), row("GPT-5")], false],
    ["the same name with spaces around", [row("gpt-5"), row(" gpt-5 ")], false],
    ["* twice", [row("*"), row("*")], false],
    ["a longer name", [row("gpt-5"), row("gpt-5-codex")], true],
    ["free models", [row("local", { input: "0", output: "0" })], true],
    ["no input price", [row("gpt-5", { input: "" })], false],
    ["no output price", [row("gpt-5", { output: "" })], false],
    ["a broken price", [row("gpt-5", { output: "1.2.5" })], false],
    ["cache prices", [row("gpt-5", { cacheRead: "0.125", cacheWrite: "0" })], true],
    ["a broken cache price", [row("gpt-5", { cacheWrite: "." })], false],
    ["nothing at all", [], true],
  ])("%s: %s", (_, rows, ok) => {
    expect(rowsValid(rows)).toBe(ok);
  });

  it("marks the fields at fault and says why", () => {
    const problems = checkRows([
      row("gpt-5"),
      row("GPT-5 ", { input: "" }),
      row("o*", { cacheRead: "." }),
      row("claude"),
    ]);
    expect(problems[0]).toEqual({ fields: ["model"], reason: "gpt-5 is listed twice." });
    expect(problems[1]).toEqual({ fields: ["model", "input"], reason: "GPT-5 is listed twice." });
    expect(problems[2]).toEqual({
      fields: ["model", "cacheRead"],
      reason: "* stands alone: it covers any other model.",
    });
    expect(problems[3]).toBeNull();
  });

  it("sends names trimmed and empty cache prices as null", () => {
    expect(pricesOf([row(" gpt-5 ", { cacheRead: "0.125" }), row("*", { input: "3" })])).toEqual([
      { model: "gpt-5", input: 1.25, output: 10, cacheRead: 0.125, cacheWrite: null },
      { model: "*", input: 3, output: 10, cacheRead: null, cacheWrite: null },
    ]);
  });

  it("starts from the saved prices, or one empty row", () => {
    expect(rowsOf([])).toEqual([
      { model: "", input: "", output: "", cacheRead: "", cacheWrite: "" },
    ]);
    expect(
      rowsOf([{ model: "gpt-5", input: 1.25, output: 10, cacheRead: null, cacheWrite: 0.5 }]),
    ).toEqual([row("gpt-5", { cacheWrite: "0.5" })]);
  });
});

describe("the price table's texts", () => {
  it.each([
    [null, "As input"],
    [0, "$0"],
    [1.25, "$1.25"],
    [10, "$10"],
    [0.07512, "$0.0751"],
    [0.00001, "$0"],
  ])("%s reads %s", (usd, text) => {
    expect(priceText(usd)).toBe(text);
  });

  it("says why to set prices, counting the runs without a cost", () => {
    expect(emptyText(1)).toMatch(/^1 run has no cost: Codex doesn't report one\./);
    expect(emptyText(4)).toBe(
      "4 runs have no cost: Codex doesn't report one. Set what its models cost and reports price those runs, earlier ones too.",
    );
    expect(emptyText(0)).toBe(
      "Claude Code reports what each run costs. For runtimes that don't, like Codex, set what their models cost here.",
    );
  });
});
