import { act, cleanup, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { FakeRoutes } from "../../lib/api/testing";
import { detail as projectDetail, summary } from "../projects/fixtures";
import type { TodoDetail } from "../todos/parts/model";
import { fakeTodos } from "../todos/parts/testing";
import type { TaskRecord } from "./taskLogic";
import { TaskPane } from "./TaskPane";
import { isTaskWide, setTaskWide } from "./wide";

// The page editor is a chunk of its own; a plain text area stands in for it.
vi.mock("../../knowledge/editor/lazy", () => ({
  LazyPageEditor: ({
    value,
    onChange,
    placeholder,
  }: {
    value: string;
    onChange(v: string): void;
    placeholder?: string;
  }) => (
    <textarea
      aria-label="Description editor"
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  ),
}));

const NOW = new Date(2026, 11, 16, 14, 0);
const now = () => NOW;
// Wednesday 23 December 2026.
const WEDNESDAY = new Date(2026, 11, 23, 10).toISOString();

const task = (over: Partial<TaskRecord> = {}): TaskRecord => ({
  id: "t1",
  title: "Ship the release",
  status: "open",
  ownerId: ME.id,
  ref: "ATL-7",
  projectId: "p-1",
  stage: "todo",
  statusId: "s-todo",
  updatedAt: "1",
  ...over,
});

const detailOf = (t: TaskRecord): TodoDetail => ({
  todo: t,
  events: [],
  subtasks: [],
  runs: [],
  evidence: [],
  attempts: [],
  worktrees: [],
  github: null,
  usage: null,
});

const STATUSES = [
  { id: "s-todo", name: "Backlog", kind: "todo", builtIn: true, position: 0 },
  { id: "s-doing", name: "Building", kind: "doing", builtIn: true, position: 1 },
  { id: "s-blocked", name: "Stuck", kind: "blocked", builtIn: true, position: 2 },
  { id: "s-done", name: "Shipped", kind: "done", builtIn: true, position: 3 },
];

afterEach(() => {
  restoreFetch();
  setTaskWide(false);
});

interface MountOptions {
  detail?: (id: string) => Promise<unknown>;
  copy?: (text: string) => boolean;
  routes?: FakeRoutes;
}

async function mount(todos: TaskRecord[], o: MountOptions = {}) {
  const store = fakeTodos(todos, ME.id);
  store.api.detail = vi.fn(
    o.detail ?? (async (id: string) => detailOf((store.get(id) as TaskRecord) ?? todos[0]!)),
  );
  store.api.seen = vi.fn(async () => undefined);
  store.api.move = vi.fn(async (id: string, to: Record<string, unknown>) => ({
    ...store.get(id)!,
    ...to,
  }));
  store.api.unblock = vi.fn(async () => null);
  const onClose = vi.fn();
  const mounted = await mountInWorkspace(
    <store.Provider>
      <TaskPane taskId="t1" onClose={onClose} now={now} />
    </store.Provider>,
    {
      members: [ME, OTHER, AGENT],
      copy: o.copy,
      routes: {
        "GET /api/projects": { json: [summary()] },
        "GET /api/projects/p-1": { json: projectDetail({ statuses: STATUSES as never }) },
        "GET /api/projects/p-1/statuses": { json: STATUSES },
        ...o.routes,
      },
    },
  );
  await act(async () => {});
  return { store, onClose, mounted };
}

async function choose(select: string, option: string | RegExp) {
  await userEvent.click(screen.getByRole("button", { name: select }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

const unfold = () =>
  userEvent.click(screen.getByRole("button", { name: "Reminder, repeat and labels" }));

describe("TaskPane loading", () => {
  it("says Loading… first, then that the task is gone when the load fails with no copy", async () => {
    let fail!: (e: Error) => void;
    const pending = new Promise((_, reject) => (fail = reject));
    await mount([], { detail: () => pending });
    expect(screen.getByText("Loading…")).toBeTruthy();
    await act(async () => fail(new Error("Not found")));
    expect(screen.getByText("This task isn't there any more, or isn't yours to see.")).toBeTruthy();
  });

  it.each([
    ["the owner", task(), true],
    ["an assignee", task({ ownerId: OTHER.id, assigneeIds: [ME.id] }), true],
    ["someone else in the project", task({ ownerId: OTHER.id }), false],
  ])("tells the server %s looked: %s", async (_who, t, seen) => {
    const { store } = await mount([t]);
    expect(store.api.seen).toHaveBeenCalledTimes(seen ? 1 : 0);
  });

  it("shows the newest load's answer even when an older one arrives after it", async () => {
    const answers: ((d: TodoDetail) => void)[] = [];
    const comment = (id: string, body: string) => ({
      id,
      kind: "comment",
      authorId: OTHER.id,
      body,
      createdAt: NOW.toISOString(),
    });
    const { store } = await mount([task()], {
      detail: () => new Promise((resolve) => answers.push(resolve)),
    });
    await act(async () => store.value.upsert({ ...store.get("t1")!, updatedAt: "2" }));
    expect(answers).toHaveLength(2);
    await act(async () => answers[1]!({ ...detailOf(task()), events: [comment("e2", "Newer")] }));
    await act(async () => answers[0]!({ ...detailOf(task()), events: [comment("e1", "Older")] }));
    expect(screen.getByText("Newer")).toBeTruthy();
    expect(screen.queryByText("Older")).toBeNull();
  });

  it("loads again when the planning round moves on, not when only the title changes", async () => {
    const { store } = await mount([task({ planning: { state: "planning", round: 1 } })]);
    const loads = store.api.detail!.mock.calls.length;
    await act(async () => store.value.upsert({ ...store.get("t1")!, title: "Other" }));
    expect(store.api.detail).toHaveBeenCalledTimes(loads);
    await act(async () =>
      store.value.upsert({ ...store.get("t1")!, planning: { state: "planning", round: 2 } }),
    );
    expect(store.api.detail).toHaveBeenCalledTimes(loads + 1);
  });
});

describe("TaskPane head", () => {
  it("moves to a chosen column by its status id", async () => {
    const { store } = await mount([task()]);
    await act(async () => {});
    expect(screen.getByRole("button", { name: "Status" }).textContent).toContain("Backlog");
    await choose("Status", "Building");
    expect(store.api.move).toHaveBeenCalledWith("t1", { statusId: "s-doing" });
  });

  it("opens the block form for a blocked column; cancelling leaves the task where it was", async () => {
    const { store } = await mount([task()]);
    await act(async () => {});
    await choose("Status", "Stuck");
    expect(store.api.move).not.toHaveBeenCalled();
    const form = screen.getByRole("textbox", { name: "What does it need to move again?" });
    await userEvent.click(screen.getByRole("button", { name: "Mark blocked" }));
    expect(
      screen.getByText(
        "Say what it needs first. A blocked task always says what would unblock it.",
      ),
    ).toBeTruthy();
    expect(store.api.move).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(form.isConnected).toBe(false);
    expect(screen.getByRole("button", { name: "Status" }).textContent).toContain("Backlog");

    await choose("Status", "Stuck");
    await userEvent.type(
      screen.getByRole("textbox", { name: "What does it need to move again?" }),
      "The signed contract",
    );
    await userEvent.click(screen.getByRole("button", { name: "Mark blocked" }));
    expect(store.api.move).toHaveBeenCalledWith("t1", {
      statusId: "s-blocked",
      blocked: { needs: "The signed contract", onMemberId: null },
    });
  });

  it("closes with a toast when an answer unblocks a task that leaves the viewer's view", async () => {
    const blocked = task({
      ownerId: OTHER.id,
      assigneeIds: [ME.id],
      stage: "blocked",
      statusId: "s-blocked",
      blocked: { needs: "Prices", onMemberId: ME.id, byMemberId: AGENT.id },
    });
    const { store, onClose } = await mount([blocked]);
    const box = screen.getByRole("group", { name: "Blocked" });
    expect(box.textContent).toContain("It needs: Prices");
    expect(box.textContent).toContain(`${AGENT.displayName} said so`);
    expect(box.textContent).toContain("waiting on you");
    const answer = within(box).getByRole("textbox", { name: "Answer" });
    expect(answer.getAttribute("placeholder")).toBe(
      `Answer ${AGENT.displayName}, and it carries on`,
    );
    await userEvent.type(answer, "  Use the list prices  ");
    await userEvent.click(within(box).getByRole("button", { name: "Answer and unblock" }));
    expect(store.api.unblock).toHaveBeenCalledWith("t1", "Use the list prices");
    expect(screen.getByText("Answered. It isn't waiting on you any more.")).toBeTruthy();
    expect(store.get("t1")).toBeUndefined();
    expect(onClose).toHaveBeenCalled();
  });

  it("keeps the pane and the task when the unblocked task is still visible", async () => {
    const blocked = task({
      stage: "blocked",
      statusId: "s-blocked",
      blocked: { needs: "Prices", onMemberId: null, byMemberId: ME.id },
    });
    const { store, onClose } = await mount([blocked]);
    store.api.unblock!.mockImplementation(async () => ({ ...blocked, stage: "doing" }));
    expect(screen.getByText(/You said so/)).toBeTruthy();
    expect(screen.queryByRole("textbox", { name: "Answer" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Unblock" }));
    expect(store.api.unblock).toHaveBeenCalledWith("t1", "");
    expect(store.get("t1")?.stage).toBe("doing");
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    [true, "Copied ATL-7", "ok"],
    [false, "It couldn't be copied here.", "danger"],
  ])("copies the reference (copy works: %s)", async (works, said) => {
    const copy = vi.fn(() => works);
    await mount([task()], { copy });
    await userEvent.click(screen.getByRole("button", { name: "ATL-7" }));
    expect(copy).toHaveBeenCalledWith("ATL-7");
    expect(screen.getByText(said)).toBeTruthy();
  });

  it("saves a trimmed, changed title on leaving it, and never an empty one", async () => {
    const { store } = await mount([task()]);
    const title = screen.getByRole("textbox", { name: "Title" });
    await userEvent.clear(title);
    await userEvent.tab();
    expect(store.api.update).not.toHaveBeenCalled();
    expect((title as HTMLTextAreaElement).value).toBe("Ship the release");
    await userEvent.type(title, " today  {Enter}");
    expect(store.api.update).toHaveBeenCalledWith("t1", { title: "Ship the release today" });
  });

  it("keeps the title read-only for a task the viewer can't edit", async () => {
    await mount([task({ ownerId: OTHER.id, canEdit: false })]);
    expect(screen.getByRole("textbox", { name: "Title" }).hasAttribute("readonly")).toBe(true);
    expect(screen.queryByRole("button", { name: "Status" })).toBeNull();
    expect(screen.getByText("Backlog")).toBeTruthy();
  });

  it("keeps a suggestion and reloads, or dismisses it and closes", async () => {
    const suggestion = task({
      suggestion: "pending",
      suggestedBy: AGENT.id,
      notes: "Why it matters",
    });
    const kept = await mount([suggestion]);
    expect(screen.getByText(`Suggested by ✦ ${AGENT.displayName}`)).toBeTruthy();
    // A pending suggestion offers no status select and no hand-off.
    expect(screen.queryByRole("button", { name: "Status" })).toBeNull();
    expect(screen.queryByRole("button", { name: "✦ Hand to an agent" })).toBeNull();
    const listed = kept.store.api.list!.mock.calls.length;
    await userEvent.click(screen.getByRole("button", { name: "Keep it" }));
    expect(kept.store.api.decideSuggestion).toHaveBeenCalledWith("t1", true);
    expect(kept.store.api.list).toHaveBeenCalledTimes(listed + 1);
    expect(kept.onClose).not.toHaveBeenCalled();
    restoreFetch();
    cleanup();

    const dismissed = await mount([suggestion]);
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(dismissed.store.api.decideSuggestion).toHaveBeenCalledWith("t1", false);
    expect(dismissed.store.get("t1")).toBeUndefined();
    expect(dismissed.onClose).toHaveBeenCalled();
  });
});

describe("TaskPane menu", () => {
  it("deletes for the owner, with a toast, and closes", async () => {
    const { store, onClose } = await mount([task()]);
    await userEvent.click(screen.getByRole("button", { name: "More" }));
    expect(screen.queryByRole("menuitem", { name: /Hand it back/ })).toBeNull();
    await userEvent.click(screen.getByRole("menuitem", { name: "Delete task" }));
    expect(store.api.remove).toHaveBeenCalledWith("t1");
    expect(screen.getByText("Task deleted")).toBeTruthy();
    expect(onClose).toHaveBeenCalled();
  });

  it("lets an assignee hand it back, keeping the other assignees", async () => {
    const { store, onClose } = await mount([
      task({ ownerId: OTHER.id, assigneeIds: [ME.id, AGENT.id] }),
    ]);
    await userEvent.click(screen.getByRole("button", { name: "More" }));
    expect(screen.queryByRole("menuitem", { name: "Delete task" })).toBeNull();
    await userEvent.click(
      screen.getByRole("menuitem", { name: `Hand it back to ${OTHER.displayName}` }),
    );
    expect(store.api.update).toHaveBeenCalledWith("t1", { assigneeIds: [AGENT.id] });
    expect(onClose).toHaveBeenCalled();
  });

  it("has no menu for someone who neither owns nor does it", async () => {
    await mount([task({ ownerId: OTHER.id })]);
    expect(screen.queryByRole("button", { name: "More" })).toBeNull();
  });

  it("changes what a blocked task needs without moving it", async () => {
    const blocked = task({
      stage: "blocked",
      statusId: "s-blocked",
      blocked: { needs: "Prices", onMemberId: OTHER.id, byMemberId: ME.id },
    });
    const { store } = await mount([blocked]);
    await userEvent.click(screen.getByRole("button", { name: "Change what it needs" }));
    const needs = screen.getByRole("textbox", { name: "What does it need to move again?" });
    expect((needs as HTMLTextAreaElement).value).toBe("Prices");
    await userEvent.type(needs, " and terms");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(store.api.move).toHaveBeenCalledWith("t1", {
      blocked: { needs: "Prices and terms", onMemberId: OTHER.id },
    });
  });
});

describe("TaskPane fields", () => {
  it("moves a task into a project, or back out of one", async () => {
    const { store } = await mount([task({ projectId: null })]);
    await choose("Project", "Atlas");
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      projectId: "p-1",
      visibility: "project",
    });
    await act(async () => store.value.upsert({ ...store.get("t1")!, projectId: "p-1" }));
    await choose("Project", /^No project/);
    expect(store.api.update).toHaveBeenLastCalledWith("t1", { projectId: null });
  });

  it("won't repeat without a due date: a danger toast and nothing sent", async () => {
    const { store } = await mount([task()]);
    await unfold();
    await choose("Repeat", "Every day");
    expect(screen.getByText("Set a due date and time first: it repeats from there.")).toBeTruthy();
    expect(store.api.update).not.toHaveBeenCalled();
  });

  it("keeps the only weekday when it is clicked again, and sends days sorted", async () => {
    const { store } = await mount([
      task({ dueAt: WEDNESDAY, recurrence: { freq: "weekly", weekdays: [3] } }),
    ]);
    await unfold();
    await userEvent.click(screen.getByRole("button", { name: "Wednesday" }));
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      recurrence: { freq: "weekly", weekdays: [3] },
    });
    await userEvent.click(screen.getByRole("button", { name: "Monday" }));
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      recurrence: { freq: "weekly", weekdays: [1, 3] },
    });
  });

  it("starts a weekly repetition on the due date's weekday", async () => {
    const { store } = await mount([task({ dueAt: WEDNESDAY })]);
    await unfold();
    await choose("Repeat", "Every week, on…");
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      recurrence: { freq: "weekly", weekdays: [3] },
    });
  });

  it.each([
    ["In 20 min", "20m", undefined, new Date(2026, 11, 16, 14, 20), /^I'll remind you today/],
    [
      "Tomorrow 9:00",
      "tomorrow",
      new Date(2026, 11, 17, 9).toISOString(),
      new Date(2026, 11, 17, 9),
      /^I'll remind you tomorrow/,
    ],
  ])("reminds %s with a toast saying when", async (label, preset, tomorrowAt, at, said) => {
    const { store } = await mount([task()]);
    store.api.snooze = vi.fn(async () => ({ ...task(), remindAt: at.toISOString() }));
    await unfold();
    await userEvent.click(screen.getByRole("button", { name: label }));
    expect(store.api.snooze).toHaveBeenCalledWith("t1", preset, tomorrowAt);
    expect(screen.getByText(said)).toBeTruthy();
    // A set reminder keeps the extra fields open, with no toggle to fold them.
    expect(screen.queryByRole("button", { name: "Fewer fields" })).toBeNull();
    expect(screen.getByRole("button", { name: "Repeat" })).toBeTruthy();
  });

  it("saves a changed Done when, trimmed, on leaving it", async () => {
    const { store } = await mount([task({ acceptance: "Tests pass" })]);
    const field = screen.getByRole("textbox", { name: "Done when" });
    await userEvent.click(field);
    await userEvent.tab();
    expect(store.api.update).not.toHaveBeenCalled();
    await userEvent.type(field, " and it's deployed  ");
    await userEvent.tab();
    expect(store.api.update).toHaveBeenCalledWith("t1", {
      acceptance: "Tests pass and it's deployed",
    });
  });

  it.each<[string, Partial<TaskRecord>, "field" | "text" | "none"]>([
    ["a personal task without one", { projectId: null }, "none"],
    ["a read-only project task with one", { canEdit: false, acceptance: "It ships" }, "text"],
    ["a project task that can be edited", {}, "field"],
  ])("Done when for %s", async (_what, over, shown) => {
    await mount([task(over)]);
    expect(!!screen.queryByRole("textbox", { name: "Done when" })).toBe(shown === "field");
    expect(!!screen.queryByText("It ships")).toBe(shown === "text");
    expect(!!screen.queryByText("Done when")).toBe(shown !== "none");
  });

  it("clearing the due date clears the repetition too", async () => {
    const { store } = await mount([task({ dueAt: WEDNESDAY, recurrence: { freq: "daily" } })]);
    expect(screen.getByText("Every day")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Clear the due date" }));
    expect(store.api.update).toHaveBeenCalledWith("t1", { dueAt: null, recurrence: null });
  });

  it("lets an assignee take themselves off, but not others", async () => {
    const { store } = await mount([task({ ownerId: OTHER.id, assigneeIds: [ME.id, OTHER.id] })]);
    expect(screen.queryByRole("button", { name: /Unassign/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Assign" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Take yourself off it" }));
    expect(store.api.update).toHaveBeenCalledWith("t1", { assigneeIds: [OTHER.id] });
  });
});

describe("TaskPane layouts", () => {
  const dialog = () => screen.queryByRole("dialog", { name: "Task: Ship the release" });

  it("switches to the wide sheet and back; Escape steps back before it closes", async () => {
    const { onClose } = await mount([task()]);
    expect(dialog()).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Open wide" }));
    expect(dialog()).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Back to the side panel" }));
    expect(dialog()).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: "Open wide" }));
    await userEvent.keyboard("{Escape}");
    expect(dialog()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("leaves Escape to anything open above it", async () => {
    const { onClose } = await mount([task()]);
    await userEvent.click(screen.getByRole("button", { name: "Open wide" }));
    const menu = document.createElement("div");
    menu.setAttribute("data-takes-escape", "");
    document.body.append(menu);
    await userEvent.keyboard("{Escape}");
    expect(dialog()).toBeTruthy();
    menu.remove();
    await userEvent.keyboard("{Escape}");
    expect(dialog()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("opens the next task the way the last one was left", async () => {
    await mount([task()]);
    await userEvent.click(screen.getByRole("button", { name: "Open wide" }));
    restoreFetch();
    cleanup();
    await mount([task()]);
    expect(isTaskWide()).toBe(true);
    expect(dialog()).toBeTruthy();
  });

  it("edits the description wide, and returns to the side once it is saved", async () => {
    const { store } = await mount([task()]);
    await userEvent.click(screen.getByRole("button", { name: "Add a description" }));
    expect(dialog()).toBeTruthy();
    const editor = await screen.findByRole("textbox", { name: "Description editor" });
    expect(editor.getAttribute("placeholder")).toBe(
      "Write it up: what this is, and what whoever does it should know.",
    );
    // Escape belongs to the editor while it is open.
    await userEvent.keyboard("{Escape}");
    expect(dialog()).toBeTruthy();

    store.api.update.mockRejectedValueOnce(new Error("Too long"));
    await userEvent.type(editor, "Steps to ship");
    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.getByText("Too long")).toBeTruthy();
    expect(screen.getByRole("textbox", { name: "Description editor" })).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(store.api.update).toHaveBeenLastCalledWith("t1", { notes: "Steps to ship" });
    expect(screen.queryByRole("textbox", { name: "Description editor" })).toBeNull();
    expect(dialog()).toBeNull();
  });

  it("clamps long notes in the side panel with Show more, never when wide", async () => {
    await mount([task({ notes: "word ".repeat(100) })]);
    await userEvent.click(screen.getByRole("button", { name: "Show more" }));
    expect(screen.queryByRole("button", { name: "Show more" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Open wide" }));
    expect(screen.queryByRole("button", { name: "Show more" })).toBeNull();
  });
});

describe("TaskPane offers and source", () => {
  it("offers a hand-off or planning first, each as its own form", async () => {
    await mount([task()]);
    expect(
      screen.getByText(
        "Hand it over, or have agents work out how and approve their plan before anything is done.",
      ),
    ).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Plan it first" }));
    expect(screen.getByRole("region", { name: "Plan it first" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "✦ Hand to an agent" })).toBeNull();
  });

  it("shows a reader who is on it, and a wide editor what the planners are doing", async () => {
    await mount([
      task({
        ownerId: OTHER.id,
        canEdit: false,
        agent: { memberId: AGENT.id, state: "working", summary: "Halfway there" },
      }),
    ]);
    expect(screen.getByText(`${AGENT.displayName} is on it`)).toBeTruthy();
    expect(screen.getByText("Halfway there")).toBeTruthy();
    cleanup();
    restoreFetch();

    setTaskWide(true);
    await mount([task({ planning: { state: "escalated" } })]);
    expect(
      screen.getByText(
        "The planners couldn't agree, and it needs a decision. Whoever is chosen carries it out once it's approved.",
      ),
    ).toBeTruthy();
    expect(screen.queryByRole("button", { name: "✦ Hand to an agent" })).toBeNull();
  });

  it.each([
    [true, "Found on GitHub and recorded."],
    [false, "Not on GitHub yet: asking again will open it."],
  ])("checks with GitHub (settled: %s), says so and reloads", async (settled, said) => {
    const withGithub = (t: TaskRecord) => ({
      ...detailOf(t),
      github: { repository: "acme/site", actions: [{ status: "pending" }] },
    });
    const { store } = await mount([task()], {
      detail: async () => withGithub(task()),
      routes: { "POST /api/todos/t1/github/reconcile": { json: { settled } } },
    });
    const loads = store.api.detail!.mock.calls.length;
    await userEvent.click(screen.getByRole("button", { name: "Check with GitHub" }));
    expect(screen.getByText(said)).toBeTruthy();
    expect(store.api.detail).toHaveBeenCalledTimes(loads + 1);
  });

  it("names where it came from, and can't jump to a deleted message", async () => {
    await mount([
      task({
        source: { roomId: "r-1", messageId: "m1", authorId: OTHER.id, excerpt: "Ship by Friday" },
      }),
    ]);
    const source = screen.getByRole("button", { name: /Ship by Friday/ });
    expect(source.textContent).toContain(`${OTHER.displayName} in #general`);
    expect(source.hasAttribute("disabled")).toBe(false);
    cleanup();
    restoreFetch();

    await mount([
      task({ source: { roomId: "r-1", messageId: "m1", authorId: OTHER.id, deleted: true } }),
    ]);
    const gone = screen.getByRole("button", { name: /The message was deleted\./ });
    expect(gone.hasAttribute("disabled")).toBe(true);
  });
});
