import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { Member } from "../../lib/api/types";
import { ApiError } from "../../lib/api/errors";
import { EVERYTHING, type Inventory } from "../admin/types";
import type { DraftValues } from "../draft";
import { InheritsSection } from "./InheritsSection";
import { DraftHost, TOMAS, current, fakeWorkspace, scout } from "./testHarness";

vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => current.workspace,
}));
vi.mock("../draft", async () => (await import("./testHarness")).draftModule());

const SKILLS = "abcdefghi".split("").map((c) => ({ name: `skill-${c}`, description: `Does ${c}` }));

const CLAUDE: Inventory = {
  claude: {
    instructions: false,
    allowRules: 2,
    denyRules: 1,
    mcpServers: [
      { name: "linear", type: "http", target: "https://mcp.linear.app/mcp", hasSecrets: true },
      { name: "files", type: "stdio", target: "npx files-mcp" },
    ],
    skills: SKILLS,
    plugins: ["lint", "docs"],
    commands: ["a", "b", "c", "d", "e", "f", "g"],
    subagents: ["critic"],
    hookEvents: ["PreToolUse", "Stop"],
  },
};

function setup(
  agent: Member,
  options: Omit<Parameters<typeof fakeWorkspace>[0], "agent"> = {},
  values: Partial<DraftValues> = {},
) {
  const fake = fakeWorkspace({ agent, ...options });
  render(
    <DraftHost agent={agent} values={values}>
      <InheritsSection agentId={agent.id} />
    </DraftHost>,
  );
  return fake;
}

const answer = (inventory: Inventory | null) => ({
  computerSetup: vi.fn(() => Promise.resolve({ defaults: null, inventory })),
});

