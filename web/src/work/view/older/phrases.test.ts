// @vitest-environment node
import type { Todo } from "../../../lib/api/types";
import type { Approval } from "../../../lib/live";
import type { WorkItem } from "../../todos/client";
import {
  computerPhrase,
  olderCounts,
  olderGroups,
  rowLine,
  rowSide,
  type RowFacts,
} from "./phrases";

const ME = "m-me";
const NOW = new Date("2026-12-16T12:00:00Z");
const item = (task: Partial<Todo> = {}, extra: Partial<WorkItem> = {}): WorkItem => ({
  task: { id: "t", title: "Fix the deploy", status: "open", ...task } as Todo,
  ...extra,
});
const approval = (runId: string): Approval =>
  ({ run: { id: runId, agentMemberId: "a-scout", status: "waiting" } }) as Approval;
const facts: RowFacts = { viewerId: ME, agentName: "Scout", now: NOW };

describe("computerPhrase", () => {
  it.each<[string, WorkItem["runsOn"], string | null]>([
    [
      "the viewer's own, without its owner's prefix",
      { computerName: "Nelka's laptop", ownerId: ME },
      "your laptop",
    ],
    [
      "the viewer's own with a typographic apostrophe",
      { computerName: "Nelka’s big box", ownerId: ME },
      "your big box",
    ],
    ["the viewer's own without a prefix", { computerName: "studio", ownerId: ME }, "your studio"],
    [
      "someone else's, by its name",
      { computerName: "Tomás's laptop", ownerId: "m-tomas" },
      "Tomás's laptop",
    ],
    [
      "a server-hosted one, by its name",
      { computerName: "Cloud runner", serverHosted: true, ownerId: ME },
      "Cloud runner",
    ],
    ["none without a name", { computerName: "  ", ownerId: ME }, null],
    ["none at all", undefined, null],
  ])("%s", (_, runsOn, expected) => {
    expect(computerPhrase(runsOn, ME)).toBe(expected);
  });
});

describe("rowLine", () => {
  it.each<[string, WorkItem, Partial<RowFacts>, string]>([
    ["nothing to say", item(), { agentName: null }, ""],
    ["the project and the agent", item({}, { projectName: "Atlas" }), {}, "Atlas · Scout"],
    [
      "the agent on the viewer's computer",
      item({}, { runsOn: { computerName: "Nelka's laptop", ownerId: ME } }),
      {},
      "Scout on your laptop",
    ],
    [
      "no computer without an agent",
      item({}, { runsOn: { computerName: "box" } }),
      { agentName: null },
      "",
    ],
    ["one attempt says nothing", item({}, { attempts: 1 }), {}, "Scout"],
    ["attempts beyond one", item({}, { attempts: 3 }), {}, "Scout · 3 attempts"],
    ["delegations", item({}, { delegated: 2 }), {}, "Scout · asked 2 more"],
    ["no delegation from a flag", item({}, { delegated: true as never }), {}, "Scout"],
    ["what was handed in", item({}, { hasEvidence: true }), {}, "Scout · handed in"],
    [
      "one overlapping task",
      item({}, { overlaps: 1 }),
      {},
      "Scout · changes files another task changes too",
    ],
    [
      "several overlapping tasks",
      item({}, { overlaps: 4 }),
      {},
      "Scout · changes files 4 other tasks change too",
    ],
    [
      "when it was done",
      item({ status: "done", completedAt: "2026-12-16T09:00:00Z" }),
      {},
      "Scout · done 3 hours ago",
    ],
    ["no done time for an open task", item({ completedAt: "2026-12-16T09:00:00Z" }), {}, "Scout"],
    ["no done time when it's unknown", item({ status: "done" }), {}, "Scout"],
    [
      "everything, in order",
      item(
        { status: "done", completedAt: "2026-12-15T12:00:00Z" },
        {
          projectName: "Atlas",
          runsOn: { computerName: "Cloud", serverHosted: true },
          attempts: 2,
          delegated: 1,
          hasEvidence: true,
          overlaps: 1,
        },
      ),
      {},
      "Atlas · Scout on Cloud · 2 attempts · asked 1 more · handed in · changes files another task changes too · done 24 hours ago",
    ],
  ])("%s", (_, it, over, expected) => {
    expect(rowLine(it, { ...facts, ...over })).toBe(expected);
  });
});

describe("rowSide", () => {
  it.each<[string, WorkItem, ReturnType<typeof rowSide>]>([
    [
      "approval buttons for an approval need with a run",
      item({ agent: { run: { id: "r-1" } } }, { needsYou: "approve" }),
      { kind: "approve", runId: "r-1" },
    ],
    [
      "an approval need without a run is a badge",
      item({}, { needsYou: "approve" }),
      { kind: "need", label: "Approve its run" },
    ],
    ["review", item({}, { needsYou: "review" }), { kind: "need", label: "Review it" }],
    ["unblock", item({}, { needsYou: "unblock" }), { kind: "need", label: "Blocked: needs you" }],
    [
      "blocked",
      item({}, { needsYou: "blocked" }),
      { kind: "need", label: "Blocked: waits on you" },
    ],
    ["failed", item({}, { needsYou: "failed" }), { kind: "need", label: "It failed" }],
    ["plan", item({}, { needsYou: "plan" }), { kind: "need", label: "Approve its plan" }],
    [
      "a done task shows its state, not a stale need",
      item({ status: "done", runId: "r-1" }, { needsYou: "approve" }),
      { kind: "state", label: "Done", tone: "ok" },
    ],
    [
      "the item's run state",
      item({}, { runState: "working" }),
      { kind: "state", label: "Working", tone: "agent" },
    ],
    [
      "the task's run state",
      item({ runState: "failed" }),
      { kind: "state", label: "Failed", tone: "danger" },
    ],
    [
      "an unknown need reads as none",
      item({}, { needsYou: "dance" as never }),
      { kind: "state", label: "Open", tone: "neutral" },
    ],
    [
      "an unknown run state reads as open",
      item({}, { runState: "dancing" }),
      { kind: "state", label: "Open", tone: "neutral" },
    ],
  ])("%s", (_, it, expected) => {
    expect(rowSide(it)).toEqual(expected);
  });
});

describe("olderGroups", () => {
  it("sorts items into needs, in progress and done lately, and keeps loose approvals", () => {
    const items = [
      item({ id: "a" }, { needsYou: "review" }),
      item({ id: "b", agent: { run: { id: "r-1" } } }, { needsYou: "approve" }),
      item({ id: "c" }),
      item(
        { id: "d", status: "done", completedAt: "2026-12-14T10:00:00Z" },
        { needsYou: "review" },
      ),
      item({ id: "e", status: "done", completedAt: "2026-12-15T10:00:00Z" }),
      item({ id: "f", suggestion: "pending" }, { needsYou: "review" }),
    ];
    const groups = olderGroups(items, [approval("r-1"), approval("r-2")]);
    const ids = (list: WorkItem[]) => list.map((i) => i.task.id);
    expect(groups.approvals.map((a) => a.run.id)).toEqual(["r-2"]);
    expect(ids(groups.needs)).toEqual(["a", "b"]);
    expect(ids(groups.inProgress)).toEqual(["c", "f"]);
    expect(ids(groups.done)).toEqual(["e", "d"]);
    expect(olderCounts(groups)).toEqual({ needs: 3, inProgress: 2 });
  });

  it("is empty for nothing", () => {
    const groups = olderGroups([], []);
    expect(olderCounts(groups)).toEqual({ needs: 0, inProgress: 0 });
  });
});
