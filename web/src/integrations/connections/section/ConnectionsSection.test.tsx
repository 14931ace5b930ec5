import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { RecordedRequest } from "../../../lib/api/testing";
import { member } from "../../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import {
  IntegrationPanelsContext,
  createIntegrationPanels,
  type FeedPanelProps,
  type GithubPanelProps,
  type IntegrationPanels,
} from "../registry";
import { GITHUB, GITHUB_APP, LINEAR, makeConnection } from "../testing";
import type { Connection, ConnectionsOverview } from "../types";
import { ConnectionsSection } from "./ConnectionsSection";

afterEach(restoreFetch);

const SCOUT = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: ME.id },
});
const QUILL = member({
  id: "a-quill",
  kind: "agent",
  displayName: "Quill",
  agent: { ownerMemberId: OTHER.id },
});

const BILLING = makeConnection({
  id: "c-billing",
  name: "billing",
  kind: "api",
  transport: "http",
  command: "",
  args: [],
  url: "https://api.example.com",
  headers: [{ key: "Authorization" }],
  grants: [{ agentId: SCOUT.id, rooms: [{ id: "r-1", label: "#general" }] }],
  uses30d: 3,
});

interface Options {
  canManage?: boolean;
  connections?: Connection[];
  overview?: Partial<ConnectionsOverview>;
  fail?: string;
  section?: string;
  panels?: IntegrationPanels;
  features?: string[];
}

async function mount(o: Options = {}) {
  let connections = o.connections ?? [BILLING];
  const overview = (): ConnectionsOverview => ({
    canManage: o.canManage ?? true,
    connections,
    templates: [LINEAR, GITHUB, GITHUB_APP],
    requests: [],
    rooms: [{ id: "r-1", name: "general", private: false, label: "#general" }],
    ...o.overview,
  });
  const mounted = await mountInWorkspace(
    <IntegrationPanelsContext.Provider value={o.panels ?? createIntegrationPanels()}>
      <ConnectionsSection target={{ tab: "workspace", workspaceSection: o.section }} />
    </IntegrationPanelsContext.Provider>,
    {
      members: [ME, OTHER, SCOUT, QUILL],
      features: o.features ?? ["connections"],
      routes: {
        "GET /api/connections": o.fail
          ? { status: 500, json: { error: o.fail } }
          : () => ({ json: overview() }),
        "POST /api/connections": (req: RecordedRequest) => {
          const body = req.body as Connection;
          if (body.name === "taken") return { status: 409, json: { error: "That name is taken." } };
          const made = { ...body, id: `c-${body.name}`, grants: [], uses30d: 0 } as Connection;
          connections = [...connections, made];
          return { json: made };
        },
        "PUT /api/connections/c-billing": (req: RecordedRequest) => {
          connections = connections.map((c) =>
            c.id === "c-billing" ? { ...c, enabled: (req.body as Connection).enabled } : c,
          );
          return { json: connections[0] };
        },
        "PUT /api/connections/c-billing/grants/a-quill": { json: {} },
        "GET /api/connections/c-billing/usage": {
          json: [
            {
              at: "2026-12-17T08:00:00Z",
              agentId: "a-gone",
              kind: "api",
              detail: "GET /invoices",
              place: "#general",
            },
          ],
        },
      },
    },
  );
  return mounted;
}

const sent = (m: Awaited<ReturnType<typeof mount>>, method: string, path: string) =>
  m.fetch.requests.filter((r) => r.method === method && r.url.endsWith(path)).map((r) => r.body);

const entry = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
const open = (name: string) => act(async () => fireEvent.click(entry(name)));
// Found through its head: a closed body is out of the accessibility tree.
const region = (name: string) =>
  document.getElementById(entry(name).getAttribute("aria-controls")!) as HTMLElement;
const type = (label: HTMLElement, value: string) => fireEvent.change(label, { target: { value } });

