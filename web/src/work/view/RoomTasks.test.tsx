import { act, cleanup, screen, within } from "@testing-library/react";
import type { FakeReply } from "../../lib/api/testing";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { detail } from "../projects/fixtures";
import type { WorkItem } from "../todos/client";
import { TodosProvider } from "../todos/store";
import { todo } from "../todos/store/testing";
import { RoomTasks } from "./RoomTasks";

const NOW = new Date(2026, 11, 16, 10, 0);

afterEach(() => {
  cleanup();
  restoreFetch();
});

async function mount(tasks: FakeReply) {
  await mountInWorkspace(
    <TodosProvider>
      <RoomTasks roomId="r-1" projectId="p-1" now={() => NOW} />
    </TodosProvider>,
    {
      routes: {
        "GET /api/todos": { json: { todos: [] } },
        "GET /api/projects/p-1": { json: detail({ id: "p-1", name: "Atlas" }) },
        "GET /api/todos?scope=project%3Ap-1": tasks,
      },
    },
  );
  await act(async () => {});
}

const item = (id: string, fields: Record<string, unknown>): WorkItem => ({
  task: todo({ id, title: id, projectId: "p-1", ...fields }),
});

describe("a room's Tasks tab", () => {
  it("lists the project's tasks made in this room, open first, then Done", async () => {
    await mount({
      json: {
        tasks: [
          item("Made here", { roomId: "r-1" }),
          item("From a message here", { source: { roomId: "r-1", messageId: "m" } }),
          item("Finished here", { roomId: "r-1", status: "done" }),
          item("Made elsewhere", { roomId: "r-2" }),
          item("Own room wins", { roomId: "r-2", source: { roomId: "r-1" } }),
        ],
      },
    });
    expect(await screen.findByRole("heading", { name: "Tasks in #general" })).toBeInTheDocument();
    expect(screen.getByText("Atlas’s tasks that were made in this room.")).toBeInTheDocument();
    const list = screen.getByRole("list", { name: "Tasks made in this room" });
    expect(
      within(list)
        .getAllByRole("listitem")
        .map((r) => r.getAttribute("aria-label") ?? r.textContent),
    ).toEqual(["Made here", "From a message here", "Done1", "Finished here"]);
    expect(screen.queryByText("Made elsewhere")).toBeNull();
    expect(screen.queryByText("Own room wins")).toBeNull();
  });

  it("says how to make one when there are none", async () => {
    await mount({ json: { tasks: [item("Elsewhere", { roomId: "r-2" })] } });
    expect(await screen.findByText("No tasks made here yet")).toBeInTheDocument();
    expect(
      screen.getByText("Add one from a message, or type it in the message box."),
    ).toBeInTheDocument();
    expect(screen.getByText("/task").closest("p")).toHaveTextContent(
      "/task Check the empty states by Friday",
    );
  });

  it("shows a failed load in place", async () => {
    await mount({ status: 403, json: { error: "You can't see this project." } });
    expect(await screen.findByText("You can't see this project.")).toBeInTheDocument();
  });
});
