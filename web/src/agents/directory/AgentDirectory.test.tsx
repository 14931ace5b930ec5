import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { RecordedRequest } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { AgentDirectory } from ".";

// Several dialogs and menus per test: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000 });

let harness: Harness;
afterEach(() => harness?.fetch.restore());

const SCOUT = {
  agentId: "a-scout",
  name: "Scout",
  handle: "scout",
  purpose: "Research and release notes",
  online: true,
  runsOn: "Mira's laptop",
  teammatesRun: "restricted",
  requiresApproval: true,
  projects: [],
  examples: [{ request: "Summarise the release", outcome: "A short note" }],
  latestVersion: { id: "v-1", version: 1, summary: "First cut" },
  canUse: true,
  canCopy: true,
};
const MINE = [
  { id: "g-desk", name: "Nelka's desktop", ownerMemberId: "m-me", online: true },
  { id: "g-old", name: "Old laptop", ownerMemberId: "m-me", online: false },
  { id: "g-office", name: "Office server", ownerMemberId: "m-me", online: true, workspace: true },
  { id: "g-mira", name: "Mira's laptop", ownerMemberId: "m-mira", online: true },
];

/** A reply the test releases by hand. */
function held() {
  let release!: (json: unknown) => void;
  const reply = new Promise<{ json: unknown }>((resolve) => {
    release = (json) => resolve({ json });
  });
  return { reply: () => reply, release };
}

async function show(directory: unknown = [SCOUT]) {
  harness = settingsHarness({ gateways: MINE, features: ["agent-configs"] });
  harness.fetch.routes["GET /api/agent-directory"] = { json: directory };
  const onNavigate = vi.fn();
  render(<AgentDirectory onNavigate={onNavigate} />, { wrapper: harness.Wrapper });
  await act(async () => {});
  return onNavigate;
}

const asked = (prefix: string, method = "GET") =>
  harness.fetch.requests
    .filter(
      (r: RecordedRequest) => r.method === method && new URL(r.url).pathname.startsWith(prefix),
    )
    .map((r) => new URL(r.url).pathname + new URL(r.url).search);

describe("the agent directory", () => {
  it("shows each card's facts and goes back to the agents", async () => {
    const onNavigate = await show([
      SCOUT,
      {
        ...SCOUT,
        agentId: "a-q",
        name: "Quill",
        canUse: false,
        canCopy: false,
        latestVersion: null,
      },
    ]);
    const card = screen.getByRole("listitem", { name: "Scout" });
    expect(within(card).getByText("v1")).toBeInTheDocument();
    expect(within(card).getByText("“Summarise the release” → A short note")).toBeInTheDocument();
    expect(
      within(card).getByText(
        "Online · Runs on Mira's laptop · teammates' requests run without its owner's setup · its owner approves your requests first · Latest: First cut",
      ),
    ).toBeInTheDocument();
    const quill = screen.getByRole("listitem", { name: "Quill" });
    expect(within(quill).queryByRole("button")).toBeNull();

    await userEvent.click(within(card).getByRole("button", { name: "Open" }));
    expect(onNavigate).toHaveBeenLastCalledWith({ tab: "agents", agentId: "a-scout" });
    await userEvent.click(screen.getByRole("button", { name: "Agents" }));
    expect(onNavigate).toHaveBeenLastCalledWith({ tab: "agents" });
  });

  it.each([
    ["an empty list", { json: [] }],
    ["a failed read", { status: 500, json: { error: "Down." } }],
  ])("says nobody shared an agent after %s", async (_name, reply) => {
    harness = settingsHarness({ features: ["agent-configs"] });
    harness.fetch.routes["GET /api/agent-directory"] = reply;
    render(<AgentDirectory onNavigate={vi.fn()} />, { wrapper: harness.Wrapper });
    expect(screen.getByText("Loading…")).toBeInTheDocument();
    expect(await screen.findByText("No agents shared with you yet.")).toBeInTheDocument();
  });
});

