import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Todo } from "../../lib/api/types";
import type { FakeRoutes } from "../../lib/api/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { WORK_KEY } from "../../lib/storageKeys";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { detail, summary } from "../projects/fixtures";
import { Board as RealBoard } from "../board/Board";
import { Calendar as RealCalendar } from "../board/Calendar";
import { NewProjectDialog, ProjectOverview } from "../projects/lazy";
import type { WorkItem } from "../todos/client";
import { TodosProvider } from "../todos/store";
import { todo } from "../todos/store/testing";
import type { TeamViewProps } from "./teamView";
import { WorkPage } from "./WorkPage";

// Wednesday 16 December 2026, 10:00 local time.
const NOW = new Date(2026, 11, 16, 10, 0);
const at = (day: number, h = 0, m = 0) => new Date(2026, 11, day, h, m).toISOString();
const clock = () => NOW;

let storage: ReturnType<typeof memoryStorage>;
beforeEach(() => {
  storage = memoryStorage(new Map());
  setStorageForTests(storage);
});
afterEach(() => {
  cleanup();
  restoreFetch();
  setStorageForTests(null);
});

const item = (fields: Partial<Todo>, extra: Partial<WorkItem> = {}): WorkItem => ({
  task: todo(fields),
  ...extra,
});

const ATLAS = summary({ id: "p-1", name: "Atlas", myRole: "maintainer" });
const BETA = summary({ id: "p-2", name: "Beta", myRole: null, visibility: "listed", key: "BET" });

let boardSeen: TeamViewProps | null = null;
function Board(props: TeamViewProps) {
  boardSeen = props;
  return <div data-testid="board">{props.columns.map((c) => c.name).join(",")}</div>;
}
function Calendar(props: TeamViewProps) {
  return <div data-testid="calendar">{props.adderId}</div>;
}

async function mount(
  routes: FakeRoutes = {},
  stored?: unknown,
  views: { board: typeof Board; calendar: typeof Calendar } = { board: Board, calendar: Calendar },
) {
  if (stored) storage.setItem(WORK_KEY, JSON.stringify({ "w-1": stored }));
  const mounted = await mountInWorkspace(
    <TodosProvider>
      <WorkPage board={views.board} calendar={views.calendar} now={clock} />
    </TodosProvider>,
    {
      routes: {
        "GET /api/todos": { json: { todos: [] } },
        "GET /api/todos?scope=you": { json: { tasks: [] } },
        "GET /api/todos?scope=team": { json: { tasks: [] } },
        "GET /api/projects": { json: [ATLAS, BETA] },
        "GET /api/projects/p-1": { json: detail({ id: "p-1" }) },
        "POST /api/todos": ({ body }) => ({
          json: { id: "t-new", status: "open", ...(body as object) },
        }),
        ...routes,
      },
    },
  );
  await act(async () => {});
  const asked = (method: string, path: string) =>
    mounted.fetch.requests.filter(
      (r) => r.method === method && new URL(r.url).pathname + new URL(r.url).search === path,
    );
  return { ...mounted, asked };
}

const headings = () =>
  within(screen.getByRole("list", { name: "Tasks" }))
    .getAllByRole("heading")
    .map((h) => h.textContent);

