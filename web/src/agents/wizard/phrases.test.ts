// @vitest-environment node
import { instructionsPreview, runsOnLine, whoLine } from "./phrases";

type RunsOn = Parameters<typeof runsOnLine>;

describe("the review's lines", () => {
  it("shows up to 220 characters of instructions, else 219 and an ellipsis", () => {
    expect(instructionsPreview("a".repeat(220))).toBe("a".repeat(220));
    expect(instructionsPreview("a".repeat(221))).toBe(`${"a".repeat(219)}…`);
    // A character outside the basic plane isn't cut in two.
    expect(instructionsPreview(`${"a".repeat(218)}🦊🦊🦊`)).toBe(`${"a".repeat(218)}🦊…`);
  });

  it.each<[RunsOn, string]>([
    [["Desk", "claude-code", null, ""], "Desk · Claude Code"],
    [["Desk", "claude-code", null, "opus"], "Desk · Claude Code · Opus"],
    [["Desk", "codex", null, ""], "Desk · Codex · default model"],
    [["Desk", "codex", null, "gpt-5"], "Desk · Codex · gpt-5"],
    [
      ["Desk", "acp", { preset: "gemini", command: "gemini", args: [] }, ""],
      "Desk · Gemini CLI · default model",
    ],
    [[null, "codex", null, "gpt-5"], "No computer yet"],
  ])("runs on %j", (args, line) => {
    expect(runsOnLine(...args)).toBe(line);
  });

  it("reads who it is, leaving out what isn't there", () => {
    expect(whoLine(" Bo ", "bo", "Docs")).toBe("Bo @bo · Docs");
    expect(whoLine("Bo", "bo", " ")).toBe("Bo @bo");
  });
});
