import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createApi } from "../../lib/api/client";
import { installFakeFetch, type FakeFetch } from "../../lib/api/testing";
import type { Me } from "../../lib/api/types";
import {
  WorkspaceProvider,
  useLiveWorkspace,
  useRoomMessages,
  type LiveWorkspace,
  type Message,
} from "../../lib/live";
import { clearReadMarkersForTests } from "../../lib/live/readMarkers";
import { FakePage, conversation, fakeSockets, member } from "../../lib/live/testing";
import { MarkdownSurface } from "../../lib/markdown";
import { ToastProvider } from "../../ui";
import { requestEdit } from "../editRequests";
import { MessageList, type MessageListProps } from "./MessageList";

// Every render of a row draws its reaction bar: the stand-in counts the rows drawn, and the
// renderer is watched for bodies rendered again.
const seen = vi.hoisted(() => ({ rows: [] as string[], bodies: [] as string[] }));
vi.mock("../reactions", () => ({
  ReactionBar: ({ message }: { message: { id: string } }) => {
    seen.rows.push(message.id);
    return null;
  },
}));
vi.mock("../../lib/markdown", async (original) => {
  const real = await original<typeof import("../../lib/markdown")>();
  return {
    ...real,
    renderBody: (body: string, options?: Parameters<typeof real.renderBody>[1]) => {
      seen.bodies.push(body);
      return real.renderBody(body, options);
    },
  };
});

const SERVER = "https://team.example.com";
const ROOM = "r1";
const me = member({ id: "m-me", displayName: "Ada Quist" });
const nelka = member({ id: "m-nelka", displayName: "Nelka Dev" });
const workspace = { id: "w-1", name: "Atlas", capabilities: { features: [] } };
const session: Me = {
  user: { id: "u-1", name: "Ada Quist", email: "ada@example.com" },
  workspace,
  workspaces: [],
  member: me,
};

// ---- A layout for jsdom: rows, dividers and the loading line stack up in a 400 px view. ----

const VIEW = 400;
const BOXES =
  ".pm-msglist__row, .pm-msglist__new, .pm-msglist__day-divider, .pm-msglist__older, .pm-msglist__gap";
const heights = new Map<string, number>();
let rowHeight = 50;
const scrollTops = new WeakMap<Element, number>();

function heightOf(el: Element): number {
  if (el.matches(".pm-msglist__row")) {
    return heights.get((el as HTMLElement).dataset.messageId ?? "") ?? rowHeight;
  }
  if (el.matches(".pm-msglist__new")) return 20;
  if (el.matches(".pm-msglist__gap")) return parseFloat((el as HTMLElement).style.height);
  if (el.matches(BOXES)) return 30;
  return 0;
}
function boxesOf(el: Element): Element[] {
  const content = el.closest(".pm-msglist__scroller")?.querySelector(".pm-msglist__content");
  return content ? [...content.querySelectorAll(BOXES)] : [];
}
function topOf(el: Element): number {
  let top = 0;
  for (const box of boxesOf(el)) {
    if (box === el) return top;
    top += heightOf(box);
  }
  return 0;
}
const isScroller = (el: Element) => el.classList.contains("pm-msglist__scroller");
const contentHeight = (el: Element) => boxesOf(el).reduce((sum, box) => sum + heightOf(box), 0);

function installLayout() {
  const scrollHeight = (el: Element) => (isScroller(el) ? Math.max(VIEW, contentHeight(el)) : 0);
  vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: Element) {
    return this.matches(BOXES) ? topOf(this) : 0;
  });
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (
    this: Element,
  ) {
    return heightOf(this);
  });
  vi.spyOn(Element.prototype, "clientHeight", "get").mockImplementation(function (this: Element) {
    return isScroller(this) ? VIEW : 0;
  });
  vi.spyOn(Element.prototype, "scrollHeight", "get").mockImplementation(function (this: Element) {
    return scrollHeight(this);
  });
  vi.spyOn(Element.prototype, "scrollTop", "get").mockImplementation(function (this: Element) {
    return scrollTops.get(this) ?? 0;
  });
  vi.spyOn(Element.prototype, "scrollTop", "set").mockImplementation(function (
    this: Element,
    value: number,
  ) {
    const max = Math.max(0, scrollHeight(this) - VIEW);
    scrollTops.set(this, Math.min(max, Math.max(0, value)));
  });
}

