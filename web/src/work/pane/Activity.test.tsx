import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { TodoDetail, TodoEvent, TodoRecord } from "../todos/parts";
import { fakeTodos } from "../todos/parts/testing";
import { TaskActivity, taskLine } from "./Activity";
import { useApply } from "./apply";

const TASK: TodoRecord = { id: "t1", title: "Ship it", status: "open", ownerId: ME.id };
const ev = (over: Partial<TodoEvent>): TodoEvent => ({
  id: `e-${over.kind}`,
  kind: "comment",
  createdAt: "2026-12-16T10:00:00.000Z",
  ...over,
});

afterEach(restoreFetch);

function Harness({ events, onDetail }: { events: TodoEvent[]; onDetail(d: TodoDetail): void }) {
  const { apply } = useApply({ setDetail: onDetail });
  return <TaskActivity task={TASK} events={events} apply={apply} />;
}

async function mount(events: TodoEvent[]) {
  const store = fakeTodos([TASK], ME.id);
  const details: TodoDetail[] = [];
  await mountInWorkspace(
    <store.Provider>
      <Harness events={events} onDetail={(d) => details.push(d)} />
    </store.Provider>,
  );
  await act(async () => {});
  return { store, details };
}

describe("taskLine", () => {
  const names = { author: "To-do Bot", byPerson: false };
  it.each<[string, TodoEvent, string, string | null]>([
    [
      "a phrase naming it",
      ev({ kind: "created", body: "From the to-do list" }),
      "To-do Bot made this task",
      "From the to-do list",
    ],
    ["a suggestion", ev({ kind: "suggested" }), "To-do Bot suggested this task", null],
    [
      "an inline body",
      ev({ kind: "moved", body: "the to-do column" }),
      "To-do Bot moved it to the to-do column",
      null,
    ],
    ["a phrase without it", ev({ kind: "done" }), "To-do Bot marked it done", null],
  ])("%s: only the built phrase says task", (_, event, head, below) => {
    expect(taskLine(event, names)).toEqual({ head, below });
  });

  it("starts with a capital letter", () => {
    expect(taskLine(ev({ kind: "created" }), { author: "ana", byPerson: true }).head).toBe(
      "Ana made this task",
    );
  });
});

describe("TaskActivity", () => {
  it("names the author, GitHub or the system, and who it was for", async () => {
    await mount([
      ev({ id: "1", kind: "comment", authorId: OTHER.id, body: "Looks **good**" }),
      ev({ id: "2", kind: "git", body: "Pushed 2 commits" }),
      ev({ id: "3", kind: "done", forId: ME.id }),
      ev({ id: "4", kind: "handoff", authorId: ME.id, body: AGENT.displayName }),
    ]);
    expect(screen.getByText("Tomás Ruiz")).toBeTruthy();
    expect(screen.getByText("good").tagName).toBe("STRONG");
    expect(screen.getByText("GitHub")).toBeTruthy();
    expect(screen.getByText("Pushed 2 commits")).toBeTruthy();
    expect(screen.getByText("Pellmora for Nelka Dev marked it done")).toBeTruthy();
    expect(screen.getByText("Nelka Dev handed it to Scout")).toBeTruthy();
  });

  it("posts a comment on Enter, clears the field and takes the detail", async () => {
    const { store, details } = await mount([]);
    const answer = {
      todo: { ...TASK, updatedAt: "2" },
      subtasks: [],
      events: [ev({ body: "Hi" })],
    };
    store.api.comment = vi.fn(async () => answer);
    const field = screen.getByRole("textbox", { name: "Add a comment" });
    await userEvent.type(field, "  On it{Enter}");
    expect(store.api.comment).toHaveBeenCalledWith("t1", "On it");
    expect(details).toEqual([answer]);
    expect((field as HTMLTextAreaElement).value).toBe("");
    expect(store.get("t1")!.updatedAt).toBe("2");
  });

  it("keeps the text and says why when the comment fails", async () => {
    const { store, details } = await mount([]);
    store.api.comment = vi.fn(async () => {
      throw new Error("The task was deleted.");
    });
    const field = screen.getByRole("textbox", { name: "Add a comment" });
    await userEvent.type(field, "On it");
    await userEvent.click(screen.getByRole("button", { name: "Comment" }));
    expect(screen.getByText("The task was deleted.")).toBeTruthy();
    expect((field as HTMLTextAreaElement).value).toBe("On it");
    expect(details).toEqual([]);
  });

  it("sends nothing for a blank comment", async () => {
    const { store } = await mount([]);
    store.api.comment = vi.fn();
    await userEvent.type(screen.getByRole("textbox", { name: "Add a comment" }), "   {Enter}");
    expect(store.api.comment).not.toHaveBeenCalled();
  });
});
