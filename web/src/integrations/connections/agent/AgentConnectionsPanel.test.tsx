import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ToolsSection } from "../../../agents/tools";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import { onBus } from "../../../shell/bus";
import type { AgentConnections, GrantedConnection } from "../types";
import { AgentConnectionsPanel } from "./AgentConnectionsPanel";
import { AgentConnectionsProvider } from "./provider";
import { granted } from "./testing";

vi.setConfig({ testTimeout: 15_000 });

const PATH = "/api/agents/a-scout/connections";

const LINEAR = granted({ grant: { status: "awaiting_owner", rooms: [] } });

const BILLING: GrantedConnection = {
  ...LINEAR,
  id: "c-bill",
  name: "billing",
  kind: "api",
  description: "",
  transport: "http",
  command: "",
  args: [],
  url: "https://billing.example.com",
  env: [],
  headers: [{ key: "Authorization" }],
  enabled: false,
  grant: { status: "active", rooms: [{ id: "r-1", label: "#support" }] },
};

const NOTHING: AgentConnections = {
  granted: [],
  requests: [],
  requestable: [],
  canRequest: false,
  isOwner: false,
};

let harness: Harness;
afterEach(() => harness.fetch.restore());

async function show(
  answer: AgentConnections | { status: number; json: unknown },
  options: { role?: string; owner?: string; runtime?: string } = {},
) {
  harness = settingsHarness({
    role: options.role ?? "member",
    members: [
      member({
        id: "a-scout",
        kind: "agent",
        displayName: "Scout",
        agent: {
          runtime: options.runtime ?? "claude-code",
          ownerMemberId: options.owner ?? "m-mira",
        },
      }),
      member({ id: "m-mira", displayName: "Mira Okafor" }),
    ],
  });
  harness.fetch.routes[`GET ${PATH}`] = "status" in answer ? answer : { json: answer };
  const view = render(<AgentConnectionsPanel agentId="a-scout" editable />, {
    wrapper: harness.Wrapper,
  });
  await act(async () => {});
  return { ...view, user: userEvent.setup() };
}

const sent = (method: string, path: string) =>
  harness.fetch.requests.filter((r) => r.method === method && r.url.endsWith(path));
const row = (name: string) => screen.getByText(name, { selector: ".pm-mcp__name" }).closest("li")!;

