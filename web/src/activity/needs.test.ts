// @vitest-environment node
import type { WorkspaceState } from "../lib/live";
import { conversation } from "../lib/live/testing";
import {
  computeNeeds,
  fallbackBadge,
  needEntries,
  needSources,
  registerNeedRows,
  resetNeedRowsForTests,
} from "./needs";

afterEach(() => resetNeedRowsForTests());

const state = (fields: Partial<WorkspaceState>) =>
  ({
    conversations: new Map(),
    approvals: [],
    interrupted: [],
    held: [],
    permissions: [],
    ...fields,
  }) as unknown as WorkspaceState;

const waiting = state({
  approvals: [{ run: { id: "run-a", agentMemberId: "a", status: "waiting" } }],
  interrupted: [{ run: { id: "run-i", agentMemberId: "a", status: "interrupted" } }],
  held: [{ id: "h1", title: "Pricing notes" }],
  permissions: [
    { id: "p1", status: "pending", summary: "Run npm install" },
    { id: "p2", status: "approved" },
  ],
});

it("counts approvals with interrupted runs and held knowledge, and only pending permissions", () => {
  expect(computeNeeds(waiting, "m-me")).toEqual({ approvals: 3, permissions: 1, todos: 0 });
});

it("lists every open item in the Agents tab's order, with plain lines until a row is registered", () => {
  const stop = registerNeedRows<{ id: string; title: string }>("todo", {
    items: () => [{ id: "t1", title: "Review the release notes" }],
  });
  registerNeedRows<{ id: string }>("ownerAsk", { items: () => [{ id: "ask-1" }] });
  expect(needEntries(waiting, "m-me").map((e) => e.key)).toEqual([
    "ownerAsk:ask-1",
    "approval:run-a",
    "interrupted:run-i",
    "held:h1",
    "permission:p1",
    "todo:t1",
  ]);
  expect(computeNeeds(waiting, "m-me").todos).toBe(1);
  const sources = needSources();
  expect(sources.held.line(waiting.held[0])).toBe("Pricing notes");
  expect(sources.permission.line(waiting.permissions[0])).toBe("Run npm install");
  stop();
  expect(computeNeeds(waiting, "m-me").todos).toBe(0);
});

it("without Activity, badges room mentions, other conversations' unread and what waits", () => {
  const s = state({
    ...waiting,
    conversations: new Map([
      ["r", conversation({ id: "r", unread: 7, mentions: 2 })],
      ["d", conversation({ id: "d", kind: "dm", unread: 3, mentions: 1 })],
      ["a", conversation({ id: "a", kind: "agent", unread: 1 })],
    ]),
  });
  // Approvals and pending permission requests only: interrupted runs and held knowledge
  // aren't in this sum.
  expect(fallbackBadge(s)).toBe(2 + 3 + 1 + 1 + 1);
});
