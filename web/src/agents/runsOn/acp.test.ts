// @vitest-environment node
import { acpAgentName, commandFromText, commandText, parseCommand, showCommand } from "./acp";

describe("ACP command line", () => {
  it.each([
    ["plain words", "my-agent --acp", ["my-agent", "--acp"]],
    ["runs of white space", "  gemini \t --experimental-acp  ", ["gemini", "--experimental-acp"]],
    ["double quotes group", 'run "two words" x', ["run", "two words", "x"]],
    ["single quotes group", "run 'it''s' x", ["run", "its", "x"]],
    ["quotes inside a word join it", 'a"b c"d', ["ab cd"]],
    ["an empty argument", 'agent "" --flag', ["agent", "", "--flag"]],
    ["an empty single-quoted argument", "agent ''", ["agent", ""]],
    [
      "an unclosed double quote runs to the end",
      'agent "--name=my agent',
      ["agent", "--name=my agent"],
    ],
    ["an unclosed single quote runs to the end", "agent 'a b", ["agent", "a b"]],
    [
      "escaped quote and backslash inside double quotes",
      '"say \\"hi\\"" "a\\\\b"',
      ['say "hi"', "a\\b"],
    ],
    ["other backslashes inside double quotes stay", '"C:\\tools\\x"', ["C:\\tools\\x"]],
    ["backslashes outside quotes stay", "C:\\tools\\agent.exe", ["C:\\tools\\agent.exe"]],
    ["no escapes inside single quotes", "'a\\'", ["a\\"]],
    ["nothing", "   ", []],
  ])("%s", (_name, text, words) => {
    expect(parseCommand(text)).toEqual(words);
  });

  it.each([
    [["my-agent", "--acp"], "my-agent --acp"],
    [["agent", "", "x"], 'agent "" x'],
    [["two words"], '"two words"'],
    [['say "hi"'], '"say \\"hi\\""'],
    [["C:\\tools\\agent.exe"], '"C:\\\\tools\\\\agent.exe"'],
    [["it's"], '"it\'s"'],
  ])("shows %j as %s", (words, shown) => {
    expect(showCommand(words)).toBe(shown);
  });

  it.each([
    [["agent", "", "", "--x"]],
    [["a\\", '"', "'", "\\\\", 'x" y']],
    [["multi\nline", "tab\there", "trailing\\"]],
    [["", "only", ""]],
    [["npx", "@zed-industries/claude-code-acp", "--model=claude sonnet"]],
  ])("reads back what it shows: %j", (words) => {
    expect(parseCommand(showCommand(words))).toEqual(words);
  });

  it("keeps an empty argument through the field and back", () => {
    const typed = commandText({ command: "agent", args: ["", "--x"] });
    expect(typed).toBe('agent "" --x');
    expect(commandFromText(typed)).toEqual({ preset: null, command: "agent", args: ["", "--x"] });
    expect(commandText({ command: "", args: [] })).toBe("");
    expect(commandFromText("")).toEqual({ preset: null, command: "", args: [] });
  });
});

describe("ACP agent names", () => {
  it.each([
    [{ preset: "gemini", command: "gemini" }, "Gemini CLI"],
    [{ preset: "vibe", command: "/opt/vibe" }, "Mistral Vibe"],
    [{ preset: "unknown", command: "/usr/local/bin/my-agent" }, "my-agent"],
    [{ preset: null, command: "C:\\tools\\agent.exe" }, "agent.exe"],
    [{ preset: null, command: "bin/agent/" }, "agent"],
    [{ preset: null, command: "x", name: "Found Agent" }, "Found Agent"],
    [{ preset: null, command: "" }, "ACP agent"],
  ])("%j is %s", (agent, name) => {
    expect(acpAgentName(agent)).toBe(name);
  });
});
