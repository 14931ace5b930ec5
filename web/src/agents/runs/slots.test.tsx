import { act, fireEvent, screen } from "@testing-library/react";
import type { Member, Run } from "../../lib/live";
import { conversation, member } from "../../lib/live/testing";
import { ME, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { MessageRecord } from "../../messages/types";
import { preloadCards } from "../lazy";
import { MessageRuns, ReplyReceipt, continueInEntry, useRunSlots } from "./slots";

vi.setConfig({ testTimeout: 15_000 });

// The cards are a chunk of their own; fetched first, they draw in the render that shows a run.
beforeAll(async () => {
  await preloadCards();
});

const TOMAS = member({ id: "m-tomas", displayName: "Tomás Berg", handle: "tomas" });
const agent = (id: string, name: string, ownerMemberId: string, gatewayId: string): Member =>
  member({
    id,
    kind: "agent",
    displayName: name,
    handle: name.toLowerCase(),
    agent: { ownerMemberId, shareMode: "everyone", gatewayId },
  });
// Scout is the viewer's own; Quill is Tomás's, shared with everyone.
const SCOUT = agent("a-scout", "Scout", ME.id, "g-laptop");
const QUILL = agent("a-quill", "Quill", TOMAS.id, "g-desk");
const GATEWAYS = [
  { id: "g-laptop", name: "Nelka's laptop", ownerMemberId: ME.id, online: false },
  { id: "g-desk", name: "Tomás's desk", ownerMemberId: TOMAS.id, online: true },
];
const ROOMS = [conversation({ id: "r-1", name: "general" })];

const run = (fields: Partial<Run>): Run => ({
  id: "run-1",
  agentMemberId: "a-scout",
  status: "queued",
  roomId: "r-1",
  threadRootId: "msg-1",
  triggerMessageId: "msg-1",
  requestedBy: TOMAS.id,
  createdAt: "2026-03-02T10:00:00Z",
  ...fields,
});

async function mount(ui: React.ReactNode, approvals: unknown[] = []) {
  const mounted = await mountInWorkspace(ui, {
    members: [ME, TOMAS, SCOUT, QUILL],
    conversations: ROOMS,
    routes: {
      "GET /api/gateways": { json: GATEWAYS },
      "GET /api/approvals": { json: approvals },
      "POST /api/runs/run-1/reassign": { json: {} },
      "POST /api/runs/run-1/approve": { json: {} },
    },
  });
  act(() => mounted.sockets.last().connect());
  await act(async () => {});
  const push = (r: Run) => act(() => mounted.sockets.last().frame({ type: "run.updated", run: r }));
  return { ...mounted, push };
}

const posted = (m: Awaited<ReturnType<typeof mount>>, path: string) =>
  m.fetch.requests.filter((r) => r.method === "POST" && r.url.endsWith(path)).map((r) => r.body);

afterEach(() => restoreFetch());

describe("the run cards under a message", () => {
  it("shows the runs that haven't succeeded and follows the store", async () => {
    const m = await mount(<MessageRuns rootId="msg-1" />);
    expect(document.querySelector(".pm-runs")).toBeNull();
    m.push(run({ waitReason: "computer_offline" }));
    expect(document.querySelector(".pm-runs")).toHaveTextContent(
      "Scout is waiting for Nelka's laptop to come online",
    );
    m.push(run({ id: "run-2", agentMemberId: "a-quill", status: "succeeded" }));
    expect(document.querySelectorAll(".pm-run")).toHaveLength(1);

    // Quill is online and idle, and the viewer may use it.
    fireEvent.click(screen.getByTitle("Why hasn't it started?"));
    fireEvent.click(screen.getByRole("button", { name: "Ask Quill instead" }));
    await act(async () => {});
    expect(posted(m, "/api/runs/run-1/reassign")).toEqual([{ agentId: "a-quill" }]);
    expect(screen.getByText("Asked Quill instead")).toBeVisible();

    m.push(run({ status: "succeeded" }));
    expect(document.querySelector(".pm-runs")).toBeNull();
  });

  it("offers no other agent that's busy", async () => {
    const m = await mount(<MessageRuns rootId="msg-1" />);
    m.push(run({ id: "run-q", agentMemberId: "a-quill", status: "running", threadRootId: "x" }));
    m.push(run({ waitReason: "computer_offline" }));
    fireEvent.click(screen.getByTitle("Why hasn't it started?"));
    expect(screen.queryByRole("button", { name: /instead/ })).toBeNull();
    expect(screen.getByRole("button", { name: "Notify me when it starts" })).toBeVisible();
  });

  it("makes the owner the approver of a teammate's request", async () => {
    const m = await mount(<MessageRuns rootId="msg-1" />);
    m.push(run({ status: "approval" }));
    expect(
      screen.getByText("Tomás wants to use Scout on your laptop. It will read the thread."),
    ).toBeVisible();
    fireEvent.click(screen.getByRole("button", { name: "Approve" }));
    await act(async () => {});
    expect(posted(m, "/api/runs/run-1/approve")).toEqual([{}]);
  });
});

describe("the row slots", () => {
  it("keep one object until an agent starts or stops working", async () => {
    let slots!: ReturnType<typeof useRunSlots>;
    function Probe() {
      slots = useRunSlots();
      return null;
    }
    const m = await mount(<Probe />);
    const first = slots;
    expect(first.working!("a-scout")).toBe(false);
    m.push(run({ status: "queued" }));
    expect(slots).toBe(first);
    m.push(run({ status: "running", startedAt: "2026-03-02T10:00:05Z" }));
    expect(slots).not.toBe(first);
    expect(slots.working!("a-scout")).toBe(true);
    const second = slots;
    m.push(run({ status: "running", activity: [{ kind: "tool", text: "Reading a.ts" }] }));
    expect(slots).toBe(second);
  });

  it("put the receipt under the reply a run wrote", async () => {
    const m = await mount(<ReplyReceipt messageId="msg-2" />);
    m.push(run({ status: "running" }));
    expect(screen.queryByText(/^Done/)).toBeNull();
    m.push(run({ status: "succeeded", replyMessageId: "msg-2", usage: { toolCalls: 2 } }));
    expect(screen.getByText("Done · 2 steps")).toBeVisible();
  });

  it("offer “Continue in {runtime}” to the agent's owner only, when a session is safe", async () => {
    const ID = "0a1b2c3d4e5f";
    const m = await mount(null);
    const live = { store: { getState: () => m.ws().state }, viewer: { memberId: ME.id } };
    const entry = (message = "msg-2") =>
      continueInEntry(live as never, { id: message } as MessageRecord, () => {});
    const session = { workdir: "/home/nelka/app", sessionId: ID };

    m.push(run({ status: "succeeded", replyMessageId: "msg-2", session }));
    expect(entry()?.label).toBe("Continue in Claude Code");
    // From the trigger message too.
    expect(entry("msg-1")?.label).toBe("Continue in Claude Code");

    m.push(
      run({
        status: "succeeded",
        replyMessageId: "msg-2",
        session: { ...session, sessionId: "$(id)" },
      }),
    );
    expect(entry()).toBeNull();

    m.push(
      run({ status: "succeeded", agentMemberId: "a-quill", replyMessageId: "msg-2", session }),
    );
    expect(entry()).toBeNull();
  });
});
