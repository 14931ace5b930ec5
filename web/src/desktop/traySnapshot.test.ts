// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Me, Todo } from "../lib/api";
import type { Approval, Conversation, Gateway, Member, PermissionRequest, Run } from "../lib/live";
import { emptyState, type TrayStateParts } from "./trayFixtures";
import { buildTraySnapshot, todoCounts } from "./traySnapshot";

const ME = "m-me";
const me: Me = {
  workspace: { id: "w1", name: "Atlas", logoUrl: null, serverVersion: "0.7.0" },
  workspaces: [
    { id: "w1", name: "Atlas", logoUrl: "/logo/w1.png", unread: 2, mentions: 1 },
    { id: "w2", name: "Birch", unread: 0 },
  ],
  member: null,
};

function agent(id: string, name: string, over: Partial<Member["agent"]> = {}): Member {
  return {
    id,
    kind: "agent",
    displayName: name,
    handle: name.toLowerCase(),
    agent: { ownerMemberId: "m-other", shareMode: "everyone", gatewayId: null, ...over },
  };
}

function snapshot(parts: TrayStateParts, extra: { hostName?: string; todos?: Todo[] } = {}) {
  return buildTraySnapshot({
    state: emptyState(parts),
    connection: "online",
    server: "https://team.example.com",
    me,
    viewerId: ME,
    runsToday: null,
    todos: extra.todos ?? null,
    now: new Date(2026, 2, 4, 10, 0).getTime(),
    hostName: extra.hostName ?? null,
    locale: "en-US",
  });
}

describe("buildTraySnapshot", () => {
  it("keeps the fields in their order and describes the workspace", () => {
    const s = snapshot({ members: [{ id: ME, kind: "human", displayName: "Mira" }] });
    expect(Object.keys(s)).toEqual([
      "signedIn",
      "connection",
      "server",
      "serverHost",
      "workspaceId",
      "workspaceName",
      "workspaceLogo",
      "workspaces",
      "me",
      "agents",
      "working",
      "workingHere",
      "waiting",
      "waitingItems",
      "mentions",
      "unread",
      "conversations",
      "todos",
      "todosAttention",
      "runsToday",
      "gatewayUpdates",
    ]);
    expect(s).toMatchObject({
      signedIn: true,
      serverHost: "team.example.com",
      workspaceLogo: "/logo/w1.png",
      me: { id: ME, name: "Mira" },
      waiting: 0,
      waitingItems: [],
      todos: null,
      todosAttention: 0,
      runsToday: null,
    });
    expect(s.workspaces).toEqual([
      { id: "w1", name: "Atlas", unread: 2, mentions: 1, current: true },
      { id: "w2", name: "Birch", unread: 0, mentions: 0, current: false },
    ]);
  });

  it("names the user from the session until the members have loaded", () => {
    const s = buildTraySnapshot({
      state: emptyState(),
      connection: "connecting",
      server: "https://team.example.com",
      me: { ...me, member: { id: ME, kind: "human", displayName: "Mira" } },
      viewerId: ME,
      runsToday: null,
      todos: null,
      now: 0,
      hostName: null,
    });
    expect(s.me).toEqual({ id: ME, name: "Mira" });
  });

  it("orders agents by status, the user's own first, then by name", () => {
    const gateways: Gateway[] = [
      { id: "g1", name: "Laptop", online: true, info: { hostname: "Mira-Laptop.local" } },
      { id: "g2", name: "Server", online: true, info: { hostname: "box" } },
    ];
    const members = [
      agent("a-zed", "Zed", { gatewayId: "g1" }),
      agent("a-bob", "bob", { gatewayId: "g1" }),
      agent("a-mine", "Yara", { gatewayId: "g1", ownerMemberId: ME }),
      agent("a-off", "Abe"),
      agent("a-work", "Wes", { gatewayId: "g1", runtime: "codex" }),
      agent("a-work2", "Vic", { gatewayId: "g2" }),
      agent("a-hidden", "Nope", { shareMode: "people" }),
    ];
    const runs: Run[] = [
      { id: "r1", agentMemberId: "a-work", status: "running", startedAt: "2026-03-04T09:00:00Z" },
      { id: "r2", agentMemberId: "a-work2", status: "running", createdAt: "2026-03-04T08:00:00Z" },
    ];
    const s = snapshot({ members, gateways, runs }, { hostName: "mira-laptop" });
    expect(s.agents.map((a) => `${a.name}:${a.status}`)).toEqual([
      "Vic:working",
      "Wes:working",
      "Yara:ready",
      "bob:ready",
      "Zed:ready",
      "Abe:offline",
    ]);
    expect(s.agents[1]).toEqual({
      id: "a-work",
      name: "Wes",
      handle: "wes",
      status: "working",
      runtime: "codex",
      startedAt: "2026-03-04T09:00:00Z",
      toApprove: 0,
      mine: false,
    });
    expect(s.agents[0]!.startedAt).toBe("2026-03-04T08:00:00Z");
    expect(s.working).toBe(2);
    expect(s.workingHere).toBe(1);
  });

  it("counts every waiting item but sends the newest six", () => {
    const permissions: PermissionRequest[] = Array.from({ length: 5 }, (_, i) => ({
      id: `p${i}`,
      agentMemberId: "a1",
      roomId: "c1",
      tool: "Bash",
      summary: i === 0 ? "" : `run ${i}`,
      where: "#general",
      createdAt: `2026-03-04T09:0${i}:00Z`,
      status: i === 4 ? "decided" : undefined,
    }));
    const approvals: Approval[] = Array.from({ length: 5 }, (_, i) => ({
      run: {
        id: `run${i}`,
        agentMemberId: "a1",
        status: "waiting",
        roomId: i === 0 ? "c1" : "gone",
        requestedBy: i === 0 ? ME : null,
        createdAt: `2026-03-04T09:0${i}:30Z`,
      },
      text: `approve ${i}`,
      where: "#general",
    }));
    const s = snapshot({
      members: [agent("a1", "Scout"), { id: ME, kind: "human", displayName: "Mira" }],
      permissions,
      approvals,
      conversations: [{ id: "c1", kind: "room", name: "general" }],
    });
    expect(s.waiting).toBe(9);
    expect(s.waitingItems.map((w) => w.id)).toEqual(["run4", "run3", "p3", "run2", "p2", "run1"]);
    const oldest = snapshot({
      members: [agent("a1", "Scout"), { id: ME, kind: "human", displayName: "Mira" }],
      permissions: permissions.slice(0, 1),
      approvals: approvals.slice(0, 1),
      conversations: [{ id: "c1", kind: "room", name: "general" }],
    });
    expect(oldest.waitingItems).toEqual([
      {
        kind: "approval",
        id: "run0",
        agentName: "Scout",
        title: "approve 0",
        where: "#general",
        from: "Mira",
        conversationId: "c1",
      },
      {
        kind: "permission",
        id: "p0",
        agentName: "Scout",
        title: "Bash",
        where: "#general",
        from: null,
        conversationId: "c1",
      },
    ]);
  });

  it("sums unread and mentions and lists the first four, most mentions first", () => {
    const conversations: Conversation[] = [
      { id: "a", kind: "room", name: "a", unread: 5, mentions: 0 },
      { id: "b", kind: "room", name: "b", unread: 1, mentions: 2 },
      { id: "c", kind: "room", name: "c", unread: 0, mentions: 0 },
      { id: "d", kind: "room", name: "d", unread: 9, mentions: 0 },
      { id: "e", kind: "room", name: "e", unread: 0, mentions: 1 },
      { id: "f", kind: "room", name: "f", unread: 1, mentions: 0 },
    ] as Conversation[];
    const s = snapshot({ conversations });
    expect(s.mentions).toBe(3);
    expect(s.unread).toBe(16);
    expect(s.conversations.map((c) => c.id)).toEqual(["b", "e", "d", "a"]);
  });

  it("lists the user's online computers whose gateway is older than the server", () => {
    const gateways: Gateway[] = [
      {
        id: "g1",
        name: "Old",
        ownerMemberId: ME,
        online: true,
        info: { version: "0.6.9", install: "bundled" },
      },
      { id: "g2", name: "Same", ownerMemberId: ME, online: true, info: { version: "0.7.0" } },
      { id: "g3", name: "Offline", ownerMemberId: ME, online: false, info: { version: "0.1.0" } },
      { id: "g4", name: "Theirs", ownerMemberId: "x", online: true, info: { version: "0.1.0" } },
    ];
    expect(snapshot({ gateways }).gatewayUpdates).toEqual([
      { id: "g1", name: "Old", bundled: true },
    ]);
  });

  it("summarises today's runs with the last finished one", () => {
    const runs: Run[] = [
      {
        id: "1",
        agentMemberId: "a1",
        status: "succeeded",
        roomId: "c1",
        finishedAt: "2026-03-04T09:00:00Z",
      },
      {
        id: "2",
        agentMemberId: "a1",
        status: "failed",
        roomId: "zz",
        finishedAt: "2026-03-04T09:30:00Z",
      },
      { id: "3", agentMemberId: "a1", status: "running" },
      { id: "4", agentMemberId: "a1", status: "queued" },
    ];
    const s = buildTraySnapshot({
      state: emptyState({ members: [agent("a1", "Scout")] }),
      connection: "offline",
      server: "http://localhost:8080",
      me,
      viewerId: ME,
      runsToday: runs,
      todos: null,
      now: Date.now(),
      hostName: null,
    });
    expect(s.serverHost).toBe("localhost:8080");
    expect(s.runsToday).toEqual({
      count: 4,
      done: 1,
      failed: 1,
      active: 2,
      last: {
        agentName: "Scout",
        status: "failed",
        where: "a conversation",
        at: "2026-03-04T09:30:00Z",
        conversationId: "zz",
      },
    });
  });
});