describe("the Connections section", () => {
  it("shows the load failure under its title", async () => {
    await mount({ fail: "The server is updating." });
    expect(screen.getByRole("heading", { name: "Connections" })).toBeTruthy();
    expect(screen.getByText("The server is updating.")).toBeTruthy();
  });

  it("keeps one entry open; a closed one keeps its contents but is inert and hidden", async () => {
    await mount();
    expect(screen.getAllByRole("button", { expanded: false }).length).toBeGreaterThan(3);
    await open("billing");
    expect(region("billing").hidden).toBe(false);
    await open("Linear");
    expect(region("billing").hidden).toBe(true);
    expect(region("billing").hasAttribute("inert")).toBe(true);
    // Drawn once, kept while closed.
    expect(within(region("billing")).getByText("Granted to", { exact: false })).toBeTruthy();
    await open("Linear");
    expect(screen.queryAllByRole("button", { expanded: true })).toHaveLength(0);
  });

  it("opens the entry a GitHub section asked for", async () => {
    await mount({ section: "github" });
    expect(entry("GitHub").getAttribute("aria-expanded")).toBe("true");
    expect(
      screen.getByText(
        "Once GitHub is connected, agents can use it as a tool here, acting as the app.",
      ),
    ).toBeTruthy();
  });

  it("adds a web API with a header, opens its own entry and toasts", async () => {
    const m = await mount({ connections: [] });
    await open("A web API");
    const form = screen.getByRole("form", { name: "Connect A web API" });
    type(within(form).getByPlaceholderText("billing"), "Billing");
    type(
      within(form).getByPlaceholderText("https://api.example.com/v1"),
      " https://api.example.com ",
    );
    fireEvent.click(within(form).getByRole("button", { name: "Add a header" }));
    type(within(form).getByRole("textbox", { name: "Header name" }), "Authorization");
    const value = within(form).getByLabelText("Value of Authorization");
    expect(value.getAttribute("type")).toBe("password");
    expect(value.getAttribute("autocomplete")).toBe("new-password");
    type(value, "Bearer s3cret");
    await act(async () =>
      fireEvent.click(within(form).getByRole("button", { name: "Add connection" })),
    );
    expect(sent(m, "POST", "/api/connections")).toEqual([
      {
        name: "billing",
        kind: "api",
        description: "",
        enabled: true,
        template: null,
        transport: "http",
        command: "",
        args: [],
        url: "https://api.example.com",
        env: [],
        headers: [{ key: "Authorization", value: "Bearer s3cret" }],
      },
    ]);
    expect(
      screen.getByText("billing is connected. Grant it to the agents that need it."),
    ).toBeTruthy();
    expect(entry("billing").getAttribute("aria-expanded")).toBe("true");
    // The draft went with the save: the form starts empty again.
    await open("A web API");
    expect(within(region("A web API")).getByPlaceholderText("billing")).toHaveProperty("value", "");
  });

  it("keeps the form as typed when the server refuses it", async () => {
    await mount({ connections: [] });
    await open("Another MCP server");
    const form = screen.getByRole("form", { name: "Connect An MCP server" });
    type(within(form).getByPlaceholderText("linear"), "taken");
    type(within(form).getByPlaceholderText("npx"), "npx");
    await act(async () =>
      fireEvent.click(within(form).getByRole("button", { name: "Add connection" })),
    );
    expect(screen.getByText("That name is taken.")).toBeTruthy();
    expect(within(form).getByPlaceholderText("linear")).toHaveProperty("value", "taken");
  });

  it("keeps a draft per entry while another entry is open", async () => {
    await mount({ connections: [] });
    await open("Another MCP server");
    type(within(region("Another MCP server")).getByPlaceholderText("npx"), "uvx");
    await open("A web API");
    await open("Another MCP server");
    expect(within(region("Another MCP server")).getByPlaceholderText("npx")).toHaveProperty(
      "value",
      "uvx",
    );
    fireEvent.click(within(region("Another MCP server")).getByRole("button", { name: "Cancel" }));
    expect(within(region("Another MCP server")).getByPlaceholderText("npx")).toHaveProperty(
      "value",
      "",
    );
  });

  it("saves an edit without retyping, and switches off, with the saved header as null", async () => {
    const m = await mount();
    await open("billing");
    fireEvent.click(screen.getByRole("button", { name: "Edit billing" }));
    const form = screen.getByRole("form", { name: "Edit billing" });
    expect(within(form).getByLabelText("Value of Authorization").getAttribute("placeholder")).toBe(
      "Saved: type to replace",
    );
    await act(async () => fireEvent.click(within(form).getByRole("button", { name: "Save" })));
    expect(screen.getByText("billing is saved")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole("switch", { name: "Use billing" })));
    expect(screen.getByText("billing is off: no run gets it")).toBeTruthy();
    const puts = sent(m, "PUT", "/api/connections/c-billing") as Connection[];
    expect(puts.map((b) => [b.enabled, b.headers])).toEqual([
      [true, [{ key: "Authorization", value: null }]],
      [false, [{ key: "Authorization", value: null }]],
    ]);
  });

  it("shows grants and usage, and grants to another's agent with the notes", async () => {
    const m = await mount();
    await open("billing");
    const card = screen.getByRole("article", { name: "billing" });
    expect(
      within(card).getByText("Authorization: saved, never shown · stays on the server"),
    ).toBeTruthy();
    expect(within(card).getByText("#general")).toBeTruthy();
    expect(within(card).getByText("3 uses in 30 days")).toBeTruthy();
    await act(async () => fireEvent.click(within(card).getByRole("button", { name: "Usage" })));
    expect(within(card).getByText("Removed agent")).toBeTruthy();
    expect(within(card).getByText("GET /invoices")).toBeTruthy();

    fireEvent.click(within(card).getByRole("button", { name: "Grant to an agent" }));
    const grant = within(card).getByRole("group", { name: "Grant to an agent" });
    const submit = within(grant).getByRole("button", { name: "Grant" });
    expect(submit).toHaveProperty("disabled", true);
    fireEvent.click(within(grant).getByRole("button", { name: "Agent" }));
    // Scout has it already.
    expect(screen.queryByRole("option", { name: "Scout · yours" })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("option", { name: "Quill · Tomás's" })));
    fireEvent.click(within(grant).getByLabelText("Only in some rooms"));
    expect(submit).toHaveProperty("disabled", true);
    fireEvent.click(within(grant).getByLabelText("#general"));
    await act(async () => fireEvent.click(submit));
    expect(sent(m, "PUT", "/api/connections/c-billing/grants/a-quill")).toEqual([
      { rooms: ["r-1"] },
    ]);
    expect(screen.getByText("Quill has billing from its next run")).toBeTruthy();
  });

  it("tells readers how to get one, and shows no forms", async () => {
    await mount({ canManage: false, connections: [] });
    expect(
      screen.getByText(
        "Workspace owners connect these and grant them. To get one for an agent you manage, ask in its Tools section.",
      ),
    ).toBeTruthy();
    expect(screen.getByText("None yet.")).toBeTruthy();
    await open("Linear");
    expect(screen.getByText("Not connected. A workspace owner connects it.")).toBeTruthy();
  });
});

