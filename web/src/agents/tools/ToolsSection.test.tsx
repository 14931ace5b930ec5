import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { forgetToolCatalogs, type McpServer, type ToolsCatalog } from "../clients/tools";
import { ToolsSection } from ".";

vi.setConfig({ testTimeout: 15_000 });

const CATALOG: ToolsCatalog = {
  groups: [
    { id: "talk", label: "Conversations", description: "Reading and writing in the workspace." },
    { id: "web", label: "The web", description: "Pages and searches." },
  ],
  tools: [
    {
      id: "search_messages",
      label: "Search messages",
      description: "Finds messages it may read.",
      group: "talk",
      defaultOn: true,
      defaultNote: "Search before asking.",
      requires: [],
      ownerOnly: false,
    },
    {
      id: "save_file",
      label: "Save files",
      description: "Keeps files it makes.",
      group: "talk",
      defaultOn: true,
      defaultNote: null,
      requires: ["storage"],
      ownerOnly: false,
    },
    {
      id: "check_sessions",
      label: "Check sessions",
      description: "Looks at its owner's coding sessions.",
      group: "talk",
      defaultOn: false,
      defaultNote: null,
      requires: ["session_access"],
      ownerOnly: true,
    },
    {
      id: "view_page",
      label: "View pages",
      description: "Opens a page in a browser.",
      group: "web",
      defaultOn: true,
      defaultNote: null,
      requires: ["web"],
      ownerOnly: false,
    },
  ],
  cliPresets: [],
};

const LINEAR: McpServer = {
  id: "s-1",
  name: "linear",
  transport: "stdio",
  command: "npx",
  args: ["-y", "@acme/mcp-server"],
  url: "",
  env: [{ key: "API_KEY", set: true }],
  headers: [],
  enabled: true,
};

let harness: Harness;
afterEach(() => harness.fetch.restore());
beforeEach(() => forgetToolCatalogs());

const scout = (agent: Record<string, unknown>) =>
  member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    agent: { runtime: "claude-code", web: true, shareMode: "private", ...agent },
  });

async function show(
  options: {
    agent?: Record<string, unknown>;
    files?: boolean;
    servers?: McpServer[] | null;
    tools?: Record<string, unknown>;
  } = {},
) {
  harness = settingsHarness({
    role: "member",
    members: [
      scout({ ownerMemberId: "m-me", ...options.agent }),
      member({ id: "m-mira", displayName: "Mira Okafor" }),
    ],
  });
  const routes = harness.fetch.routes;
  if (options.files === false) {
    routes["GET /api/workspace"] = {
      json: { id: "w-1", name: "Atlas", capabilities: { features: [], files: false } },
    };
  }
  routes["GET /api/agent-tools"] = { json: CATALOG };
  routes["GET /api/agents/a-scout/tools"] = {
    json: {
      tools: options.tools ?? {},
      skills: ["pdf"],
      customServers: options.servers === undefined ? [] : options.servers,
    },
  };
  routes["GET /api/skills"] = {
    json: [
      { name: "pdf", description: "Reads and fills PDFs.", version: 2 },
      { name: "slides", description: "Makes decks.", version: 1 },
    ],
  };
  const onNavigate = vi.fn();
  render(<ToolsSection agentId="a-scout" onNavigate={onNavigate} />, { wrapper: harness.Wrapper });
  await act(async () => {});
  return { onNavigate, user: userEvent.setup() };
}

const sent = (method: string, path: string) =>
  harness.fetch.requests.filter((r) => r.method === method && r.url.endsWith(path));
const tool = (id: string) => document.querySelector<HTMLElement>(`[data-tool="${id}"]`)!;

