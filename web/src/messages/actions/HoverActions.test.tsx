import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { conversation } from "../../lib/live/testing";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { relayQueue, resetRelayQueueForTests } from "../relay/queue";
import { clearSavedForTests } from "./saved";
import {
  AGENT,
  ALL_FEATURES,
  OTHER,
  ROOM,
  TestRow,
  mountInWorkspace,
  msg,
  restoreFetch,
} from "./testWorkspace";

let stored: Map<string, string>;

beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
  clearSavedForTests();
  resetRelayQueueForTests();
});
const stops: (() => void)[] = [];
afterEach(() => {
  restoreFetch();
  setStorageForTests(null);
  for (const stop of stops.splice(0)) stop();
});

/** Records the details of a window event until the test ends. */
function listen(name: string) {
  const seen = vi.fn();
  const handle = (e: Event) => seen((e as CustomEvent).detail);
  window.addEventListener(name, handle);
  stops.push(() => window.removeEventListener(name, handle));
  return seen;
}

vi.setConfig({ testTimeout: 15_000 });

const row = () => screen.getByRole("article", { name: "Message" });
const bar = () => within(row()).queryByRole("toolbar", { name: "Message actions" });
const buttons = () =>
  within(bar()!)
    .getAllByRole("button")
    .map((b) => b.getAttribute("aria-label"));
const wake = () => fireEvent.pointerEnter(row());
const toast = () => screen.getByRole("status");
const alert = () => screen.getByRole("alert");

describe("which actions a row offers", () => {
  const openThread = vi.fn();
  const watched = conversation({
    id: "d-1",
    kind: "dm",
    purpose: "agent_chat",
    memberIds: ["a-1", "a-2"],
    observerIds: ["m-me"],
    canPost: false,
  });

  it("renders nothing until the row is first hovered or focused", async () => {
    await mountInWorkspace(<TestRow message={msg()} onOpenThread={openThread} />);
    expect(bar()).toBeNull();
    act(() => row().focus());
    expect(bar()).not.toBeNull();
  });

  it.each([
    [
      "a message in a room",
      {},
      [
        "React with ✅",
        "React with 👀",
        "React with 🙌",
        "Add reaction",
        "Reply in thread",
        "Edit message",
        "Save for later",
        "More actions",
      ],
    ],
    [
      "a watched conversation",
      { conversation: watched },
      ["Edit message", "Save for later", "More actions"],
    ],
    [
      "an observer note",
      { message: msg({ observerNote: true }) },
      ["Edit message", "Save for later", "More actions"],
    ],
    ["a deleted message", { message: msg({ deleted: true }) }, ["Reply in thread"]],
    ["a deleted message in a thread", { message: msg({ deleted: true }), inRoom: false }, null],
  ])("%s", async (_name, props, expected) => {
    await mountInWorkspace(
      <TestRow message={msg()} onOpenThread={openThread} onEdit={() => {}} {...props} />,
    );
    wake();
    if (expected === null) expect(bar()).toBeNull();
    else expect(buttons()).toEqual(expected);
  });

  it('calls the menu button "More" without message actions', async () => {
    await mountInWorkspace(<TestRow message={msg()} />, { features: ["message-delete"] });
    wake();
    expect(within(bar()!).getByRole("button", { name: "More" })).toBeInTheDocument();
  });

  it("ranks the quick reactions by use", async () => {
    stored.set("pellmora.emoji.usage.v1", JSON.stringify({ "🎉": { count: 5, last: Date.now() } }));
    await mountInWorkspace(<TestRow message={msg()} />);
    wake();
    expect(buttons().slice(0, 3)).toEqual(["React with 🎉", "React with ✅", "React with 👀"]);
  });
});

