import { act, fireEvent, screen } from "@testing-library/react";
import { member } from "../../../lib/live/testing";
import type { MessageRecord } from "../../../messages/types";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { FollowupLine } from "./FollowupLine";
import { canCancelFollowup, dueWhen, followupLine, followupOf } from "./phrases";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

// Wednesday 14 October 2026, 15:20 local.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (y: number, mo: number, d: number, h: number, mi = 0) =>
  new Date(y, mo - 1, d, h, mi).toISOString();

describe("check-back texts", () => {
  it.each([
    [at(2026, 10, 14, 17), "today at 5:00 PM"],
    [at(2026, 10, 15, 9, 30), "tomorrow at 9:30 AM"],
    [at(2026, 10, 13, 9), "yesterday at 9:00 AM"],
    [at(2026, 10, 21, 9), "Oct 21 at 9:00 AM"],
    [at(2027, 1, 4, 9), "Jan 4, 2027 at 9:00 AM"],
  ])("due %s reads %j", (due, text) => {
    expect(dueWhen(due, NOW, "en-US")).toBe(text);
  });

  const f = (fields: Record<string, unknown>) =>
    followupOf({
      id: "f-1",
      agentId: "m-scout",
      dueAt: at(2026, 10, 15, 9),
      askedBy: "m-me",
      ...fields,
    });
  it.each<[Record<string, unknown>, { agent?: string; cancelledBy?: string }, string]>([
    [{ status: "pending" }, { agent: "Scout" }, "Scout will check back tomorrow at 9:00 AM"],
    [{ status: "running" }, { agent: "Scout" }, "Scout is checking back now"],
    [{ status: "done" }, { agent: "Scout" }, "Scout checked back tomorrow at 9:00 AM"],
    [
      { status: "cancelled" },
      { cancelledBy: "you" },
      "Check-back tomorrow at 9:00 AM cancelled by you",
    ],
    [
      { status: "cancelled" },
      { cancelledBy: "Mira" },
      "Check-back tomorrow at 9:00 AM cancelled by Mira",
    ],
    [{ status: "cancelled" }, {}, "Check-back tomorrow at 9:00 AM cancelled"],
    [{ status: "failed" }, {}, "An agent couldn't check back"],
  ])("%j with %j reads %j", (fields, names, text) => {
    expect(followupLine(f(fields), names, NOW, "en-US")).toBe(text);
  });

  it.each([
    ["the person who asked, while pending", { status: "pending" }, "m-me", false, true],
    ["someone who manages the agent", { status: "pending", askedBy: "m-mira" }, "m-me", true, true],
    [
      "someone else, not managing the agent",
      { status: "pending", askedBy: "m-mira" },
      "m-me",
      false,
      false,
    ],
    ["the asker, once it runs", { status: "running" }, "m-me", true, false],
  ])("Cancel for %s: %s", (_, fields, viewerId, manages, shown) => {
    expect(canCancelFollowup(f(fields), viewerId, manages)).toBe(shown);
  });
});

describe("the check-back line", () => {
  let mounted: ReturnType<typeof renderInWorkspace> | null = null;
  afterEach(() => {
    mounted?.fetch.restore();
    mounted?.unmount();
  });
  const scout = (hidden = false) =>
    member({
      id: "m-scout",
      kind: "agent",
      displayName: "Scout",
      hidden,
      agent: { ownerMemberId: "m-mira" } as never,
    });

  async function show(followup: Record<string, unknown>, agent = scout()) {
    const message: MessageRecord = {
      id: "msg-1",
      roomId: "r-1",
      parentId: null,
      kind: "system",
      authorMemberId: "m-scout",
      body: "",
      createdAt: NOW.toISOString(),
      system: {
        event: "followup",
        followup: { id: "f-1", agentId: "m-scout", dueAt: at(2026, 10, 15, 9), ...followup },
      },
    };
    mounted = renderInWorkspace(
      <div data-testid="row">
        <FollowupLine message={message} now={() => NOW} />
      </div>,
      {
        members: [viewer, agent, member({ id: "m-mira", displayName: "Mira Okafor" })],
        routes: { "POST /api/followups/f-1/cancel": { json: {} } },
      },
    );
    return screen.findByTestId("row");
  }

  it("cancels for the person who asked", async () => {
    const row = await show({ status: "pending", askedBy: "m-me", note: "See if CI is green" });
    expect(row).toHaveTextContent(/Scout will check back tomorrow at 9:00\sAM/);
    expect(row).toHaveTextContent("See if CI is green");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
    const posts = mounted!.fetch.requests.filter((r) => r.method === "POST");
    expect(posts.map((r) => [new URL(r.url).pathname, r.body])).toEqual([
      ["/api/followups/f-1/cancel", {}],
    ]);
    expect(await screen.findByText("Check-back cancelled")).toBeVisible();
  });

  it("offers no Cancel to someone else on an agent they don't manage", async () => {
    await show({ status: "pending", askedBy: "m-mira" });
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
  });

  it("names a hidden agent “An agent”, names who cancelled, and shows a failure's reason", async () => {
    let row = await show({ status: "cancelled", cancelledBy: "m-mira" }, scout(true));
    expect(row).toHaveTextContent(/Check-back tomorrow at 9:00\sAM cancelled by Mira/);
    mounted!.unmount();
    mounted!.fetch.restore();
    row = await show({ status: "failed", reason: "The computer was off", note: "n" }, scout(true));
    expect(row).toHaveTextContent("An agent couldn't check back");
    expect(row).toHaveTextContent("The computer was off");
    expect(row).not.toHaveTextContent(/\bn$/);
  });
});