describe("making your own", () => {
  it("checks again on every computer change and drops a late answer for an earlier one", async () => {
    await show();
    const first = held();
    harness.fetch.routes["GET /api/agent-configs/v-1/check?gatewayId=g-desk"] = first.reply;
    harness.fetch.routes["GET /api/agent-configs/v-1/check?gatewayId=g-old"] = {
      json: [{ kind: "runtime", name: "codex", detail: "Sign in to Codex on Old laptop" }],
    };
    harness.fetch.routes["GET /api/agent-configs/v-1/check"] = { json: [] };

    await userEvent.click(screen.getByRole("button", { name: "Make my own" }));
    const dialog = screen.getByRole("dialog", { name: "Make your own Scout" });
    expect(within(dialog).getByRole("textbox", { name: "Name" })).toHaveValue("My Scout");
    expect(within(dialog).getByText("Checking what it needs…")).toBeInTheDocument();

    await userEvent.click(within(dialog).getByRole("button", { name: "Runs on" }));
    // Only the viewer's own computers: a workspace computer runs workspace agents only.
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Nelka's desktop",
      "Old laptop (offline)",
      "Choose later",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Old laptop (offline)" }));
    expect(await within(dialog).findByText("Sign in to Codex on Old laptop")).toBeInTheDocument();

    // The desktop's answer comes after the laptop's: it's for a computer no longer chosen.
    await act(async () => first.release([{ kind: "mcp", name: "github", detail: "Stale" }]));
    expect(within(dialog).queryByText("Stale")).toBeNull();
    expect(within(dialog).getByText("Sign in to Codex on Old laptop")).toBeInTheDocument();

    await userEvent.click(within(dialog).getByRole("button", { name: "Runs on" }));
    await userEvent.click(screen.getByRole("option", { name: "Choose later" }));
    expect(
      await within(dialog).findByText("It has everything it needs there."),
    ).toBeInTheDocument();
    expect(asked("/api/agent-configs/v-1/check")).toEqual([
      "/api/agent-configs/v-1/check?gatewayId=g-desk",
      "/api/agent-configs/v-1/check?gatewayId=g-old",
      "/api/agent-configs/v-1/check",
    ]);
  });

  it("copies, applies the portrait, says what's left and opens the copy's Versions", async () => {
    const onNavigate = await show();
    harness.fetch.routes["GET /api/agent-configs/v-1/check?gatewayId=g-desk"] = { json: [] };
    const copy = member({
      id: "a-copy",
      kind: "agent",
      displayName: "Nelka's Scout",
      agent: { ownerMemberId: "m-me" },
    });
    harness.fetch.routes["POST /api/agent-configs/v-1/copy"] = {
      json: { agent: copy, missing: [{ kind: "mcp", name: "github", detail: "Add github" }] },
    };
    harness.fetch.routes["PUT /api/agents/a-copy/portrait"] = (req) => ({
      json: { ...copy, portraitId: (req.body as { portraitId: string }).portraitId },
    });

    await userEvent.click(screen.getByRole("button", { name: "Make my own" }));
    const dialog = screen.getByRole("dialog", { name: "Make your own Scout" });
    const name = within(dialog).getByRole("textbox", { name: "Name" });
    await userEvent.clear(name);
    expect(within(dialog).getByRole("button", { name: "Make my agent" })).toBeDisabled();
    await userEvent.type(name, "Nelka's Scout ");
    await userEvent.click(within(dialog).getByRole("button", { name: "Make my agent" }));

    expect(
      await screen.findByText("Nelka's Scout is yours. A few things are left to set up."),
    ).toBeInTheDocument();
    const bodies = harness.fetch.requests
      .filter((r) => r.method !== "GET")
      .map((r) => [new URL(r.url).pathname, r.body]);
    expect(bodies[0]).toEqual([
      "/api/agent-configs/v-1/copy",
      { name: "Nelka's Scout", gatewayId: "g-desk" },
    ]);
    expect(bodies[1]![0]).toBe("/api/agents/a-copy/portrait");
    expect(onNavigate).toHaveBeenLastCalledWith({
      tab: "agents",
      agentId: "a-copy",
      agentTab: "versions",
    });
  });

  it("leaves the dialog as it was when copying is refused", async () => {
    const onNavigate = await show();
    harness.fetch.routes["GET /api/agent-configs/v-1/check?gatewayId=g-desk"] = { json: [] };
    harness.fetch.routes["POST /api/agent-configs/v-1/copy"] = {
      status: 403,
      json: { error: "Its owner no longer lets others copy it." },
    };
    await userEvent.click(screen.getByRole("button", { name: "Make my own" }));
    const dialog = screen.getByRole("dialog", { name: "Make your own Scout" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Make my agent" }));
    expect(await screen.findByText("Its owner no longer lets others copy it.")).toBeInTheDocument();
    expect(within(dialog).getByRole("textbox", { name: "Name" })).toHaveValue("My Scout");
    expect(within(dialog).getByRole("button", { name: "Make my agent" })).toBeEnabled();
    expect(onNavigate).not.toHaveBeenCalled();
  });
});
