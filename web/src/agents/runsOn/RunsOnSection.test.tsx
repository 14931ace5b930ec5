import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { AgentDraftProvider } from "../draft";
import { RunsOnSection } from ".";
import { laptopWith, scoutOnLaptop } from "./testing";

let harness: Harness;
afterEach(() => harness.fetch.restore());

const GEMINI = {
  preset: "gemini",
  name: "Gemini CLI",
  command: "gemini",
  args: ["--experimental-acp"],
  path: "/usr/local/bin/gemini",
  capabilities: {
    agentName: "gemini-cli",
    version: "0.9.0",
    resume: true,
    images: true,
    models: ["gemini-2.5-pro", "gemini-2.5-flash"],
    asksPermission: true,
  },
};
const LAPTOP_INFO = {
  runtimes: [
    { runtime: "claude-code", version: "2.1.3", signedIn: true, models: [] },
    {
      runtime: "codex",
      version: "0.55.0",
      signedIn: true,
      models: ["gpt-5-codex", "gpt-5"],
      visible: true,
    },
    { runtime: "acp", acpAgents: [GEMINI] },
  ],
  hostname: "nelka-laptop",
  platform: "linux",
  workRoot: null,
};
const laptop = (info: unknown = LAPTOP_INFO) => laptopWith(info);
const desktop = {
  id: "g-desk",
  name: "Basement box",
  ownerMemberId: "m-me",
  online: false,
  alwaysOn: true,
  lastSeenAt: null,
};

const scout = (extra: Record<string, unknown> = {}) =>
  scoutOnLaptop({ model: "opus", sessionMode: "headless", ...extra });
const mira = member({ id: "m-mira", kind: "human", displayName: "Mira Okafor", handle: "mira" });

async function show({
  agent = scout(),
  gateways = [laptop(), desktop] as unknown[],
  features = [] as string[],
  role = "member",
} = {}) {
  harness = settingsHarness({ members: [agent, mira], gateways, features, role });
  const onNavigate = vi.fn();
  render(
    <AgentDraftProvider agentId="a-scout">
      <RunsOnSection agentId="a-scout" onNavigate={onNavigate} />
    </AgentDraftProvider>,
    { wrapper: harness.Wrapper },
  );
  await act(async () => {});
  await screen.findByRole("heading", { name: "Runs on" });
  return onNavigate;
}

