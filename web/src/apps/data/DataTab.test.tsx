import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { LiveEvent } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { escapeTakenAbove } from "../../shell/sidePanel";
import { ToastProvider } from "../../ui";
import { DataTab } from "./DataTab";
import type { AppsClient } from "../client";
import { makeApp } from "../testing";
import type { App } from "../types";
import type { DataOverview, DataRecord, DataSchema, RecordsPage, RecordsQuery } from "./model";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const listeners = new Set<(e: LiveEvent) => void>();
const people = [
  member({ id: "m1", displayName: "Mira Okafor" }),
  member({ id: "a1", kind: "agent", displayName: "Scout", handle: "scout" }),
];
live.workspace = {
  member: (id: string) => people.find((m) => m.id === id),
  people: people.filter((m) => m.kind === "human"),
  agents: people.filter((m) => m.kind === "agent"),
  onAppEvent: (l: (e: LiveEvent) => void) => {
    listeners.add(l);
    return () => listeners.delete(l);
  },
};
const emit = (event: LiveEvent) => act(() => listeners.forEach((l) => l(event)));

const TASKS = {
  label: "Tasks",
  peopleCanEdit: true,
  titleField: "name",
  fields: {
    name: { type: "text" },
    status: { type: "select", options: ["Idea", "Doing", "Done"] },
    due: { type: "date" },
    meta: { type: "json" },
  },
};
const NOTES = { peopleCanEdit: true, fields: { body: { type: "text" } } };
const live_: DataSchema = { entities: { notes: NOTES, tasks: TASKS } };
const draft: DataSchema = { entities: { tasks: TASKS, ideas: NOTES } };

const app = (over: Partial<App> = {}): App =>
  makeApp({
    id: "app1",
    live: { number: 3, versionId: "v3" },
    archivedAt: null,
    schema: live_,
    draftSchema: draft,
    ...over,
  });

const rec = (id: string, data: Record<string, unknown>): DataRecord => ({
  id,
  data,
  comments: 0,
  createdBy: "m1",
  createdAt: "2026-03-01T10:00:00Z",
  updatedBy: "a1",
  updatedAt: "2026-03-02T10:00:00Z",
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    resolve = a;
    reject = b;
  });
  return { promise, resolve, reject };
}

function fakeApi(records: DataRecord[] = []) {
  const page = (): RecordsPage => ({ records, total: records.length, nextCursor: null });
  const api = {
    data: vi.fn(async (): Promise<DataOverview> => ({
      views: [],
      counts: { live: { notes: 2, tasks: 5 }, preview: { tasks: 1, ideas: 0 } },
    })),
    records: vi.fn(async (_id: string, _q: RecordsQuery) => page()),
    addRecord: vi.fn(),
    updateRecord: vi.fn(),
    deleteRecord: vi.fn(),
    comments: vi.fn(async (_a: string, id: string) => ({
      record: records.find((r) => r.id === id)!,
      comments: [],
    })),
    comment: vi.fn(),
    saveView: vi.fn(),
    deleteView: vi.fn(),
  };
  return api;
}

const settle = () => act(async () => {});

async function show(api: ReturnType<typeof fakeApi>, a = app(), record = null as never) {
  const view = render(
    <ToastProvider>
      <DataTab app={a} api={api as unknown as AppsClient} record={record} />
    </ToastProvider>,
  );
  await settle();
  return view;
}

async function choose(label: string, option: string | RegExp) {
  fireEvent.click(screen.getByRole("button", { name: label }));
  fireEvent.click(screen.getByRole("option", { name: option }));
  await settle();
}

const lastQuery = (api: ReturnType<typeof fakeApi>) => api.records.mock.lastCall![1];

afterEach(() => {
  listeners.clear();
  vi.useRealTimers();
});

describe("choosing what to show", () => {
  it("keeps the entity across environments when both have it, else falls back to the first", async () => {
    const api = fakeApi();
    await show(api);
    expect(lastQuery(api)).toMatchObject({ env: "live", entity: "notes" });
    await choose("What", "Tasks · 5");
    expect(lastQuery(api)).toMatchObject({ env: "live", entity: "tasks", limit: 100 });

    fireEvent.click(screen.getByRole("tab", { name: "Preview" }));
    await settle();
    expect(lastQuery(api)).toMatchObject({ env: "preview", entity: "tasks" });

    await choose("What", "Ideas · 0");
    fireEvent.click(screen.getByRole("tab", { name: "Live" }));
    await settle();
    expect(lastQuery(api)).toMatchObject({ env: "live", entity: "notes" });
  });

  it("opens on the draft without a live release and says when it keeps nothing", async () => {
    const api = fakeApi();
    await show(api, app({ live: null, draftSchema: { entities: {} } }));
    expect(screen.queryByRole("tab", { name: "Live" })).toBeNull();
    expect(screen.getByText("The draft keeps no data yet.")).toBeTruthy();
    expect(api.records).not.toHaveBeenCalled();
  });

  it("points from a live release without data to the preview", async () => {
    const api = fakeApi();
    await show(api, app({ schema: { entities: {} } }));
    expect(screen.getByText("The live release keeps no data.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Look at the preview" }));
    await settle();
    expect(lastQuery(api)).toMatchObject({ env: "preview", entity: "tasks" });
  });

  it("keeps the board and calendar off for an entity without such fields", async () => {
    await show(fakeApi());
    const board = screen.getByRole("tab", { name: /^Board/ });
    expect((board as HTMLButtonElement).disabled).toBe(true);
    expect(board.textContent).toContain("Needs a select field");
    expect(screen.getByRole("tab", { name: /^Calendar/ }).textContent).toContain(
      "Needs a date field",
    );
  });
});

