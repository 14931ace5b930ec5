import { act, cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { FakeRoutes } from "../../../lib/api/testing";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  restoreFetch,
} from "../../../messages/actions/testWorkspace";
import { summary } from "../../projects/fixtures";
import { TodosProvider } from "../../todos/store";
import { todo } from "../../todos/store/testing";
import type { WorkItem } from "../../todos/client";
import { OlderWorkPage } from "./OlderWorkPage";

afterEach(() => {
  cleanup();
  restoreFetch();
});

const WORK = "GET /api/work";
const item = (over: Parameters<typeof todo>[0], extra: Partial<WorkItem> = {}): WorkItem => ({
  task: todo(over),
  ...extra,
});
const waiting = (runId: string, text: string) => ({
  run: { id: runId, agentMemberId: AGENT.id, requestedBy: OTHER.id, status: "waiting" },
  text,
  where: "#general",
});

const ITEMS: WorkItem[] = [
  item(
    {
      id: "t-approve",
      title: "Ship the release",
      agent: { memberId: AGENT.id, run: { id: "r-task" } },
    },
    { needsYou: "approve", projectName: "Atlas" },
  ),
  item({ id: "t-review", title: "Check the copy" }, { needsYou: "review" }),
  item(
    { id: "t-doing", title: "Write the tests", agent: { memberId: AGENT.id, state: "working" } },
    {
      projectName: "Atlas",
      runsOn: { computerName: "Nelka's laptop", ownerId: ME.id },
      attempts: 2,
      runState: "working",
    },
  ),
  item(
    {
      id: "t-done",
      title: "Fix the header",
      status: "done",
      completedAt: new Date(Date.now() - 2 * 3600_000).toISOString(),
    },
    { hasEvidence: true },
  ),
];

async function mount(routes: FakeRoutes = {}) {
  const m = await mountInWorkspace(
    <TodosProvider>
      <OlderWorkPage />
    </TodosProvider>,
    {
      routes: {
        "GET /api/todos": { json: { todos: [] } },
        "GET /api/projects": {
          json: [
            summary({ id: "p-1", name: "Atlas" }),
            summary({ id: "p-2", name: "Listed one", myRole: null }),
          ],
        },
        "GET /api/approvals": {
          json: [waiting("r-task", "Ship it"), waiting("r-loose", "Please **deploy** staging")],
        },
        [WORK]: { json: ITEMS },
        ...routes,
      },
    },
  );
  const works = () => m.fetch.requests.filter((r) => new URL(r.url).pathname === "/api/work");
  return { ...m, works };
}

const row = (title: string) => screen.getByText(title).closest("[role=listitem]") as HTMLElement;

describe("OlderWorkPage", () => {
  it("groups what needs the viewer, what is under way and what was done, and counts them", async () => {
    await mount();
    expect(await screen.findByText("3 need you · 1 in progress")).toBeInTheDocument();
    const rows = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(rows).toEqual([
      "Needs you3",
      expect.stringContaining("Tomás asks Scout"),
      expect.stringContaining("Ship the release"),
      expect.stringContaining("Check the copy"),
      "In progress1",
      expect.stringContaining("Write the tests"),
      "Done lately1",
      expect.stringContaining("Fix the header"),
    ]);
    // The task's own approval is its row, not a loose one.
    expect(screen.queryByText(/Ship it/)).not.toBeInTheDocument();
    expect(screen.getByText("Please deploy staging · #general")).toBeInTheDocument();

    expect(within(row("Ship the release")).getByRole("button", { name: "Approve" })).toBeEnabled();
    expect(within(row("Check the copy")).getByText("Review it")).toBeInTheDocument();
    expect(
      within(row("Write the tests")).getByText("Atlas · Scout on your laptop · 2 attempts"),
    ).toBeInTheDocument();
    expect(within(row("Write the tests")).getByText("Working")).toBeInTheDocument();
    expect(
      within(row("Fix the header")).getByText("handed in · done 2 hours ago"),
    ).toBeInTheDocument();
    expect(within(row("Fix the header")).getByText("Done")).toBeInTheDocument();
  });

  it("says so when there is nothing, and shows a failed load in place", async () => {
    await mount({ [WORK]: { json: [] }, "GET /api/approvals": { json: [] } });
    expect(
      await screen.findByText(
        "Nothing here yet. Tasks you hand to agents, and tasks shown to your projects, appear here.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText("0 need you · 0 in progress")).toBeInTheDocument();
    cleanup();
    restoreFetch();

    await mount({ [WORK]: { status: 500, json: { error: "The work list is down." } } });
    expect(await screen.findByRole("alert")).toHaveTextContent("The work list is down.");
  });

  it("asks for the viewer's tasks, a project's and an agent's as the filters change", async () => {
    const m = await mount();
    await screen.findByText("Write the tests");
    const last = () => new URL(m.works().at(-1)!.url).search;
    expect(last()).toBe("");

    await userEvent.click(screen.getByRole("button", { name: "Mine" }));
    await waitFor(() => expect(last()).toBe("?personId=m-me"));
    expect(screen.getByRole("button", { name: "Mine" })).toHaveAttribute("aria-pressed", "true");

    await userEvent.click(screen.getByRole("button", { name: "Project" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Every project",
      "Atlas",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Atlas" }));
    await waitFor(() => expect(last()).toBe("?projectId=p-1&personId=m-me"));
    // Approvals belong to no project.
    expect(screen.queryByText("Tomás asks Scout")).not.toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Agent" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Every agent",
      "Scout",
    ]);
    await userEvent.click(screen.getByRole("option", { name: "Scout" }));
    await waitFor(() => expect(last()).toBe("?projectId=p-1&agentId=a-scout&personId=m-me"));
  });

  it("decides a task's run from its row and reloads", async () => {
    const m = await mount({ "POST /api/runs/r-task/approve": { json: {} } });
    await screen.findByText("Ship the release");
    const before = m.works().length;
    await userEvent.click(within(row("Ship the release")).getByRole("button", { name: "Approve" }));
    await waitFor(() => expect(m.works().length).toBe(before + 1));
    expect(m.fetch.requests.some((r) => r.url.endsWith("/api/runs/r-task/approve"))).toBe(true);
  });

  it("reloads when a project changes and when the number of approvals changes", async () => {
    const m = await mount();
    await screen.findByText("Write the tests");
    const before = m.works().length;
    await act(async () => m.sockets.last().frame({ type: "project.changed", projectId: "p-1" }));
    await waitFor(() => expect(m.works().length).toBe(before + 1));

    m.fetch.routes["GET /api/approvals"] = { json: [waiting("r-task", "Ship it")] };
    await act(async () => m.sockets.last().frame({ type: "approvals.changed" }));
    await waitFor(() => expect(m.works().length).toBe(before + 2));
    expect(await screen.findByText("2 need you · 1 in progress")).toBeInTheDocument();
  });

  it("opens a row's task in the task dialog", async () => {
    await mount({
      "GET /api/todos/t-review": {
        json: { todo: todo({ id: "t-review", title: "Check the copy" }), events: [], attempts: [] },
      },
    });
    await userEvent.click(await screen.findByRole("button", { name: /Check the copy/ }));
    expect(await screen.findByRole("dialog", { name: "Check the copy" })).toBeInTheDocument();
  });
});