/** Boxes as the page sees them: where the list's items start in the view, and rows' heights. */
function layOutBoxes() {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const view = this.closest(".pm-msglist__scroller");
    const at = (top: number, height: number) =>
      ({ top, bottom: top + height, height, left: 0, right: 600, width: 600 }) as DOMRect;
    if (!view) return at(0, 0);
    if (this === view) return at(0, VIEW);
    const scrolled = scrollTops.get(view) ?? 0;
    // The rows' own box: where its first row or line is.
    const first = this.matches(BOXES) ? this : this.querySelector(BOXES);
    return at((first ? topOf(first) : 0) - scrolled, heightOf(this));
  });
}

// ---- Observers the test drives. ----

const resizers = new Set<() => void>();
class FakeResizeObserver {
  constructor(private callback: (entries: ResizeObserverEntry[]) => void) {
    resizers.add(this.fire);
  }
  fire = () => this.callback([]);
  /** As in a browser, an element observed is reported once, with its size, when laid out. */
  observe(target: Element) {
    const height = heightOf(target);
    const entry = { target, borderBoxSize: [{ blockSize: height }], contentRect: { height } };
    this.callback([entry as unknown as ResizeObserverEntry]);
  }
  unobserve() {}
  disconnect() {
    resizers.delete(this.fire);
  }
}
const resizeAll = () => act(() => resizers.forEach((fire) => fire()));

const watchers: { target?: Element; callback: IntersectionObserverCallback }[] = [];
class FakeIntersectionObserver {
  private entry: { target?: Element; callback: IntersectionObserverCallback };
  constructor(callback: IntersectionObserverCallback) {
    this.entry = { callback };
    watchers.push(this.entry);
  }
  observe(target: Element) {
    this.entry.target = target;
  }
  disconnect() {
    watchers.splice(watchers.indexOf(this.entry), 1);
  }
}
/** Shows `visible` px of a row `height` px tall. */
function showRow(id: string, visible: number, height: number) {
  const watcher = watchers.find((w) => (w.target as HTMLElement)?.dataset.messageId === id);
  if (!watcher) throw new Error(`Row ${id} isn't watched.`);
  const entry = {
    target: watcher.target,
    isIntersecting: visible > 0,
    intersectionRect: { height: visible },
    boundingClientRect: { height },
  } as unknown as IntersectionObserverEntry;
  act(() => watcher.callback([entry], {} as IntersectionObserver));
}

// ---- The workspace around the list. ----

let fetch: FakeFetch;
/** The workspace's features for the next `open`. */
let features: string[] = [];
let page: FakePage;
let live: LiveWorkspace;

function Capture() {
  live = useLiveWorkspace();
  return null;
}

function Room(props: Partial<MessageListProps>) {
  const messages = useRoomMessages(ROOM);
  return (
    <MessageList conversationId={ROOM} messages={messages} inRoom scrollKey={ROOM} {...props} />
  );
}

let rerender: (props: Partial<MessageListProps>) => void = () => {};

async function open(props: Partial<MessageListProps> = {}, room = {}) {
  fetch = installFakeFetch({
    "GET /api/workspace": { json: { ...workspace, capabilities: { features } } },
    "GET /api/members": { json: [me, nelka] },
    "GET /api/conversations": { json: [conversation({ id: ROOM, name: "design", ...room })] },
    "GET /api/gateways": { json: [] },
    "GET /api/approvals": { json: [] },
    "GET /api/permissions": { json: [] },
    [`POST /api/rooms/${ROOM}/read`]: { json: {} },
  });
  page = new FakePage();
  const api = createApi(SERVER, "tok", "w-1");
  const account = { server: SERVER, token: "tok", userId: "u-1", name: "Ada Quist", email: "" };
  const options = { socket: fakeSockets().factory, page };
  const tree = (p: Partial<MessageListProps>) => (
    <ToastProvider>
      <WorkspaceProvider api={api} account={account} me={session} options={options}>
        <Capture />
        <Room {...p} />
      </WorkspaceProvider>
    </ToastProvider>
  );
  const view = render(tree(props));
  rerender = (p) => view.rerender(tree(p));
  await act(async () => {});
}

/** Pages of older messages, each one answering the request made from the one before. */
function olderPages(first: Message[], count: number): Message[][] {
  const pages: Message[][] = [];
  let oldest = first[0]!.createdAt;
  for (let k = 0; k < count; k++) {
    const end = Date.parse(oldest);
    const older = Array.from({ length: 60 }, (_, i) =>
      msg(`k${k}-${i}`, nelka.id, { createdAt: new Date(end - (60 - i) * 60_000).toISOString() }),
    );
    fetch.routes[`GET /api/rooms/${ROOM}/messages?before=${encodeURIComponent(oldest)}`] = {
      json: older,
    };
    pages.push(older);
    oldest = older[0]!.createdAt;
  }
  return pages;
}

