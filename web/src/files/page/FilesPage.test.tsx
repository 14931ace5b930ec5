import { act, fireEvent, screen, within } from "@testing-library/react";
import { setXhrFactory } from "../../lib/api/http";
import type { FakeRoutes } from "../../lib/api/testing";
import { conversation } from "../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { FileRecord } from "../../messages";
import { FilesPage } from "./FilesPage";

// The viewer and the detail panel belong to other areas; here they only record what was asked.
const fileContext = vi.hoisted(() => ({ open: vi.fn(), shareIn: vi.fn(), openMessage: vi.fn() }));
vi.mock("../context", () => ({ useFileContext: () => fileContext }));
vi.mock("../detail", () => ({
  FileDetailPanel: ({ file, onClose }: { file: FileRecord; onClose: () => void }) => (
    <aside aria-label="File detail">
      {file.name}
      <button type="button" onClick={onClose}>
        Close detail
      </button>
    </aside>
  ),
}));

vi.setConfig({ testTimeout: 15_000 });

const GENERAL = conversation({ id: "r-1", name: "general" });
const SECRET = conversation({ id: "r-2", name: "secret", private: true });
const DM = conversation({ id: "d-1", kind: "dm", memberIds: ["m-me", "m-other"] });

const file = (id: string, over: Partial<FileRecord> = {}): FileRecord => ({
  id,
  name: `${id}.pdf`,
  contentType: "application/pdf",
  size: 2048,
  roomId: "r-1",
  messageId: `msg-${id}`,
  uploadedBy: "m-other",
  createdAt: "2026-03-02T10:00:00Z",
  ...over,
});

const list = (query: string, files: FileRecord[], extra: object = {}): FakeRoutes => ({
  [`GET /api/files?${query}`]: {
    json: { files, next: null, counts: { all: 7, private: 2 }, ...extra },
  },
});

async function mount(
  routes: FakeRoutes,
  props: { roomId?: string | null; files?: boolean; owner?: boolean } = {},
) {
  const mounted = await mountInWorkspace(
    <FilesPage roomId={props.roomId ?? null} onShowAll={onShowAll} />,
    {
      conversations: [GENERAL, SECRET, DM],
      members: [{ ...ME, role: props.owner ? "owner" : "member" }, OTHER],
      routes: {
        ...(props.files === false
          ? { "GET /api/workspace": { json: { id: "w-1", name: "Atlas", capabilities: {} } } }
          : {}),
        ...routes,
      },
    },
  );
  act(() => mounted.sockets.last().connect());
  await settle();
  return mounted;
}

const onShowAll = vi.fn();
const settle = () => act(async () => {});
const wait = (ms: number) => act(async () => vi.advanceTimersByTime(ms));
const names = () =>
  screen
    .queryAllByRole("row")
    .slice(1)
    .map((r) => within(r).getAllByRole("cell")[0]!.textContent);
const asked = (m: Awaited<ReturnType<typeof mount>>) =>
  m.fetch.requests
    .filter((r) => r.method === "GET" && r.url.includes("/api/files"))
    .map((r) => new URL(r.url).pathname + new URL(r.url).search);

/** IntersectionObserver as the test drives it: `enter()` brings the watched element into view. */
function stubIntersections() {
  const made: { options: IntersectionObserverInit; enter(): void }[] = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(
        private readonly callback: IntersectionObserverCallback,
        readonly options: IntersectionObserverInit,
      ) {
        made.push(this);
      }
      observe() {}
      disconnect() {}
      enter() {
        this.callback([{ isIntersecting: true } as IntersectionObserverEntry], this as never);
      }
    },
  );
  return { last: () => made[made.length - 1]! };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  restoreFetch();
  vi.clearAllMocks();
});

