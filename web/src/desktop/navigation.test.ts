// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { Conversation, NavigationTarget } from "../lib/live";
import { openTarget, type NavigationContext } from "./navigation";
import { emptyState, type TrayStateParts } from "./trayFixtures";

function context(parts: TrayStateParts = {}, chat?: Conversation) {
  const calls: string[] = [];
  const ctx: NavigationContext = {
    handlers: {
      openSettings: (t) => calls.push(`settings:${t ? t.tab : "close"}`),
      openConversation: (id) => calls.push(`open:${id}`),
      switchWorkspace: (id) => calls.push(`workspace:${id}`),
    },
    state: () => emptyState(parts),
    agentChat: vi.fn(() => Promise.resolve(chat)),
    signal: (event, detail) => calls.push(`${event}:${JSON.stringify(detail ?? null)}`),
  };
  return { ctx, calls };
}

const room = (id: string) => ({ id, kind: "room" as const, name: id });

describe("openTarget", () => {
  it.each<[NavigationTarget, string[]]>([
    [{ kind: "conversation", id: "c1" }, ["settings:close", "open:c1"]],
    [
      { kind: "message", roomId: "r", messageId: "m", parentId: null },
      ["settings:close", 'pellmora:jump:{"roomId":"r","messageId":"m","parentId":null}'],
    ],
    [{ kind: "settings", tab: "agents" }, ["settings:agents"]],
    [{ kind: "todos" }, ["settings:close", "pellmora:open-todos:null"]],
    [{ kind: "workspace", workspaceId: "w2" }, ["workspace:w2"]],
    [{ kind: "approvals" }, []],
  ])("%o", async (target, expected) => {
    const { ctx, calls } = context();
    await openTarget(target, ctx);
    expect(calls).toEqual(expected);
  });

  it("opens the first permission request's conversation, else the first approval's", async () => {
    const approvals = [{ run: { id: "r", agentMemberId: "a", status: "waiting", roomId: "c2" } }];
    const both = context({
      conversations: [room("c1"), room("c2")],
      permissions: [{ id: "p", roomId: "c1" }],
      approvals,
    });
    await openTarget({ kind: "approvals" }, both.ctx);
    expect(both.calls).toEqual(["settings:close", "open:c1"]);
    const onlyApproval = context({ conversations: [room("c2")], approvals });
    await openTarget({ kind: "approvals" }, onlyApproval.ctx);
    expect(onlyApproval.calls).toEqual(["settings:close", "open:c2"]);
    const decided = context({
      conversations: [room("c1"), room("c2"), room("c3")],
      permissions: [
        { id: "p1", roomId: "c1", status: "allowed" },
        { id: "p2", roomId: "c3" },
      ],
      approvals,
    });
    await openTarget({ kind: "approvals" }, decided.ctx);
    expect(decided.calls).toEqual(["settings:close", "open:c3"]);
  });

  it("opens the agent's chat, and nothing when it can't be had", async () => {
    const chat = { id: "chat-1", kind: "agent", agentId: "a" } as Conversation;
    const found = context({}, chat);
    await openTarget({ kind: "agent", agentId: "a" }, found.ctx);
    expect(found.calls).toEqual(["settings:close", "open:chat-1"]);
    const missing = context();
    await openTarget({ kind: "agent", agentId: "a" }, missing.ctx);
    expect(missing.calls).toEqual([]);
  });
});
