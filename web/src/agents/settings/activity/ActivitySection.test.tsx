import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeReply } from "../../../lib/api/testing";
import { conversation, member } from "../../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { Followup } from "../../admin/types";
import { ActivitySection } from "./ActivitySection";
import { useActivityMark } from "./mark";
import { followupLine, runLine } from "./phrases";

const BASE = "/api/agents/a-scout";
const scout = (job: string | null = null) =>
  member({
    id: "a-scout",
    kind: "agent",
    handle: "scout",
    displayName: "Scout",
    agent: { ownerMemberId: ME.id, shareMode: "owner", job },
  });
const GENERAL = conversation({ id: "r-general", name: "general" });
const CHAT = conversation({ id: "c-chat", kind: "agent", memberIds: [ME.id, "a-scout"] });

const NOW = new Date("2026-03-02T10:00:00Z");
const STATS = {
  runsThisWeek: 12,
  averageSeconds: 95,
  successRate: 0.916,
  memory: { pinned: 1 },
  recent: [
    {
      runId: "r1",
      status: "succeeded",
      text: "Summarise yesterday's deploys",
      requestedBy: OTHER.id,
      roomId: GENERAL.id,
      createdAt: NOW.toISOString(),
      durationSeconds: 72,
    },
    {
      runId: "r2",
      status: "approval",
      text: "",
      requestedBy: ME.id,
      roomId: CHAT.id,
      createdAt: NOW.toISOString(),
    },
  ],
};
const followup = (over: Partial<Followup>): Followup => ({
  id: "f-1",
  status: "pending",
  note: "Check whether the release notes were merged",
  dueAt: "2026-03-02T13:00:00Z",
  where: "#general",
  askedBy: ME.id,
  reason: null,
  roomId: GENERAL.id,
  threadRootId: "msg-root",
  canCancel: true,
  ...over,
});
const FOLLOWUPS = [
  followup({}),
  followup({ id: "f-2", status: "done", note: null, where: null, roomId: null, canCancel: false }),
];

function MarkProbe() {
  const mark = useActivityMark("a-scout");
  return <output aria-label="Activity mark">{mark?.text ?? ""}</output>;
}

async function mount({
  job = null as string | null,
  routes = {} as Record<string, FakeReply>,
  features = ["guidelines"],
} = {}) {
  const m = await mountInWorkspace(
    <>
      <MarkProbe />
      <ActivitySection agentId="a-scout" />
    </>,
    {
      members: [ME, OTHER, scout(job)],
      conversations: [GENERAL, CHAT],
      features,
      routes: {
        [`GET ${BASE}/stats`]: { json: STATS },
        [`GET ${BASE}/followups`]: { json: FOLLOWUPS },
        "POST /api/followups/f-1/cancel": { json: {} },
        ...routes,
      },
    },
  );
  await act(async () => {});
  const calls = (path: string) =>
    m.fetch.requests.filter((r) => new URL(r.url).pathname === path).length;
  return { ...m, calls };
}

afterEach(() => restoreFetch());

