import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { HandedToYou, OwnershipSection, WorkspaceComputerSwitch } from ".";

// Several dialogs and menus per test: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000 });

let harness: Harness;
afterEach(() => harness?.fetch.restore());

const FEATURES = ["agent-ownership"];
const MIRA = member({ id: "m-mira", displayName: "Mira Sol" });
const TOMAS = member({ id: "m-tomas", displayName: "Tomás" });
const scout = (agent: Record<string, unknown> = {}) =>
  member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    agent: { ownerMemberId: "m-me", maintainers: [], ...agent },
  });

function setUp(
  agent = scout(),
  {
    role = "member",
    transfers = [] as unknown[],
    gateways = [] as unknown[],
    features = FEATURES,
  } = {},
) {
  harness = settingsHarness({ members: [agent, MIRA, TOMAS], role, gateways, features });
  harness.fetch.routes["GET /api/agent-transfers"] = { json: transfers };
}

const sent = () =>
  harness.fetch.requests
    .filter((r) => r.method !== "GET")
    .map((r) => [r.method, new URL(r.url).pathname, r.body]);

async function choose(field: string, option: string) {
  await userEvent.click(screen.getByRole("button", { name: field }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

const TRANSFER = {
  id: "t-1",
  agentId: "a-scout",
  fromMemberId: "m-me",
  toKind: "member",
  toMemberId: "m-tomas",
  createdAt: new Date().toISOString(),
  canAccept: false,
};

describe("the Ownership section", () => {
  it("lets its owner hand it over, shows the pending transfer and cancels it", async () => {
    setUp();
    render(<OwnershipSection agentId="a-scout" />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(
      screen.getByText("Scout is yours: it runs on your computer with your login."),
    ).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Hand it to" }));
    // Not its owner: it's already theirs.
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "The workspace (Atlas)",
      "Mira Sol",
      "Tomás",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Tomás" }));
    harness.fetch.routes["POST /api/agents/a-scout/transfers"] = { json: TRANSFER };
    harness.fetch.routes["GET /api/agent-transfers"] = { json: [TRANSFER] };
    await userEvent.click(screen.getByRole("button", { name: "Ask them" }));
    expect(await screen.findByText("Waiting for Tomás to accept")).toBeInTheDocument();
    expect(screen.getByText(/^Since /)).toBeInTheDocument();

    harness.fetch.routes["POST /api/agent-transfers/t-1/cancel"] = { json: {} };
    harness.fetch.routes["GET /api/agent-transfers"] = { json: [] };
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(await screen.findByRole("button", { name: "Hand it to" })).toBeInTheDocument();
    expect(sent()).toEqual([
      ["POST", "/api/agents/a-scout/transfers", { to: "m-tomas" }],
      ["POST", "/api/agent-transfers/t-1/cancel", {}],
    ]);
  });

  it("keeps the choice and toasts the server's refusal", async () => {
    setUp();
    harness.fetch.routes["POST /api/agents/a-scout/transfers"] = {
      status: 403,
      json: { error: "Only its owner can hand it over." },
    };
    render(<OwnershipSection agentId="a-scout" />, { wrapper: harness.Wrapper });
    await act(async () => {});
    await choose("Hand it to", "The workspace (Atlas)");
    await userEvent.click(screen.getByRole("button", { name: "Ask them" }));
    expect(await screen.findByText("Only its owner can hand it over.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Hand it to" })).toHaveTextContent(
      "The workspace (Atlas)",
    );
  });

  it("lets a maintainer of someone's own agent only remove themselves", async () => {
    setUp(scout({ ownerMemberId: "m-mira", maintainers: ["m-mira", "m-me", "m-tomas"] }));
    harness.fetch.routes["DELETE /api/agents/a-scout/maintainers/m-me"] = {
      json: scout({ ownerMemberId: "m-mira", maintainers: ["m-mira", "m-tomas"] }),
    };
    render(<OwnershipSection agentId="a-scout" />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(
      screen.getByText("Scout is Mira Sol's: it runs on their computer with their login."),
    ).toBeInTheDocument();
    const list = screen.getByRole("list");
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["Mira Solaccountable", "Nelka DevRemove", "Tomás"]);
    expect(screen.queryByRole("heading", { name: "Hand it over" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add a maintainer" })).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: "Remove Nelka Dev" }));
    await screen.findByText("Mira Sol");
    expect(within(screen.getByRole("list")).getAllByRole("listitem")).toHaveLength(2);
  });

  it("lets a workspace owner look after an agent whose owner left", async () => {
    setUp(scout({ ownerMemberId: "m-mira", needsOwnerSince: "2026-03-02T10:00:00Z" }), {
      role: "owner",
    });
    harness.fetch.routes["POST /api/agents/a-scout/maintainers"] = (req) => ({
      json: scout({
        ownerMemberId: "m-mira",
        needsOwnerSince: "2026-03-02T10:00:00Z",
        maintainers: [(req.body as { memberId: string }).memberId],
      }),
    });
    render(<OwnershipSection agentId="a-scout" />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(screen.getByText(/^Its owner left the workspace on Mar 2\./)).toBeInTheDocument();
    expect(screen.getByText("None yet.")).toBeInTheDocument();
    await choose("Add a maintainer", "Tomás");
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(await screen.findByRole("button", { name: "Remove Tomás" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Hand it to" }));
    // Its old owner may get it back.
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toContain("Mira Sol");
  });
});

const OFFER = {
  id: "t-9",
  agentId: "a-scout",
  fromMemberId: "m-mira",
  toKind: "workspace",
  toMemberId: null,
  createdAt: "2026-03-02T10:00:00Z",
  canAccept: true,
};
const OFFICE = {
  id: "g-office",
  name: "Office server",
  ownerMemberId: "m-tomas",
  online: true,
  workspace: true,
};
const DESK = { id: "g-desk", name: "Nelka's desktop", ownerMemberId: "m-me", online: true };

describe("handed to you", () => {
  it("shows nothing without the feature", async () => {
    setUp(scout({ ownerMemberId: "m-mira" }), { transfers: [OFFER], features: [] });
    render(<HandedToYou />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(screen.queryByText("Handed to you")).toBeNull();
    expect(harness.fetch.requests.some((r) => r.url.includes("agent-transfers"))).toBe(false);
  });

  it("takes a workspace agent over only with a workspace computer and a payer", async () => {
    setUp(scout({ ownerMemberId: "m-mira" }), {
      role: "owner",
      transfers: [OFFER, { ...TRANSFER, id: "t-out" }],
      gateways: [OFFICE, DESK],
    });
    render(<HandedToYou />, { wrapper: harness.Wrapper });
    await act(async () => {});
    const list = screen.getByRole("list");
    // The transfer the viewer can't accept isn't theirs to answer.
    expect(within(list).getAllByRole("listitem")).toHaveLength(1);
    expect(within(list).getByText(/Mira Sol offers the workspace/)).toHaveTextContent(
      "Mira Sol offers the workspace Scout",
    );
    expect(within(list).getByText("It would run on a workspace computer.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Take it over" }));
    const dialog = screen.getByRole("dialog", { name: "Take over Scout" });
    expect(within(dialog).getByRole("button", { name: "Workspace computer" })).toHaveTextContent(
      "Office server",
    );
    const take = within(dialog).getByRole("button", { name: "Take it over" });
    expect(take).toBeDisabled();
    await userEvent.type(
      within(dialog).getByRole("textbox", { name: "Paid for by" }),
      "The office key",
    );
    harness.fetch.routes["POST /api/agent-transfers/t-9/accept"] = {
      json: {
        agent: scout({ ownerMemberId: null, ownership: "workspace" }),
        droppedServers: ["github"],
        retiredMemories: 2,
      },
    };
    harness.fetch.routes["GET /api/agent-transfers"] = { json: [] };
    await userEvent.click(take);
    expect(
      await within(dialog).findByText(
        "It's the workspace's now. Add your own MCP servers for github: the previous owner's stayed with them. 2 private memories of the previous owner's were retired.",
      ),
    ).toBeInTheDocument();
    expect(sent()).toEqual([
      [
        "POST",
        "/api/agent-transfers/t-9/accept",
        { gatewayId: "g-office", funding: "The office key" },
      ],
    ]);
    await userEvent.click(within(dialog).getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("Handed to you")).toBeNull();
  });

  it("offers a person's transfer on their own computers, or choosing later", async () => {
    const toMe = { ...OFFER, toKind: "member", toMemberId: "m-me" };
    setUp(scout({ ownerMemberId: "m-mira" }), { transfers: [toMe], gateways: [OFFICE] });
    render(<HandedToYou />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(screen.getByText(/wants to hand you/)).toHaveTextContent(
      "Mira Sol wants to hand you Scout",
    );
    await userEvent.click(screen.getByRole("button", { name: "Take it over" }));
    const dialog = screen.getByRole("dialog", { name: "Take over Scout" });
    expect(within(dialog).getByRole("button", { name: "Your computer" })).toHaveTextContent(
      "Choose later",
    );
    expect(within(dialog).queryByRole("textbox", { name: "Paid for by" })).toBeNull();
    harness.fetch.routes["POST /api/agent-transfers/t-9/accept"] = {
      json: { agent: scout({ ownerMemberId: "m-me" }), droppedServers: [], retiredMemories: 0 },
    };
    await userEvent.click(within(dialog).getByRole("button", { name: "Take it over" }));
    expect(await within(dialog).findByText("It's yours now.")).toBeInTheDocument();
    expect(sent()).toEqual([["POST", "/api/agent-transfers/t-9/accept", { gatewayId: null }]]);
  });

  it("declines", async () => {
    setUp(scout({ ownerMemberId: "m-mira" }), { role: "owner", transfers: [OFFER] });
    harness.fetch.routes["POST /api/agent-transfers/t-9/decline"] = { json: {} };
    render(<HandedToYou />, { wrapper: harness.Wrapper });
    await act(async () => {});
    harness.fetch.routes["GET /api/agent-transfers"] = { json: [] };
    await userEvent.click(screen.getByRole("button", { name: "Decline" }));
    await act(async () => {});
    expect(screen.queryByText("Handed to you")).toBeNull();
    expect(sent()).toEqual([["POST", "/api/agent-transfers/t-9/decline", {}]]);
  });
});

describe("the workspace's computer", () => {
  it.each([
    ["its owner", "member", DESK, true],
    ["a workspace owner, of someone's computer", "owner", OFFICE, false],
    ["anyone else", "member", OFFICE, false],
  ])("is offered to %s: %s", async (_name, role, gateway, shown) => {
    setUp(scout(), { role, gateways: [gateway] });
    render(<WorkspaceComputerSwitch gatewayId={gateway.id} />, { wrapper: harness.Wrapper });
    await act(async () => {});
    expect(!!screen.queryByRole("switch", { name: "The workspace's computer" })).toBe(shown);
  });

  it("saves at once, and goes back when the server refuses", async () => {
    setUp(scout(), { gateways: [DESK] });
    harness.fetch.routes["PUT /api/gateways/g-desk/workspace"] = {
      status: 409,
      json: { error: "Move your own agents off it first." },
    };
    render(<WorkspaceComputerSwitch gatewayId="g-desk" />, { wrapper: harness.Wrapper });
    await act(async () => {});
    const toggle = screen.getByRole("switch", { name: "The workspace's computer" });
    await userEvent.click(toggle);
    expect(await screen.findByText("Move your own agents off it first.")).toBeInTheDocument();
    expect(toggle).not.toBeChecked();
    expect(sent()).toEqual([["PUT", "/api/gateways/g-desk/workspace", { on: true }]]);
  });
});