describe("reacting and saving", () => {
  it("sends a quick reaction and counts it as a use", async () => {
    const m = msg();
    const { fetch } = await mountInWorkspace(<TestRow message={m} />, {
      routes: { [`POST /api/messages/${m.id}/reactions`]: { json: {} } },
    });
    wake();
    await userEvent.click(screen.getByRole("button", { name: "React with 👀" }));
    expect(fetch.requests.at(-1)).toMatchObject({
      method: "POST",
      body: { emoji: "👀" },
    });
    expect(JSON.parse(stored.get("pellmora.emoji.usage.v1")!)).toHaveProperty("👀");
  });

  it("shows the server's message when a reaction fails", async () => {
    const m = msg();
    await mountInWorkspace(<TestRow message={m} />, {
      routes: {
        [`POST /api/messages/${m.id}/reactions`]: {
          status: 403,
          json: { error: "You can't react here." },
        },
      },
    });
    wake();
    await userEvent.click(screen.getByRole("button", { name: "React with ✅" }));
    expect(alert()).toHaveTextContent("You can't react here.");
  });

  it("saves for later, removes with Undo, and goes back when the server refuses", async () => {
    const m = msg();
    const path = `/api/inbox/saved/${m.id}`;
    const { fetch } = await mountInWorkspace(<TestRow message={m} />, {
      routes: { [`PUT ${path}`]: { json: {} }, [`DELETE ${path}`]: { json: {} } },
    });
    wake();
    await userEvent.click(screen.getByRole("button", { name: "Save for later" }));
    expect(toast()).toHaveTextContent("Saved for later. Find it in Activity › Saved.");
    const savedButton = screen.getByRole("button", { name: "Saved for later" });
    expect(savedButton).toHaveAttribute("aria-pressed", "true");

    await userEvent.click(savedButton);
    expect(toast()).toHaveTextContent("Removed from Saved");
    expect(fetch.requests.at(-1)).toMatchObject({ method: "DELETE" });
    await userEvent.click(within(toast()).getByRole("button", { name: "Undo" }));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Saved for later" })).toBeInTheDocument(),
    );
    expect(fetch.requests.filter((r) => r.method === "PUT")).toHaveLength(2);

    fetch.routes[`DELETE ${path}`] = { status: 500, json: { error: "Saved items are resting." } };
    await userEvent.click(screen.getByRole("button", { name: "Saved for later" }));
    expect(alert()).toHaveTextContent("Saved items are resting.");
    expect(screen.getByRole("button", { name: "Saved for later" })).toBeInTheDocument();
  });

  it("opens the picker, and Escape closes it with focus back on its button", async () => {
    await mountInWorkspace(<TestRow message={msg()} />);
    wake();
    await userEvent.click(screen.getByRole("button", { name: "Add reaction" }));
    expect(bar()).toHaveAttribute("data-open", "picker");
    await userEvent.keyboard("{Escape}");
    expect(bar()).not.toHaveAttribute("data-open");
    expect(screen.getByRole("button", { name: "Add reaction" })).toHaveFocus();
  });
});

