import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Todo } from "../../lib/api/types";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  msg,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { WorkItem } from "../todos/client";
import type { Column } from "../view/stages";
import { columnsOf } from "../view/stages";
import type { TeamViewProps } from "../view/teamView";
import { DRAG_TYPE } from "./board";
import { Board, type BoardProps } from "./Board";

afterEach(() => {
  restoreFetch();
  vi.unstubAllGlobals();
});

const col = (statusId: string, name: string, kind: Column["kind"], builtIn: boolean): Column => ({
  key: statusId,
  statusId,
  name,
  kind,
  builtIn,
});

const COLUMNS: Column[] = [
  col("s-todo", "To do", "todo", true),
  col("s-doing", "In progress", "doing", true),
  col("s-blocked", "Blocked", "blocked", true),
  col("s-wait", "Waiting on client", "blocked", false),
  col("s-qa", "QA", "review", false),
  col("s-done", "Done", "done", true),
];

const task = (id: string, fields: Partial<Todo> = {}): WorkItem => ({
  task: { id, title: id, status: "open", projectId: "p-1", ...fields } as Todo,
});

const BRIEF = task("t-brief", { title: "Write the brief", statusId: "s-todo" });
const STUCK = task("t-stuck", {
  title: "Sign the contract",
  statusId: "s-blocked",
  stage: "blocked",
  blocked: { needs: "a price" },
});

interface Setup {
  props?: Partial<BoardProps>;
  /** Inside a scrolling work body, as the Work view shows it. */
  inBody?: boolean;
  routes?: Parameters<typeof mountInWorkspace>[1] extends infer O
    ? O extends { routes?: infer R }
      ? R
      : never
    : never;
}

async function mount({ props = {}, routes, inBody = false }: Setup = {}) {
  const move = vi.fn<TeamViewProps["move"]>(async () => true);
  const add = vi.fn<TeamViewProps["add"]>(async () => "t-new");
  const open = vi.fn();
  const changed = vi.fn();
  const adderIds: (string | null)[] = [];
  function Harness() {
    const [adderId, setAdderId] = useState<string | null>(null);
    return (
      <Board
        items={[BRIEF, STUCK]}
        columns={COLUMNS}
        openTaskId={null}
        projectId="p-1"
        ownColumns
        canAdd
        adderId={adderId}
        setAdderId={(id) => {
          adderIds.push(id);
          setAdderId(id);
        }}
        manage={{ projectId: "p-1", changed }}
        open={open}
        move={move}
        add={add}
        {...props}
      />
    );
  }
  const ui = inBody ? (
    <div data-testid="body" style={{ overflowY: "auto" }}>
      <Harness />
    </div>
  ) : (
    <Harness />
  );
  const mounted = await mountInWorkspace(ui, { members: [ME, OTHER, AGENT], routes });
  return { ...mounted, move, add, open, changed, adderIds };
}

/** A drag's data as the browser carries it between the card and the column. */
function transfer() {
  const data = new Map<string, string>();
  return {
    get types() {
      return [...data.keys()];
    },
    setData: (type: string, value: string) => void data.set(type, value),
    getData: (type: string) => data.get(type) ?? "",
    dropEffect: "none",
    effectAllowed: "all",
  };
}

const column = (name: string) => screen.getByRole("region", { name });
const card = (title: string) => screen.getByRole("button", { name: title }).closest("li")!;

function drag(title: string, onto: string) {
  const dataTransfer = transfer();
  fireEvent.dragStart(card(title), { dataTransfer });
  fireEvent.dragEnter(column(onto), { dataTransfer });
  fireEvent.dragOver(column(onto), { dataTransfer });
  return dataTransfer;
}

function dragAndDrop(title: string, onto: string) {
  const dataTransfer = drag(title, onto);
  fireEvent.drop(column(onto), { dataTransfer });
  return dataTransfer;
}