describe("For you", () => {
  it("groups the tasks that concern the viewer and adds one from New task", async () => {
    const m = await mount({
      "GET /api/todos?scope=you": {
        json: {
          tasks: [
            item({ id: "late", title: "Call the bank", dueAt: at(16, 9) }),
            item({ id: "allday", title: "Pay rent", dueAt: at(16, 23, 59), allDay: true }),
            item({
              id: "moving",
              title: "Draft the post",
              dueAt: at(17, 9),
              agent: { memberId: "a-scout", state: "working" },
            }),
            item(
              { id: "blocked-need", title: "Not mine to unblock", agent: { state: "working" } },
              { needsYou: "blocked" },
            ),
            item({ id: "review", title: "Check the copy" }, { needsYou: "review" }),
            item({ id: "sub", title: "A sub-task", parentId: "late" }),
          ],
        },
      },
    });
    await screen.findByText("Call the bank");
    expect(headings()).toEqual(["Needs you", "Overdue", "Today", "No date", "Moving without you"]);
    expect(screen.getByText("1 needs you · 2 in progress")).toBeInTheDocument();
    expect(screen.getByRole("tab", { name: /For you/ })).toHaveTextContent("1");
    // The sub-task folds into its listed parent.
    expect(screen.queryByText("A sub-task")).toBeNull();
    expect(screen.getByText("0 of 1 sub-tasks")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "New task" }));
    const field = screen.getByPlaceholderText("Task title, then press Enter");
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute("maxLength", "500");
    fireEvent.change(field, { target: { value: "  Write notes  " } });
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(m.asked("POST", "/api/todos")).toHaveLength(1));
    expect(m.asked("POST", "/api/todos")[0]!.body).toEqual({ title: "Write notes" });
    // The adder stays open and empty for the next one.
    expect(screen.getByPlaceholderText("Task title, then press Enter")).toHaveValue("");
  });

  it("filters, and says so when nothing is left", async () => {
    await mount({
      "GET /api/todos?scope=you": {
        json: { tasks: [item({ id: "a", title: "Low one", priority: "low" })] },
      },
    });
    await screen.findByText("Low one");
    await userEvent.click(screen.getByRole("button", { name: "Assigned to me" }));
    expect(screen.queryByText("Low one")).toBeNull();
    // Today and No date still show, empty.
    expect(headings()).toEqual(["Today", "No date"]);
  });

  it("searches after a pause, shows the last answer only, and says when nothing matches", async () => {
    const m = await mount({
      "GET /api/todos?scope=you": { json: { tasks: [item({ title: "Everything" })] } },
      "GET /api/todos?scope=you&q=inv": { json: { tasks: [item({ title: "Send the invoice" })] } },
      "GET /api/todos?scope=you&q=zzz": { json: { tasks: [] } },
    });
    await screen.findByText("Everything");
    const search = screen.getByRole("searchbox", { name: "Search your tasks" });
    fireEvent.change(search, { target: { value: "in" } });
    fireEvent.change(search, { target: { value: "inv" } });
    await screen.findByText("Send the invoice");
    expect(m.asked("GET", "/api/todos?scope=you&q=in")).toHaveLength(0);
    // Sections that are empty during a search are hidden, even Today and No date.
    expect(headings()).toEqual(["No date"]);

    fireEvent.change(search, { target: { value: "zzz" } });
    expect(await screen.findByText("No task matches “zzz”.")).toBeInTheDocument();
  });

  it("shows a failed load in place of the list", async () => {
    await mount({
      "GET /api/todos?scope=you": { status: 500, json: { error: "The server is resting." } },
    });
    expect(await screen.findByText("The server is resting.")).toBeInTheDocument();
  });

  it("folds Done, remembers it, and never folds it while searching", async () => {
    await mount(
      {
        "GET /api/todos?scope=you": {
          json: { tasks: [item({ title: "Old news", status: "done", completedAt: at(15) })] },
        },
        "GET /api/todos?scope=you&q=old": {
          json: { tasks: [item({ title: "Old news", status: "done", completedAt: at(15) })] },
        },
      },
      { scope: "you", folded: true },
    );
    const head = await screen.findByRole("button", { name: /Done/ });
    expect(head).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByText("Old news")).toBeNull();
    fireEvent.change(screen.getByRole("searchbox", { name: "Search your tasks" }), {
      target: { value: "old" },
    });
    expect(await screen.findByText("Old news")).toBeInTheDocument();
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "" } });
    await userEvent.click(await screen.findByRole("button", { name: /Done/ }));
    expect(await screen.findByText("Old news")).toBeInTheDocument();
    expect(JSON.parse(storage.getItem(WORK_KEY)!)["w-1"].folded).toBe(false);
  });
});