describe("the panel as each viewer sees it", () => {
  it("shows the owner what waits for them, with the command and its variables", async () => {
    await show(
      { ...NOTHING, granted: [LINEAR, BILLING], isOwner: true, canRequest: true },
      { owner: "m-me" },
    );
    expect(screen.getByRole("heading", { name: "Workspace connections" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "MCP servers and APIs set up by the workspace's owners. Scout's runs get each only where it's granted; an API's keys never leave the server.",
      ),
    ).toBeInTheDocument();
    // Nothing left to ask for: no "Ask for one" even though it may ask.
    expect(screen.queryByRole("button", { name: "Ask for one" })).toBeNull();

    const linear = within(row("linear"));
    expect(linear.getByText("MCP · command")).toBeInTheDocument();
    expect(linear.getByText("Our issue tracker")).toBeInTheDocument();
    expect(linear.getByText("Wherever it works")).toBeInTheDocument();
    expect(linear.getByText("npx -y @acme/linear-mcp@1.2.0").parentElement).toHaveTextContent(
      "npx -y @acme/linear-mcp@1.2.0 · with LINEAR_KEY",
    );
    expect(linear.getByText("Runs this on your computer: allow it first")).toBeInTheDocument();
    expect(linear.getByRole("button", { name: "Allow on my computer" })).toBeInTheDocument();

    const billing = within(row("billing"));
    expect(billing.getByText("API · call_api")).toBeInTheDocument();
    expect(billing.getByText("off")).toBeInTheDocument();
    expect(billing.getByText("Only in #support")).toBeInTheDocument();
    expect(billing.queryByRole("button", { name: "Allow on my computer" })).toBeNull();
    expect(billing.getByRole("button", { name: "Remove" })).toBeInTheDocument();
  });

  it("tells others whom it waits for, without buttons", async () => {
    await show({
      ...NOTHING,
      granted: [LINEAR, { ...LINEAR, id: "c-2", name: "notes", grant: { rooms: [] } }],
      canRequest: true,
      requestable: [{ id: "c-9", name: "sentry", description: "" }],
    });
    expect(screen.getByRole("button", { name: "Ask for one" })).toBeInTheDocument();
    const linear = within(row("linear"));
    expect(linear.getByText("Waits for Mira to allow it on their computer")).toBeInTheDocument();
    expect(linear.getByText("npx -y @acme/linear-mcp@1.2.0")).toBeInTheDocument();
    expect(linear.queryByRole("button")).toBeNull();
    // Active, and not theirs: the command line stays with the owner.
    expect(within(row("notes")).queryByText(/npx/)).toBeNull();
  });

  it("says a Codex agent doesn't get an SSE server", async () => {
    await show(
      {
        ...NOTHING,
        granted: [{ ...LINEAR, transport: "sse", url: "https://mcp.example.com/sse" }],
      },
      { runtime: "codex" },
    );
    expect(within(row("linear")).getByText("MCP · URL")).toBeInTheDocument();
    expect(
      screen.getByText("Wherever it works · Codex can't use SSE servers, so it doesn't get this"),
    ).toBeInTheDocument();
  });

  it("lists open asks with who asked, where and that they wait", async () => {
    await show({
      ...NOTHING,
      requests: [
        {
          id: "q-1",
          agentId: "a-scout",
          requestedBy: "a-scout",
          connectionName: "sentry",
          why: "Errors",
          place: "#support",
          createdAt: "2025-03-04T10:00:00Z",
        },
        {
          id: "q-2",
          agentId: "a-scout",
          requestedBy: "m-mira",
          connectionName: "billing",
          why: "Refunds",
          place: null,
          createdAt: "2025-03-05T10:00:00Z",
        },
      ],
    });
    expect(within(row("sentry")).getByText("asked")).toBeInTheDocument();
    expect(
      within(row("sentry")).getByText(/^Scout asked in #support · Mar 4, 2025 · waiting/),
    ).toBeInTheDocument();
    expect(
      within(row("billing")).getByText("Mira asked · Mar 5, 2025 · waiting for a workspace owner"),
    ).toBeInTheDocument();
    expect(screen.queryByText("None yet.")).toBeNull();
  });

  it.each([
    ["owner", NOTHING, "Grant connections in Workspace settings › Connections.", true],
    [
      "member",
      { ...NOTHING, canRequest: true },
      "Ask for one, and a workspace owner decides.",
      false,
    ],
    ["member", NOTHING, "Workspace owners add them in Workspace settings.", false],
  ])("with nothing, a workspace %s reads what to do", async (role, answer, text, open) => {
    await show(answer, { role });
    expect(screen.getByText("None yet.")).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(!!screen.queryByRole("button", { name: "Open Connections" })).toBe(open);
  });

  it("opens the workspace's Connections from the empty state", async () => {
    const { user } = await show(NOTHING, { role: "owner" });
    const opened = vi.fn();
    const stop = onBus("pellmora:open-settings", opened);
    await user.click(screen.getByRole("button", { name: "Open Connections" }));
    stop();
    expect(opened).toHaveBeenCalledWith({ tab: "workspace", workspaceSection: "connections" });
  });

  it("stays hidden when the connections can't be read", async () => {
    await show({ status: 500, json: { error: "Down." } });
    expect(sent("GET", PATH)).toHaveLength(1);
    expect(screen.queryByText("Workspace connections")).toBeNull();
    expect(screen.queryByText("Down.")).toBeNull();
  });
});

describe("what the agent's owner does", () => {
  it("allows a command on their computer, then reads the grants again", async () => {
    const { user } = await show(
      { ...NOTHING, granted: [LINEAR], isOwner: true },
      { owner: "m-me" },
    );
    harness.fetch.routes["POST /api/connections/c-lin/grants/a-scout/accept"] = { json: {} };
    harness.fetch.routes[`GET ${PATH}`] = {
      json: {
        ...NOTHING,
        granted: [{ ...LINEAR, grant: { status: "active", rooms: [] } }],
        isOwner: true,
      },
    };
    await user.click(screen.getByRole("button", { name: "Allow on my computer" }));
    expect(await screen.findByText("Scout gets linear from its next run")).toBeInTheDocument();
    expect(sent("POST", "/api/connections/c-lin/grants/a-scout/accept")).toHaveLength(1);
    expect(screen.queryByText("Runs this on your computer: allow it first")).toBeNull();
    expect(screen.queryByRole("button", { name: "Allow on my computer" })).toBeNull();
  });

  it("removes a grant only once confirmed, and keeps it when the server refuses", async () => {
    const { user } = await show(
      { ...NOTHING, granted: [BILLING], isOwner: true },
      { owner: "m-me" },
    );
    const revoke = "DELETE /api/connections/c-bill/grants/a-scout";
    harness.fetch.routes[revoke] = { status: 403, json: { error: "Not yours." } };
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(sent("DELETE", "/grants/a-scout")).toHaveLength(0);
    await user.click(screen.getByRole("button", { name: "Take it off" }));
    expect(await screen.findByText("Not yours.")).toBeInTheDocument();
    expect(row("billing")).toBeInTheDocument();

    harness.fetch.routes[revoke] = { json: {} };
    harness.fetch.routes[`GET ${PATH}`] = { json: { ...NOTHING, isOwner: true } };
    await user.click(screen.getByRole("button", { name: "Remove" }));
    await user.click(screen.getByRole("button", { name: "Take it off" }));
    expect(await screen.findByText("Scout no longer has billing")).toBeInTheDocument();
    expect(await screen.findByText("None yet.")).toBeInTheDocument();
  });
});

describe("the ask form", () => {
  const MAY_ASK: AgentConnections = {
    ...NOTHING,
    canRequest: true,
    requestable: [
      { id: "c-sen", name: "sentry", description: "Errors from production" },
      { id: "c-bill", name: "billing", description: "" },
    ],
  };

  it("sends the chosen connection and the trimmed reason, then shows the ask", async () => {
    const { user } = await show(MAY_ASK);
    await user.click(screen.getByRole("button", { name: "Ask for one" }));
    const form = within(screen.getByRole("form", { name: "Ask for a connection" }));
    expect(screen.queryByRole("button", { name: "Ask for one" })).toBeNull();
    const submit = form.getByRole("button", { name: "Ask workspace owners" });
    expect(submit).toBeDisabled();

    await user.click(form.getByRole("button", { name: "Connection" }));
    expect(
      screen.getByRole("option", { name: "sentry · Errors from production" }),
    ).toBeInTheDocument();
    await user.click(screen.getByRole("option", { name: "billing" }));
    const why = form.getByRole("textbox");
    expect(why).toHaveAttribute("maxlength", "600");
    expect(why).toHaveAttribute("placeholder", "To look up issues when people ask about bugs");
    expect(form.getByText("Workspace owners see this with your ask.")).toBeInTheDocument();
    await user.type(why, "   ");
    expect(submit).toBeDisabled();
    await user.type(why, "To check refunds  ");

    harness.fetch.routes["POST /api/agents/a-scout/connection-requests"] = {
      json: { connectionName: "billing" },
    };
    harness.fetch.routes[`GET ${PATH}`] = {
      json: {
        ...MAY_ASK,
        requests: [
          {
            id: "q-1",
            agentId: "a-scout",
            requestedBy: "m-me",
            connectionName: "billing",
            why: "To check refunds",
            place: null,
            createdAt: new Date().toISOString(),
          },
        ],
      },
    };
    await user.click(submit);
    expect(
      await screen.findByText(
        "Asked for billing. A workspace owner answers in Workspace › Connections.",
      ),
    ).toBeInTheDocument();
    expect(sent("POST", "/connection-requests")[0]?.body).toEqual({
      connectionId: "c-bill",
      why: "To check refunds",
    });
    expect(screen.queryByRole("form", { name: "Ask for a connection" })).toBeNull();
    expect(
      await screen.findByText(/^Nelka asked · .* · waiting for a workspace owner$/),
    ).toBeInTheDocument();
  });

  it("keeps what was typed when the ask fails, and Cancel closes it", async () => {
    const { user } = await show(MAY_ASK);
    harness.fetch.routes["POST /api/agents/a-scout/connection-requests"] = {
      status: 409,
      json: { error: "Scout already asked for sentry." },
    };
    await user.click(screen.getByRole("button", { name: "Ask for one" }));
    const form = within(screen.getByRole("form", { name: "Ask for a connection" }));
    await user.type(form.getByRole("textbox"), "Errors");
    await user.click(form.getByRole("button", { name: "Ask workspace owners" }));
    expect(await screen.findByText("Scout already asked for sentry.")).toBeInTheDocument();
    expect(form.getByRole("textbox")).toHaveValue("Errors");
    await user.click(form.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("form", { name: "Ask for a connection" })).toBeNull();
    expect(screen.getByRole("button", { name: "Ask for one" })).toBeInTheDocument();
  });
});

describe("in the agent's Tools section", () => {
  it("is drawn through the provider when the workspace has connections", async () => {
    harness = settingsHarness({
      features: ["connections"],
      members: [
        member({
          id: "a-scout",
          kind: "agent",
          displayName: "Scout",
          agent: { runtime: "claude-code", ownerMemberId: "m-me" },
        }),
      ],
    });
    harness.fetch.routes["GET /api/agent-tools"] = {
      json: { groups: [], tools: [], cliPresets: [] },
    };
    harness.fetch.routes["GET /api/agents/a-scout/tools"] = {
      json: { tools: {}, skills: [], customServers: [] },
    };
    harness.fetch.routes["GET /api/skills"] = { json: [] };
    harness.fetch.routes[`GET ${PATH}`] = {
      json: { ...NOTHING, granted: [BILLING], isOwner: true },
    };
    render(
      <AgentConnectionsProvider>
        <ToolsSection agentId="a-scout" />
      </AgentConnectionsProvider>,
      { wrapper: harness.Wrapper },
    );
    expect(
      await screen.findByRole("heading", { name: "Workspace connections" }),
    ).toBeInTheDocument();
    expect(row("billing")).toBeInTheDocument();
  });
});