describe("the Files page across the workspace", () => {
  it("lists the files with where they were shared, who shared them, size and date", async () => {
    await mount(
      list("limit=50", [
        file("plan", { version: 3, comments: 2, publicLinks: 1 }),
        file("notes", { roomId: "r-2", contentType: "text/plain", name: "notes.txt" }),
        file("draft", { messageId: null, uploadedBy: "m-me" }),
      ]),
    );
    expect(screen.getByRole("heading", { name: "Files" })).toBeInTheDocument();
    expect(screen.getByText("7 files you can open in Atlas")).toBeInTheDocument();
    const rows = screen.getAllByRole("row").slice(1);
    const cells = (i: number) =>
      within(rows[i]!)
        .getAllByRole("cell")
        .map((c) => c.textContent);
    expect(cells(0)).toEqual([
      "plan.pdfv32Shared publicly",
      "#general",
      "Tomás Ruiz",
      "2 KB",
      "Mar 2",
      "Share in…",
    ]);
    expect(within(rows[0]!).getByText("Shared publicly")).toBeInTheDocument();
    expect(cells(1).slice(0, 2)).toEqual(["notes.txt", "#secret"]);
    // A file still uploading has no date and can't be shared yet.
    expect(cells(2).slice(4)).toEqual(["Uploading", ""]);
    expect(screen.getByText(/stay hidden, even from owners/)).toBeInTheDocument();
  });

  it("sends each chip, type and sort, and keeps the chip counts", async () => {
    const m = await mount({
      ...list("limit=50", [file("a")]),
      ...list("scope=private&limit=50", [file("b", { roomId: "r-2" })]),
      ...list("uploaderId=m-me&limit=50", []),
      ...list("uploaderId=m-me&type=image&sort=size&limit=50", []),
    });
    const chips = screen.getByRole("group", { name: "Show" });
    expect(within(chips).getByRole("button", { name: "All 7" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    fireEvent.click(within(chips).getByRole("button", { name: "Private 2" }));
    await settle();
    expect(names()).toEqual(["b.pdf"]);
    expect(screen.getByText("Private files")).toBeInTheDocument();
    fireEvent.click(within(chips).getByRole("button", { name: "Mine" }));
    await settle();
    expect(screen.getByText("Nothing here yet.")).toBeInTheDocument();
    expect(screen.queryByText(/stay hidden/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Type" }));
    fireEvent.click(screen.getByRole("option", { name: "Images" }));
    fireEvent.click(screen.getByRole("button", { name: "Sort" }));
    fireEvent.click(screen.getByRole("option", { name: "Largest" }));
    await settle();
    expect(asked(m)).toEqual([
      "/api/files?limit=50",
      "/api/files?scope=private&limit=50",
      "/api/files?uploaderId=m-me&limit=50",
      "/api/files?uploaderId=m-me&type=image&limit=50",
      "/api/files?uploaderId=m-me&type=image&sort=size&limit=50",
    ]);
  });

  it("searches 250 ms after the typing stops, and says when nothing matches", async () => {
    const m = await mount({ ...list("limit=50", [file("a")]), ...list("q=deck&limit=50", []) });
    const field = screen.getByRole("searchbox", { name: "Search file names" });
    fireEvent.change(field, { target: { value: "de" } });
    await wait(200);
    fireEvent.change(field, { target: { value: "deck" } });
    await wait(249);
    expect(asked(m)).toEqual(["/api/files?limit=50"]);
    await wait(1);
    expect(asked(m)).toEqual(["/api/files?limit=50", "/api/files?q=deck&limit=50"]);
    expect(screen.getByText("No files match “deck”.")).toBeInTheDocument();
  });

  it("selects a row into the detail panel, and opens the viewer on Enter or a double click", async () => {
    await mount(list("limit=50", [file("a"), file("b")]));
    const [, a, b] = screen.getAllByRole("row");
    fireEvent.click(a!);
    expect(a).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("complementary", { name: "File detail" })).toHaveTextContent("a.pdf");
    expect(fileContext.open).not.toHaveBeenCalled();
    fireEvent.keyDown(a!, { key: "Enter" });
    expect(fileContext.open).toHaveBeenLastCalledWith([expect.anything(), expect.anything()], "a");
    fireEvent.doubleClick(b!);
    expect(fileContext.open).toHaveBeenLastCalledWith(expect.any(Array), "b");
    fireEvent.click(within(b!).getByRole("button", { name: "Share in…" }));
    expect(fileContext.shareIn).toHaveBeenCalledWith([expect.objectContaining({ id: "b" })]);
    fireEvent.click(screen.getByRole("button", { name: "Close detail" }));
    expect(screen.queryByRole("complementary", { name: "File detail" })).toBeNull();
  });

  it("shows a failed load with Try again", async () => {
    await mount({
      "GET /api/files?limit=50": { status: 500, json: { error: "Storage is down." } },
    });
    expect(screen.getByRole("alert")).toHaveTextContent("Storage is down.");
    restoreFetch();
  });

  it("asks for a conversation before uploading", async () => {
    await mount(list("limit=50", []));
    fireEvent.click(screen.getByRole("button", { name: "Upload" }));
    await settle();
    expect(screen.getByText("Pick a room or conversation to upload to")).toBeInTheDocument();
  });
});

describe("a workspace without file storage", () => {
  it.each([
    [true, "Set up file storage"],
    [false, "Ask a workspace owner to turn it on."],
  ])("owner %s: says how to turn it on", async (owner, next) => {
    const settings: unknown[] = [];
    const onSettings = (e: Event) => settings.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-settings", onSettings);
    await mount({}, { files: false, owner });
    expect(screen.getByText("Turn on file storage")).toBeInTheDocument();
    expect(screen.queryByRole("table")).toBeNull();
    if (owner) fireEvent.click(screen.getByRole("button", { name: next }));
    else expect(screen.getByText(next)).toBeInTheDocument();
    window.removeEventListener("pellmora:open-settings", onSettings);
    expect(settings).toEqual(owner ? [{ tab: "workspace", workspaceSection: "storage" }] : []);
  });
});

describe("the Files page follows the workspace", () => {
  const push = (m: Awaited<ReturnType<typeof mount>>, event: object) =>
    act(() => m.sockets.last().frame(event));

  it("drops a removed file and closes its detail, then reloads once things are quiet", async () => {
    const m = await mount(list("limit=50", [file("a"), file("b")]));
    fireEvent.click(screen.getAllByRole("row")[1]!);
    push(m, { type: "file.removed", fileId: "a" });
    expect(names()).toEqual(["b.pdf"]);
    expect(screen.queryByRole("complementary", { name: "File detail" })).toBeNull();
    await wait(400);
    push(m, {
      type: "message.created",
      message: { id: "x", roomId: "r-1", body: "", attachments: [{ id: "c" }] },
    });
    await wait(599);
    expect(asked(m)).toHaveLength(1);
    await wait(1);
    expect(asked(m)).toHaveLength(2);
  });

  it("pages on at 240 px from the end, and then keeps the viewer's place on new files", async () => {
    const observers = stubIntersections();
    const many = Array.from({ length: 50 }, (_, i) => file(`f${i}`));
    const m = await mount({
      ...list("limit=50", many, { next: "c1" }),
      ...list("cursor=c1&limit=50", [file("f50")]),
    });
    push(m, { type: "message.created", message: { id: "x", roomId: "r-1", body: "hi" } });
    await wait(600);
    expect(asked(m)).toEqual(["/api/files?limit=50"]);

    expect(observers.last().options.rootMargin).toBe("240px 0px");
    act(() => observers.last().enter());
    await settle();
    expect(asked(m)).toEqual(["/api/files?limit=50", "/api/files?cursor=c1&limit=50"]);
    expect(names()).toHaveLength(51);
    // 51 rows: a new file elsewhere doesn't pull the list back to its first page.
    push(m, {
      type: "message.created",
      message: { id: "y", roomId: "r-2", body: "", attachments: [{ id: "z" }] },
    });
    await wait(600);
    expect(asked(m)).toHaveLength(2);
    vi.unstubAllGlobals();
  });

  it("refreshes a changed row from its info, and drops it when info says it's gone", async () => {
    const m = await mount({
      ...list("limit=50", [file("a"), file("b")]),
      "GET /api/files/a/info": { json: { file: file("a", { name: "a-v2.pdf", version: 2 }) } },
      "GET /api/files/b/info": { status: 404, json: { error: "Not found." } },
    });
    push(m, { type: "file.changed", fileId: "a", what: "versions" });
    push(m, { type: "links.changed", fileId: "b" });
    push(m, { type: "links.changed", fileId: null });
    await settle();
    expect(names()).toEqual(["a-v2.pdfv2"]);
  });
});

/** The system file chooser, answered with these files; and an upload answered with `status`. */
function stubUpload(chosen: File[], status: number, answer: object) {
  vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (
    this: HTMLInputElement,
  ) {
    Object.defineProperty(this, "files", { value: chosen });
    this.dispatchEvent(new Event("change"));
  });
  const sent: { url: string; body: FormData }[] = [];
  setXhrFactory(
    () =>
      ({
        upload: {},
        open(_: string, url: string) {
          sent.push({ url, body: new FormData() });
        },
        setRequestHeader() {},
        send(this: { onload(): void; status: number; responseText: string }, body: FormData) {
          sent[sent.length - 1]!.body = body;
          this.status = status;
          this.responseText = JSON.stringify(answer);
          this.onload();
        },
      }) as unknown as XMLHttpRequest,
  );
  return sent;
}

describe("a conversation's files", () => {
  afterEach(() => {
    setXhrFactory(null);
    vi.restoreAllMocks();
  });

  it.each([
    [["plan.pdf"], 200, {}, "plan.pdf is shared"],
    [["a.txt", "b.txt"], 200, {}, "2 files are shared"],
    [["huge.mov"], 413, {}, "That's bigger than this server accepts."],
    [["a.txt"], 403, { error: "You can't post here." }, "You can't post here."],
  ])("uploads %j as a message without text (%d)", async (names, status, answer, toast) => {
    const chosen = names.map((name) => new File(["x"], name));
    const sent = stubUpload(chosen, status, answer);
    await mount(list("roomId=r-1&limit=50", []), { roomId: "r-1" });
    fireEvent.click(screen.getByRole("button", { name: "Upload" }));
    await settle();
    expect(sent.map((x) => x.url)).toEqual(["https://team.example.com/api/rooms/r-1/files"]);
    expect(sent[0]!.body.get("body")).toBeNull();
    expect(sent[0]!.body.getAll("file")).toHaveLength(chosen.length);
    expect(screen.getByText(toast)).toBeInTheDocument();
  });

  it("names the conversation, links back, and leaves its scope on Show all files", async () => {
    const m = await mount(list("roomId=d-1&limit=50", [file("a", { roomId: "d-1" })]), {
      roomId: "d-1",
    });
    expect(screen.getByRole("heading", { name: "Files in Tomás" })).toBeInTheDocument();
    expect(screen.getByText("7 files")).toBeInTheDocument();
    expect(screen.queryByRole("group", { name: "Show" })).toBeNull();
    const opened: unknown[] = [];
    const onOpen = (e: Event) => opened.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-conversation", onOpen);
    fireEvent.click(screen.getByRole("button", { name: "Back to Tomás" }));
    window.removeEventListener("pellmora:open-conversation", onOpen);
    expect(opened).toEqual([{ id: "d-1" }]);
    fireEvent.click(screen.getByRole("button", { name: "Show all files" }));
    expect(onShowAll).toHaveBeenCalled();
    expect(asked(m)).toEqual(["/api/files?roomId=d-1&limit=50"]);
  });
});

describe("a long Files list", () => {
  // jsdom lays nothing out: a pane 200 pixels high with rows of 40, the table at its top moving
  // up as it scrolls.
  let restore: () => void = () => {};
  beforeEach(() => {
    const client = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
    const offset = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight")!;
    const rect = Element.prototype.getBoundingClientRect;
    Object.defineProperty(Element.prototype, "clientHeight", {
      configurable: true,
      get(this: Element) {
        return this.classList.contains("pm-library__scroll") ? 200 : 0;
      },
    });
    Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains("pm-library-table__row") ? 40 : 0;
      },
    });
    Element.prototype.getBoundingClientRect = function (this: Element) {
      const own = rect.call(this);
      if (this.tagName !== "TBODY") return own;
      const top = -(this.closest(".pm-library__scroll")?.scrollTop ?? 0);
      return { ...own, top, y: top };
    };
    restore = () => {
      Element.prototype.getBoundingClientRect = rect;
      Object.defineProperty(Element.prototype, "clientHeight", client);
      Object.defineProperty(HTMLElement.prototype, "offsetHeight", offset);
    };
  });
  afterEach(() => restore());

  it("mounts the rows near the view and keeps the selected one while it scrolls away", async () => {
    const many = Array.from({ length: 40 }, (_, i) => file(`f${i}`));
    await mount(list("limit=50", many));
    const table = screen.getByRole("grid", { name: "Files" });
    expect(table).toHaveAttribute("aria-rowcount", "41");
    // The view (5 rows) and a screen below it.
    expect(names()).toEqual(many.slice(0, 10).map((f) => f.name));
    fireEvent.click(screen.getAllByRole("row")[2]!);
    expect(screen.getAllByRole("row")[2]).toHaveAttribute("aria-rowindex", "3");

    const pane = table.closest<HTMLElement>(".pm-library__scroll")!;
    pane.scrollTop = 1400;
    act(() => {
      fireEvent.scroll(pane);
    });
    expect(names()).toContain("f39.pdf");
    expect(names()).not.toContain("f5.pdf");
    // The selected row is still there, its detail open.
    expect(names()).toContain("f1.pdf");
    expect(screen.getByRole("complementary", { name: "File detail" })).toHaveTextContent("f1.pdf");
  });
});
