// @vitest-environment node
import type { Approval, Member, PermissionRequest } from "../lib/live";
import { conversation, member } from "../lib/live/testing";
import {
  agentTooltip,
  agentTrailing,
  agentWaiting,
  openAgent,
  removedAgentChats,
  runtimeName,
  type AgentRowState,
} from "./agents";

const agent = (info: Member["agent"]) => member({ id: "a-1", kind: "agent", agent: info });
const approval = (agentMemberId: string, roomId: string): Approval => ({
  run: { id: `r-${roomId}`, agentMemberId, status: "waiting", roomId },
});
const permission = (agentMemberId: string): PermissionRequest => ({ id: "p", agentMemberId });

describe("agent rows", () => {
  it.each([
    [{}, "Claude Code"],
    [{ runtime: "claude-code" }, "Claude Code"],
    [{ runtime: "codex" }, "Codex"],
    [{ runtime: "acp", acp: { name: "Goose" } }, "Goose"],
    [{ runtime: "acp", acp: { command: "/opt/bin/opencode" } }, "opencode"],
    [{ runtime: "acp" }, "ACP agent"],
  ])("names the runtime of %j as %s", (info, name) => {
    expect(runtimeName(agent(info))).toBe(name);
  });

  it("counts approvals outside the viewer's conversations only for the owner, plus permission requests", () => {
    const approvals = [
      approval("a-1", "c-joined"),
      approval("a-1", "c-other"),
      approval("a-2", "c-x"),
    ];
    const permissions = [permission("a-1"), permission("a-2")];
    const joined = new Set(["c-joined"]);
    expect(agentWaiting("a-1", true, approvals, permissions, joined)).toBe(2);
    expect(agentWaiting("a-1", false, approvals, permissions, joined)).toBe(1);
    expect(agentWaiting("a-3", true, approvals, permissions, joined)).toBe(0);
  });

  const base: AgentRowState = {
    name: "Scout",
    otherOwner: null,
    runtime: "Claude Code",
    running: false,
    online: true,
    waiting: 0,
    canUse: true,
  };
  it.each<[Partial<AgentRowState>, string | null, string]>([
    [{}, null, "Scout · Claude Code · ready"],
    [{ running: true }, "Working", "Scout · Claude Code · working"],
    [{ online: false }, "Offline", "Scout · Claude Code · computer offline"],
    [
      { waiting: 1, running: true },
      "Waiting",
      "Scout · Claude Code · working · 1 waiting for your approval",
    ],
    [
      { waiting: 3, online: false, otherOwner: "Rina Solberg", runtime: "Codex" },
      "3 waiting",
      "Scout · Rina's · Codex · computer offline · 3 waiting for your approval",
    ],
    [{ canUse: false }, null, "Scout · Claude Code · ready · no longer shared with you"],
  ])("%j trails %s with the tooltip %s", (over, trailing, title) => {
    const state = { ...base, ...over };
    expect(agentTrailing(state)).toBe(trailing);
    expect(agentTooltip(state)).toBe(title);
  });

  it("lists chats whose agent is gone", () => {
    const chats = [
      conversation({ id: "c-1", kind: "agent", agentId: "a-1" }),
      conversation({ id: "c-2", kind: "agent", agentId: "a-gone" }),
      conversation({ id: "c-3", kind: "room", name: "general" }),
    ];
    expect(removedAgentChats(chats, (id) => id === "a-1").map((c) => c.id)).toEqual(["c-2"]);
  });
});

describe("opening an agent", () => {
  function deps(over: {
    chat?: { id: string };
    canUse?: boolean;
    create?: () => Promise<{ id: string }>;
  }) {
    const d = {
      chat: over.chat,
      canUse: over.canUse ?? true,
      create: vi.fn(over.create ?? (() => Promise.resolve({ id: "c-new" }))),
      upsert: vi.fn(),
      open: vi.fn(),
      openSettings: vi.fn(),
      fail: vi.fn(),
    };
    return d;
  }

  it("opens the existing chat without asking the server", async () => {
    const d = deps({ chat: { id: "c-1" }, canUse: false });
    await openAgent(d);
    expect(d.open).toHaveBeenCalledWith("c-1");
    expect(d.create).not.toHaveBeenCalled();
  });

  it("makes the chat when there is none, keeps it in the store and opens it", async () => {
    const d = deps({});
    await openAgent(d);
    expect(d.upsert).toHaveBeenCalledWith({ id: "c-new" });
    expect(d.open).toHaveBeenCalledWith("c-new");
  });

  it("sends an agent the viewer may not use to its settings", async () => {
    const d = deps({ canUse: false });
    await openAgent(d);
    expect(d.openSettings).toHaveBeenCalled();
    expect(d.create).not.toHaveBeenCalled();
  });

  it("shows the server's text when the chat can't be made, and opens nothing", async () => {
    const d = deps({ create: () => Promise.reject(new Error("This agent is paused.")) });
    await openAgent(d);
    expect(d.fail).toHaveBeenCalledWith("This agent is paused.");
    expect(d.open).not.toHaveBeenCalled();
  });
});