describe("Team", () => {
  const teamItems = {
    json: {
      tasks: [
        item({ id: "doing", title: "Build it", projectId: "p-1", stage: "doing" }),
        item({ id: "todo", title: "Plan it", projectId: "p-1" }),
        item({ id: "other", title: "Elsewhere", projectId: "p-9" }),
      ],
    },
  };

  it("lists by column and adds to the chosen project", async () => {
    const m = await mount({ "GET /api/todos?scope=team": teamItems }, { scope: "team" });
    await screen.findByText("Build it");
    expect(headings()).toEqual(["In progress", "To do"]);
    expect(screen.getByRole("button", { name: "Add to In progress" })).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    expect(screen.getByRole("button", { name: "Add to project" })).toHaveTextContent("Atlas");
    await userEvent.type(
      screen.getByPlaceholderText("Task title, then press Enter"),
      "Ship{Enter}",
    );
    await waitFor(() => expect(m.asked("POST", "/api/todos")).toHaveLength(1));
    expect(m.asked("POST", "/api/todos")[0]!.body).toEqual({
      title: "Ship",
      stage: "todo",
      projectId: "p-1",
      visibility: "project",
    });
    // The list and the projects reload after adding.
    await waitFor(() => expect(m.asked("GET", "/api/projects").length).toBeGreaterThan(1));
  });

  it("sends who and Needs me, and hands the board its columns and moves", async () => {
    const m = await mount(
      {
        "GET /api/todos?scope=team": teamItems,
        "GET /api/todos?scope=team&attention=1": teamItems,
        "GET /api/todos?scope=team&agentId=a-scout&attention=1": teamItems,
        "POST /api/todos/doing/move": { json: todo({ id: "doing", stage: "review" }) },
      },
      { scope: "team", views: { team: "board", project: "list" } },
    );
    await userEvent.click(screen.getByRole("button", { name: "Needs me" }));
    await waitFor(() =>
      expect(m.asked("GET", "/api/todos?scope=team&attention=1")).toHaveLength(1),
    );
    await userEvent.click(screen.getByRole("button", { name: "Who" }));
    await userEvent.click(await screen.findByRole("option", { name: "Scout · agent" }));
    await waitFor(() =>
      expect(m.asked("GET", "/api/todos?scope=team&agentId=a-scout&attention=1")).toHaveLength(1),
    );
    await screen.findByTestId("board");
    expect(screen.getByTestId("board")).toHaveTextContent(
      "To do,In progress,Blocked,In review,Done",
    );
    expect(boardSeen!.manage).toBeNull();

    const review = boardSeen!.columns.find((c) => c.kind === "review")!;
    await act(async () => {
      expect(await boardSeen!.move(boardSeen!.items[0]!, review)).toBe(true);
    });
    expect(m.asked("POST", "/api/todos/doing/move")[0]!.body).toEqual({ stage: "review" });
  });
});