let clock = Date.parse("2025-03-04T15:00:00Z");
function msg(id: string, author = nelka.id, fields: Partial<Message> = {}): Message {
  clock += 60_000;
  return {
    id,
    roomId: ROOM,
    parentId: null,
    kind: "message",
    authorMemberId: author,
    body: `Message ${id}`,
    createdAt: new Date(clock).toISOString(),
    ...fields,
  };
}
const many = (prefix: string, n: number, author = nelka.id) =>
  Array.from({ length: n }, (_, i) => msg(`${prefix}${i}`, author));

const setMessages = (messages: Message[]) => act(() => live.store.setMessages(ROOM, messages));
const roomMessages = () => live.store.roomMessages(ROOM) ?? [];
const arrive = (...messages: Message[]) => setMessages([...roomMessages(), ...messages]);
const scroller = () => document.querySelector(".pm-msglist__scroller")!;
const rowEl = (id: string) => document.querySelector(`[data-message-id="${id}"]`)!;
function scrollTo(top: number) {
  scroller().scrollTop = top;
  fireEvent.scroll(scroller());
}
const dividerId = () => document.querySelector(".pm-msglist__new")?.id ?? null;
const olderRequests = () => fetch.requests.filter((r) => r.url.includes("before="));

beforeEach(() => {
  installLayout();
  layOutBoxes();
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  vi.stubGlobal("IntersectionObserver", FakeIntersectionObserver);
  heights.clear();
  rowHeight = 50;
  features = [];
  seen.rows.length = 0;
  seen.bodies.length = 0;
});

afterEach(() => {
  cleanup();
  fetch.restore();
  clearReadMarkersForTests();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  resizers.clear();
  watchers.length = 0;
});

