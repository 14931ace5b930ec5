import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeReply } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { ToastRegion } from "../../ui";
import { resetCapabilities } from "../abilities/catalogue";
import { createPremadeRegistry, type PremadeFlowProps } from "../premade";
import { NewAgentWizard, SetupCallHost, type SetupCallHostValue, type SetupForm } from ".";
import { CATALOGUE, CODEX_BOX, DESKTOP, LAPTOP } from "./testing";

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  resetCapabilities();
});
// Whole walks through the wizard in jsdom take a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const mine = (g: typeof DESKTOP) => ({ ...g, ownerMemberId: "m-me" });
const SCOUT = member({ id: "a-scout", kind: "agent", displayName: "Scout", handle: "scout" });

function FakeFlow({ onCancel }: PremadeFlowProps) {
  return (
    <div>
      <p>Reporter set-up</p>
      <button onClick={onCancel}>Back to the wizard</button>
    </div>
  );
}

interface Setup {
  gateways?: unknown[];
  routes?: Record<string, FakeReply>;
  host?: SetupCallHostValue;
  premade?: string;
  withChat?: boolean;
  gatewayId?: string;
}

async function show({
  gateways = [mine(DESKTOP), mine(LAPTOP)],
  routes = {},
  host,
  premade,
  withChat = true,
  gatewayId,
}: Setup = {}) {
  harness = settingsHarness({ role: "member", members: [SCOUT], gateways });
  Object.assign(harness.fetch.routes, {
    "GET /api/capabilities": { json: CATALOGUE },
    "POST /api/agents": (req: { body: unknown }) => ({
      json: member({
        id: "a-new",
        kind: "agent",
        displayName: (req.body as { name: string }).name,
        handle: "unicode-bot",
      }),
    }),
    "POST /api/agents/a-new/chat": { json: { id: "c-chat", kind: "agent", agentId: "a-new" } },
    ...routes,
  });
  const jobs = createPremadeRegistry([
    {
      job: "status_reporter",
      label: "Status reporter",
      description: "Answers what's going on.",
      icon: "activity",
      Flow: FakeFlow,
      Page: () => null,
    },
  ]);
  const onNavigate = vi.fn();
  const onClose = vi.fn();
  const onOpenConversation = vi.fn();
  const wizard = (
    <NewAgentWizard
      gatewayId={gatewayId}
      premade={premade}
      jobs={jobs}
      onNavigate={onNavigate}
      onClose={onClose}
      onOpenConversation={withChat ? onOpenConversation : undefined}
    />
  );
  render(
    <>
      {host ? <SetupCallHost.Provider value={host}>{wizard}</SetupCallHost.Provider> : wizard}
      <ToastRegion />
    </>,
    { wrapper: harness.Wrapper },
  );
  await act(async () => {});
  return { onNavigate, onClose, onOpenConversation };
}

const posted = () =>
  harness.fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith("/api/agents"));

/** Puts text into a field in one go, as a paste does. */
async function enter(name: string, text: string) {
  await userEvent.click(await screen.findByRole("textbox", { name }));
  await userEvent.paste(text);
}

const typeName = (name: string) => enter("Name", name);