describe("scopes", () => {
  it("falls back to For you when the stored project is no longer the viewer's", async () => {
    await mount({}, { scope: "project:p-gone", views: { team: "board", project: "calendar" } });
    await waitFor(() =>
      expect(screen.getByRole("tab", { name: /For you/ })).toHaveAttribute("aria-selected", "true"),
    );
    const stored = JSON.parse(storage.getItem(WORK_KEY)!)["w-1"];
    expect(stored).toEqual({
      scope: "you",
      folded: false,
      views: { team: "board", project: "calendar" },
    });
  });

  it("opens a project with its head, its meter, its own search and its Overview", async () => {
    await mount(
      {
        "GET /api/todos?scope=project%3Ap-1": {
          json: {
            tasks: [
              item({ id: "a", title: "One", projectId: "p-1", status: "done" }),
              item({ id: "b", title: "Two", projectId: "p-1" }),
              item({ id: "c", title: "Sub", projectId: "p-1", parentId: "b" }),
            ],
          },
        },
      },
      { scope: "project:p-1" },
    );
    const head = await screen.findByRole("region", { name: "Atlas" });
    await within(head).findByText("Two");
    expect(within(head).getByText("1 of 2 done")).toBeInTheDocument();
    expect(within(head).getByTitle("Members only")).toBeInTheDocument();
    expect(screen.getByRole("searchbox", { name: "Search Atlas" })).toBeInTheDocument();

    // The Overview is a chunk of its own: loaded first, so the test waits on the view, not on
    // transforming its module.
    await act(() => ProjectOverview.preload());
    await userEvent.click(screen.getByRole("tab", { name: "Overview" }));
    expect(await screen.findByRole("button", { name: "Leave project" })).toBeInTheDocument();
    expect(screen.queryByRole("searchbox")).toBeNull();
    // Switching scope comes back to the Tasks tab.
    await userEvent.click(screen.getByRole("tab", { name: /For you/ }));
    await userEvent.click(screen.getByRole("button", { name: "Jump to project" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Atlas" }));
    expect(await screen.findByRole("tab", { name: "Tasks" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
  });
});

describe("a project's board", () => {
  it.each([
    ["a maintainer", "maintainer", "p-1"],
    ["a member", "member", null],
  ] as const)(
    "gives %s its columns, and the handle to manage them only to maintainers",
    async (_, role, manages) => {
      await mount(
        {
          "GET /api/projects": { json: [summary({ id: "p-1", myRole: role })] },
          "GET /api/projects/p-1": {
            json: detail({
              id: "p-1",
              myRole: role,
              statuses: [{ id: "s-1", name: "Ideas", kind: "todo", builtIn: true, position: 0 }],
            }),
          },
          "GET /api/todos?scope=project%3Ap-1": { json: { tasks: [] } },
        },
        { scope: "project:p-1", views: { team: "list", project: "board" } },
      );
      await waitFor(() => expect(screen.getByTestId("board")).toHaveTextContent("Ideas"));
      expect(boardSeen!.ownColumns).toBe(true);
      expect(boardSeen!.projectId).toBe("p-1");
      expect(boardSeen!.manage?.projectId ?? null).toBe(manages);
      await userEvent.click(screen.getByRole("button", { name: "New task" }));
      expect(boardSeen!.adderId).toBe("col:s-1");
    },
  );
});

describe("Projects", () => {
  it("tables the viewer's projects first, and peeks into a listed one", async () => {
    await mount({
      "GET /api/projects": {
        json: [
          BETA,
          { ...ATLAS, openTasks: 3 },
          summary({ id: "p-3", name: "Zed", myRole: "member", state: "archived" }),
        ],
      },
    });
    await userEvent.click(screen.getByRole("tab", { name: /Projects/ }));
    expect(screen.getByRole("tab", { name: /Projects/ })).toHaveTextContent("2");
    expect(screen.getByText("3 projects · 3 open tasks")).toBeInTheDocument();
    const rows = within(screen.getByRole("table")).getAllByRole("row").slice(1);
    expect(
      rows.map((r) =>
        within(r)
          .getAllByRole("cell")
          .map((c) => c.textContent),
      ),
    ).toEqual([
      ["AAtlasThe new site", "3", "ATL", "Maintainer", "Private"],
      ["ZZedArchivedThe new site", "—", "ATL", "Member", "Private"],
      ["BBetaThe new site", "—", "BET", "Not in it", "Listed"],
    ]);
    await userEvent.click(within(rows[2]!).getByRole("button"));
    expect(
      screen.getByText(
        "You're not in this project. Its maintainers can add you. Only members see what's inside.",
      ),
    ).toBeInTheDocument();
  });

  it("says when there are none", async () => {
    await mount({ "GET /api/projects": { json: [] } });
    await userEvent.click(screen.getByRole("tab", { name: /Projects/ }));
    expect(
      screen.getByText(
        "No projects yet. A project gathers its tasks, rooms and agents in one place.",
      ),
    ).toBeInTheDocument();
  });
});

describe("New project", () => {
  it("makes the new project one of the viewer's and opens it", async () => {
    const made = summary({ id: "p-new", name: "Comet", key: "COM" });
    const m = await mount({
      "POST /api/projects": { json: made },
      "GET /api/projects/p-new": { json: detail({ ...made }) },
      "GET /api/todos?scope=project%3Ap-new": { json: { tasks: [] } },
    });
    await act(() => NewProjectDialog.preload());
    await userEvent.click(screen.getByRole("button", { name: "Jump to project" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "New project" }));
    await userEvent.type(await screen.findByLabelText("Name the project"), "Comet");
    await userEvent.click(screen.getByRole("button", { name: "Create project" }));
    expect(await screen.findByRole("region", { name: "Comet" })).toBeInTheDocument();
    expect(m.asked("POST", "/api/projects")).toHaveLength(1);
    expect(JSON.parse(storage.getItem(WORK_KEY)!)["w-1"].scope).toBe("project:p-new");
    expect(screen.getByRole("tab", { name: /Projects/ })).toHaveTextContent("2");
  });
});

describe("the jump menu", () => {
  it("moves with the arrows, closes on Escape back to its button and on a click outside", async () => {
    await mount();
    const button = screen.getByRole("button", { name: "Jump to project" });
    await userEvent.click(button);
    const menu = screen.getByRole("menu", { name: "Jump to project" });
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((i) => i.textContent)).toEqual(["AAtlas", "BBeta", "New project"]);
    expect(within(menu).getByText("Listed in the workspace")).toBeInTheDocument();
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}");
    expect(items[1]).toHaveFocus();
    await userEvent.keyboard("{ArrowUp}{ArrowUp}");
    expect(items[2]).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(button).toHaveFocus();

    await userEvent.click(button);
    await userEvent.click(document.body);
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(button);
    await userEvent.click(screen.getByRole("menuitem", { name: "Atlas" }));
    expect(await screen.findByRole("button", { name: "Atlas" })).toBeInTheDocument();
  });

  it("tells a viewer without projects", async () => {
    await mount({ "GET /api/projects": { json: [] } });
    await userEvent.click(screen.getByRole("button", { name: "Jump to project" }));
    expect(screen.getByText("You're not in a project yet.")).toBeInTheDocument();
  });
});

describe("approvals and offers in For you", () => {
  const approval = {
    run: { id: "r-loose", agentMemberId: "a-scout", requestedBy: "m-other", status: "waiting" },
    text: "May I **deploy** the site?",
    where: "#general",
  };

  it("puts approvals without a listed task at the top of Needs you, not while searching", async () => {
    await mount({
      "GET /api/approvals": {
        json: [approval, { run: { id: "r-listed", agentMemberId: "a-scout" } }],
      },
      "GET /api/todos?scope=you": {
        json: {
          tasks: [
            item(
              {
                id: "listed",
                title: "Deploy",
                agent: { memberId: "a-scout", run: { id: "r-listed" } },
              },
              { needsYou: "approve" },
            ),
          ],
        },
      },
      "GET /api/todos?scope=you&q=dep": { json: { tasks: [] } },
    });
    const group = await screen.findByRole("group", { name: "Tomás asks Scout" });
    const list = screen.getByRole("list", { name: "Tasks" });
    const order = within(list)
      .getAllByRole("listitem")
      .map((el) => el.textContent);
    expect(order[0]).toMatch(/^Needs you2/);
    expect(order[1]).toContain("Tomás asks Scout");
    expect(group).toHaveTextContent("May I deploy the site? · #general");
    // Both approvals count, the listed task's run once.
    expect(screen.getByText("2 need you · 0 in progress")).toBeInTheDocument();

    fireEvent.change(screen.getByRole("searchbox", { name: "Search your tasks" }), {
      target: { value: "dep" },
    });
    expect(await screen.findByText("No task matches “dep”.")).toBeInTheDocument();
    expect(screen.queryByRole("group", { name: "Tomás asks Scout" })).toBeNull();
  });
});

describe("New task", () => {
  it("can't add in Team when the viewer has no project to take it", async () => {
    await mount({ "GET /api/projects": { json: [BETA] } }, { scope: "team" });
    await waitFor(() => expect(screen.getByRole("button", { name: "New task" })).toBeDisabled());
    expect(screen.queryByRole("button", { name: "Add a task" })).toBeNull();
  });

  it("opens the calendar's adder at today", async () => {
    await mount({}, { scope: "team", views: { team: "calendar", project: "list" } });
    await screen.findByTestId("calendar");
    await userEvent.click(screen.getByRole("button", { name: "New task" }));
    expect(screen.getByTestId("calendar")).toHaveTextContent("day:2026-12-16");
  });
});

describe("a long list", () => {
  it("mounts only the rows near the view", async () => {
    // jsdom lays nothing out: the page is 600 pixels high, a row 56 and anything else 36.
    const own = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
    const offset = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
    Object.defineProperty(Element.prototype, "clientHeight", {
      configurable: true,
      get(this: Element) {
        return this.classList.contains("wk-page") ? 600 : 0;
      },
    });
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains("wk-row") ? 56 : 36;
      },
    });
    try {
      const tasks = Array.from({ length: 400 }, (_, i) =>
        item({ id: `t-${i}`, title: `Task ${i}`, position: i }),
      );
      await mount({ "GET /api/todos?scope=you": { json: { tasks } } });
      await screen.findByText("Task 0");
      const rows = screen.getAllByRole("listitem").filter((el) => el.classList.contains("wk-row"));
      expect(rows.length).toBeGreaterThan(5);
      expect(rows.length).toBeLessThan(100);
      expect(screen.queryByText("Task 399")).toBeNull();
    } finally {
      Object.defineProperty(Element.prototype, "clientHeight", own);
      Object.defineProperty(HTMLElement.prototype, "offsetHeight", offset);
    }
  });
});

describe("Add to project", () => {
  it("stays open while a project is picked, and adds to the picked one", async () => {
    const m = await mount(
      { "GET /api/projects": { json: [ATLAS, summary({ id: "p-4", name: "Delta" })] } },
      { scope: "team" },
    );
    await userEvent.click(await screen.findByRole("button", { name: "Add a task" }));
    await userEvent.click(screen.getByRole("button", { name: "Add to project" }));
    await userEvent.click(await screen.findByRole("option", { name: "Delta" }));
    const field = screen.getByPlaceholderText("Task title, then press Enter");
    await userEvent.type(field, "Pick me{Enter}");
    await waitFor(() => expect(m.asked("POST", "/api/todos")).toHaveLength(1));
    expect(m.asked("POST", "/api/todos")[0]!.body).toMatchObject({ projectId: "p-4" });
  });
});

describe("Add to project on the board and the calendar", () => {
  const DELTA = summary({ id: "p-4", name: "Delta" });
  const real = { board: RealBoard, calendar: RealCalendar };

  it.each([
    [
      "a board column",
      "board",
      async () =>
        userEvent.click(
          within(await screen.findByRole("region", { name: "To do" })).getByRole("button", {
            name: "Add task",
          }),
        ),
      "Task title, then press Enter",
      { stage: "todo" },
    ],
    [
      "a calendar day",
      "calendar",
      async () => userEvent.click(await screen.findByRole("button", { name: "New task" })),
      "New task on 16 Dec",
      { dueAt: new Date(2026, 11, 16, 23, 59).toISOString(), allDay: true },
    ],
  ] as const)(
    "%s offers the viewer's projects in Team and adds to the picked one",
    async (_, view, openAdder, fieldName, fields) => {
      const m = await mount(
        { "GET /api/projects": { json: [ATLAS, DELTA] } },
        { scope: "team", views: { team: view, project: "list" } },
        real,
      );
      await openAdder();
      const pick = screen.getByRole("button", { name: "Add to project" });
      expect(pick).toHaveTextContent("Atlas");
      await userEvent.click(pick);
      await userEvent.click(await screen.findByRole("option", { name: "Delta" }));
      const field = screen.getByRole("textbox", { name: fieldName });
      expect(screen.getByRole("button", { name: "Add to project" })).toHaveTextContent("Delta");
      await userEvent.type(field, "Pick me{Enter}");
      await waitFor(() => expect(m.asked("POST", "/api/todos")).toHaveLength(1));
      expect(m.asked("POST", "/api/todos")[0]!.body).toMatchObject({
        title: "Pick me",
        projectId: "p-4",
        visibility: "project",
        ...fields,
      });
    },
  );

  it("offers no pick on the board once the Team filter names a project", async () => {
    await mount({}, { scope: "team", views: { team: "board", project: "list" } }, real);
    await userEvent.click(screen.getByRole("button", { name: "Project" }));
    await userEvent.click(await screen.findByRole("option", { name: "Atlas" }));
    const toDo = await screen.findByRole("region", { name: "To do" });
    await userEvent.click(within(toDo).getByRole("button", { name: "Add task" }));
    expect(within(toDo).getByRole("textbox")).toHaveFocus();
    expect(screen.queryByRole("button", { name: "Add to project" })).toBeNull();
  });
});

describe("Team with a project", () => {
  it("takes the project's own columns and keeps only its tasks", async () => {
    const m = await mount(
      {
        "GET /api/todos?scope=team": {
          json: {
            tasks: [
              item({ id: "a", title: "Mine", projectId: "p-1", statusId: "s-qa" }),
              item({ id: "b", title: "Theirs", projectId: "p-9" }),
            ],
          },
        },
        "GET /api/projects/p-1": {
          json: detail({
            id: "p-1",
            statuses: [
              { id: "s-new", name: "Inbox", kind: "todo", builtIn: true, position: 0 },
              { id: "s-qa", name: "QA", kind: "review", builtIn: false, position: 1 },
            ],
          }),
        },
      },
      { scope: "team" },
    );
    await screen.findByText("Theirs");
    await userEvent.click(screen.getByRole("button", { name: "Project" }));
    await userEvent.click(await screen.findByRole("option", { name: "Atlas" }));
    await waitFor(() => expect(headings()).toEqual(["QA", "Inbox"]));
    expect(screen.queryByText("Theirs")).toBeNull();
    // The filter's project takes new tasks: no project choice in the adder.
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    expect(screen.queryByRole("button", { name: "Add to project" })).toBeNull();
    await userEvent.type(
      screen.getByPlaceholderText("Task title, then press Enter"),
      "Test{Enter}",
    );
    await waitFor(() => expect(m.asked("POST", "/api/todos")).toHaveLength(1));
    expect(m.asked("POST", "/api/todos")[0]!.body).toMatchObject({
      statusId: "s-new",
      projectId: "p-1",
    });
  });

  it("keeps the typed title and shows the server's word when adding fails", async () => {
    await mount(
      { "POST /api/todos": { status: 400, json: { error: "That project is archived." } } },
      { scope: "team" },
    );
    await userEvent.click(await screen.findByRole("button", { name: "Add a task" }));
    await userEvent.type(
      screen.getByPlaceholderText("Task title, then press Enter"),
      "Keep{Enter}",
    );
    expect(await screen.findByText("That project is archived.")).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Task title, then press Enter")).toHaveValue("Keep");
  });
});