describe("the More actions menu", () => {
  const relayActions = {
    json: {
      actions: [
        {
          id: "file",
          label: "File an issue",
          relayId: "b-1",
          relayName: "Tracker",
          fromWorkspace: null,
        },
        {
          id: "ping",
          label: "Ping on call",
          relayId: "b-2",
          relayName: "Pager",
          fromWorkspace: "Birch Studio",
        },
      ],
    },
  };

  async function openMenu(message = msg(), options: Parameters<typeof mountInWorkspace>[1] = {}) {
    const mounted = await mountInWorkspace(<TestRow message={message} onShare={() => {}} />, {
      ...options,
      routes: {
        "GET /api/rooms/r-1/message-actions": relayActions,
        [`GET /api/inbox/threads/${message.parentId ?? message.id}`]: { json: { following: true } },
        ...options.routes,
      },
    });
    wake();
    await userEvent.click(screen.getByRole("button", { name: /^More/ }));
    const menu = screen.getByRole("menu", { name: "More actions" });
    await act(async () => {});
    return { ...mounted, menu };
  }

  const labels = (menu: HTMLElement) =>
    within(menu)
      .getAllByRole("menuitem")
      .map((item) => item.querySelector(".pm-msg-menu__label")?.textContent);

  it("lists the entries in order, with the relays' under their heading and delete last", async () => {
    const { menu } = await openMenu(msg({ replyCount: 3 }));
    expect(labels(menu)).toEqual([
      "Save",
      "Send to yourself",
      "Pin to this conversation",
      "Save to knowledge",
      "Copy text",
      "Mark unread",
      "Unfollow thread",
      "File an issue",
      "Ping on call",
      "Delete message",
    ]);
    expect(within(menu).getByRole("menuitem", { name: /Save to knowledge/ })).toHaveTextContent(
      "Proposes a page only #general sees",
    );
    const relays = within(menu).getByRole("group", { name: "From relays" });
    expect(within(relays).getByRole("menuitem", { name: /File an issue/ })).toHaveTextContent(
      "Sends this message to Tracker",
    );
    expect(within(relays).getByRole("menuitem", { name: /Ping on call/ })).toHaveTextContent(
      "Sends this message to Pager, a relay from Birch Studio",
    );
    expect(within(menu).getByRole("menuitem", { name: /Delete message/ })).toHaveTextContent(
      "For everyone · 9 min left",
    );
  });

  it("offers sharing for an agent's message, and leaves out the follow entry when its state won't load", async () => {
    const m = msg({ authorMemberId: AGENT.id, parentId: "root-1" });
    const { menu } = await openMenu(m, {
      routes: { "GET /api/inbox/threads/root-1": { status: 500, json: { error: "Down" } } },
    });
    expect(labels(menu)).toEqual([
      "Save",
      "Send to yourself",
      "Pin to this conversation",
      "Save to knowledge",
      "Copy text",
      "Share to a room…",
      "Mark unread",
      "File an issue",
      "Ping on call",
    ]);
  });

  it("says so when the relays' actions won't load", async () => {
    const { menu } = await openMenu(msg({ authorMemberId: OTHER.id }), {
      routes: { "GET /api/rooms/r-1/message-actions": { status: 500, json: { error: "Down" } } },
    });
    expect(menu).toHaveTextContent("Couldn't load relays' actions.");
  });

  it("moves with the arrows, Home and End, and closes on Tab back to its button", async () => {
    const { menu } = await openMenu();
    const items = within(menu).getAllByRole("menuitem");
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}");
    expect(items[1]).toHaveFocus();
    await userEvent.keyboard("{ArrowUp}{ArrowUp}");
    expect(items.at(-1)).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}");
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{End}");
    expect(items.at(-1)).toHaveFocus();
    await userEvent.keyboard("{Home}");
    expect(items[0]).toHaveFocus();
    await userEvent.keyboard("{Tab}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("button", { name: "More actions" })).toHaveFocus();
  });

  it("closes on Escape and on a press outside", async () => {
    await openMenu();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "More actions" }));
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await userEvent.click(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    [true, "Text copied", "status"],
    [false, "Couldn't copy the text.", "alert"],
  ])("copies the raw Markdown (copied: %s)", async (ok, text, role) => {
    const copy = vi.fn(() => ok);
    const m = msg({ body: "**Ship** it" });
    const { menu } = await openMenu(m, { copy });
    await userEvent.click(within(menu).getByRole("menuitem", { name: /Copy text/ }));
    expect(copy).toHaveBeenCalledWith("**Ship** it");
    expect(screen.getByRole(role)).toHaveTextContent(text);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("sends to yourself, and Open makes the notes conversation when it isn't loaded", async () => {
    const m = msg();
    const opened = listen("pellmora:open-conversation");
    const { menu, fetch } = await openMenu(m, {
      routes: {
        [`POST /api/messages/${m.id}/save-to-notes`]: { json: {} },
        "POST /api/me/notes": {
          json: conversation({ id: "n-1", kind: "dm", purpose: "notes", memberIds: ["m-me"] }),
        },
      },
    });
    await userEvent.click(within(menu).getByRole("menuitem", { name: /Send to yourself/ }));
    expect(toast()).toHaveTextContent("Sent to yourself");
    await userEvent.click(within(toast()).getByRole("button", { name: "Open" }));
    await waitFor(() => expect(opened).toHaveBeenCalledWith({ id: "n-1" }));
    expect(fetch.requests.map((r) => `${r.method} ${new URL(r.url).pathname}`)).toContain(
      "POST /api/me/notes",
    );
  });

  it.each([
    ["Pin to this conversation", "POST", "/pin", "Pinned", {}],
    ["Unpin", "DELETE", "/pin", "Unpinned", { pinned: true }],
    ["Mark unread", "POST", "/unread", "Marked unread", {}],
    [
      "Unfollow thread",
      "PUT",
      "/threads",
      "Unfollowed. Its replies stay out of Activity.",
      { replyCount: 1 },
    ],
  ])("%s toasts when the server agrees", async (entry, method, tail, text, fields) => {
    const m = msg(fields);
    const { menu, fetch } = await openMenu(m, {
      routes: {
        [`POST /api/messages/${m.id}/pin`]: { json: {} },
        [`DELETE /api/messages/${m.id}/pin`]: { json: {} },
        "POST /api/inbox/unread": { json: { all: 1, me: 0, threads: 0, saved: 0, agents: 0 } },
        [`PUT /api/inbox/threads/${m.id}`]: { json: { following: false, muted: false } },
      },
    });
    await userEvent.click(within(menu).getByRole("menuitem", { name: new RegExp(entry) }));
    expect(toast()).toHaveTextContent(text);
    expect(fetch.requests.some((r) => r.method === method && r.url.includes(tail))).toBe(true);
  });

  it("proposes to knowledge and offers a review", async () => {
    const m = msg();
    const target = listen("pellmora:open-knowledge");
    const { menu } = await openMenu(m, {
      routes: { [`POST /api/messages/${m.id}/knowledge`]: { json: { proposalId: "p-7" } } },
    });
    await userEvent.click(within(menu).getByRole("menuitem", { name: /Save to knowledge/ }));
    expect(toast()).toHaveTextContent("Proposed in Knowledge. Only #general's members can see it.");
    await userEvent.click(within(toast()).getByRole("button", { name: "Review" }));
    expect(target).toHaveBeenCalledWith({ proposalId: "p-7" });
  });

  it("deletes on the second click and shows the server's refusal", async () => {
    const m = msg();
    const { menu, fetch } = await openMenu(m, {
      routes: {
        [`DELETE /api/messages/${m.id}`]: { status: 403, json: { error: "Too late to delete." } },
      },
    });
    const entry = within(menu).getByRole("menuitem", { name: /Delete message/ });
    await userEvent.click(entry);
    expect(fetch.requests.some((r) => r.method === "DELETE")).toBe(false);
    await userEvent.click(within(menu).getByRole("menuitem", { name: /Click again to delete/ }));
    expect(fetch.requests.filter((r) => r.method === "DELETE")).toHaveLength(1);
    expect(alert()).toHaveTextContent("Too late to delete.");
    expect(screen.getByRole("menu")).toBeInTheDocument();
  });

  it("runs a relay's action with a fresh click id and opens the form it answers with", async () => {
    const m = msg();
    const { menu, fetch } = await openMenu(m, {
      routes: {
        [`POST /api/messages/${m.id}/message-actions/b-1`]: {
          json: { open: { title: "New issue", callback_id: "issue" } },
        },
      },
    });
    await userEvent.click(within(menu).getByRole("menuitem", { name: /File an issue/ }));
    await waitFor(() => expect(relayQueue().form?.dialog.title).toBe("New issue"));
    const run = fetch.requests.at(-1)!;
    expect(run.body).toEqual({
      actionId: "file",
      clickId: expect.stringMatching(/^[0-9a-f-]{36}$/),
    });
    expect(relayQueue().form).toMatchObject({
      viewerId: "m-me",
      messageId: m.id,
      roomId: ROOM.id,
      relay: { id: "b-1", name: "Tracker" },
    });
  });

  it("has only what applies without the message-actions flag", async () => {
    const { menu } = await openMenu(msg(), {
      features: ALL_FEATURES.filter((f) => f !== "message-actions"),
    });
    expect(labels(menu)).toEqual([
      "Pin to this conversation",
      "Copy text",
      "Mark unread",
      "Delete message",
    ]);
  });
});
