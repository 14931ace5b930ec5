import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { agentsOf, conversationTitle, peopleOf } from "../lib/live/lookups";
import { conversation, member } from "../lib/live/testing";
import type { Conversation, Member, Message } from "../lib/live";
import { SearchDialog, type SearchTarget } from "./SearchDialog";

const live = vi.hoisted(() => ({ current: {} as unknown }));
vi.mock("../lib/live", async (original) => ({
  ...(await original<typeof import("../lib/live")>()),
  useWorkspace: () => live.current,
}));

// The rooms area's index pulls in the whole shell; the tile is all the dialog uses.
vi.mock("../rooms", async () => ({ RoomTile: (await import("../rooms/tile")).RoomTile }));

const byId = <T extends { id: string }>(list: T[]) => new Map(list.map((x) => [x.id, x] as const));

const baseMembers = byId<Member>([
  member({ id: "m-me", displayName: "Ada Quist", handle: "ada" }),
  member({ id: "m-nelka", displayName: "Nelka Brandt", handle: "nelka" }),
  member({
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: "m-me", shareMode: "everyone" } as Member["agent"],
  }),
]);
const baseConversations = byId<Conversation>([
  conversation({ id: "r-design", name: "design", topic: "Pixels" }),
  conversation({ id: "r-launch", name: "launch", topic: "Ship it" }),
  conversation({ id: "d-nelka", kind: "dm", memberIds: ["m-me", "m-nelka"] }),
]);

function reply(id: string, body: string, fields: Partial<Message> = {}): Message {
  return {
    id,
    roomId: "r-launch",
    parentId: "root-1",
    kind: "message",
    authorMemberId: "m-nelka",
    body,
    createdAt: "2025-01-01T12:00:00Z",
    ...fields,
  };
}

interface Pending {
  query: string;
  roomId: string | null;
  resolve: (answer: unknown) => void;
  reject: (error: Error) => void;
}

function setup(
  props: {
    initialQuery?: string;
    roomId?: string | null;
    recentIds?: string[];
    workspace?: { members: Map<string, Member>; conversations: Map<string, Conversation> };
  } = {},
) {
  const { members, conversations } = props.workspace ?? {
    members: baseMembers,
    conversations: baseConversations,
  };
  const asked: Pending[] = [];
  const search = vi.fn(
    (query: string, roomId: string | null) =>
      new Promise<unknown>((resolve, reject) => asked.push({ query, roomId, resolve, reject })),
  );
  live.current = {
    api: { search },
    me: members.get("m-me"),
    state: {
      conversations,
      archived: new Map(),
      members,
      workspace: { id: "w1", name: "Hollin Works" },
    },
    agents: agentsOf(members),
    people: peopleOf(members),
    member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
    canUseAgent: (id: string) => id === "a-scout",
    conversationTitle: (c: Conversation) => conversationTitle(c, members, "m-me"),
  };
  const onGo = vi.fn<(target: SearchTarget) => void>();
  const onClose = vi.fn();
  render(
    <SearchDialog
      initialQuery={props.initialQuery}
      roomId={props.roomId}
      recentIds={props.recentIds ?? []}
      onGo={onGo}
      onClose={onClose}
    />,
  );
  const field = screen.getByRole("textbox", { name: "Search" });
  const type = (text: string) => fireEvent.change(field, { target: { value: text } });
  const key = (k: string, init: Partial<KeyboardEventInit> = {}) =>
    fireEvent.keyDown(field, { key: k, ...init });
  return { asked, search, onGo, onClose, field, type, key };
}

const wait = (ms: number) => act(async () => vi.advanceTimersByTime(ms));
const answer = (p: Pending, messages: Message[]) =>
  act(async () => p.resolve({ results: messages.map((message) => ({ message })) }));
const group = (name: string | RegExp) => screen.queryByRole("group", { name });
const selectedText = () => screen.getByRole("option", { selected: true }).textContent;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

// Rendering the dialogs is slow on a busy machine.
vi.setConfig({ testTimeout: 15_000 });