describe("the message list", () => {
  it("shows four skeleton rows while loading, then the given empty state", async () => {
    await open({ empty: <p>Nothing said yet</p> });
    const skeleton = screen.getByRole("status", { name: "Loading messages" });
    expect(skeleton.querySelectorAll(".pm-msglist__skeleton-row")).toHaveLength(4);
    setMessages([]);
    expect(screen.getByText("Nothing said yet")).toBeInTheDocument();
    expect(screen.queryByRole("status", { name: "Loading messages" })).toBeNull();
  });

  // The store records the snapshot only when the list reports its end, after the mount; by
  // then the conversation's own counts are already cleared.
  it("places the divider from the snapshot taken after mounting, and the pill reads 2+", async () => {
    const since = new Date(clock + 30_000).toISOString();
    await open({}, { unread: 3, lastReadAt: since });
    live.setActiveConversation(ROOM);
    heights.set("n1", 300).set("n2", 300);
    setMessages([msg("mine", me.id), msg("n1"), msg("n2")]);

    expect(live.store.conversation(ROOM)?.unread).toBe(0);
    const divider = document.getElementById("new-n1")!;
    expect(divider).toHaveAttribute("role", "separator");
    expect(divider).toHaveAccessibleName("New messages");
    expect(divider).toHaveTextContent("New");
    const pill = screen.getByRole("button", { name: "2+ new messages" });
    expect(pill).toHaveAttribute("title", "Show where the new messages start");

    fireEvent.click(pill);
    expect(scroller().scrollTop).toBe(topOf(divider) - 56);
    expect(screen.queryByRole("button", { name: "2+ new messages" })).toBeNull();

    scrollTo(10_000);
    fireEvent.click(screen.getByRole("button", { name: "Dismiss the new messages marker" }));
    expect(dividerId()).toBeNull();
    expect(screen.queryByRole("button", { name: /new messages/ })).toBeNull();
  });

  it("moves the boundary only after 4 s of focused time on screen", async () => {
    await open();
    setMessages([msg("a", me.id)]);
    vi.useFakeTimers();
    arrive(msg("n1"));
    expect(dividerId()).toBe("new-n1");
    expect(rowEl("n1").querySelector(".ws-message-arrived")).not.toBeNull();

    act(() => vi.advanceTimersByTime(3_500));
    arrive(msg("n2"));
    expect(dividerId()).toBe("new-n1");
    act(() => vi.advanceTimersByTime(500));
    arrive(msg("n3"));
    expect(dividerId()).toBe("new-n3");

    // Blurred time doesn't count, and focus carries on from where it was.
    page.isFocused = false;
    act(() => vi.advanceTimersByTime(10_000));
    arrive(msg("n4"));
    expect(dividerId()).toBe("new-n3");
    page.isFocused = true;
    act(() => vi.advanceTimersByTime(4_000));
    arrive(msg("n5"));
    expect(dividerId()).toBe("new-n5");
  });

  it("counts arrivals below while scrolled up; the user's own message clears all and sticks", async () => {
    rowHeight = 200;
    await open();
    setMessages(many("o", 5));
    expect(scroller().scrollTop).toBe(contentHeight(scroller()) - VIEW);
    scrollTo(0);
    expect(screen.getByRole("button", { name: "Jump to latest" })).toBeInTheDocument();

    arrive(msg("n1"), msg("n2"), msg("n3"));
    expect(rowEl("n1").querySelector(".ws-message-arrived")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "3 new messages" }));
    // The divider was below the view: the button goes to it, not to the end.
    expect(scroller().scrollTop).toBe(topOf(document.getElementById("new-n1")!) - 56);

    arrive(msg("mine", me.id));
    expect(dividerId()).toBeNull();
    expect(scroller().scrollTop).toBe(contentHeight(scroller()) - VIEW);
    expect(screen.queryByRole("button", { name: /new message/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Jump to latest" })).toBeNull();
  });

  it("reports an unread row as seen after 1.4 s in view, with the clock stopped by blur", async () => {
    const onSeen = vi.fn();
    await open({ unreadIds: new Set(["n1", "n2", "n3"]), onSeen });
    setMessages([msg("n1"), msg("n2"), msg("n3")]);
    vi.useFakeTimers();

    showRow("n1", 80, 300);
    showRow("n2", 79, 300);
    showRow("n3", 40, 40);
    act(() => vi.advanceTimersByTime(1_000));
    act(() => {
      page.isFocused = false;
      page.fire("blur");
    });
    act(() => vi.advanceTimersByTime(5_000));
    expect(onSeen).not.toHaveBeenCalled();

    act(() => {
      page.isFocused = true;
      page.fire("focus");
    });
    act(() => vi.advanceTimersByTime(1_399));
    expect(onSeen).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onSeen.mock.calls.map(([id]) => id as string).sort()).toEqual(["n1", "n3"]);

    // Scrolled out before the time is up: not seen.
    showRow("n2", 200, 300);
    act(() => vi.advanceTimersByTime(700));
    showRow("n2", 0, 300);
    act(() => vi.advanceTimersByTime(5_000));
    expect(onSeen).toHaveBeenCalledTimes(2);
  });

  it("loads an older page after a render that doesn't fill the view, and stops at one that adds nothing", async () => {
    rowHeight = 5;
    await open();
    const first = many("p", 60);
    fetch.routes[
      `GET /api/rooms/${ROOM}/messages?before=${encodeURIComponent(first[0]!.createdAt)}`
    ] = { json: first };
    setMessages(first);
    await act(async () => {});
    expect(olderRequests()).toHaveLength(1);

    setMessages([...first]);
    resizeAll();
    await act(async () => {});
    expect(olderRequests()).toHaveLength(1);
    expect(screen.queryByText("Loading earlier messages…")).toBeNull();
  });

  /** The room open with 60 messages, and the older page before them held until `answer()`. */
  async function withOlderPageHeld(): Promise<() => void> {
    await open();
    const page1 = many("p", 60);
    const page0 = many("q", 60).map((m, i) => ({
      ...m,
      createdAt: new Date(Date.parse("2025-03-01T15:00:00Z") + i * 60_000).toISOString(),
    }));
    let answer: () => void = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    fetch.routes[
      `GET /api/rooms/${ROOM}/messages?before=${encodeURIComponent(page1[0]!.createdAt)}`
    ] = async () => {
      await answered;
      return { json: page0 };
    };
    setMessages(page1);
    return () => answer();
  }

  it("keeps the first visible row still when an older page goes in above", async () => {
    const answer = await withOlderPageHeld();
    scrollTo(300);
    const row = rowEl("p5");
    const before = topOf(row) - scroller().scrollTop;

    scrollTo(40);
    expect(screen.getByText("Loading earlier messages…")).toBeInTheDocument();
    const atTop = topOf(rowEl("p0")) - scroller().scrollTop;
    await act(async () => answer());
    expect(screen.queryByText("Loading earlier messages…")).toBeNull();
    expect(topOf(rowEl("p0")) - scroller().scrollTop).toBe(atTop);
    expect(rowEl("p5")).toBe(row);

    // Something above the view grows: the view follows its first row.
    scrollTo(topOf(rowEl("p5")) - before);
    heights.set("p1", 250);
    resizeAll();
    expect(topOf(rowEl("p5")) - scroller().scrollTop).toBe(before);
    // The page's rows are mounted as the view reaches them.
    scrollTo(0);
    expect(rowEl("q0")).toBeInTheDocument();
  });

  it("keeps the first visible row still when a row below grew just before the page went in", async () => {
    const answer = await withOlderPageHeld();
    scrollTo(40);
    const atTop = topOf(rowEl("p0")) - scroller().scrollTop;
    // A picture at the foot of the view loads: the row grows, and its resize is told only with the
    // next frame, after the page has gone in.
    heights.set("p8", 144);
    await act(async () => answer());
    expect(topOf(rowEl("p0")) - scroller().scrollTop).toBe(atTop);
    resizeAll();
    expect(topOf(rowEl("p0")) - scroller().scrollTop).toBe(atTop);
  });

  it("jumps to a message not loaded yet through older pages, centres and flashes it", async () => {
    await open();
    const latest = many("p", 60);
    olderPages(latest, 2);
    setMessages(latest);
    vi.useFakeTimers();
    rerender({ flashId: "k1-10", flashSeq: 1 });
    for (let i = 0; i < 4; i++) await act(async () => {});
    expect(olderRequests()).toHaveLength(2);
    const row = rowEl("k1-10");
    expect(scroller().scrollTop).toBe(topOf(row) - (VIEW - 50) / 2);
    expect(row.querySelector(".pm-msg--flash")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1_800));
    expect(row.querySelector(".pm-msg--flash")).toBeNull();
  });

  it("gives up a jump after five older pages", { timeout: 20_000 }, async () => {
    await open();
    const latest = many("p", 60);
    olderPages(latest, 7);
    setMessages(latest);
    rerender({ flashId: "gone", flashSeq: 1 });
    for (let i = 0; i < 10; i++) await act(async () => {});
    expect(olderRequests()).toHaveLength(5);
  });

  it("takes over clicks on any link in the list, opening each once", async () => {
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    await open({
      header: (
        <div>
          <a href="https://example.com/guide">Guide</a>
          <MarkdownSurface html='<a href="https://example.dev/notes">Notes</a>' />
        </div>
      ),
    });
    setMessages([msg("a")]);
    for (const name of ["Guide", "Notes"]) {
      const click = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
      screen.getByRole("link", { name }).dispatchEvent(click);
      expect(click.defaultPrevented).toBe(true);
    }
    expect(opened.mock.calls.map(([url]) => url)).toEqual([
      "https://example.com/guide",
      "https://example.dev/notes",
    ]);
  });

  it("keeps a row's element when its message is updated", async () => {
    await open();
    setMessages([msg("a"), msg("b")]);
    const row = rowEl("a");
    setMessages(roomMessages().map((m) => (m.id === "a" ? { ...m, body: "Edited" } : m)));
    expect(rowEl("a")).toBe(row);
    expect(row).toHaveTextContent("Edited");
  });

  it("draws only the new row when a message arrives and the counts change; other changes reach every row", async () => {
    await open();
    setMessages(many("a", 4));
    seen.rows.length = 0;
    act(() => {
      live.store.setMessages(ROOM, [...roomMessages(), msg("n1")]);
      // Read at once: new counts, a new `lastReadAt`, a new record.
      live.store.upsertConversation({ id: ROOM, unread: 0, lastReadAt: "2025-03-04T18:00:00Z" });
      live.store.upsertConversation({ id: ROOM, pinCount: 2 });
    });
    expect(new Set(seen.rows)).toEqual(new Set(["n1"]));

    // What rows do read from the conversation still reaches them.
    seen.rows.length = 0;
    act(() => live.store.upsertConversation({ id: ROOM, canPost: false }));
    expect(new Set(seen.rows)).toEqual(new Set(["a0", "a1", "a2", "a3", "n1"]));
  });

  it("renders no body again when a conversation opens a second time", async () => {
    await open();
    setMessages([msg("a", nelka.id, { body: "Kept **once**" }), msg("b")]);
    expect(seen.bodies.filter((b) => b === "Kept **once**")).toHaveLength(1);
    rerender({ scrollKey: "again" });
    expect(rowEl("a")).toHaveTextContent("Kept once");
    expect(seen.bodies.filter((b) => b === "Kept **once**")).toHaveLength(1);
  });

  it("stays at the end when its own move's scroll event comes after rows were drawn taller", async () => {
    await open();
    setMessages(many("s", 20));
    const end = () => contentHeight(scroller()) - VIEW;
    expect(scroller().scrollTop).toBe(end());
    // The last row is laid out for the first time before the event of the list's own move.
    heights.set("s19", 400);
    fireEvent.scroll(scroller());
    resizeAll();
    expect(scroller().scrollTop).toBe(end());
    // The user's own scrolling still leaves the end.
    scrollTo(end() - 200);
    arrive(msg("n1"));
    expect(scroller().scrollTop).toBe(end() - 200 - 50 - 20);
    expect(dividerId()).toBe("new-n1");
  });

  it("keeps a move made while stuck at the end when rows change before its scroll event", async () => {
    await open();
    setMessages(many("s", 20));
    // A script or the user scrolls up; its event comes with the next frame, after a row that
    // was drawn for the first time grew and a message arrived.
    scroller().scrollTop = 100;
    const place = topOf(rowEl("s3")) - 100;
    heights.set("s19", 300);
    resizeAll();
    expect(scroller().scrollTop).toBe(100);
    arrive(msg("n1"));
    fireEvent.scroll(scroller());
    expect(topOf(rowEl("s3")) - scroller().scrollTop).toBe(place);
    expect(dividerId()).toBe("new-n1");
  });
});