describe("the new-agent wizard", () => {
  it("walks from a name to the created agent's overview", async () => {
    const { onNavigate } = await show({ withChat: false });
    expect(screen.getByRole("heading", { name: "What is it for?" })).toBeInTheDocument();
    const next = screen.getByRole("button", { name: "Next" });
    expect(next).toBeDisabled();

    await typeName("Ünïcode Bot!");
    expect(screen.getByText("People mention it as @unicode-bot")).toBeInTheDocument();
    // The preview follows.
    const preview = screen.getByRole("complementary", { name: "Who it is" });
    expect(within(preview).getByText("@unicode-bot")).toBeInTheDocument();
    await enter("Purpose", "Fix bugs");
    expect(screen.getByRole("radio", { name: /Builder/ })).toBeChecked();
    expect(screen.getByText("suggested")).toBeInTheDocument();

    await userEvent.click(next);
    expect(screen.getByRole("heading", { name: "Where does it run?" })).toBeInTheDocument();
    // The first of their computers, online first.
    expect(screen.getByLabelText("Computer")).toHaveTextContent("Nelka's desktop");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));

    expect(
      screen.getByRole("heading", { name: "Ready to create Ünïcode Bot!?" }),
    ).toBeInTheDocument();
    expect(screen.getByText("Ünïcode Bot! @unicode-bot · Fix bugs")).toBeInTheDocument();
    expect(screen.getByText("Nelka's desktop · Claude Code")).toBeInTheDocument();
    expect(screen.getByText("~/.pellmora/agents/unicode-bot")).toBeInTheDocument();
    expect(
      screen.queryByRole("button", { name: "Create and open a private chat" }),
    ).not.toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Create agent" }));
    expect(posted()).toHaveLength(1);
    const body = posted()[0]!.body as Record<string, unknown>;
    expect(body).toMatchObject({
      name: "Ünïcode Bot!",
      purpose: "Fix bugs",
      gatewayId: "g-desk",
      template: "builder",
      runtime: "claude-code",
      sessionAccess: false,
      starters: [],
    });
    expect(body).not.toHaveProperty("handle");
    expect(body).not.toHaveProperty("workdir");
    expect(body.portraitId).toEqual(expect.any(String));
    expect((await screen.findAllByText("Created Ünïcode Bot!")).length).toBeGreaterThan(0);
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-new",
      agentTab: "overview",
    });
  });

  it("returns to the first step with a taken handle typed through Change", async () => {
    await show({
      routes: { "POST /api/agents": { status: 409, json: { error: "Handle taken." } } },
    });
    await typeName("Ünïcode Bot!");
    await userEvent.click(screen.getByRole("button", { name: "Change" }));
    const handle = screen.getByRole("textbox", { name: "Handle" });
    await userEvent.clear(handle);
    await userEvent.paste("@Scout");
    // Typed, the handle no longer follows the name.
    await userEvent.type(screen.getByRole("textbox", { name: "Name" }), "2");
    expect(handle).toHaveValue("scout");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Create agent" }));

    expect((posted()[0]!.body as { handle?: string }).handle).toBe("scout");
    expect(await screen.findByRole("heading", { name: "What is it for?" })).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent("Another member already uses that handle.");
    // Typing clears it.
    await userEvent.type(screen.getByRole("textbox", { name: "Handle" }), "y");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("returns to the second step with a computer error", async () => {
    await show({
      routes: { "POST /api/agents": { status: 400, json: { error: "That computer is gone." } } },
    });
    await typeName("Bo");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Create agent" }));
    expect(await screen.findByRole("heading", { name: "Where does it run?" })).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent("That computer is gone.");
  });

  it("creates and opens a private chat", async () => {
    const { onOpenConversation, onNavigate } = await show();
    await typeName("Bo");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    await userEvent.click(screen.getByRole("button", { name: "Create and open a private chat" }));
    await vi.waitFor(() => expect(onOpenConversation).toHaveBeenCalledWith("c-chat"));
    expect(onNavigate).not.toHaveBeenCalled();
  });

  it("preselects a given computer and follows its defaults for new agents", async () => {
    await show({
      gatewayId: "g-codex",
      gateways: [mine(DESKTOP), mine(CODEX_BOX)],
      routes: {
        "GET /api/gateways/g-codex/setup": {
          json: {
            defaults: {
              template: "repo_helper",
              accessLevel: "edit",
              commandGroups: ["git-read", "tests"],
              web: false,
              inherit: {
                instructions: true,
                settingsRules: false,
                mcpServers: [],
                skills: "none",
                plugins: "none",
                commands: false,
                subagents: false,
              },
            },
            inventory: null,
          },
        },
        // Someone else's computer answers 403: nothing shows.
        "GET /api/gateways/g-desk/setup": { status: 403, json: { error: "Not yours." } },
      },
    });
    expect(await screen.findByText("Build box's defaults for new agents.")).toBeInTheDocument();
    expect(screen.getByRole("radio", { name: /Repo helper/ })).toBeChecked();
    // The purpose no longer picks the template.
    await enter("Purpose", "Research");
    expect(screen.getByRole("radio", { name: /Repo helper/ })).toBeChecked();

    await typeName("Bo");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByLabelText("Computer")).toHaveTextContent("Build box");
    expect(screen.getByLabelText("Runs with")).toHaveTextContent("Codex");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByText("Part of your Codex setup: instructions.")).toBeInTheDocument();
    expect(screen.getByText("Build box's defaults for new agents.")).toBeInTheDocument();
  });

  it("starts at the intro without a computer and goes on without one", async () => {
    const { onNavigate } = await show({ gateways: [] });
    expect(
      screen.getByRole("heading", { name: "Agents run on one of your computers" }),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: /^Add a computer/ }));
    expect(onNavigate).toHaveBeenCalledWith({ tab: "computers", addComputer: true });

    await userEvent.click(screen.getByRole("button", { name: /^Set it up without one/ }));
    await typeName("Bo");
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(
      screen.getByText("You have no computers yet: it won't run until it has one."),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByText("No computer yet", { selector: "dd span" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    await userEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(
      screen.getByRole("heading", { name: "Agents run on one of your computers" }),
    ).toBeInTheDocument();
  });

  it("closes on Escape unless a select menu or a modal is open", async () => {
    const { onClose } = await show();
    const menu = document.createElement("div");
    menu.className = "pm-select-menu";
    document.body.append(menu);
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Name" }), { key: "Escape" });
    menu.className = "";
    menu.setAttribute("aria-modal", "true");
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    menu.remove();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("swaps in a premade agent's flow and comes back to the form as it was", async () => {
    const { onClose } = await show();
    await typeName("Bo");
    await userEvent.click(screen.getByRole("button", { name: /^Status reporter/ }));
    expect(screen.getByText("Reporter set-up")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "What is it for?" })).not.toBeInTheDocument();
    // The hidden wizard leaves Escape to the flow.
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Back to the wizard" }));
    expect(screen.getByRole("textbox", { name: "Name" })).toHaveValue("Bo");
  });

  it("opens a premade flow at once when asked", async () => {
    await show({ premade: "status_reporter" });
    expect(screen.getByText("Reporter set-up")).toBeInTheDocument();
  });
});