describe("todoCounts", () => {
  const now = new Date(2026, 2, 4, 10, 0).getTime();
  const at = (h: number, day = 4) => new Date(2026, 2, day, h, 0).toISOString();
  const todo = (over: Partial<Todo>): Todo => ({ id: "t", title: "t", status: "open", ...over });

  it.each<[string, Partial<Todo>, { overdue: number; dueToday: number }]>([
    ["timed, earlier today", { dueAt: at(9) }, { overdue: 1, dueToday: 0 }],
    ["timed, later today", { dueAt: at(17) }, { overdue: 0, dueToday: 1 }],
    ["all day, today", { dueAt: at(9), allDay: true }, { overdue: 0, dueToday: 1 }],
    ["all day, yesterday", { dueAt: at(23, 3), allDay: true }, { overdue: 1, dueToday: 0 }],
    ["tomorrow", { dueAt: at(9, 5) }, { overdue: 0, dueToday: 0 }],
  ])("%s", (_name, over, expected) => {
    expect(todoCounts([todo(over)], now)).toMatchObject({ open: 1, ...expected });
  });

  it("counts only open top-level to-dos that are not pending suggestions", () => {
    const counts = todoCounts(
      [
        todo({ agent: { state: "review" } }),
        todo({ agent: { state: "plan" } }),
        todo({ status: "done", dueAt: at(1) }),
        todo({ suggestion: "pending", dueAt: at(1) }),
        todo({ parentId: "t0", dueAt: at(1) }),
      ],
      now,
    );
    expect(counts).toEqual({ open: 2, overdue: 0, dueToday: 0, review: 2 });
  });
});