describe("a long message list", () => {
  const rows = () =>
    [...document.querySelectorAll<HTMLElement>(".pm-msglist__row")].map(
      (el) => el.dataset.messageId,
    );

  it("mounts the rows in and near the view, and others as the view moves to them", async () => {
    await open();
    const all = many("m", 1000);
    setMessages(all);
    expect(scroller().scrollTop).toBe(contentHeight(scroller()) - VIEW);
    expect(rows().length).toBeLessThan(40);
    expect(rows()).toContain("m999");

    fetch.routes[
      `GET /api/rooms/${ROOM}/messages?before=${encodeURIComponent(all[0]!.createdAt)}`
    ] = { json: [] };
    scrollTo(0);
    expect(rows()).toContain("m0");
    expect(rows()).not.toContain("m999");
    expect(rows().length).toBeLessThan(40);
  });

  it("mounts a short list whole", async () => {
    await open();
    setMessages(many("m", 40));
    expect(rows()).toHaveLength(40);
  });

  it("mounts a loaded message it jumps to, without asking the server", async () => {
    await open();
    setMessages(many("m", 400));
    expect(document.querySelector('[data-message-id="m20"]')).toBeNull();
    rerender({ flashId: "m20", flashSeq: 1 });
    const row = rowEl("m20");
    expect(scroller().scrollTop).toBe(topOf(row) - (VIEW - 50) / 2);
    expect(row.querySelector(".pm-msg--flash")).not.toBeNull();
    expect(olderRequests()).toHaveLength(0);
  });

  it("keeps a divider placed far up mounted, so its pill shows", async () => {
    const since = new Date(clock + 30 * 60_000 + 30_000).toISOString();
    await open({}, { unread: 350, lastReadAt: since });
    live.setActiveConversation(ROOM);
    setMessages(many("m", 380));
    expect(dividerId()).toBe("new-m30");
    expect(rows()).toContain("m30");
    expect(rows()).not.toContain("m100");
    expect(screen.getByRole("button", { name: "350 new messages" })).toBeInTheDocument();
  });

  it.each([
    ["a room", {}],
    ["a thread", { inRoom: false, whole: true }],
  ])(
    "keeps the focused row mounted in %s, and a half-typed edit through a scroll out and back",
    async (_, props) => {
      features = ["message-edit"];
      await open(props);
      setMessages(many("m", 300, me.id));
      act(() => requestEdit("m290"));
      const editor = () => screen.queryByRole("textbox", { name: "Edit message" });
      fireEvent.change(editor()!, { target: { value: "Half typed" } });
      expect(editor()).toHaveFocus();

      // Focus inside the row holds it wherever the view goes.
      scrollTo(0);
      expect(rows()).toContain("m290");
      expect(editor()).toHaveFocus();

      // Let go, it unmounts; back in view, it is as it was left.
      act(() => editor()!.blur());
      expect(rows()).not.toContain("m290");
      expect(editor()).toBeNull();
      scrollTo(contentHeight(scroller()) - VIEW);
      expect(editor()).toHaveValue("Half typed");
    },
  );
});
