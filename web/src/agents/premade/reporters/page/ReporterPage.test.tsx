import { act, configure, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RecordedRequest } from "../../../../lib/api/testing";
import type { Member } from "../../../../lib/api/types";
import { member } from "../../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../../settings/harness";
import { ReporterPage } from "./ReporterPage";
import { RECORD_POLL_MS, REFETCH_AFTER_MS } from "./useReporterRecord";

// The sections other areas own: their own tests cover them.
vi.mock("../../../overview", () => ({
  OverviewSection: ({ status }: { status?: string }) => <p>Overview: {status}</p>,
}));
vi.mock("../../../settings/activity", () => ({
  ActivitySection: () => <p>Activity</p>,
  useAgentActivity: () => ({ stats: { runsThisWeek: 3 } }),
}));

vi.setConfig({ testTimeout: 15_000 });
// The page draws a whole live workspace first: a loaded machine may need more than a second.
configure({ asyncUtilTimeout: 5_000 });

const tomas = member({ id: "m-tomas", displayName: "Tomás Berg", handle: "tomas" });
const status = (owner: string): Member =>
  member({
    id: "a-status",
    kind: "agent",
    displayName: "Status",
    handle: "status",
    agent: { ownerMemberId: owner, job: "status_reporter", gatewayId: "g-1" },
  });
const laptop = { id: "g-1", name: "Nelka's laptop", ownerMemberId: "m-me", online: true };

const RECORD = {
  agentId: "a-status",
  enabled: true,
  canAsk: true,
  askers: "people",
  askerMembers: ["m-tomas"],
  askerRooms: [],
  projects: [{ id: "p1", name: "api", path: "~/code/api", notes: ["TODO.md"], exclude: [] }],
  refreshMinutes: 60,
  snapshots: [
    {
      projectId: "p1",
      collectedAt: new Date().toISOString(),
      error: null,
      snapshot: {
        isRepo: true,
        repos: [
          {
            path: ".",
            branch: "main",
            commits: [{ subject: "Add login" }],
            changes: { staged: 1, modified: 2, untracked: 1 },
          },
        ],
        quietRepos: [],
        skipped: [],
        notes: [
          { file: "TODO.md", auto: false, open: 2, done: 1 },
          { file: "PLAN.md", auto: true, open: 0, done: 0 },
        ],
      },
    },
  ],
  gatewayReady: true,
  alwaysOn: null,
};

let harness: Harness;
afterEach(() => {
  harness.fetch.restore();
  localStorage.clear();
  vi.useRealTimers();
});

interface Show {
  owner?: string;
  section?: string;
  record?: Record<string, unknown>;
  refresh?: boolean;
}

async function show({ owner = "m-me", section, record = RECORD, refresh = true }: Show = {}) {
  const agent = status(owner);
  harness = settingsHarness({ role: "member", members: [tomas, agent], gateways: [laptop] });
  let saved: Record<string, unknown> = { ...record };
  const puts: unknown[] = [];
  const routes = harness.fetch.routes;
  routes["GET /api/status-reporters"] = { json: [{ ...saved }] };
  routes["GET /api/status-reporters/a-status"] = () => ({ json: saved });
  routes["PUT /api/status-reporters/a-status"] = (req: RecordedRequest) => {
    puts.push(req.body);
    saved = { ...saved, ...(req.body as object) };
    return { json: saved };
  };
  routes["POST /api/status-reporters/a-status/refresh"] = { json: { asked: refresh } };
  routes["GET /api/agents/a-status/job-log"] = { json: [] };
  const onNavigate = vi.fn();
  const page = (at?: string) => (
    <ReporterPage
      agent={agent}
      agents={[agent]}
      section={at}
      onNavigate={onNavigate}
      narrow={false}
    />
  );
  const view = render(page(section), { wrapper: harness.Wrapper });
  await act(async () => {});
  await screen.findByRole("region", { name: "Status settings" });
  const gets = () =>
    harness.fetch.requests.filter(
      (r) => r.method === "GET" && r.url.endsWith("/api/status-reporters/a-status"),
    ).length;
  return {
    onNavigate,
    puts,
    gets,
    open: (at: string) => view.rerender(page(at)),
    unmount: view.unmount,
  };
}