describe("From its computer, for others than the owner", () => {
  it.each([
    ["no computer", scout({ gatewayId: null }), "Choose a computer under Runs on first."],
    [
      "an ACP agent",
      scout({ runtime: "acp" }),
      "Its own setup on Mira's computer: its config, instructions and MCP servers, as it loads them.",
    ],
    [
      "another manager",
      scout({ inherit: { ...EVERYTHING, skills: ["pdf"], mcpServers: ["linear"] } }),
      "Part of Mira's Claude Code setup: instructions, permission rules, 1 skill, plugins, slash commands, subagents, and 1 MCP server.",
    ],
  ])("%s", async (_, agent, text) => {
    const { api } = setup(agent, { me: TOMAS });
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(api.computerSetup).not.toHaveBeenCalled();
  });

  it("says only the owner chooses", () => {
    setup(scout(), { me: TOMAS });
    expect(screen.getByRole("heading", { name: "From Mira's laptop" })).toBeInTheDocument();
    expect(
      screen.getByText("Only Mira chooses what it takes from their computer."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Use for new agents here" })).toBeNull();
  });

  it("lists what an ACP agent gets", () => {
    setup(scout({ runtime: "acp" }));
    expect(screen.getByRole("heading", { name: "What it gets" })).toBeInTheDocument();
    expect(screen.getByText("Pellmora's tools")).toBeInTheDocument();
    expect(screen.getByText(/don't reach an ACP agent\.$/)).toBeInTheDocument();
  });
});

describe("From its computer, for the owner", () => {
  it.each([
    [403, false],
    [500, true],
  ])("shows nothing after a %s, toasting all but a refusal", async (status, toasts) => {
    setup(scout(), {
      api: { computerSetup: vi.fn(() => Promise.reject(new ApiError("Not now.", status))) },
    });
    expect(screen.getByText("Loading what Mira's laptop has…")).toBeInTheDocument();
    await act(async () => undefined);
    expect(screen.queryByText(/Loading what/)).toBeNull();
    expect(!!screen.queryByText("Not now.")).toBe(toasts);
    expect(screen.queryByRole("switch")).toBeNull();
  });

  it("offers everything or nothing before the inventory is reported", async () => {
    setup(scout({ inherit: { ...EVERYTHING, mcpServers: ["linear"] } }), { api: answer(null) });
    const all = await screen.findByRole("switch", { name: "Everything from my setup" });
    expect(
      screen.getByText(/^Not reported yet: Mira's laptop's gateway hasn't said what it has\./),
    ).toBeInTheDocument();
    expect(all).toBeChecked();
    fireEvent.click(all);
    expect(current.draft!.values.inherit).toEqual({
      instructions: false,
      settingsRules: false,
      mcpServers: ["linear"],
      skills: "none",
      plugins: "none",
      commands: false,
      subagents: false,
    });
    expect(screen.getByText("Unsaved inherits")).toBeInTheDocument();
  });

  it("saves the agent's saved setup as the computer's defaults, not while unsaved", async () => {
    const saved = scout({
      template: "editor",
      accessLevel: "edit",
      inherit: { ...EVERYTHING, plugins: "none" },
    });
    const { api } = setup(saved, { api: answer(null) });
    const button = await screen.findByRole("button", { name: "Use for new agents here" });
    // The button shows before the computer's setup has loaded; the switches come with it.
    fireEvent.click(await screen.findByRole("switch", { name: "Everything from my setup" }));
    expect(button).toBeDisabled();
    fireEvent.click(screen.getByRole("switch", { name: "Everything from my setup" }));
    expect(current.draft!.dirty("inherits")).toEqual(["inherit"]);
    act(() => current.draft!.discard("inherits"));
    expect(button).toBeEnabled();
    fireEvent.click(button);
    expect(
      await screen.findByText("New agents on Mira's laptop start from Scout's setup"),
    ).toBeInTheDocument();
    expect(api.setAgentDefaults).toHaveBeenCalledWith("g-laptop", {
      template: "editor",
      accessLevel: "edit",
      commandGroups: ["git-read", "gh-read"],
      web: true,
      inherit: { ...EVERYTHING, plugins: "none" },
    });
  });

  it("lists a Claude Code setup", async () => {
    setup(scout(), { api: answer(CLAUDE) });
    const instructions = await screen.findByRole("checkbox", { name: /My instructions/ });
    expect(instructions).toBeDisabled();
    expect(instructions.closest("label")).toHaveTextContent(
      "There's no ~/.claude/CLAUDE.md on Mira's laptop.",
    );
    expect(
      screen.getByRole("checkbox", { name: /My permission rules/ }).closest("label"),
    ).toHaveTextContent("2 allowed and 1 refused in ~/.claude/settings.json.");
    expect(screen.getByRole("checkbox", { name: /linear/ }).closest("label")).toHaveTextContent(
      "http · https://mcp.linear.app/mcp · its keys stay on this computer",
    );
    expect(screen.getByRole("checkbox", { name: /files/ }).closest("label")).toHaveTextContent(
      /stdio · npx files-mcp$/,
    );
    expect(
      screen.getByText("All 9: skill-a, skill-b, skill-c, skill-d, skill-e…"),
    ).toBeInTheDocument();
    expect(screen.getByText("All 2: lint, docs")).toBeInTheDocument();
    expect(
      screen.getByRole("checkbox", { name: /My slash commands/ }).closest("label"),
    ).toHaveTextContent("/a, /b, /c, /d, /e, /f");
    expect(
      screen.getByText(
        "Claude Code loads your settings for it as it does for you, hooks (2) included.",
      ),
    ).toBeInTheDocument();

    fireEvent.click(screen.getByRole("checkbox", { name: /linear/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /My subagents/ }));
    expect(current.draft!.values.inherit).toMatchObject({
      mcpServers: ["linear"],
      subagents: false,
    });
    expect(screen.getByText(/^Your own settings are left out/)).toBeInTheDocument();
  });

  it("sends an empty list when choosing skills with none ticked", async () => {
    setup(scout({ inherit: { ...EVERYTHING, skills: "none" } }), { api: answer(CLAUDE) });
    expect(await screen.findByText("No skills.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Skills" }));
    fireEvent.click(screen.getByRole("option", { name: "Choose…" }));
    expect(current.draft!.values.inherit.skills).toEqual([]);
    expect(current.draft!.dirty("inherits")).toEqual(["inherit"]);
    // Nine skills: a filter above the check boxes.
    fireEvent.change(screen.getByRole("textbox", { name: "Filter skills" }), {
      target: { value: "SKILL-C" },
    });
    const boxes = screen.getAllByRole("checkbox", { name: /skill-/ });
    expect(boxes).toHaveLength(1);
    fireEvent.click(boxes[0]!);
    expect(current.draft!.values.inherit.skills).toEqual(["skill-c"]);
  });

  it("starts choosing plugins from all of them, without a filter for a few", async () => {
    setup(scout(), { api: answer(CLAUDE) });
    fireEvent.click(await screen.findByRole("button", { name: "Plugins" }));
    fireEvent.click(screen.getByRole("option", { name: "Choose…" }));
    expect(current.draft!.values.inherit.plugins).toEqual(["lint", "docs"]);
    expect(screen.queryByRole("textbox", { name: "Filter plugins" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Plugins" }));
    fireEvent.click(screen.getByRole("option", { name: "None" }));
    expect(current.draft!.values.inherit.plugins).toBe("none");
  });

  it.each([
    [
      "a Codex setup",
      "codex",
      { codex: { instructions: false, mcpServers: [], plugins: [], skills: ["a", "b", "c"] } },
      "Codex reads ~/.codex/AGENTS.md (empty here) and its skills (3) itself. Choosing any plugin or MCP server loads your Codex config; the ones you don't choose are switched off for this agent.",
    ],
    ["no Codex part", "codex", CLAUDE, "Mira's laptop hasn't reported a Codex setup."],
    [
      "no Claude Code part",
      "claude-code",
      { codex: null },
      "Mira's laptop hasn't reported a Claude Code setup.",
    ],
  ])("reads %s", async (_, runtime, inventory, text) => {
    setup(scout({ runtime }), { api: answer(inventory as Inventory) });
    expect(await screen.findByText(text)).toBeInTheDocument();
    if (runtime === "codex" && text.startsWith("Codex")) {
      const rules = screen.getByRole("checkbox", { name: /Codex's command rules/ });
      fireEvent.click(rules);
      expect(current.draft!.values.inherit.settingsRules).toBe(false);
      expect(within(document.body).queryByText("Skills")).toBeNull();
    }
  });
});
