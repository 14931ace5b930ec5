import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { Proposal } from "../client";
import { ProposalDialog } from "./ProposalDialog";
import { ProposalList } from "./ProposalList";

const NOW = new Date("2026-03-10T12:00:00Z");

const edit = (fields: Partial<Proposal> = {}): Proposal => ({
  id: "pr-1",
  pageId: "p-1",
  title: "How we deploy",
  body: "Deploy with the button.\nTell #ops.",
  summary: "Mention the ops room",
  current: { title: "How we deploy", body: "Deploy with the button.", version: 4 },
  stale: false,
  requestedBy: ME.id,
  agentId: AGENT.id,
  sourceMessageId: null,
  createdAt: new Date(NOW.getTime() - 2 * 3_600_000).toISOString(),
  needsYou: true,
  canDecide: true,
  ...fields,
});

const OVERVIEW = {
  index: null,
  pages: [],
  proposals: [],
  needsYou: 0,
  dueForYou: 0,
  settings: { reviewDays: 90, trustedAgentIds: [] },
};

async function dialog(proposal: Proposal, routes: FakeRoutes = {}) {
  const onApproved = vi.fn();
  const onClose = vi.fn();
  const mounted = await mountInWorkspace(
    <ProposalDialog proposal={proposal} onApproved={onApproved} onClose={onClose} now={NOW} />,
    {
      members: [ME, OTHER, AGENT],
      routes: { "GET /api/knowledge": { json: OVERVIEW }, ...routes },
    },
  );
  const posted = (path: string) =>
    mounted.fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith(path));
  return { ...mounted, onApproved, onClose, posted };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

// The editor's chunk is large: fetched before the tests, so "Edit first" doesn't race its transform.
beforeAll(async () => {
  await import("../editor/PageEditor");
});

afterEach(restoreFetch);