describe("the search dialog", () => {
  it("is labelled for the workspace and focuses its field", () => {
    const { field } = setup();
    expect(screen.getByRole("dialog", { name: "Search Hollin Works" })).toBeInTheDocument();
    expect(field).toHaveFocus();
  });

  it("offers Recent and Try without a query, and a tip fills the field", () => {
    const { field, onGo } = setup({ recentIds: ["gone", "r-launch", "d-nelka"] });
    expect(
      within(group("Recent")!)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([expect.stringContaining("#launch"), expect.stringContaining("Nelka")]);
    const tips = within(group("Try")!).getAllByRole("option");
    expect(tips.map((t) => t.textContent)).toEqual([
      expect.stringContaining("from:@adaOnly messages from one member"),
      expect.stringContaining("from:@scoutEverything an agent replied"),
    ]);
    fireEvent.click(tips[1]!);
    expect(field).toHaveValue("from:@scout ");
    expect(onGo).not.toHaveBeenCalled();
  });

  it("asks for messages once, 200 ms after the typing stops", async () => {
    const { type, search } = setup();
    type("l");
    await wait(150);
    type("la");
    await wait(150);
    type("launch");
    await wait(199);
    expect(search).not.toHaveBeenCalled();
    await wait(1);
    expect(search).toHaveBeenCalledTimes(1);
    expect(search).toHaveBeenCalledWith("launch", null);
  });

  it("drops a slower answer to an earlier query", async () => {
    const { type, asked } = setup();
    type("alpha");
    await wait(200);
    type("beta");
    // The earlier answer arrives while the new query waits: it is not shown.
    await answer(asked[0]!, [reply("x1", "alpha notes")]);
    expect(group(/^Messages/)).toBeNull();
    await wait(200);
    await answer(asked[1]!, [reply("x2", "beta notes")]);
    expect(screen.getByRole("group", { name: "Messages · 1" })).toHaveTextContent("beta notes");
    expect(screen.queryByText(/alpha notes/)).toBeNull();
  });

  it("drops an answer that arrives after the filter changed", async () => {
    const { type, key, asked } = setup();
    type("beta");
    await wait(200);
    key("Tab"); // Messages
    await answer(asked[0]!, [reply("x1", "beta for all")]);
    expect(group(/^Messages/)).toBeNull();
    await wait(200);
    expect(asked).toHaveLength(2);
  });

  it("shows no messages when the search fails, and says nothing matched", async () => {
    const { type, asked } = setup();
    type("zebra");
    await wait(200);
    expect(screen.queryByText(/Nothing matches/)).toBeNull();
    await act(async () => asked[0]!.reject(new Error("down")));
    expect(screen.getByText("Nothing matches “zebra”.")).toBeInTheDocument();
    expect(screen.getByText(/Try fewer words, or/)).toHaveTextContent(
      "Try fewer words, or from:@name. Search covers rooms and conversations you're in.",
    );
  });

  it('lists @nelka for "from:@nelka" and sends the whole query to the server', async () => {
    const { type, asked } = setup();
    type("from:@nelka");
    expect(within(group("People & agents")!).getByRole("option")).toHaveTextContent(
      "Nelka Brandt@nelka",
    );
    await wait(200);
    expect(asked[0]).toMatchObject({ query: "from:@nelka", roomId: null });
  });

  it("shows the first 8 messages under the count, marked, with place and thread", async () => {
    const { type, asked } = setup();
    type("(plan");
    await wait(200);
    const many = Array.from({ length: 12 }, (_, i) => reply(`r${i}`, `the (plan number ${i}`));
    await answer(asked[0]!, many);
    const messages = group("Messages · 12")!;
    expect(within(messages).getAllByRole("option")).toHaveLength(8);
    const first = within(messages).getAllByRole("option")[0]!;
    expect(first).toHaveTextContent("Nelka Brandt#launch · in thread");
    expect(first.querySelector("mark")).toHaveTextContent("(plan");
  });

  it("moves with the arrows, resets on a new query, and opens with Enter", async () => {
    const { type, key, onGo, onClose } = setup();
    type("n");
    // Rooms: design (topic "Pixels"? no), launch; DM Nelka; people Nelka.
    const options = screen.getAllByRole("option");
    expect(selectedText()).toBe(options[0]!.textContent);
    key("ArrowDown");
    key("ArrowDown");
    expect(selectedText()).toBe(options[2]!.textContent);
    key("ArrowUp");
    expect(selectedText()).toBe(options[1]!.textContent);
    type("ne");
    expect(screen.getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    key("ArrowDown");
    key("Enter");
    expect(onGo).toHaveBeenCalledWith({ type: "person", member: baseMembers.get("m-nelka") });
    expect(onClose).toHaveBeenCalled();
  });

  it("opens a message result as a message", async () => {
    const { type, key, asked, onGo } = setup();
    type("quarterly");
    await wait(200);
    const found = reply("x9", "quarterly review");
    await answer(asked[0]!, [found]);
    key("Enter");
    expect(onGo).toHaveBeenCalledWith({ type: "message", message: found });
    expect(selectedText()).toContain("Jump");
  });

  it("cycles the filters with Tab, and a filter hides the other groups", () => {
    const { type, key } = setup();
    type("nelka");
    expect(group("Rooms & conversations")).not.toBeNull();
    key("Tab");
    key("Tab");
    expect(screen.getByRole("tab", { selected: true })).toHaveTextContent("Rooms & DMs");
    expect(group("People & agents")).toBeNull();
    key("Tab", { shiftKey: true });
    expect(screen.getByRole("tab", { selected: true })).toHaveTextContent("Messages");
  });

  it("searches one room's messages in a scope, and Backspace in the empty field lifts it", async () => {
    const { field, type, key, asked } = setup({ roomId: "r-launch" });
    expect(field).toHaveAttribute("placeholder", "Search messages in #launch");
    expect(screen.getByTitle("Search everywhere")).toHaveTextContent("in #launch ×");
    type("nelka");
    expect(screen.queryByRole("tablist")).toBeNull();
    expect(group("People & agents")).toBeNull();
    await wait(200);
    expect(asked[0]).toMatchObject({ query: "nelka", roomId: "r-launch" });
    type("");
    key("Backspace");
    expect(field).toHaveAttribute("placeholder", "Search messages, rooms, people and agents");
  });

  it("closes on Escape and on a press on the scrim", () => {
    const first = setup();
    first.key("Escape");
    expect(first.onClose).toHaveBeenCalledTimes(1);
    fireEvent.pointerDown(document.querySelector(".pm-search-scrim")!);
    expect(first.onClose).toHaveBeenCalledTimes(2);
    fireEvent.pointerDown(screen.getByRole("dialog"));
    expect(first.onClose).toHaveBeenCalledTimes(2);
  });
});

describe("the long result groups", () => {
  // 40 rooms and 300 people match "pat": far more rows than the list shows.
  const many = {
    members: byId<Member>([
      baseMembers.get("m-me")!,
      ...Array.from({ length: 300 }, (_, i) =>
        member({
          id: `p${i}`,
          displayName: `Pat ${String(i).padStart(3, "0")}`,
          handle: `pat-${i}`,
        }),
      ),
    ]),
    conversations: byId<Conversation>(
      Array.from({ length: 40 }, (_, i) =>
        conversation({ id: `r${i}`, name: `pat-room-${String(i).padStart(2, "0")}`, topic: "" }),
      ),
    ),
  };
  const VIEW = 300;

  function open() {
    const dialog = setup({ workspace: many });
    const list = screen.getByRole("listbox", { name: "Results" });
    // No layout here: the list says how tall it is.
    Object.defineProperty(list, "clientHeight", { configurable: true, value: VIEW });
    dialog.type("pat");
    return { ...dialog, list };
  }
  const selected = () => screen.getByRole("option", { selected: true });
  const posOf = (o: HTMLElement) => Number(o.getAttribute("aria-posinset"));
  const topOf = (o: HTMLElement) => parseFloat(o.style.top);
  /** The selected row's top and bottom in the list, from its place and the next row's. */
  function box(o: HTMLElement) {
    const next = screen
      .getAllByRole("option")
      .find((x) => posOf(x) === posOf(o) + 1 && x.parentElement === o.parentElement);
    const top = topOf(o);
    return { top, bottom: next ? topOf(next) : top + 49 };
  }

  it("mounts only the rows near the view, while the list counts them all", () => {
    open();
    const options = screen.getAllByRole("option");
    expect(options.length).toBeLessThan(40);
    expect(options[0]).toHaveAttribute("aria-setsize", "340");
    expect(screen.queryByText("Pat 299")).toBeNull();
  });

  it("moves the selection through every row, mounting the far one and keeping it in view", () => {
    const { list, key, onGo } = open();
    for (let i = 0; i < 250; i++) key("ArrowDown");
    const row = selected();
    expect(posOf(row)).toBe(251);
    expect(row).toHaveTextContent("Pat 210");
    const { top, bottom } = box(row);
    expect(top - 30).toBeGreaterThanOrEqual(list.scrollTop);
    expect(bottom + 8).toBeLessThanOrEqual(list.scrollTop + VIEW);
    expect(screen.queryByText("#pat-room-00")).toBeNull();
    key("Enter");
    expect(onGo).toHaveBeenCalledWith({ type: "person", member: many.members.get("p210") });
  });

  it("scrolls on Arrow Down from the last row in view, and back on Arrow Up and a new query", () => {
    const { list, key, type } = open();
    // Down the rows that fit, until one doesn't: the list scrolls by just enough for it.
    let last = box(selected());
    while (list.scrollTop === 0) {
      last = box(selected());
      key("ArrowDown");
    }
    expect(last.bottom + 8).toBeLessThanOrEqual(VIEW);
    const next = box(selected());
    expect(next.top).toBe(last.bottom);
    expect(list.scrollTop).toBe(next.bottom + 8 - VIEW);
    for (let i = 0; i < 40; i++) key("ArrowDown");
    const far = list.scrollTop;
    key("ArrowUp");
    expect(list.scrollTop).toBe(far);
    type("pa");
    expect(posOf(selected())).toBe(1);
    expect(list.scrollTop).toBe(0);
  });

  it("keeps each heading above its own rows when scrolled between the groups", () => {
    const { list } = open();
    const heading = within(group("People & agents")!).getByText("People & agents");
    const at = parseFloat(heading.style.top);
    list.scrollTop = at - 100;
    fireEvent.scroll(list);
    const rooms = within(group("Rooms & conversations")!).getAllByRole("option");
    const people = within(group("People & agents")!).getAllByRole("option");
    expect(rooms.at(-1)).toHaveTextContent("#pat-room-39");
    expect(people[0]).toHaveTextContent("Pat 000");
    expect(topOf(rooms.at(-1)!)).toBeLessThan(at);
    expect(topOf(people[0]!)).toBeGreaterThan(at);
  });
});