describe("the Activity section", () => {
  it("shows the figures, recent runs and check-backs, with one fetch for the section and its mark", async () => {
    const m = await mount();
    expect(screen.getByRole("group", { name: "runs this week" })).toHaveTextContent("12");
    expect(screen.getByRole("group", { name: "average run" })).toHaveTextContent("1:35");
    expect(screen.getByRole("group", { name: "finished without errors" })).toHaveTextContent("92%");
    expect(screen.getByLabelText("Activity mark")).toHaveTextContent("12");
    expect(m.calls(`${BASE}/stats`)).toBe(1);

    const runs = within(screen.getByRole("region", { name: "Recent runs" })).getAllByRole(
      "listitem",
    );
    expect(runs[0]).toHaveTextContent(
      /^FinishedSummarise yesterday's deploysTomás · #general · .+1:12$/,
    );
    expect(runs[1]).toHaveTextContent(
      /^Waiting for approval\(no text\)You · a private chat · .+waiting$/,
    );

    const checks = screen.getByRole("region", { name: "Check-backs" });
    const [waiting, done] = within(checks).getAllByRole("listitem");
    expect(waiting).toHaveTextContent("Check whether the release notes were merged");
    expect(within(checks).getByText("Last 7 days")).toBeInTheDocument();
    expect(done).toHaveTextContent("In a conversation you're not in");
    expect(within(done!).queryByRole("button")).toBeNull();
  });

  it("cancels a waiting check-back and says so", async () => {
    const m = await mount();
    const waiting = within(screen.getByRole("region", { name: "Check-backs" })).getAllByRole(
      "listitem",
    )[0]!;
    await userEvent.click(within(waiting).getByRole("button", { name: "Cancel" }));
    expect(m.calls("/api/followups/f-1/cancel")).toBe(1);
    expect(document.querySelector(".pm-toast")).toHaveTextContent("Check-back cancelled");
    // It moves among the past ones, without its Cancel.
    const cancelled = screen
      .getByText("Check whether the release notes were merged")
      .closest("li")!;
    expect(cancelled).toHaveTextContent(/^Check whether the release notes were mergedCancelled/);
    expect(within(cancelled).queryByRole("button", { name: "Cancel" })).toBeNull();
  });

  it("fetches both again when one of the agent's runs changes status", async () => {
    const m = await mount();
    act(() => m.sockets.last().connect());
    await act(async () => {});
    const before = [m.calls(`${BASE}/stats`), m.calls(`${BASE}/followups`)];
    const run = { id: "run-1", agentMemberId: "a-scout", roomId: GENERAL.id, status: "running" };
    act(() => m.sockets.last().frame({ type: "run.updated", run }));
    await act(async () => {});
    expect([m.calls(`${BASE}/stats`), m.calls(`${BASE}/followups`)]).toEqual([
      before[0]! + 1,
      before[1]! + 1,
    ]);
    // Another agent's run changes nothing.
    act(() =>
      m.sockets
        .last()
        .frame({ type: "run.updated", run: { ...run, id: "run-2", agentMemberId: "a-quill" } }),
    );
    await act(async () => {});
    expect(m.calls(`${BASE}/stats`)).toBe(before[0]! + 1);
  });

  it("shows unknown figures and no check-backs when they can't be read", async () => {
    await mount({
      routes: {
        [`GET ${BASE}/stats`]: { status: 500, json: { error: "Down." } },
        [`GET ${BASE}/followups`]: { status: 500, json: { error: "Down." } },
      },
    });
    for (const name of ["runs this week", "average run", "finished without errors"]) {
      expect(screen.getByRole("group", { name })).toHaveTextContent("—");
    }
    expect(
      screen.getByText("No runs yet. Mention @scout in a room, or ask it in a private chat."),
    ).toBeInTheDocument();
    expect(screen.getByText("Nothing scheduled.")).toBeInTheDocument();
    expect(screen.getByLabelText("Activity mark")).toHaveTextContent("");
  });

  it.each([
    ["a premade agent", "status_reporter", ["guidelines"]],
    ["a workspace without check-backs", null, []],
  ])("leaves check-backs out for %s", async (_, job, features) => {
    const m = await mount({ job, features });
    expect(screen.queryByRole("region", { name: "Check-backs" })).toBeNull();
    expect(m.calls(`${BASE}/followups`)).toBe(0);
  });
});

describe("the Activity lines", () => {
  const names = {
    viewerId: ME.id,
    firstName: (id: string) => (id === OTHER.id ? "Tomás" : "?"),
    now: NOW,
  };
  it.each<[string, Partial<Followup>, string]>([
    ["waiting, for the viewer", {}, "Waiting · today at"],
    [
      "checked back for someone else, with why",
      { status: "done", askedBy: OTHER.id, reason: "CI was red" },
      "Checked back · today at",
    ],
    [
      "failed, where unknown",
      { status: "failed", where: null, askedBy: null },
      "Couldn't check back · today at",
    ],
  ])("a check-back %s", (_, over, start) => {
    const line = followupLine(followup(over), names);
    expect(line.startsWith(start)).toBe(true);
    const rest = line.split(" · ").slice(2);
    const expected = [
      ...(over.where === null ? [] : ["#general"]),
      ...(over.askedBy === null ? [] : [`for ${over.askedBy === OTHER.id ? "Tomás" : "you"}`]),
      ...(over.reason ? [over.reason] : []),
    ];
    expect(rest).toEqual(expected);
  });

  it("names who asked for a run and where", () => {
    const run = STATS.recent[0]!;
    expect(runLine({ ...run, requestedBy: ME.id }, { ...names, where: "#general" })).toMatch(
      /^You · #general · /,
    );
    expect(runLine({ ...run, requestedBy: null }, { ...names, where: "a conversation" })).toMatch(
      /^Someone · a conversation · /,
    );
  });
});