describe("loading records", () => {
  it("searches once typing stops and shows only the newest answer", async () => {
    vi.useFakeTimers();
    const api = fakeApi();
    const answers: Deferred<RecordsPage>[] = [];
    await show(api);
    api.records.mockImplementation(() => {
      const d = deferred<RecordsPage>();
      answers.push(d);
      return d.promise;
    });
    const box = screen.getByRole("searchbox", { name: "Search records" });
    fireEvent.change(box, { target: { value: "lau" } });
    await act(async () => vi.advanceTimersByTimeAsync(200));
    fireEvent.change(box, { target: { value: "launch" } });
    await act(async () => vi.advanceTimersByTimeAsync(249));
    expect(answers).toHaveLength(0);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(lastQuery(api)).toMatchObject({ search: "launch", cursor: null });

    fireEvent.change(box, { target: { value: "" } });
    await act(async () => vi.advanceTimersByTimeAsync(250));
    expect(lastQuery(api)).not.toHaveProperty("search");
    await act(async () => {
      answers[1]!.resolve({
        records: [rec("new", { body: "Newest" })],
        total: 1,
        nextCursor: null,
      });
      answers[0]!.resolve({ records: [rec("old", { body: "Older" })], total: 1, nextCursor: null });
    });
    expect(screen.getByText("Newest")).toBeTruthy();
    expect(screen.queryByText("Older")).toBeNull();
    expect(screen.getByText("1 record")).toBeTruthy();
  });

  it("reloads once after changes to this app and environment go quiet", async () => {
    vi.useFakeTimers();
    const api = fakeApi();
    await show(api);
    const asked = api.records.mock.calls.length;
    const counts = api.data.mock.calls.length;
    emit({ type: "app.records.changed", appId: "other", env: "live", entity: "notes" });
    emit({ type: "app.records.changed", appId: "app1", env: "preview", entity: "notes" });
    emit({ type: "app.records.changed", appId: "app1", env: "live", entity: "notes" });
    await act(async () => vi.advanceTimersByTimeAsync(200));
    emit({ type: "app.records.changed", appId: "app1", env: "live", entity: "notes" });
    await act(async () => vi.advanceTimersByTimeAsync(299));
    expect(api.records.mock.calls.length).toBe(asked);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(api.records.mock.calls.length).toBe(asked + 1);
    expect(api.data.mock.calls.length).toBe(counts + 1);

    // Another entity's change moves only the counts.
    emit({ type: "app.records.changed", appId: "app1", env: "live", entity: "tasks" });
    await act(async () => vi.advanceTimersByTimeAsync(300));
    expect(api.records.mock.calls.length).toBe(asked + 1);
    expect(api.data.mock.calls.length).toBe(counts + 2);
  });

  it("appends the next page on Show more", async () => {
    const api = fakeApi();
    api.records
      .mockResolvedValueOnce({ records: [rec("a", { body: "First" })], total: 2, nextCursor: "c2" })
      .mockResolvedValueOnce({
        records: [rec("b", { body: "Second" })],
        total: 2,
        nextCursor: null,
      });
    await show(api);
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    await settle();
    expect(lastQuery(api)).toMatchObject({ cursor: "c2" });
    expect(screen.getByText("First")).toBeTruthy();
    expect(screen.getByText("Second")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Show more" })).toBeNull();
  });
});

describe("the board", () => {
  const dataTransfer = () => {
    const store = new Map<string, string>();
    return {
      setData: (t: string, v: string) => store.set(t, v),
      getData: (t: string) => store.get(t) ?? "",
      get types() {
        return [...store.keys()];
      },
      effectAllowed: "",
      dropEffect: "",
    };
  };

  it("moves a card at once and returns it when the save fails", async () => {
    const records = [rec("t1", { name: "Write copy", status: "Idea" })];
    const api = fakeApi(records);
    api.updateRecord.mockRejectedValue(new Error("Couldn't save the record."));
    await show(api, app(), { entity: "tasks", id: "" } as never);
    fireEvent.click(screen.getByRole("tab", { name: /^Board/ }));
    await settle();
    expect(lastQuery(api)).toMatchObject({ limit: 500, entity: "tasks" });
    const column = (name: string) => screen.getByRole("region", { name });
    const card = within(column("Idea")).getByText("Write copy").closest("li")!;
    const moved = deferred<void>();
    api.records.mockImplementationOnce(async () => {
      await moved.promise;
      return { records, total: 1, nextCursor: null };
    });
    const dt = dataTransfer();
    fireEvent.dragStart(card, { dataTransfer: dt });
    fireEvent.dragOver(column("Done"), { dataTransfer: dt });
    fireEvent.drop(column("Done"), { dataTransfer: dt });
    expect(within(column("Done")).getByText("Write copy")).toBeTruthy();
    await settle();
    expect(api.updateRecord).toHaveBeenCalledWith("app1", "t1", "live", { status: "Done" });
    expect(screen.getByRole("alert").textContent).toBe("Couldn't save the record.");
    await act(async () => moved.resolve());
    expect(within(column("Idea")).getByText("Write copy")).toBeTruthy();
  });

  it("does not let people drag records agents keep", async () => {
    const readOnly = app({
      schema: { entities: { tasks: { ...TASKS, peopleCanEdit: false } } },
    });
    const api = fakeApi([rec("t1", { name: "Write copy", status: "Idea" })]);
    await show(api, readOnly);
    fireEvent.click(screen.getByRole("tab", { name: /^Board/ }));
    await settle();
    expect(screen.getByText("Write copy").closest("li")!.getAttribute("draggable")).toBe("false");
    expect(screen.queryByRole("button", { name: "New" })).toBeNull();
  });
});

describe("adding", () => {
  it("adds a record titled New record and opens it; not in an archived app", async () => {
    const made = rec("t9", { name: "New record" });
    const api = fakeApi([made]);
    api.addRecord.mockResolvedValue(made);
    await show(api, app(), { entity: "tasks", id: "" } as never);
    fireEvent.click(screen.getByRole("button", { name: "New" }));
    await settle();
    expect(api.addRecord).toHaveBeenCalledWith("app1", "live", "tasks", { name: "New record" });
    expect(
      within(screen.getByRole("complementary", { name: "Record" })).getByRole("heading", {
        name: "New record",
      }),
    ).toBeTruthy();
  });

  it("offers nothing to add in an archived app", async () => {
    await show(fakeApi(), app({ archivedAt: "2026-03-01T10:00:00Z" }));
    expect(screen.queryByRole("button", { name: "New" })).toBeNull();
  });
});

describe("saved views", () => {
  it("restore their entity, kind and filter; a change unchooses them; delete asks first", async () => {
    const api = fakeApi();
    const view = {
      id: "v1",
      entity: "tasks",
      name: "Done tasks",
      kind: "board" as const,
      config: {
        filter: [{ field: "status", op: "eq" as const, value: "Done" }],
        groupBy: "status",
      },
    };
    api.data.mockResolvedValue({ views: [view], counts: { live: {}, preview: {} } });
    await show(api);
    await choose("Saved views", "Done tasks");
    expect(lastQuery(api)).toMatchObject({
      entity: "tasks",
      limit: 500,
      filter: view.config.filter,
    });
    expect(screen.getByRole("tab", { name: /^Board/ }).getAttribute("aria-selected")).toBe("true");
    expect(screen.getByRole("list", { name: "Filters" }).textContent).toContain("Status is Done");

    fireEvent.click(screen.getByRole("button", { name: "Delete view" }));
    expect(api.deleteView).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Delete this view" }));
    await settle();
    expect(api.deleteView).toHaveBeenCalledWith("app1", "v1");
    expect(screen.queryByRole("button", { name: "Delete view" })).toBeNull();
  });

  it("saves what shows under a name", async () => {
    const api = fakeApi();
    api.saveView.mockImplementation(async (_id: string, v: object) => ({ ...v, id: "v2" }));
    await show(api);
    fireEvent.click(screen.getByRole("button", { name: "Save view" }));
    const dialog = screen.getByRole("dialog");
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Name" }), {
      target: { value: "All notes" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await settle();
    expect(api.saveView).toHaveBeenCalledWith("app1", {
      entity: "notes",
      name: "All notes",
      kind: "table",
      config: { filter: [] },
    });
    expect(screen.getByRole("status").textContent).toBe("Saved “All notes”");
  });
});

describe("the record panel", () => {
  it("keeps the panel open with the parse error, then sends only the changed fields", async () => {
    const records = [rec("t1", { name: "Write copy", status: "Idea", meta: { a: 1 } })];
    const api = fakeApi(records);
    api.updateRecord.mockImplementation(async (_a, _id, _env, data) => ({
      ...records[0]!,
      data: { ...records[0]!.data, ...data },
    }));
    await show(api, app(), { entity: "tasks", id: "t1" } as never);
    const panel = screen.getByRole("complementary", { name: "Record" });
    const meta = within(panel).getByRole("textbox", { name: "Meta" }) as HTMLTextAreaElement;
    expect(meta.value).toBe('{\n  "a": 1\n}');

    fireEvent.change(meta, { target: { value: "{ not json" } });
    fireEvent.click(within(panel).getByRole("button", { name: "Save changes" }));
    await settle();
    expect(within(panel).getByRole("alert").textContent).toMatch(/^Meta isn't valid JSON/);
    expect(api.updateRecord).not.toHaveBeenCalled();
    expect(screen.getByRole("complementary", { name: "Record" })).toBe(panel);

    fireEvent.change(meta, { target: { value: '{"a": 1}' } });
    fireEvent.change(within(panel).getByRole("textbox", { name: "Name" }), {
      target: { value: "Write the copy" },
    });
    fireEvent.click(within(panel).getByRole("button", { name: "Save changes" }));
    await settle();
    expect(api.updateRecord).toHaveBeenCalledWith("app1", "t1", "live", {
      name: "Write the copy",
    });
    expect(screen.getByRole("status").textContent).toBe("Saved");
    expect(within(panel).getByRole("heading", { name: "Write the copy" })).toBeTruthy();
  });

  it("shows read-only records as values with the agents' note", async () => {
    const records = [rec("t1", { name: "<b>Bold</b>", status: "Done" })];
    const readOnly = app({
      schema: { entities: { tasks: { ...TASKS, peopleCanEdit: false } } },
    });
    await show(fakeApi(records), readOnly, { entity: "tasks", id: "t1" } as never);
    const panel = screen.getByRole("complementary", { name: "Record" });
    expect(
      within(panel).getByText("Agents keep these records: people read them here."),
    ).toBeTruthy();
    expect(within(panel).queryByRole("button", { name: "Save changes" })).toBeNull();
    expect(within(panel).getAllByText("<b>Bold</b>").length).toBeGreaterThan(0);
    expect(panel.querySelector("b")).toBeNull();
    expect(within(panel).getByText("No comments yet.")).toBeTruthy();
  });

  it("deletes only once confirmed, then closes and drops the row", async () => {
    const records = [rec("n1", { body: "Hello" }), rec("n2", { body: "Keep me" })];
    const api = fakeApi(records);
    api.deleteRecord.mockResolvedValue(undefined);
    await show(api, app(), { entity: "notes", id: "n1" } as never);
    const panel = screen.getByRole("complementary", { name: "Record" });
    fireEvent.click(within(panel).getByRole("button", { name: "Delete" }));
    expect(api.deleteRecord).not.toHaveBeenCalled();
    fireEvent.click(within(panel).getByRole("button", { name: "Delete this record" }));
    await settle();
    expect(api.deleteRecord).toHaveBeenCalledWith("app1", "n1", "live");
    expect(screen.queryByRole("complementary", { name: "Record" })).toBeNull();
    expect(screen.queryByText("Hello")).toBeNull();
    expect(screen.getByText("Keep me")).toBeTruthy();
  });

  it("closes on a second click of the open row", async () => {
    const records = [rec("n1", { body: "Hello" })];
    await show(fakeApi(records));
    const row = screen.getByText("Hello").closest("tr")!;
    fireEvent.click(row);
    await settle();
    expect(screen.getByRole("complementary", { name: "Record" })).toBeTruthy();
    fireEvent.click(row);
    expect(screen.queryByRole("complementary", { name: "Record" })).toBeNull();
  });

  it("takes Escape from the page to close, but not from its fields", async () => {
    await show(fakeApi([rec("n1", { body: "Hello" })]), app(), {
      entity: "notes",
      id: "n1",
    } as never);
    const panel = screen.getByRole("complementary", { name: "Record" });
    // The app page goes back on Escape only when nothing above it takes the key.
    expect(escapeTakenAbove()).toBe(true);
    expect(
      fireEvent.keyDown(within(panel).getByRole("textbox", { name: "Body" }), {
        key: "Escape",
      }),
    ).toBe(true);
    expect(screen.getByRole("complementary", { name: "Record" })).toBe(panel);

    expect(fireEvent.keyDown(document.body, { key: "Escape" })).toBe(false);
    expect(screen.queryByRole("complementary", { name: "Record" })).toBeNull();
    expect(escapeTakenAbove()).toBe(false);
  });
});
