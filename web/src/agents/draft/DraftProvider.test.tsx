import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { settingsHarness, type Harness } from "../../settings/harness";
import { AgentDraftProvider, DraftSaveBar, useAgentDraft } from ".";

let harness: Harness;
afterEach(() => harness.fetch.restore());

const agent = (id: string, name: string, extra: Record<string, unknown> = {}) =>
  member({
    id,
    kind: "agent",
    displayName: name,
    handle: name.toLowerCase(),
    agent: { ownerMemberId: "m-me", purpose: "Research", instructions: "Be brief.", ...extra },
  });
const scout = agent("a-scout", "Scout");
const quill = agent("a-quill", "Quill", { purpose: "Notes" });

function Form() {
  const draft = useAgentDraft();
  const ws = useWorkspace();
  return (
    <>
      <label>
        Handle
        <input
          value={draft.values.handle}
          onChange={(e) => draft.set({ handle: e.target.value })}
        />
      </label>
      {draft.errors.handle && <p role="alert">{draft.errors.handle}</p>}
      <label>
        Purpose
        <input
          value={draft.values.purpose}
          onChange={(e) => draft.set({ purpose: e.target.value })}
        />
      </label>
      <p>Instructions: {draft.values.instructions}</p>
      <button
        type="button"
        onClick={() =>
          ws.upsertMember(agent("a-scout", "Scout", { purpose: "Ops", instructions: "Be kind." }))
        }
      >
        Update elsewhere
      </button>
      <DraftSaveBar section="overview" />
    </>
  );
}

function Page() {
  const [agentId, setAgentId] = useState("a-scout");
  return (
    <AgentDraftProvider agentId={agentId}>
      <button type="button" onClick={() => setAgentId("a-quill")}>
        Show Quill
      </button>
      <Form />
    </AgentDraftProvider>
  );
}

async function show(patch: Harness["fetch"]["routes"][string]) {
  harness = settingsHarness({ members: [scout, quill] });
  harness.fetch.routes["PATCH /api/agents/a-scout"] = patch;
  render(<Page />, { wrapper: harness.Wrapper });
  await act(async () => {});
  await waitFor(() => expect(screen.getByLabelText("Purpose")).toHaveValue("Research"));
}

const bar = () => screen.queryByRole("region", { name: "Unsaved changes" });

describe("the agent draft", () => {
  it("saves the section's changes trimmed, toasts and rebases on the answer", async () => {
    await show((req) => ({
      json: agent("a-scout", "Scout", { ...(req.body as object), instructions: "Be brief." }),
    }));
    await userEvent.type(screen.getByLabelText("Purpose"), "{Control>}a{/Control} Notes ");
    expect(bar()).toHaveTextContent("1 unsaved change");

    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByText("Saved Scout")).toBeInTheDocument();
    const patch = harness.fetch.requests.find((r) => r.method === "PATCH");
    expect(patch?.body).toEqual({ purpose: "Notes" });
    expect(screen.getByLabelText("Purpose")).toHaveValue("Notes");
    expect(bar()).toBeNull();
  });

  it("shows a taken handle under the handle until it is typed again", async () => {
    await show({ status: 409, json: { error: "That handle is taken." } });
    await userEvent.type(screen.getByLabelText("Handle"), "-2");
    await userEvent.click(screen.getByRole("button", { name: "Save changes" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Another member already uses that handle.",
    );
    expect(bar()).toHaveTextContent("1 unsaved change");
    await userEvent.type(screen.getByLabelText("Handle"), "x");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("lets untouched fields follow a change made elsewhere, keeps edited ones, and drops them on Discard", async () => {
    await show({ json: {} });
    await userEvent.type(screen.getByLabelText("Purpose"), " notes");
    await userEvent.click(screen.getByRole("button", { name: "Update elsewhere" }));
    expect(screen.getByText("Instructions: Be kind.")).toBeInTheDocument();
    expect(screen.getByLabelText("Purpose")).toHaveValue("Research notes");

    await userEvent.click(screen.getByRole("button", { name: "Discard" }));
    expect(screen.getByLabelText("Purpose")).toHaveValue("Ops");
    expect(bar()).toBeNull();
  });

  it("starts afresh for another agent", async () => {
    await show({ json: {} });
    await userEvent.type(screen.getByLabelText("Purpose"), " notes");
    await userEvent.click(screen.getByRole("button", { name: "Show Quill" }));
    expect(screen.getByLabelText("Purpose")).toHaveValue("Notes");
    expect(bar()).toBeNull();
  });
});