describe("asks", () => {
  const ASK = {
    id: "q1",
    agentId: SCOUT.id,
    requestedBy: OTHER.id,
    connectionName: "billing",
    why: "To look up invoices",
    place: "#general",
    createdAt: "2026-12-17T08:00:00Z",
  };

  it("come first for managers and grant in the rooms chosen", async () => {
    const m = await mount({ overview: { requests: [ASK] } });
    m.fetch.routes["POST /api/connection-requests/q1/decide"] = { json: {} };
    expect(screen.getByRole("heading", { name: "1 ask waiting for you" })).toBeTruthy();
    const ask = screen.getByRole("listitem", { name: "Tomás asks for billing for Scout" });
    fireEvent.click(within(ask).getByRole("button", { name: "Only in some rooms…" }));
    const grant = within(ask).getByRole("button", { name: "Grant in 0 rooms" });
    expect(grant).toHaveProperty("disabled", true);
    fireEvent.click(within(ask).getByLabelText("#general"));
    await act(async () =>
      fireEvent.click(within(ask).getByRole("button", { name: "Grant in 1 room" })),
    );
    expect(sent(m, "POST", "/api/connection-requests/q1/decide")).toEqual([
      { action: "grant", rooms: ["r-1"] },
    ]);
    expect(screen.getByText("Scout has billing")).toBeTruthy();
  });
});

describe("the GitHub entry", () => {
  function panels(verified: boolean) {
    const p = createIntegrationPanels();
    p.registerGithub({
      load: async () => ({ verified }),
      Panel: ({ tools, advanced }: GithubPanelProps) => (
        <div data-testid="github-panel">
          {tools}
          <div data-testid="advanced">{advanced}</div>
        </div>
      ),
    });
    return p;
  }

  it("draws the registered panel with the tools inside, and names them github-app when github is taken", async () => {
    const m = await mount({
      panels: panels(true),
      features: ["connections", "github"],
      connections: [makeConnection({ id: "c-gh", name: "github" })],
      section: "github",
    });
    const panel = screen.getByTestId("github-panel");
    expect(entry("GitHub").textContent).toContain("Connected");
    expect(within(panel).getByRole("heading", { name: "Agents' GitHub tools" })).toBeTruthy();
    expect(
      within(screen.getByTestId("advanced")).getByText("Use a personal access token instead"),
    ).toBeTruthy();
    await act(async () =>
      fireEvent.click(within(panel).getByRole("button", { name: "Give agents GitHub tools" })),
    );
    expect(sent(m, "POST", "/api/connections")).toMatchObject([
      { name: "github-app", template: "github-app", transport: "http", env: [], headers: [] },
    ]);
    expect(screen.getByText("Agents can use GitHub once you grant it to them.")).toBeTruthy();
  });

  it("without the feature, the panel's settings aren't loaded and the entry stands alone", async () => {
    await mount({ panels: panels(true), section: "github" });
    expect(screen.queryByTestId("github-panel")).toBeNull();
    expect(entry("GitHub").textContent).toContain("Not connected");
  });
});

describe("feed entries", () => {
  it("use the feed's status once its source is ready, and hold the agents' tools in its panel", async () => {
    const p = createIntegrationPanels();
    p.registerFeeds({
      load: async () => [{ service: "linear", ready: true }],
      empty: (service) => ({ service, ready: false }),
      status: () => "Waiting for first event",
      Panel: ({ service, source, tools }: FeedPanelProps) => (
        <div data-testid={`feed-${service.name}`} data-ready={source.ready}>
          {tools}
        </div>
      ),
    });
    await mount({ panels: p, features: ["connections", "feeds"], section: "linear" });
    expect(entry("Linear").textContent).toContain("Waiting for first event");
    // A feed without a source yet keeps the connections' status.
    expect(entry("Sentry").textContent).toContain("Not connected");
    const panel = screen.getByTestId("feed-linear");
    expect(within(panel).getByRole("heading", { name: "Agents' Linear tools" })).toBeTruthy();
    // No connection from the template yet: its form is open at once.
    expect(within(panel).getByRole("form", { name: "Connect Linear" })).toBeTruthy();
    await open("Sentry");
    expect(screen.getByTestId("feed-sentry").dataset.ready).toBe("false");
  });
});
