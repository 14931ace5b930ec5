import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useLiveWorkspace, type LiveWorkspace } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { pendingChatImport } from "../chat/import/pending";
import { OverviewSection } from ".";

let harness: Harness;
let live: LiveWorkspace;
afterEach(() => harness.fetch.restore());

const agent = (id: string, name: string, info: Record<string, unknown>) =>
  member({ id, kind: "agent", displayName: name, handle: name.toLowerCase(), agent: info });
const scout = agent("a-scout", "Scout", {
  ownerMemberId: "m-me",
  purpose: "Research",
  starters: ["What changed?"],
});
const quill = agent("a-quill", "Quill", {
  ownerMemberId: "m-tomas",
  shareMode: "everyone",
  purpose: "Notes",
  starters: ["Summarise  ", ""],
});
const tomas = member({ id: "m-tomas", displayName: "Tomás Berg" });

function Grab() {
  live = useLiveWorkspace();
  return null;
}

async function show(agentId: string, features: string[] = []) {
  harness = settingsHarness({ role: "member", members: [scout, quill, tomas], features });
  const onNavigate = vi.fn();
  const onOpenConversation = vi.fn();
  render(
    <>
      <Grab />
      <OverviewSection
        agentId={agentId}
        onNavigate={onNavigate}
        onOpenConversation={onOpenConversation}
        status="Ready · on Mira's laptop"
      />
    </>,
    { wrapper: harness.Wrapper },
  );
  await act(async () => {});
  await screen.findByRole("heading", { name: /@/ });
  return { onNavigate, onOpenConversation };
}

describe("the Overview section", () => {
  it("titles the agent with its handle and the status line given", async () => {
    await show("a-scout");
    expect(screen.getByRole("heading", { name: "Scout @scout" })).toBeInTheDocument();
    expect(screen.getByText("Ready · on Mira's laptop")).toBeInTheDocument();
  });

  it("offers one spare question field up to four and drops trailing empty ones", async () => {
    await show("a-scout");
    const field = (n: number) => screen.queryByRole("textbox", { name: `Suggested question ${n}` });
    expect(field(1)).toHaveValue("What changed?");
    expect(field(2)).toHaveAttribute("placeholder", "Where is the health check defined?");
    expect(field(3)).toBeNull();

    await userEvent.type(field(2)!, "b");
    await userEvent.type(field(3)!, "c");
    await userEvent.type(field(4)!, "d");
    expect(field(5)).toBeNull();
    expect(screen.getByRole("region", { name: "Unsaved changes" })).toHaveTextContent(
      "1 unsaved change",
    );

    await userEvent.clear(field(4)!);
    await userEvent.clear(field(3)!);
    expect(field(3)).toHaveValue("");
    expect(field(4)).toBeNull();
  });

  it("takes the handle lower-case without a leading @", async () => {
    await show("a-scout");
    const handle = screen.getByRole("textbox", { name: "Handle" });
    await userEvent.clear(handle);
    await userEvent.type(handle, "@Scout-Two");
    expect(handle).toHaveValue("scout-two");
  });

  it("shows others a read-only view", async () => {
    await show("a-quill");
    expect(
      screen.getByText("Only Tomás and the people they let manage Quill can change this."),
    ).toBeInTheDocument();
    expect(screen.getByText("No instructions yet.")).toBeInTheDocument();
    expect(screen.getByText("Brief: straight to the point")).toBeInTheDocument();
    expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual(["Summarise  "]);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.queryByText("Danger zone")).toBeNull();
    expect(screen.queryByText("History")).toBeNull();
  });

  it("stops the running run", async () => {
    await show("a-scout");
    expect(screen.queryByRole("button", { name: "Stop run" })).toBeNull();
    harness.fetch.routes["POST /api/runs/r-1/cancel"] = { json: {} };
    act(() => live.store.mergeRuns([{ id: "r-1", agentMemberId: "a-scout", status: "running" }]));
    await userEvent.click(screen.getByRole("button", { name: "Stop run" }));
    expect(await screen.findByText("Stopped Scout")).toBeInTheDocument();
  });

  it("makes the private chat when there is none and opens it", async () => {
    const { onOpenConversation } = await show("a-scout");
    harness.fetch.routes["POST /api/agents/a-scout/chat"] = {
      json: { id: "c-new", kind: "agent", memberIds: ["m-me", "a-scout"] },
    };
    await userEvent.click(screen.getByRole("button", { name: "Private chat" }));
    await waitFor(() => expect(onOpenConversation).toHaveBeenCalledWith("c-new"));
  });

  it("imports history into the chat, leaving the request for the chat to take", async () => {
    const { onOpenConversation } = await show("a-scout", ["history-import"]);
    harness.fetch.routes["POST /api/agents/a-scout/chat"] = {
      json: { id: "c-new", kind: "agent", memberIds: ["m-me", "a-scout"] },
    };
    await userEvent.click(screen.getByRole("button", { name: "Import history…" }));
    await waitFor(() => expect(onOpenConversation).toHaveBeenCalledWith("c-new"));
    expect(pendingChatImport()).toBe("c-new");
  });

  it("removes the agent after the confirmation and goes back to the agents tab", async () => {
    const { onNavigate } = await show("a-scout");
    harness.fetch.routes["DELETE /api/agents/a-scout"] = { json: {} };
    const zone = screen.getByText("Remove Scout").closest("[data-settings-group]") as HTMLElement;
    await userEvent.click(within(zone).getByRole("button", { name: "Remove" }));
    expect(harness.fetch.requests.some((r) => r.method === "DELETE")).toBe(false);
    await userEvent.click(
      within(zone).getByRole("button", { name: "Remove Scout and forget its memory" }),
    );
    expect(await screen.findByText("Removed Scout")).toBeInTheDocument();
    expect(onNavigate).toHaveBeenCalledWith({ tab: "agents" });
  });

  it("toasts a refused removal and stays", async () => {
    const { onNavigate } = await show("a-scout");
    harness.fetch.routes["DELETE /api/agents/a-scout"] = {
      status: 403,
      json: { error: "Only its owner can remove it." },
    };
    await userEvent.click(screen.getByRole("button", { name: "Remove" }));
    await userEvent.click(
      screen.getByRole("button", { name: "Remove Scout and forget its memory" }),
    );
    expect(await screen.findByText("Only its owner can remove it.")).toBeInTheDocument();
    expect(onNavigate).not.toHaveBeenCalled();
  });
});