describe("dropping a card", () => {
  it("marks the column under it, carrying the task id as a move", async () => {
    await mount();
    const dataTransfer = drag("Write the brief", "In progress");
    expect(dataTransfer.getData(DRAG_TYPE)).toBe("t-brief");
    expect(dataTransfer.effectAllowed).toBe("move");
    expect(dataTransfer.dropEffect).toBe("move");
    expect(column("In progress").dataset.over).toBe("true");
    fireEvent.dragLeave(column("In progress"), { dataTransfer });
    expect(column("In progress").dataset.over).toBeUndefined();
  });

  it.each([
    ["its own column: nothing", "Write the brief", "To do", null],
    ["another column: moved there", "Write the brief", "In progress", "s-doing"],
    [
      "a second blocked column, already blocked: moved without asking",
      "Sign the contract",
      "Waiting on client",
      "s-wait",
    ],
  ])("onto %s", async (_case, title, onto, statusId) => {
    const { move } = await mount();
    dragAndDrop(title, onto);
    await act(async () => {});
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(column(onto).dataset.over).toBeUndefined();
    if (statusId === null) {
      expect(move).not.toHaveBeenCalled();
    } else {
      expect(move).toHaveBeenCalledTimes(1);
      const [item, to, blocked] = move.mock.calls[0]!;
      expect([item.task.title, to.statusId, blocked]).toEqual([title, statusId, undefined]);
    }
  });

  it("onto a blocked column asks what the task needs; cancelling leaves it", async () => {
    const { move } = await mount();
    dragAndDrop("Write the brief", "Blocked");
    const dialog = await screen.findByRole("dialog", { name: "Blocked: “Write the brief”" });
    expect(dialog.style.width).toBe("440px");
    await userEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(move).not.toHaveBeenCalled();

    dragAndDrop("Write the brief", "Blocked");
    const again = await screen.findByRole("dialog");
    await userEvent.type(within(again).getByRole("textbox"), "the signed contract");
    await userEvent.click(within(again).getByRole("button", { name: "Mark blocked" }));
    expect(move).toHaveBeenCalledTimes(1);
    const [item, to, blocked] = move.mock.calls[0]!;
    expect([item.task.id, to.statusId, blocked]).toEqual([
      "t-brief",
      "s-blocked",
      { needs: "the signed contract", onMemberId: null },
    ]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("keeps the dialog open when the move fails", async () => {
    const move = vi.fn<TeamViewProps["move"]>(async () => false);
    await mount({ props: { move } });
    dragAndDrop("Write the brief", "Blocked");
    const dialog = await screen.findByRole("dialog");
    await userEvent.type(within(dialog).getByRole("textbox"), "a price");
    await userEvent.click(within(dialog).getByRole("button", { name: "Mark blocked" }));
    expect(move).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("a card the viewer can't edit can't be dragged", async () => {
    const locked = task("t-locked", { title: "Theirs", statusId: "s-todo", canEdit: false });
    await mount({ props: { items: [locked] } });
    expect(card("Theirs").getAttribute("draggable")).toBe("false");
  });

  it("scrolls only from the drag's start to its drop or end: no frame is left running", async () => {
    const pending = new Set<number>();
    let next = 0;
    vi.stubGlobal("requestAnimationFrame", () => {
      pending.add(++next);
      return next;
    });
    vi.stubGlobal("cancelAnimationFrame", (id: number) => pending.delete(id));
    await mount();
    expect(pending.size).toBe(0);
    const dataTransfer = drag("Write the brief", "In progress");
    expect(pending.size).toBe(1);
    fireEvent.drop(column("In progress"), { dataTransfer });
    expect(pending.size).toBe(0);
    drag("Write the brief", "In progress");
    expect(pending.size).toBe(1);
    fireEvent.dragEnd(card("Write the brief"), { dataTransfer });
    expect(pending.size).toBe(0);
  });
});

describe("scrolling the board", () => {
  it("shows a side's shadow and button only while there is more that way, and steps by a column", async () => {
    await mount();
    const track = document.querySelector<HTMLElement>(".pm-board__track")!;
    const board = track.parentElement!;
    const scrollBy = vi.fn();
    Object.assign(track, { scrollBy });
    Object.defineProperty(track, "scrollWidth", { value: 1800, configurable: true });
    Object.defineProperty(track, "clientWidth", { value: 800, configurable: true });
    fireEvent.scroll(track);
    expect([board.dataset.shadowLeft, board.dataset.shadowRight]).toEqual([undefined, "true"]);
    expect(screen.queryByRole("button", { name: "Scroll the board left" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Scroll the board right" }));
    expect(scrollBy).toHaveBeenLastCalledWith({ left: 296, behavior: "smooth" });
    track.scrollLeft = 999;
    fireEvent.scroll(track);
    expect([board.dataset.shadowLeft, board.dataset.shadowRight]).toEqual(["true", undefined]);
    await userEvent.click(screen.getByRole("button", { name: "Scroll the board left" }));
    expect(scrollBy).toHaveBeenLastCalledWith({ left: -296, behavior: "smooth" });
  });
});

describe("re-rendering while dragging", () => {
  it("redraws only the columns the drag enters and leaves", async () => {
    const renders = new Map<string, number>();
    const onColumnRender = (key: string) => renders.set(key, (renders.get(key) ?? 0) + 1);
    await mount({ props: { onColumnRender } });
    renders.clear();
    const dataTransfer = drag("Write the brief", "In progress");
    // Many dragovers over the same column change nothing.
    for (let i = 0; i < 5; i++) fireEvent.dragOver(column("In progress"), { dataTransfer });
    fireEvent.dragEnter(column("QA"), { dataTransfer });
    fireEvent.dragOver(column("QA"), { dataTransfer });
    expect(Object.fromEntries(renders)).toEqual({ "s-doing": 2, "s-qa": 1 });
  });

  it("redraws for a change of the people the cards name, not for the rest of the workspace", async () => {
    const renders: string[] = [];
    const doing = task("t-doing", {
      title: "Ship it",
      statusId: "s-doing",
      assigneeIds: [OTHER.id],
    });
    const { ws, sockets } = await mount({
      props: { items: [BRIEF, doing], onColumnRender: (key) => renders.push(key) },
    });
    expect(within(card("Ship it")).getByRole("img", { name: "Tomás Ruiz" })).toBeTruthy();
    await act(async () => sockets.last().connect());
    renders.length = 0;
    // A message in a room changes the workspace, not what the cards show.
    const hello = msg({ body: "Hello" });
    const before = ws().state;
    act(() => sockets.last().frame({ type: "message.created", message: hello }));
    expect(ws().state).not.toBe(before);
    expect(renders).toEqual([]);
    act(() => ws().upsertMember({ ...OTHER, displayName: "Tomás R." }));
    expect(renders.length).toBeGreaterThan(0);
    expect(within(card("Ship it")).getByRole("img", { name: "Tomás R." })).toBeTruthy();
  });
});

describe("a long column", () => {
  // The height a card is taken for until measured, so the held space adds up exactly.
  const CARD = 112;
  const MANY = Array.from({ length: 300 }, (_, i) =>
    task(`t-${i}`, { title: `Task ${i}`, statusId: "s-todo" }),
  );

  /**
   * jsdom lays nothing out: the body shows 500 pixels, each card is 112 tall, and the cards' list
   * starts at the body's top, moving up as it scrolls.
   */
  function laidOut() {
    const size = (name: "clientHeight" | "offsetHeight", of: (el: HTMLElement) => number) => {
      const proto = name === "clientHeight" ? Element.prototype : HTMLElement.prototype;
      const own = Object.getOwnPropertyDescriptor(proto, name)!;
      Object.defineProperty(proto, name, {
        configurable: true,
        get(this: HTMLElement) {
          return of(this);
        },
      });
      return () => Object.defineProperty(proto, name, own);
    };
    const rect = Object.getOwnPropertyDescriptor(Element.prototype, "getBoundingClientRect")!;
    Object.defineProperty(Element.prototype, "getBoundingClientRect", {
      configurable: true,
      value(this: Element) {
        const body = this.closest<HTMLElement>("[data-testid=body]");
        const top = body && this.classList.contains("pm-board__cards") ? -body.scrollTop : 0;
        return new DOMRect(0, top, 0, 0);
      },
    });
    const undo = [
      () => Object.defineProperty(Element.prototype, "getBoundingClientRect", rect),
      size("clientHeight", (el) => (el.dataset.testid === "body" ? 500 : 0)),
      size("offsetHeight", (el) => (el.classList.contains("pm-board__card") ? CARD : 0)),
    ];
    return () => undo.forEach((restore) => restore());
  }

  const shown = () =>
    [...column("To do").querySelectorAll<HTMLElement>("[data-task-id]")].map((el) =>
      Number(el.dataset.taskId!.slice(2)),
    );
  const held = () =>
    [...column("To do").querySelectorAll<HTMLElement>(".pm-board__gap")].reduce(
      (sum, el) => sum + parseFloat(el.style.height),
      0,
    );

  async function scrollBody(top: number) {
    const body = screen.getByTestId("body");
    body.scrollTop = top;
    await act(async () => {
      fireEvent.scroll(body);
    });
  }

  let restore = () => {};
  afterEach(() => {
    restore();
    restore = () => {};
  });

  it("mounts only the cards near the body's view and holds the others' height", async () => {
    restore = laidOut();
    await mount({ props: { items: MANY }, inBody: true });
    const first = shown();
    expect(first[0]).toBe(0);
    expect(first.length).toBeGreaterThan(4);
    expect(first.length).toBeLessThan(30);
    expect(first.length * CARD + held()).toBe(MANY.length * CARD);

    await scrollBody(15_000);
    const later = shown();
    expect(later).toContain(134);
    expect(later).not.toContain(0);
    expect(later.length * CARD + held()).toBe(MANY.length * CARD);
  });

  it("mounts every card when nothing around the board scrolls", async () => {
    await mount({ props: { items: MANY } });
    expect(shown()).toHaveLength(MANY.length);
  });

  it.each([
    ["the open card", (_: HTMLElement) => {}, { openTaskId: "t-1" }],
    ["the focused card", (li: HTMLElement) => li.querySelector("button")!.focus(), {}],
    [
      "the dragged card",
      (li: HTMLElement) => fireEvent.dragStart(li, { dataTransfer: transfer() }),
      {},
    ],
  ] as const)("keeps %s mounted when the view moves away", async (_name, hold, props) => {
    restore = laidOut();
    await mount({ props: { items: MANY, ...props }, inBody: true });
    act(() => hold(card("Task 1")));
    await scrollBody(15_000);
    expect(shown()).toContain(1);
    expect(shown()).not.toContain(2);
  });
});

describe("adding in a column", () => {
  it("adds with the column's status and keeps the field open and empty", async () => {
    const { add } = await mount();
    await userEvent.click(within(column("In progress")).getByRole("button", { name: "Add task" }));
    const field = within(column("In progress")).getByRole("textbox", {
      name: "Task title, then press Enter",
    });
    await userEvent.type(field, "  Draft the plan {Enter}");
    expect(add).toHaveBeenLastCalledWith("Draft the plan", { statusId: "s-doing" });
    expect((field as HTMLInputElement).value).toBe("");
    expect(document.activeElement).toBe(field);
  });

  it("gives the text back when adding fails", async () => {
    const add = vi.fn<TeamViewProps["add"]>(async () => null);
    await mount({ props: { add } });
    await userEvent.click(within(column("QA")).getByRole("button", { name: "Add task" }));
    const field = within(column("QA")).getByRole("textbox");
    await userEvent.type(field, "Check it{Enter}");
    expect((field as HTMLInputElement).value).toBe("Check it");
  });

  it("lands a built-in stage column's task by its stage", async () => {
    const { add } = await mount({ props: { columns: columnsOf([]), items: [], manage: null } });
    await userEvent.click(within(column("In review")).getByRole("button", { name: "Add task" }));
    await userEvent.type(within(column("In review")).getByRole("textbox"), "Look{Enter}");
    expect(add).toHaveBeenLastCalledWith("Look", { stage: "review" });
  });

  it("in a blocked column makes the task first, closes the adder and asks what it needs", async () => {
    const { add, move, adderIds } = await mount();
    await userEvent.click(within(column("Blocked")).getByRole("button", { name: "Add task" }));
    await userEvent.type(within(column("Blocked")).getByRole("textbox"), "Get access{Enter}");
    expect(add).toHaveBeenLastCalledWith("Get access", {});
    expect(adderIds.at(-1)).toBeNull();
    const dialog = await screen.findByRole("dialog", { name: "Blocked: “Get access”" });
    await userEvent.type(within(dialog).getByRole("textbox"), "the key");
    await userEvent.click(within(dialog).getByRole("button", { name: "Mark blocked" }));
    const [item, to, blocked] = move.mock.calls[0]!;
    expect([item.task.id, to.statusId, blocked?.needs]).toEqual(["t-new", "s-blocked", "the key"]);
  });

  it("closes on an empty Enter and on Escape", async () => {
    const { adderIds } = await mount();
    const inProgress = () => within(column("In progress"));
    await userEvent.click(inProgress().getByRole("button", { name: "Add task" }));
    await userEvent.type(inProgress().getByRole("textbox"), "{Enter}");
    expect(inProgress().queryByRole("textbox")).toBeNull();
    await userEvent.click(inProgress().getByRole("button", { name: "Add task" }));
    await userEvent.type(inProgress().getByRole("textbox"), "half{Escape}");
    expect(inProgress().queryByRole("textbox")).toBeNull();
    expect(adderIds).toEqual(["col:s-doing", null, "col:s-doing", null]);
  });

  it("one adder at a time: opening another drops what the first held", async () => {
    await mount();
    const inProgress = () => within(column("In progress"));
    await userEvent.click(inProgress().getByRole("button", { name: "Add task" }));
    await userEvent.type(inProgress().getByRole("textbox"), "half");
    await userEvent.click(within(column("QA")).getByRole("button", { name: "Add task" }));
    expect(inProgress().queryByRole("textbox")).toBeNull();
    await userEvent.click(inProgress().getByRole("button", { name: "Add task" }));
    expect((inProgress().getByRole("textbox") as HTMLInputElement).value).toBe("");
  });

  it("shows no adder while adding isn't allowed", async () => {
    await mount({ props: { canAdd: false } });
    expect(screen.queryByRole("button", { name: "Add task" })).toBeNull();
  });
});

describe("a card", () => {
  it("shows its contents in order", async () => {
    const long = "x".repeat(300);
    const item: WorkItem = {
      ...task("t-full", {
        title: "Ship the site",
        notes: `**Ship** it\n\n${long}`,
        ref: "ATL-7",
        projectId: "p-2",
        statusId: "s-wait",
        stage: "blocked",
        blocked: { needs: "the DNS record" },
        priority: "high",
        dueAt: new Date(2020, 0, 2, 9).toISOString(),
        source: { roomId: "r-1", messageId: "msg-1" },
        subtasks: { total: 4, done: 1 },
        dependsOn: [
          { id: "d1", title: "a", status: "open" },
          { id: "d2", title: "b", status: "done" },
        ],
        assigneeIds: ["m-me", "m-other", "m-a", "m-b", "m-c"],
        agent: { memberId: AGENT.id, state: "working" },
        planning: { state: "planning", agentIds: ["p1", "p2", "p3", "p4"] },
      }),
      projectName: "Beacon",
      statusName: "Waiting on client",
    };
    await mount({ props: { items: [item], ownColumns: false } });
    const li = card("Ship the site");
    expect(li.querySelector(".pm-board__description")!.textContent).toBe(
      `Ship it ${long}`.slice(0, 220),
    );
    expect(within(li).getByText("Needs: the DNS record")).toBeTruthy();
    const meta = li.querySelector(".pm-board__meta")!;
    expect([...meta.children].map((c) => c.textContent)).toEqual([
      "ATL-7",
      "BBeacon",
      "Waiting on client",
      "2 Jan 9:00 AM",
      " High",
      "#general",
      "1/4",
      " Waits on 1",
    ]);
    expect(meta.querySelector("[data-overdue]")).toBeTruthy();
    const foot = li.querySelector(".pm-board__foot")!;
    expect(foot.querySelector(".pm-board__agent")!.textContent).toMatch(/^✦ Scout · /);
    // Three assignees, the agent and three planners; two assignees and a planner not shown.
    expect(foot.querySelectorAll(".pm-avatar")).toHaveLength(7);
    expect(within(foot as HTMLElement).getByText("+3")).toBeTruthy();
  });

  it.each<[string, Partial<Todo>, Partial<WorkItem>, string | null]>([
    [
      "a need of the viewer's as a badge",
      { agent: { memberId: "a-scout", state: "review" } },
      { needsYou: "review" },
      "Review it",
    ],
    ["planning under way", { planning: { state: "planning" } }, {}, "✦ Planning"],
    ["nothing: no foot", {}, {}, null],
  ])("foot: %s", async (_case, fields, extra, text) => {
    const item = { ...task("t-f", { title: "Foot", statusId: "s-todo", ...fields }), ...extra };
    await mount({ props: { items: [item] } });
    const foot = card("Foot").querySelector(".pm-board__foot");
    expect(foot?.textContent ?? null).toBe(text);
  });

  it("leaves the scope's own project and a status named like its kind unsaid", async () => {
    const item = {
      ...task("t-own", { title: "Own", statusId: "s-todo" }),
      projectName: "Atlas",
      statusName: "To do",
    };
    await mount({ props: { items: [item], ownColumns: false } });
    expect(card("Own").querySelector(".pm-board__meta")).toBeNull();
  });

  it("opens its task from the title", async () => {
    const { open } = await mount();
    await userEvent.click(screen.getByRole("button", { name: "Write the brief" }));
    expect(open).toHaveBeenCalledWith("t-brief");
  });

  it("leaves out suggestions and sub-tasks of a listed parent, and counts the rest", async () => {
    const items = [
      BRIEF,
      task("t-sub", { title: "Sub", statusId: "s-todo", parentId: "t-brief" }),
      task("t-sugg", { title: "Suggested", statusId: "s-todo", suggestion: "pending" }),
    ];
    await mount({ props: { items } });
    expect(within(column("To do")).getAllByRole("listitem")).toHaveLength(1);
    expect(column("To do").querySelector(".pm-board__count")!.textContent).toBe("1");
    expect(within(column("QA")).getByText("Drop a task here")).toBeTruthy();
  });
});

describe("column options", () => {
  const options = async (name: string) => {
    await userEvent.click(screen.getByRole("button", { name: `Options for ${name}` }));
    return screen.getByRole("menu", { name: `Options for ${name}` });
  };
  const item = (menu: HTMLElement, name: RegExp) => within(menu).getByRole("menuitem", { name });

  it("offers no move left for the first column, and keeps built-in columns", async () => {
    await mount();
    const menu = await options("To do");
    expect((item(menu, /^Move left/) as HTMLButtonElement).disabled).toBe(true);
    expect((item(menu, /^Move right/) as HTMLButtonElement).disabled).toBe(false);
    const del = item(menu, /^Delete column/) as HTMLButtonElement;
    expect([del.disabled, del.textContent]).toEqual([true, "Delete columnBuilt-in columns stay"]);
    expect(document.activeElement?.textContent).toBe("Rename");
  });

  it("swaps the last two columns' ids; a column's tasks go to its kind when no built-in has it", async () => {
    const { fetch, changed } = await mount({
      routes: { "PUT /api/projects/p-1/statuses/order": { json: {} } },
    });
    const menu = await options("QA");
    expect(item(menu, /^Delete column/).textContent).toBe("Delete columnIts tasks go to In review");
    await userEvent.click(item(menu, /^Move right/));
    await waitFor(() => expect(changed).toHaveBeenCalledTimes(1));
    const put = fetch.requests.find((r) => r.method === "PUT")!;
    expect(put.body).toEqual({
      ids: ["s-todo", "s-doing", "s-blocked", "s-wait", "s-done", "s-qa"],
    });
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("deletes a column with its toast, and shows the server's message when it can't", async () => {
    let fail = false;
    const { fetch, changed } = await mount({
      routes: {
        "DELETE /api/projects/p-1/statuses/s-wait": () =>
          fail ? { status: 409, json: { error: "It's busy." } } : { json: {} },
      },
    });
    await userEvent.click(item(await options("Waiting on client"), /^Delete column/));
    expect(
      await screen.findByText("Deleted “Waiting on client”. Its tasks moved to Blocked."),
    ).toBeTruthy();
    expect(changed).toHaveBeenCalledTimes(1);
    fail = true;
    await userEvent.click(item(await options("Waiting on client"), /^Delete column/));
    expect(await screen.findByText("It's busy.")).toBeTruthy();
    expect(changed).toHaveBeenCalledTimes(1);
    expect(fetch.requests.filter((r) => r.method === "DELETE")).toHaveLength(2);
  });

  it("takes the menu keys: arrows open it, a letter jumps, Escape returns to the button", async () => {
    await mount();
    const button = screen.getByRole("button", { name: "Options for QA" });
    button.focus();
    await userEvent.keyboard("{ArrowDown}");
    const menu = screen.getByRole("menu");
    expect(document.activeElement?.textContent).toBe("Rename");
    await userEvent.keyboard("d");
    expect(document.activeElement?.textContent).toMatch(/^Delete column/);
    await userEvent.keyboard("{End}{ArrowDown}");
    expect(document.activeElement?.textContent).toBe("Rename");
    await userEvent.keyboard("{Escape}");
    expect(menu.isConnected).toBe(false);
    expect(document.activeElement).toBe(button);
  });

  it("closes on a press outside, a resize or a scroll", async () => {
    await mount();
    for (const leave of [
      () => fireEvent.pointerDown(document.body),
      () => fireEvent(window, new Event("resize")),
      () => fireEvent.scroll(column("To do")),
    ]) {
      await options("QA");
      act(leave);
      expect(screen.queryByRole("menu")).toBeNull();
    }
  });

  it("shows no options without the manage handle, nor for a column without a status", async () => {
    await mount({ props: { manage: null } });
    expect(screen.queryByRole("button", { name: /^Options for/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add column" })).toBeNull();
  });

  it("renames with Enter or leaving; Escape, an empty or an unchanged name send nothing", async () => {
    const { fetch, changed } = await mount({
      routes: { "PATCH /api/projects/p-1/statuses/s-qa": { json: {} } },
    });
    const rename = async () => {
      await userEvent.click(item(await options("QA"), /^Rename/));
      return screen.getByRole("textbox", { name: "Rename QA" }) as HTMLInputElement;
    };
    let field = await rename();
    expect([field.selectionStart, field.selectionEnd, field.maxLength]).toEqual([0, 2, 30]);
    await userEvent.keyboard("Checks{Escape}");
    field = await rename();
    await userEvent.keyboard("{Backspace}{Enter}");
    field = await rename();
    await userEvent.keyboard("QA{Enter}");
    expect(fetch.requests.filter((r) => r.method === "PATCH")).toHaveLength(0);
    field = await rename();
    await userEvent.keyboard("  Checks  ");
    act(() => field.blur());
    await waitFor(() => expect(changed).toHaveBeenCalledTimes(1));
    expect(fetch.requests.filter((r) => r.method === "PATCH").map((r) => r.body)).toEqual([
      { name: "Checks" },
    ]);
  });
});

describe("a new column", () => {
  it.each([
    ["", "Give the column a name."],
    ["qa", "There's already a column called QA."],
  ])("refuses %j", async (name, error) => {
    const { fetch } = await mount();
    await userEvent.click(screen.getByRole("button", { name: "Add column" }));
    const form = screen.getByRole("form", { name: "New column" });
    if (name) await userEvent.type(within(form).getByPlaceholderText("For example: QA"), name);
    await userEvent.click(within(form).getByRole("button", { name: "Add column" }));
    expect(within(form).getByRole("alert").textContent).toBe(error);
    expect(fetch.requests.filter((r) => r.method === "POST")).toHaveLength(0);
  });

  it("adds the trimmed name with its kind, toasts, and closes", async () => {
    const { fetch, changed } = await mount({
      routes: { "POST /api/projects/p-1/statuses": { json: { id: "s-new" } } },
    });
    await userEvent.click(screen.getByRole("button", { name: "Add column" }));
    const form = screen.getByRole("form", { name: "New column" });
    expect(
      (within(form).getByRole("radio", { name: /In progress/ }) as HTMLInputElement).checked,
    ).toBe(true);
    await userEvent.click(within(form).getByRole("radio", { name: /In review/ }));
    await userEvent.type(within(form).getByPlaceholderText("For example: QA"), " Design {Enter}");
    expect(await screen.findByText("Added “Design”. It counts as in review.")).toBeTruthy();
    expect(fetch.requests.find((r) => r.method === "POST")!.body).toEqual({
      name: "Design",
      kind: "review",
    });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("form", { name: "New column" })).toBeNull();
  });

  it("cancels on Escape", async () => {
    await mount();
    await userEvent.click(screen.getByRole("button", { name: "Add column" }));
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("form", { name: "New column" })).toBeNull();
  });
});
