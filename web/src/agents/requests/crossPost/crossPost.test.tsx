import { act, fireEvent, screen } from "@testing-library/react";
import { JUMP_EVENT } from "../../../desktop";
import { member } from "../../../lib/live/testing";
import type { MessageRecord } from "../../../messages/types";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { CrossPostLine } from "./CrossPostLine";
import { crossPostLine, crossPostOf } from "./phrases";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

const POST = {
  id: "cp-1",
  agentId: "m-scout",
  requesterId: "m-me",
  status: "pending_confirm",
  kind: "file",
  what: "plan.pdf",
  targetLabel: "#design",
  preview: "plan.pdf · 2 pages",
  audience: "Everyone in #design will see it.",
  bringIn: true,
  targetRoomId: "r-design",
};

describe("cross-post lines", () => {
  it.each([
    [{ status: "pending_confirm" }, "Waiting for Nelka to post plan.pdf in #design"],
    [{ status: "posted" }, "Posted plan.pdf in #design"],
    [{ status: "cancelled" }, "Not posted: plan.pdf stays here"],
    [{ status: "expired" }, "Not posted: nobody answered in a day"],
    [{ status: "failed" }, "Couldn't post plan.pdf"],
    [
      { status: "failed", reason: "Scout isn't allowed in #design" },
      "Couldn't post plan.pdf: Scout isn't allowed in #design",
    ],
    [{ status: "queued" }, "Waiting to post plan.pdf in #design"],
  ])("%j reads %j", (fields, text) => {
    expect(crossPostLine(crossPostOf({ ...POST, ...fields }), "Nelka")).toBe(text);
  });
});

describe("the cross-post card", () => {
  let mounted: ReturnType<typeof renderInWorkspace> | null = null;
  afterEach(() => {
    mounted?.fetch.restore();
    mounted?.unmount();
  });

  async function show(fields: Record<string, unknown> = {}, answer: unknown = {}) {
    const message: MessageRecord = {
      id: "msg-1",
      roomId: "r-1",
      parentId: null,
      kind: "system",
      authorMemberId: "m-scout",
      body: "Scout wants to post plan.pdf in #design",
      createdAt: new Date(2026, 9, 14, 9).toISOString(),
      system: { event: "cross_post", crossPost: { ...POST, ...fields } },
    };
    mounted = renderInWorkspace(
      <div data-testid="row">
        <CrossPostLine message={message} />
      </div>,
      {
        members: [viewer, member({ id: "m-scout", kind: "agent", displayName: "Scout" })],
        routes: { "POST /api/cross-posts/cp-1/confirm": { json: answer } },
      },
    );
    return screen.findByTestId("row");
  }
  const posts = () =>
    mounted!.fetch.requests
      .filter((r) => r.method === "POST")
      .map((r) => [new URL(r.url).pathname, r.body]);

  it("asks the requester, then posts and names where the answer says it went", async () => {
    await show(
      {},
      { ...POST, status: "posted", targetLabel: "#design-team", postedMessageId: "m-9" },
    );
    const card = screen.getByRole("group", { name: "Post plan.pdf in #design as Scout?" });
    expect(card).toHaveTextContent(
      "Everyone in #design will see it. Posting brings Scout in, seeing messages from now on.",
    );
    expect(card).toHaveTextContent("plan.pdf · 2 pages");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Post" })));
    expect(posts()).toEqual([["/api/cross-posts/cp-1/confirm", { post: true }]]);
    expect(await screen.findByText("Posted in #design-team")).toBeVisible();
    expect(screen.getByTestId("row")).toHaveTextContent("Posted plan.pdf in #design-team");
  });

  it("cancels with post false", async () => {
    await show({ bringIn: false }, { ...POST, status: "cancelled" });
    expect(screen.getByRole("group")).not.toHaveTextContent("Posting brings");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
    expect(posts()).toEqual([["/api/cross-posts/cp-1/confirm", { post: false }]]);
    expect(await screen.findByText("Not posted")).toBeVisible();
  });

  it("shows others a line, and the posted message's View jumps to it", async () => {
    const row = await show({
      status: "posted",
      requesterId: "m-other",
      postedMessageId: "m-9",
      postedParentId: "m-root",
    });
    expect(screen.queryByRole("group")).toBeNull();
    expect(row).toHaveTextContent("Posted plan.pdf in #design");
    const jumps: unknown[] = [];
    const listen = (e: Event) => jumps.push((e as CustomEvent).detail);
    window.addEventListener(JUMP_EVENT, listen);
    fireEvent.click(screen.getByRole("button", { name: "View" }));
    window.removeEventListener(JUMP_EVENT, listen);
    expect(jumps).toEqual([{ roomId: "r-design", messageId: "m-9", parentId: "m-root" }]);
  });

  it("shows the requester a line once it is no longer pending", async () => {
    const row = await show({ status: "expired" });
    expect(screen.queryByRole("button")).toBeNull();
    expect(row).toHaveTextContent("Not posted: nobody answered in a day");
  });
});