const flush = () => act(async () => {});
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const tabs = () => screen.getAllByRole("tab").map((t) => t.textContent);

describe("the status reporter page", () => {
  it("shows its owner every section with its mark, and opens the requested one", async () => {
    const { onNavigate } = await show({ section: "reporting" });
    await screen.findByText("Latest: Add login · 4 uncommitted");
    expect(tabs()).toEqual([
      "Overview",
      "ReportingOn",
      "Who can ask1",
      "Questions",
      "Controls",
      "Activity3",
    ]);
    expect(screen.getAllByText("Ready · Status reporter")[0]).toBeInTheDocument();

    fireEvent.click(screen.getByRole("tab", { name: /^Controls/ }));
    expect(onNavigate).toHaveBeenCalledWith({
      tab: "agents",
      agentId: "a-status",
      agentTab: "controls",
    });
  });

  it("shows someone else only what it may see, and fetches no record for them", async () => {
    const { gets } = await show({ owner: "m-tomas", section: "reporting" });
    expect(tabs()).toEqual(["Overview", "Controls", "Activity3"]);
    expect(
      await screen.findByText("Overview: Ready · Status reporter · Tomás's · You can ask it"),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("tab", { name: "Controls" }));
    expect(gets()).toBe(0);
  });

  it("switches it off in one update, and then says so first", async () => {
    const { puts } = await show({ section: "reporting" });
    const lists = () =>
      harness.fetch.requests.filter((r) => r.url.endsWith("/api/status-reporters")).length;
    const listedBefore = lists();
    const answer = await screen.findByRole("switch", { name: "Answer questions" });
    fireEvent.click(answer);
    expect(answer).toBeDisabled();
    expect(await screen.findByText("Status is off: it answers nobody until you turn it on"));
    expect(puts).toEqual([{ enabled: false }]);
    expect(answer).not.toBeChecked();
    expect(screen.getAllByText("Switched off · Status reporter")[0]).toBeInTheDocument();
    expect(screen.getByRole("tab", { name: /^Reporting/ })).toHaveTextContent("ReportingOff");
    // The switcher reads the reporters list: it is fetched again.
    expect(lists()).toBeGreaterThan(listedBefore);
  });

  it("checks the folders before saving them, and Discard leaves nothing counted", async () => {
    const { puts } = await show({ section: "reporting" });
    await screen.findByLabelText("Folder 1");
    fireEvent.click(screen.getByRole("button", { name: "How often it looks" }));
    fireEvent.click(screen.getByRole("option", { name: "Every 15 minutes" }));
    expect(screen.getByRole("region", { name: "Unsaved changes" })).toHaveTextContent(
      "1 unsaved change",
    );
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    expect(screen.queryByRole("region", { name: "Unsaved changes" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "How often it looks" })).toHaveTextContent(
      "Every hour",
    );

    const path = screen.getByLabelText("Folder 1");
    fireEvent.change(path, { target: { value: "code/api" } });
    const bar = screen.getByRole("region", { name: "Unsaved changes" });
    expect(bar).toHaveTextContent("1 unsaved change");
    fireEvent.click(within(bar).getByRole("button", { name: "Save folders" }));
    expect(
      screen.getByText("Give each folder's full path, like ~/code/hollin-api."),
    ).toBeInTheDocument();
    expect(puts).toEqual([]);

    fireEvent.change(path, { target: { value: "~/code/web" } });
    fireEvent.click(within(bar).getByRole("button", { name: "Save folders" }));
    await screen.findByText("Saved");
    expect(puts).toEqual([
      {
        projects: [{ name: "web", path: "~/code/web", notes: ["TODO.md"], exclude: [] }],
        refreshMinutes: 60,
      },
    ]);
    // The form took over what was saved.
    expect(screen.queryByRole("region", { name: "Unsaved changes" })).not.toBeInTheDocument();
    expect(screen.getByLabelText("Name of folder 1")).toHaveValue("web");
  });

  it("moves a file from the notes to the excluded ones in one update, then looks again", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { puts, gets } = await show({ section: "reporting" });
    const notes = await screen.findByRole("list", { name: "api's notes" });
    expect(within(notes).getByText("TODO.md").parentElement).toHaveTextContent(
      "TODO.mdpinned · 2 open · 1 doneUnpin",
    );
    fireEvent.click(within(notes).getByRole("button", { name: "Exclude PLAN.md" }));
    expect(await screen.findByText("It won't use PLAN.md")).toBeInTheDocument();
    expect(puts).toEqual([
      {
        projects: [{ name: "api", path: "~/code/api", notes: ["TODO.md"], exclude: ["PLAN.md"] }],
      },
    ]);
    const excluded = screen.getByRole("list", { name: "Notes api won't use" });
    expect(within(excluded).getByRole("button", { name: "Include PLAN.md" })).toBeInTheDocument();
    expect(within(notes).queryByText("PLAN.md")).not.toBeInTheDocument();

    const before = gets();
    await advance(REFETCH_AFTER_MS - 100);
    expect(gets()).toBe(before);
    await advance(100);
    expect(gets()).toBe(before + 1);
  });

  it("looks now, reads the record 2.5 s later, and says so when the computer can't look", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { gets } = await show({ section: "reporting" });
    const look = await screen.findByRole("button", { name: "Look now" });
    const before = gets();
    fireEvent.click(look);
    await flush();
    expect(screen.getByRole("button", { name: "Looking…" })).toBeDisabled();
    await advance(REFETCH_AFTER_MS);
    expect(gets()).toBe(before + 1);
    expect(screen.getByRole("button", { name: "Look now" })).toBeEnabled();

    harness.fetch.routes["POST /api/status-reporters/a-status/refresh"] = {
      json: { asked: false },
    };
    fireEvent.click(screen.getByRole("button", { name: "Look now" }));
    expect(await screen.findByText("Nelka's laptop is offline")).toBeInTheDocument();
  });

  it("polls the record every 20 s while open, and stops when it closes", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { gets, open, unmount } = await show({ section: "controls" });
    const first = gets();
    expect(first).toBe(1);
    await advance(RECORD_POLL_MS);
    expect(gets()).toBe(2);
    harness.fetch.routes["GET /api/status-reporters/a-status"] = {
      status: 500,
      json: { error: "The server is down." },
    };
    await advance(RECORD_POLL_MS);
    // Controls says nothing of it; Questions does.
    expect(screen.queryByText("The server is down.")).not.toBeInTheDocument();
    open("questions");
    expect(screen.getByText("The server is down.")).toBeInTheDocument();

    const rendered = gets();
    unmount();
    await advance(RECORD_POLL_MS * 2);
    expect(gets()).toBe(rendered);
  });

  it("won't save rooms mode without a room, and counts people as a set", async () => {
    const { puts } = await show({
      section: "askers",
      record: { ...RECORD, askerMembers: ["m-tomas"] },
    });
    expect(await screen.findByText("Now: Tomás Berg.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("radio", { name: /Members of rooms you choose/ }));
    const bar = screen.getByRole("region", { name: "Unsaved changes" });
    expect(bar).toHaveTextContent("1 unsaved change");
    fireEvent.click(within(bar).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Pick at least one room.")).toBeInTheDocument();
    expect(puts).toEqual([]);

    fireEvent.click(screen.getByRole("radio", { name: /Everyone in Atlas/ }));
    fireEvent.click(within(bar).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Now: Everyone in Atlas.")).toBeInTheDocument();
    expect(puts).toEqual([{ askers: "workspace", askerMembers: ["m-tomas"], askerRooms: [] }]);
    expect(screen.getByRole("tab", { name: /^Who can ask/ })).toHaveTextContent(
      "Who can askEveryone",
    );
  });
});
