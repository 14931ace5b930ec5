import { EVERYTHING, type AgentRuntime, type Inherit } from "../admin/types";
import {
  abilitiesSentence,
  applyTemplate,
  changeAbilities,
  everythingOrNothing,
  setupSentence,
  templateOf,
  type Abilities,
} from "./logic";
import { CATALOGUE } from "./testing";

const { templates } = CATALOGUE;

const abilities = (fields: Partial<Abilities> = {}): Abilities => ({
  template: "custom",
  accessLevel: "read_only",
  commandGroups: [],
  web: false,
  permissionMode: "deny",
  ...fields,
});

describe("templateOf", () => {
  it.each([
    [
      "edit, groups in the other order, web on",
      abilities({ accessLevel: "edit", commandGroups: ["git-read", "gh-read"], web: true }),
      "editor",
    ],
    [
      "one more group",
      abilities({
        accessLevel: "edit",
        commandGroups: ["git-read", "gh-read", "tests"],
        web: true,
      }),
      "custom",
    ],
    [
      "one group fewer",
      abilities({ accessLevel: "edit", commandGroups: ["git-read"], web: true }),
      "custom",
    ],
    [
      "same groups, web off",
      abilities({ accessLevel: "edit", commandGroups: ["git-read", "gh-read"] }),
      "custom",
    ],
    [
      "read only with git and GitHub",
      abilities({ commandGroups: ["gh-read", "git-read"], web: true }),
      "researcher",
    ],
    [
      "full access ignores its groups",
      abilities({ accessLevel: "full", commandGroups: ["tests"], web: true }),
      "builder",
    ],
    ["full access without the web", abilities({ accessLevel: "full", web: false }), "custom"],
    // "custom" itself is never matched, even when its values are the same.
    ["the custom template's own values", abilities(), "custom"],
  ])("%s", (_, value, expected) => {
    expect(templateOf(value, templates)).toBe(expected);
  });
});

describe("choosing a template", () => {
  it("takes access, groups and the web from a template and keeps the rest", () => {
    const current = { ...abilities({ permissionMode: "ask" }), sessionAccess: true };
    expect(applyTemplate("editor", current, templates)).toEqual({
      ...current,
      template: "editor",
      accessLevel: "edit",
      commandGroups: ["gh-read", "git-read"],
      web: true,
    });
  });

  it("keeps the current values for custom and for a template it doesn't know", () => {
    const current = abilities({
      template: "researcher",
      commandGroups: ["git-read", "gh-read"],
      web: true,
    });
    expect(applyTemplate("custom", current, templates)).toEqual({ ...current, template: "custom" });
    expect(applyTemplate("gone", current, templates)).toEqual({ ...current, template: "custom" });
  });

  it("recomputes the template when access, groups or the web change", () => {
    const researcher = applyTemplate("researcher", abilities(), templates);
    const withTests = changeAbilities(
      researcher,
      { commandGroups: [...researcher.commandGroups, "tests"] },
      templates,
    );
    expect(withTests.template).toBe("custom");
    const editing = changeAbilities(researcher, { accessLevel: "edit" }, templates);
    expect(editing).toMatchObject({ template: "editor", accessLevel: "edit" });
  });
});

describe("abilitiesSentence", () => {
  it.each([
    [
      "full access",
      abilities({
        accessLevel: "full",
        commandGroups: ["git-read"],
        web: true,
        permissionMode: "ask",
      }),
      "Scout can do anything on its computer, as you: any command, any file.",
    ],
    [
      "read only, no groups, told no",
      abilities(),
      "Scout can read files in its folder. Anything else, it is told no.",
    ],
    [
      "edit with the web, asks",
      abilities({ accessLevel: "edit", web: true, permissionMode: "ask" }),
      "Scout can read and edit files in its folder and use the web. Anything else, it asks you in Pellmora.",
    ],
    [
      "groups lower-cased, an unknown one by id",
      abilities({ commandGroups: ["git-read", "gh-read", "made-up"], web: true }),
      "Scout can read files in its folder, read git history, look at GitHub, made-up and use the web. Anything else, it is told no.",
    ],
    [
      "the repo helper runs its tests and builds",
      abilities({ template: "repo_helper", accessLevel: "edit", commandGroups: ["tests"] }),
      "Scout can read and edit files in its folder, run tests and run its tests and builds. Anything else, it is told no.",
    ],
  ])("%s", (_, value, expected) => {
    expect(abilitiesSentence("Scout", value, CATALOGUE)).toBe(expected);
  });

  it("names groups by id without a catalogue", () => {
    expect(abilitiesSentence("Scout", abilities({ commandGroups: ["git-read"] }))).toBe(
      "Scout can read files in its folder and git-read. Anything else, it is told no.",
    );
  });
});

describe("setupSentence", () => {
  const inherit = (fields: Partial<Inherit>): Inherit => ({ ...EVERYTHING, ...fields });
  const nothing = everythingOrNothing(false, EVERYTHING);
  it.each([
    ["everything", EVERYTHING, "claude-code", "your", "Everything from your Claude Code setup."],
    [
      "everything and one MCP server",
      inherit({ mcpServers: ["linear"] }),
      "codex",
      "Mira's",
      "Everything from Mira's Codex setup, and 1 MCP server.",
    ],
    [
      "part, with counted skills and all plugins",
      inherit({ settingsRules: false, skills: ["pdf", "slides"], commands: false }),
      "claude-code",
      "your",
      "Part of your Claude Code setup: instructions, 2 skills, plugins, subagents.",
    ],
    [
      "part, one plugin and two MCP servers",
      { ...nothing, instructions: true, plugins: ["lint"], mcpServers: ["a", "b"] },
      "claude-code",
      "your",
      "Part of your Claude Code setup: instructions, 1 plugin, and 2 MCP servers.",
    ],
    [
      // Choosing with nothing ticked takes no skills, though it isn't "none".
      "skills chosen with none ticked",
      { ...nothing, skills: [] },
      "claude-code",
      "your",
      "Nothing from your setup.",
    ],
    [
      "nothing, with an MCP server",
      { ...nothing, mcpServers: ["x"] },
      "codex",
      "Mira's",
      "Nothing from Mira's setup, and 1 MCP server.",
    ],
    [
      "ACP, whatever is chosen",
      nothing,
      "acp",
      "your",
      "Its own setup on your computer: its config, instructions and MCP servers, as it loads them.",
    ],
  ] as [string, Inherit, AgentRuntime, string, string][])(
    "%s",
    (_, value, runtime, whose, expected) => {
      expect(setupSentence(value, runtime, whose)).toBe(expected);
    },
  );

  it("switches everything on or off and keeps the chosen MCP servers", () => {
    const chosen = inherit({ skills: ["pdf"], mcpServers: ["linear"] });
    expect(everythingOrNothing(true, chosen)).toEqual({ ...EVERYTHING, mcpServers: ["linear"] });
    expect(everythingOrNothing(false, chosen)).toEqual({
      instructions: false,
      settingsRules: false,
      mcpServers: ["linear"],
      skills: "none",
      plugins: "none",
      commands: false,
      subagents: false,
    });
  });
});
