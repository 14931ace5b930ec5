import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import { renderInWorkspace, type MountedWorkspace } from "../../messages/row/testing";
import { detail, summary } from "./fixtures";
import { ProjectsPage } from "./ProjectsPage";

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const tasks = [
  { id: "t-1", title: "Ship it", status: "done", visibility: "project" },
  {
    id: "t-2",
    title: "Fix the deploy script",
    status: "open",
    visibility: "private",
    runState: "awaiting_approval",
  },
  { id: "t-3", title: "Write the notes", status: "open", visibility: "project" },
];

function open(routes: FakeRoutes = {}, features = ["projects", "project-tasks"]) {
  mounted = renderInWorkspace(<ProjectsPage />, {
    features,
    routes: {
      "GET /api/projects": { json: [summary()] },
      "GET /api/projects/p-1": { json: detail() },
      "GET /api/projects/p-1/tasks": { json: { tasks } },
      ...routes,
    },
  });
  return mounted;
}

describe("a project's tasks", () => {
  it("lists open tasks first with their state, then the done ones", async () => {
    open();
    const section = await screen.findByRole("region", { name: "Tasks" });
    await within(section).findByText("Ship it");
    const rows = within(section)
      .getAllByRole("listitem")
      .map((li) => li.textContent);
    expect(rows).toEqual([
      "Fix the deploy scriptPrivateWaiting for approval",
      "Write the notesOpen",
      "Ship itDone",
    ]);
    expect(within(section).getByRole("heading")).toHaveTextContent("Tasks2");
  });

  it("is left out without the feature", async () => {
    open({}, ["projects"]);
    await screen.findByRole("region", { name: "People" });
    expect(screen.queryByRole("region", { name: "Tasks" })).not.toBeInTheDocument();
  });

  it("adds a task to the project, private when not shown to it", async () => {
    const m = open({
      "POST /api/todos": { json: { todo: { id: "t-9", title: "x", status: "open" } } },
    });
    const section = await screen.findByRole("region", { name: "Tasks" });
    await userEvent.click(within(section).getByRole("button", { name: "New task" }));
    const add = within(section).getByRole("button", { name: "Add task" });
    expect(add).toBeDisabled();
    await userEvent.type(
      within(section).getByPlaceholderText("Fix the deploy script"),
      " Rotate keys ",
    );
    await userEvent.type(within(section).getByLabelText("Done when"), "Old keys fail");
    await userEvent.click(within(section).getByRole("switch", { name: "Show it to the project" }));
    expect(
      within(section).getByText("Only you, and whoever you assign it to."),
    ).toBeInTheDocument();
    const before = m.fetch.requests.filter((r) => r.url.endsWith("/tasks")).length;
    await userEvent.click(add);
    await waitFor(() =>
      expect(m.fetch.requests.filter((r) => r.url.endsWith("/tasks")).length).toBe(before + 1),
    );
    expect(m.fetch.requests.find((r) => r.method === "POST")!.body).toEqual({
      title: "Rotate keys",
      acceptance: "Old keys fail",
      projectId: "p-1",
      visibility: "private",
    });
  });

  it("closes a task whose detail fails to load, saying why", async () => {
    open({ "GET /api/todos/t-3": { status: 404, json: { error: "That task is gone." } } });
    await userEvent.click(await screen.findByRole("button", { name: "Write the notes" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("That task is gone.");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it.each([
    [true, "Found on GitHub and recorded."],
    [false, "Not on GitHub yet: asking again will open it."],
  ])("checks a task with GitHub (settled: %s)", async (settled, toast) => {
    open({
      "GET /api/todos/t-3": {
        json: {
          todo: { ...tasks[2], acceptance: "A **clear** list", ownerId: "m-me" },
          events: [
            {
              id: "e-1",
              kind: "comment",
              authorId: "m-me",
              body: "Started _today_",
              createdAt: "2026-12-16T10:00:00Z",
            },
          ],
          github: { repository: "acme/api" },
        },
      },
      "POST /api/todos/t-3/github/reconcile": { json: { settled } },
    });
    await userEvent.click(await screen.findByRole("button", { name: "Write the notes" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("clear").tagName).toBe("STRONG");
    expect(within(dialog).getByText("today").tagName).toBe("EM");
    await userEvent.click(within(dialog).getByRole("button", { name: "Check with GitHub" }));
    expect(await screen.findByText(toast)).toBeInTheDocument();
  });
});