describe("the tools of an agent the viewer owns", () => {
  it("counts changes, sends only what differs from the catalogue, and rebases on the answer", async () => {
    const { user } = await show();
    await screen.findByText(/^3 of 4 Pellmora tools on\./);
    harness.fetch.routes["PUT /api/agents/a-scout/tools"] = (req) => ({
      json: { ...(req.body as object), customServers: null },
    });

    await user.click(within(tool("search_messages")).getByRole("switch"));
    await user.click(screen.getByRole("button", { name: "Edit note on Search messages" }));
    const note = screen.getByRole("textbox", { name: "Note on Search messages" });
    expect(note).toHaveAttribute("maxlength", "1000");
    expect(screen.getByText("Used once the tool is on.")).toBeInTheDocument();
    await user.clear(note);
    await user.type(note, "  Only in #eng.  ");
    await user.click(screen.getByRole("button", { name: "Done" }));
    expect(within(tool("search_messages")).getByText(/Only in #eng\./)).toHaveTextContent(
      "Only in #eng. (edited)",
    );
    await user.click(screen.getByRole("checkbox", { name: /slides/ }));
    expect(screen.getByText("2 unsaved changes")).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(
      await screen.findByText("Scout's tools are saved. Its next run uses them."),
    ).toBeInTheDocument();
    expect(sent("PUT", "/api/agents/a-scout/tools")[0]?.body).toEqual({
      tools: { search_messages: { enabled: false, note: "Only in #eng." } },
      skills: ["pdf", "slides"],
    });
    expect(screen.queryByRole("region", { name: "Unsaved tools" })).toBeNull();
    // The servers shown stay when the answer leaves them out.
    expect(screen.getByRole("button", { name: "Add a server" })).toBeInTheDocument();
  });

  it("keeps the edits when the save fails, and Discard restores the saved state", async () => {
    const { user } = await show();
    await screen.findByText(/^3 of 4/);
    harness.fetch.routes["PUT /api/agents/a-scout/tools"] = {
      status: 400,
      json: { error: "That note is too long." },
    };
    await user.click(within(tool("view_page")).getByRole("switch"));
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByText("That note is too long.")).toBeInTheDocument();
    expect(within(tool("view_page")).getByRole("switch")).not.toBeChecked();
    await user.click(screen.getByRole("button", { name: "Discard" }));
    expect(within(tool("view_page")).getByRole("switch")).toBeChecked();
    expect(screen.queryByText(/unsaved change/)).toBeNull();
  });

  it("offers the local network only while view_page and the web are on, and sends it", async () => {
    const { user } = await show({ tools: { view_page: { localNetwork: true } } });
    const local = await screen.findByRole("switch", {
      name: "May view pages on this computer's network",
    });
    expect(local).toBeChecked();
    await user.click(local);
    expect(screen.getByText("1 unsaved change")).toBeInTheDocument();
    await user.click(within(tool("view_page")).getByRole("switch"));
    expect(screen.queryByRole("switch", { name: /May view pages/ })).toBeNull();
  });

  it("turns on session access from the tool that needs it", async () => {
    const { user } = await show();
    harness.fetch.routes["PATCH /api/agents/a-scout"] = {
      json: scout({ ownerMemberId: "m-me", sessionAccess: true }),
    };
    expect(within(tool("check_sessions")).getByText("Needs session access")).toBeInTheDocument();
    await user.click(within(tool("check_sessions")).getByRole("button", { name: "Turn on" }));
    expect(await screen.findByText("Scout can now check on your sessions")).toBeInTheDocument();
    expect(sent("PATCH", "/api/agents/a-scout")[0]?.body).toEqual({ sessionAccess: true });
    expect(
      within(tool("check_sessions")).getByText("Only for your own requests"),
    ).toBeInTheDocument();
  });

  it("shows a tool that needs file storage as inert without it, and skills can't be kept", async () => {
    await show({ files: false });
    await screen.findByText(/^3 of 4/);
    expect(tool("save_file")).toHaveAttribute("data-inert");
    expect(
      within(tool("save_file")).getByText("Needs file storage, which isn't set up"),
    ).toBeInTheDocument();
    expect(screen.getByText(/Skills are kept in the workspace's file storage/)).toBeInTheDocument();
  });

  it("stays loading and toasts when the catalogue can't be loaded", async () => {
    harness = settingsHarness({ members: [scout({ ownerMemberId: "m-me" })] });
    harness.fetch.routes["GET /api/agent-tools"] = { status: 500, json: { error: "Down." } };
    render(<ToolsSection agentId="a-scout" />, { wrapper: harness.Wrapper });
    expect(await screen.findByText("Down.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Loading…");
  });
});

describe("someone who doesn't manage the agent", () => {
  it("reads the tools, the skills chosen and why servers aren't shown", async () => {
    await show({
      agent: { ownerMemberId: "m-mira", shareMode: "everyone" },
      servers: null,
      tools: { check_sessions: { enabled: true } },
    });
    await screen.findByText(/^4 of 4/);
    expect(
      screen.getByText("Only Mira and the people they let manage Scout can change its tools."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("switch")).toBeNull();
    expect(
      within(tool("check_sessions")).getByText(
        "Only Mira can change this: it reaches their own sessions.",
      ),
    ).toBeInTheDocument();
    expect(
      within(tool("check_sessions")).getByText("Needs session access, which only Mira can turn on"),
    ).toBeInTheDocument();
    expect(screen.queryByRole("checkbox")).toBeNull();
    expect(screen.getByText("pdf")).toBeInTheDocument();
    expect(screen.queryByText("slides")).toBeNull();
    expect(
      screen.getByText(
        "Only Mira adds MCP servers for Scout: they run on Mira's computer, with Mira's keys.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText("Command-line tools")).toBeNull();
  });
});

describe("its own MCP servers", () => {
  it("adds one with a secret that is sent once and never shown", async () => {
    const { user } = await show();
    harness.fetch.routes["POST /api/agents/a-scout/mcp-servers"] = { json: LINEAR };
    await user.click(await screen.findByRole("button", { name: "Add a server" }));
    const form = screen.getByRole("form", { name: "New MCP server" });
    expect(form).toHaveAttribute("autocomplete", "off");
    await user.type(within(form).getByRole("textbox", { name: "Name" }), "Linear");
    expect(within(form).getByRole("textbox", { name: "Name" })).toHaveValue("linear");
    await user.type(within(form).getByRole("textbox", { name: "Command" }), "npx");
    await user.type(
      within(form).getByRole("textbox", { name: "Arguments" }),
      "-y{Enter}@acme/mcp-server",
    );
    await user.click(within(form).getByRole("button", { name: "Add a variable" }));
    await user.type(within(form).getByRole("textbox", { name: "Variable name" }), "API_KEY");
    const value = within(form).getByLabelText("Value of API_KEY");
    expect(value).toHaveAttribute("type", "password");
    expect(value).toHaveAttribute("autocomplete", "new-password");
    await user.type(value, "some-secret");
    await user.click(within(form).getByRole("button", { name: "Add server" }));

    expect(await screen.findByText("Scout has linear from its next run")).toBeInTheDocument();
    expect(sent("POST", "/api/agents/a-scout/mcp-servers")[0]?.body).toEqual({
      name: "linear",
      transport: "stdio",
      enabled: true,
      command: "npx",
      args: ["-y", "@acme/mcp-server"],
      env: [{ key: "API_KEY", value: "some-secret" }],
    });
    expect(screen.queryByRole("form")).toBeNull();
    expect(document.body.innerHTML).not.toContain("some-secret");
    expect(screen.getByText("npx -y @acme/mcp-server")).toBeInTheDocument();
    expect(screen.getByText("API_KEY: saved, never shown")).toBeInTheDocument();
  });

  it("edits one without retyping its saved value, which is sent as null", async () => {
    const { user } = await show({ servers: [LINEAR] });
    harness.fetch.routes["PUT /api/agents/a-scout/mcp-servers/s-1"] = {
      json: { ...LINEAR, args: ["-y", "@acme/mcp-server", "--verbose"] },
    };
    await user.click(await screen.findByRole("button", { name: "Edit linear" }));
    const form = screen.getByRole("form", { name: "Edit linear" });
    expect(within(form).getByRole("textbox", { name: "Variable name" })).toHaveAttribute(
      "readonly",
    );
    const value = within(form).getByLabelText("Value of API_KEY");
    expect(value).toHaveValue("");
    expect(value).toHaveAttribute("placeholder", "Saved: type to replace");
    await user.type(within(form).getByRole("textbox", { name: "Arguments" }), "{Enter}--verbose");
    await user.click(within(form).getByRole("button", { name: "Save server" }));
    expect(await screen.findByText("linear is saved")).toBeInTheDocument();
    expect(sent("PUT", "/api/agents/a-scout/mcp-servers/s-1")[0]?.body).toMatchObject({
      args: ["-y", "@acme/mcp-server", "--verbose"],
      env: [{ key: "API_KEY", value: null }],
    });
  });

  it("switches one off at once, keeping its values, and removes one after a confirmation", async () => {
    const { user } = await show({ servers: [LINEAR] });
    harness.fetch.routes["PUT /api/agents/a-scout/mcp-servers/s-1"] = {
      json: { ...LINEAR, enabled: false },
    };
    harness.fetch.routes["DELETE /api/agents/a-scout/mcp-servers/s-1"] = { json: {} };
    await user.click(await screen.findByRole("switch", { name: "Use linear" }));
    await waitFor(() => expect(screen.getByText("off")).toBeInTheDocument());
    expect(sent("PUT", "/api/agents/a-scout/mcp-servers/s-1")[0]?.body).toMatchObject({
      enabled: false,
      env: [{ key: "API_KEY", value: null }],
    });
    await user.click(screen.getByRole("button", { name: "Remove" }));
    expect(sent("DELETE", "/api/agents/a-scout/mcp-servers/s-1")).toHaveLength(0);
    await user.click(screen.getByRole("button", { name: "Remove linear?" }));
    expect(await screen.findByText("linear is removed")).toBeInTheDocument();
    expect(screen.queryByText("npx -y @acme/mcp-server")).toBeNull();
  });

  it("keeps both answers when two servers are switched before either answers", async () => {
    const GITHUB: McpServer = { ...LINEAR, id: "s-2", name: "github", env: [] };
    const { user } = await show({ servers: [LINEAR, GITHUB] });
    const answers: Record<string, () => void> = {};
    const answerLater = (server: McpServer) => () =>
      new Promise<{ json: McpServer }>((resolve) => {
        answers[server.id] = () => resolve({ json: { ...server, enabled: false } });
      });
    harness.fetch.routes["PUT /api/agents/a-scout/mcp-servers/s-1"] = answerLater(LINEAR);
    harness.fetch.routes["PUT /api/agents/a-scout/mcp-servers/s-2"] = answerLater(GITHUB);
    await user.click(await screen.findByRole("switch", { name: "Use linear" }));
    await user.click(screen.getByRole("switch", { name: "Use github" }));
    await waitFor(() => expect(Object.keys(answers)).toHaveLength(2));
    await act(async () => answers["s-2"]!());
    await act(async () => answers["s-1"]!());
    expect(screen.getByRole("switch", { name: "Use linear" })).not.toBeChecked();
    expect(screen.getByRole("switch", { name: "Use github" })).not.toBeChecked();
    expect(screen.getAllByText("off")).toHaveLength(2);
  });

  it("toasts the server's refusal and keeps the form as typed", async () => {
    const { user } = await show();
    harness.fetch.routes["POST /api/agents/a-scout/mcp-servers"] = {
      status: 409,
      json: { error: "Scout already has a server called linear." },
    };
    await user.click(await screen.findByRole("button", { name: "Add a server" }));
    const form = screen.getByRole("form", { name: "New MCP server" });
    await user.type(within(form).getByRole("textbox", { name: "Name" }), "linear");
    await user.click(within(form).getByRole("radio", { name: "A URL (streamable HTTP)" }));
    expect(within(form).queryByRole("textbox", { name: "Command" })).toBeNull();
    await user.type(
      within(form).getByRole("textbox", { name: "URL" }),
      "https://mcp.example.com/mcp",
    );
    await user.click(within(form).getByRole("button", { name: "Add server" }));
    expect(
      await screen.findByText("Scout already has a server called linear."),
    ).toBeInTheDocument();
    expect(within(form).getByRole("textbox", { name: "URL" })).toHaveValue(
      "https://mcp.example.com/mcp",
    );
  });
});