describe("the proposal dialog", () => {
  it("warns of a stale proposal and diffs it against the page as it is now", async () => {
    await dialog(
      edit({
        stale: true,
        title: "Deploying",
        current: {
          title: "How we deploy",
          body: "Deploy with the button.\nAsk Mira first.",
          version: 7,
        },
      }),
    );
    const modal = screen.getByRole("dialog", { name: "Edit to How we deploy" });
    expect(modal.style.width).toBe("860px");
    expect(
      screen.getByText(
        "The page changed after the agent read it (now version 7). Below is what approving would replace now; check nothing new is lost.",
      ),
    ).toBeTruthy();
    expect(screen.getByText("Renames it from “How we deploy” to “Deploying”.")).toBeTruthy();
    const diff = screen.getByRole("list", { name: "What changes" });
    const marked = within(diff)
      .getAllByRole("listitem")
      .map((li) => li.textContent);
    expect(marked).toEqual([" Deploy with the button.", "\u2212Ask Mira first.", "+Tell #ops."]);
    expect(modal.textContent).toContain("Scout, working for Nelka Dev, proposed this 2 hours ago");
    expect(modal.textContent).toContain("“Mention the ops room”");
  });

  it("approves with the decider's changes, the proposed title standing in for an empty one", async () => {
    const { posted, onApproved, onClose, fetch } = await dialog(edit(), {
      "POST /api/knowledge/proposals/pr-1/approve": { json: { pageId: "p-1" } },
    });
    fireEvent.click(button("Edit first"));
    fireEvent.change(screen.getByRole("textbox", { name: "Title" }), { target: { value: "  " } });
    fireEvent.click(await screen.findByRole("button", { name: "Markdown" }));
    const body = screen.getByRole("textbox", { name: "Page text, in Markdown" });
    fireEvent.change(body, { target: { value: "   " } });
    expect(button("Approve with my changes").disabled).toBe(true);
    fireEvent.change(body, {
      target: { value: "Deploy with the button.\nTell #ops and #support." },
    });
    const overviews = fetch.requests.filter((r) => r.url.endsWith("/api/knowledge")).length;
    await act(async () => fireEvent.click(button("Approve with my changes")));

    expect(posted("/proposals/pr-1/approve").map((r) => r.body)).toEqual([
      { body: "Deploy with the button.\nTell #ops and #support.", title: "How we deploy" },
    ]);
    expect(await screen.findByText("Approved: the page is updated.")).toBeTruthy();
    expect(onApproved).toHaveBeenCalledWith("p-1");
    expect(onClose).toHaveBeenCalled();
    await waitFor(() =>
      expect(fetch.requests.filter((r) => r.url.endsWith("/api/knowledge")).length).toBe(
        overviews + 1,
      ),
    );
  });

  it("approves a new page as proposed with an empty body", async () => {
    const { posted, onApproved } = await dialog(
      edit({ pageId: null, current: null, sourceMessageId: "m-9", agentId: null }),
      { "POST /api/knowledge/proposals/pr-1/approve": { json: { pageId: "p-new" } } },
    );
    expect(screen.getByRole("dialog", { name: "New page: How we deploy" }).textContent).toContain(
      "Nelka Dev proposed this",
    );
    await act(async () => fireEvent.click(button("Approve")));
    expect(posted("/approve").map((r) => r.body)).toEqual([{}]);
    expect(await screen.findByText("Approved: the page is made.")).toBeTruthy();
    expect(onApproved).toHaveBeenCalledWith("p-new");
  });

  it("turns a proposal down with a note, or goes back", async () => {
    const { posted, onApproved } = await dialog(edit(), {
      "POST /api/knowledge/proposals/pr-1/reject": { json: {} },
    });
    fireEvent.click(button("Turn down"));
    fireEvent.click(button("Back"));
    expect(button("Approve")).toBeTruthy();
    fireEvent.click(button("Turn down"));
    fireEvent.change(screen.getByRole("textbox", { name: "Why not (optional, for the record)" }), {
      target: { value: " Ops moved to #platform " },
    });
    await act(async () => fireEvent.click(button("Turn it down")));
    expect(posted("/reject").map((r) => r.body)).toEqual([{ note: "Ops moved to #platform" }]);
    expect(await screen.findByText("Turned down. The page stays as it was.")).toBeTruthy();
    expect(onApproved).not.toHaveBeenCalled();
  });

  it("keeps the dialog open with the server's words when a decision fails", async () => {
    const { onClose } = await dialog(edit(), {
      "POST /api/knowledge/proposals/pr-1/approve": {
        status: 409,
        json: { error: "Someone decided on it already." },
      },
    });
    await act(async () => fireEvent.click(button("Approve")));
    expect(await screen.findByText("Someone decided on it already.")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    expect(button("Approve").disabled).toBe(false);
  });

  it("tells those who can't decide who can", async () => {
    await dialog(edit({ canDecide: false, needsYou: false }));
    expect(screen.getByText("Only people who can edit this page decide.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Approve" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Turn down" })).toBeNull();
  });
});

describe("proposal rows", () => {
  it("say who proposed what for whom, flag a stale one, and open its dialog", async () => {
    await mountInWorkspace(
      <ProposalList
        proposals={[
          edit({ stale: true }),
          edit({
            id: "pr-2",
            pageId: null,
            current: null,
            title: "Billing FAQ",
            agentId: null,
            requestedBy: OTHER.id,
            sourceMessageId: "m-1",
            needsYou: false,
            summary: "",
          }),
        ]}
        onApproved={() => {}}
        now={NOW}
      />,
      { members: [ME, OTHER, AGENT] },
    );
    const [agentRow, personRow] = within(
      screen.getByRole("list", { name: "Proposals" }),
    ).getAllByRole("listitem");
    expect(agentRow!.textContent).toContain("Scout proposed an edit to How we deploy");
    expect(agentRow!.textContent).toContain("For Nelka Dev · 2 hours ago · the page changed since");
    expect(personRow!.textContent).toContain("Tomás Ruiz proposed a new page, Billing FAQ");
    expect(personRow!.textContent).not.toContain("For ");
    expect(within(personRow!).getByRole("button", { name: "Open" })).toBeTruthy();
    fireEvent.click(within(agentRow!).getByRole("button", { name: "Review" }));
    expect(screen.getByRole("dialog", { name: "Edit to How we deploy" })).toBeTruthy();
  });
});