async function choose(field: string, option: string | RegExp) {
  await userEvent.click(screen.getByRole("button", { name: field }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

const optionNames = () => screen.getAllByRole("option").map((o) => o.textContent);
const patches = () => harness.fetch.requests.filter((r) => r.method === "PATCH");

describe("Runs on", () => {
  it("clears the model when Codex is picked, offers Codex's models and saves only what changed", async () => {
    await show();
    harness.fetch.routes["PATCH /api/agents/a-scout"] = (req) => ({
      json: scout(req.body as Record<string, unknown>),
    });
    expect(screen.getByText("Nelka's laptop is online.")).toBeInTheDocument();
    expect(
      screen.getByText("Every run uses your computer and your Claude Code login, whoever asks."),
    ).toBeInTheDocument();

    await choose("Runs with", "Codex 0.55.0");
    await userEvent.click(screen.getByRole("button", { name: "Model" }));
    expect(optionNames()).toEqual(["Default (Codex's choice)", "gpt-5-codex", "gpt-5"]);
    await userEvent.keyboard("{Escape}");
    expect(screen.getByRole("region", { name: "Unsaved changes" })).toHaveTextContent(
      "2 unsaved changes",
    );

    // The same runtime again keeps the model just picked.
    await choose("Model", "gpt-5");
    await choose("Runs with", "Claude Code 2.1.3");
    await choose("Runs with", "Codex 0.55.0");
    expect(screen.getByRole("button", { name: "Model" })).toHaveTextContent(
      "Default (Codex's choice)",
    );

    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByText("Saved Scout")).toBeInTheDocument();
    expect(patches().map((r) => r.body)).toEqual([{ runtime: "codex", model: "" }]);
    expect(screen.queryByRole("region", { name: "Unsaved changes" })).toBeNull();
  });

  it("lists the owner's computers online first and sends to Computers", async () => {
    const onNavigate = await show();
    await userEvent.click(screen.getByRole("button", { name: "Computer" }));
    expect(optionNames()).toEqual(["Nelka's laptop", "Basement box · always on (offline)"]);
    await userEvent.click(screen.getByRole("option", { name: /Basement box/ }));
    expect(
      screen.getByText("Basement box is offline. Its requests wait until it's back."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Computers" }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "computers" });
  });

  it("shows a computer the server refused as a danger note", async () => {
    await show();
    harness.fetch.routes["PATCH /api/agents/a-scout"] = {
      status: 400,
      json: { error: "That computer isn't yours." },
    };
    await choose("Computer", /Basement box/);
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That computer isn't yours.");
  });

  it("says when the computer's gateway doesn't report its runtimes", async () => {
    await show({ gateways: [laptop({})] });
    expect(
      screen.getByText("Its gateway is older and doesn't say what it has. Update it to see."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Runs with" }));
    expect(optionNames()).toEqual(["Claude Code", "Codex"]);
  });

  it.each([
    [null, "~/.pellmora/agents/scout", "Empty: its own folder in ~/.pellmora/agents."],
    [
      "/srv/agents//",
      "/srv/agents/scout",
      "On this server computer, folders are inside /srv/agents//. Empty: its own folder there.",
    ],
  ])(
    "shows the default folder in the empty Folder field (work root %s)",
    async (workRoot, placeholder, hint) => {
      await show({ gateways: [laptop({ ...LAPTOP_INFO, workRoot })] });
      expect(screen.getByRole("textbox", { name: "Folder" })).toHaveAttribute(
        "placeholder",
        placeholder,
      );
      expect(screen.getByText(hint)).toBeInTheDocument();
    },
  );

  it("with ACP takes the first agent found, shows what it can do, and saves a typed command as words", async () => {
    await show({ features: ["acp"] });
    harness.fetch.routes["PATCH /api/agents/a-scout"] = (req) => ({
      json: scout(req.body as Record<string, unknown>),
    });
    await choose("Runs with", "Other agent (ACP)");
    expect(screen.getByRole("button", { name: "ACP agent" })).toHaveTextContent("Gemini CLI");
    expect(screen.getByText("gemini --experimental-acp")).toBeInTheDocument();
    const caps = screen.getByRole("list", { name: "What it can do" });
    expect(
      within(caps)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual([
      "gemini-cli 0.9.0",
      "Continues its sessions",
      "Takes images",
      "2 models",
      "Asks before acting",
    ]);
    expect(screen.getByRole("radio", { name: /^Visible/ })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Model" }));
    expect(optionNames()).toEqual([
      "Default (the agent's choice)",
      "gemini-2.5-pro",
      "gemini-2.5-flash",
    ]);
    await userEvent.keyboard("{Escape}");

    await choose("ACP agent", "Custom command…");
    const command = screen.getByLabelText("Command");
    await userEvent.type(command, 'my-agent "" --name "a b');
    expect(command).toHaveValue('my-agent "" --name "a b');

    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByText("Saved Scout")).toBeInTheDocument();
    expect(patches()[0]?.body).toEqual({
      runtime: "acp",
      model: "",
      acp: { preset: null, command: "my-agent", args: ["", "--name", "a b"] },
    });
    // The same words after the save: what was typed stays as typed.
    expect(screen.getByLabelText("Command")).toHaveValue('my-agent "" --name "a b');
  });

  it('shows a saved custom command quoted where needed, an empty argument as ""', async () => {
    await show({
      features: ["acp"],
      agent: scout({
        runtime: "acp",
        acp: { preset: null, command: "/opt/my agent", args: ["", "--x"] },
      }),
    });
    expect(screen.getByRole("button", { name: "ACP agent" })).toHaveTextContent("Custom command…");
    expect(screen.getByLabelText("Command")).toHaveValue('"/opt/my agent" "" --x');
  });

  it("marks a preset its computer lacks", async () => {
    await show({
      features: ["acp"],
      agent: scout({ runtime: "acp", acp: { preset: "goose", command: "goose", args: ["acp"] } }),
    });
    expect(screen.getByRole("button", { name: "ACP agent" })).toHaveTextContent(
      "Goose (not found on Nelka's laptop)",
    );
  });

  it("switches the model fallback at once, but not while the model is being changed", async () => {
    await show({ features: ["execution-profiles"] });
    harness.fetch.routes["PATCH /api/agents/a-scout"] = (req) => ({
      json: scout(req.body as Record<string, unknown>),
    });
    const fallback = screen.getByRole("switch", {
      name: "If its model isn't available, use the default",
    });
    expect(
      screen.getByText(
        "A request fails and says which models the computer has, rather than running with another.",
      ),
    ).toBeInTheDocument();
    await userEvent.click(fallback);
    expect(await screen.findByText("Saved")).toBeInTheDocument();
    expect(patches().map((r) => r.body)).toEqual([{ modelFallback: true }]);
    expect(
      screen.getByText("It runs with the CLI's default model, and its usage says so."),
    ).toBeInTheDocument();

    await choose("Model", "Sonnet · balanced");
    expect(fallback).toBeDisabled();
  });

  it("shows others where it runs without the fields", async () => {
    const agent = scout({
      ownerMemberId: "m-mira",
      gatewayId: "g-mira",
      runtime: "codex",
      model: "",
      sessionMode: "visible",
      workdir: "",
    });
    await show({
      agent,
      gateways: [{ id: "g-mira", name: "Mira's laptop", ownerMemberId: "m-mira", online: true }],
    });
    expect(
      screen.getByText("Every run uses Mira's computer and their Codex login, whoever asks."),
    ).toBeInTheDocument();
    expect(
      screen.getByText("Only Mira and the people they let manage Scout can change where it runs."),
    ).toBeInTheDocument();
    const facts = [...document.querySelectorAll(".pm-runs-on__fact")].map((f) => f.textContent);
    expect(facts).toEqual([
      "ComputerMira's laptop",
      "Runs withCodex",
      "ModelDefault",
      "Folder~/.pellmora/agents/scout",
      "Each requestVisible in Codex",
    ]);
    expect(screen.queryByRole("button", { name: "Computers" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Runs with" })).toBeNull();
  });
});