describe("the setup call", () => {
  function fakeHost(status: SetupCallHostValue["status"], bar: () => React.ReactNode = () => null) {
    const forms: SetupForm[] = [];
    const host: SetupCallHostValue = {
      status,
      startSetup: (form) => forms.push(form),
      setupCallBar: bar,
    };
    return { host, forms };
  }

  it.each([
    ["no host", undefined],
    ["calls off", fakeHost({ enabled: false, setupCalls: true }).host],
    ["setup calls off", fakeHost({ enabled: true, setupCalls: false }).host],
    ["no voice", fakeHost(null).host],
  ])("is not offered with %s", async (_, host) => {
    await show({ host });
    expect(screen.queryByRole("button", { name: "Start a setup call" })).not.toBeInTheDocument();
  });

  it("fills the form, moving past the intro, and shows the review once ready", async () => {
    const { host, forms } = fakeHost({ enabled: true, setupCalls: true });
    await show({ host, gateways: [] });
    await userEvent.click(screen.getByRole("button", { name: "Start a setup call" }));
    const form = forms[0]!;

    let answer!: ReturnType<SetupForm["fill"]>;
    act(() => {
      answer = form.fill({ name: "Docs Bot", purpose: "Write the docs", computer: "my laptop" });
    });
    expect(answer).toEqual({
      form:
        "name: Docs Bot; purpose: Write the docs; template: builder; computer: (none yet); " +
        "runtime: claude-code; folder: its own folder; instructions: (empty)",
      problems: ["They have no computers yet: the agent can get one later."],
    });
    expect(screen.getByRole("textbox", { name: "Name" })).toHaveValue("Docs Bot");
    expect(
      screen.getByRole("heading", { name: "What is it for?" }).closest("[data-flash]"),
    ).not.toBeNull();

    let ready!: ReturnType<SetupForm["review"]>;
    act(() => {
      ready = form.review();
    });
    expect(ready).toMatchObject({ ready: true, missing: [] });
    expect(screen.getByRole("heading", { name: "Ready to create Docs Bot?" })).toBeInTheDocument();
  });

  it("stays put when the review is missing something, and chains fills", async () => {
    const { host, forms } = fakeHost({ enabled: true, setupCalls: true });
    await show({ host });
    await userEvent.click(screen.getByRole("button", { name: "Start a setup call" }));
    const form = forms[0]!;
    act(() => {
      expect(form.review()).toMatchObject({ ready: false, missing: ["name"] });
    });
    expect(screen.getByRole("heading", { name: "What is it for?" })).toBeInTheDocument();
    act(() => {
      form.fill({ computer: "work laptop" });
      form.fill({ instructions: "Keep answers short." });
    });
    act(() => {
      form.fill({ name: "Bo" });
      form.review();
    });
    expect(screen.getByText("Work laptop · Claude Code")).toBeInTheDocument();
    expect(
      screen.getByText("Written on your setup call. You can change them on its page."),
    ).toBeInTheDocument();
  });

  it("shows the call bar in place of the box while a call is open", async () => {
    const { host } = fakeHost({ enabled: true, setupCalls: true }, () => <p>Setup call · 0:12</p>);
    await show({ host });
    expect(screen.getByText("Setup call · 0:12")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Start a setup call" })).not.toBeInTheDocument();
  });
});
