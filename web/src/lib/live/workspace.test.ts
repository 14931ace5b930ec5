import { createApi } from "../api/client";
import { installFakeFetch, type FakeFetch, type FakeRoutes } from "../api/testing";
import type { Me } from "../api/types";
import { portraitScope, writePortraitChoice } from "../../ui/avatar/portraitChoice";
import type { NotificationItem, Notifier } from "./notify";
import { clearReadMarkersForTests, takeUnreadSnapshot } from "./readMarkers";
import { rendererLookups } from "./rendererLookups";
import { FakePage, conversation, fakeSockets, member, message } from "./testing";
import type { LiveEvent } from "./types";
import { PAGE_SIZE } from "./store";
import { LiveWorkspace, SECOND_RELOAD_MS } from "./workspace";

const SERVER = "https://team.example.com";
const account = { server: SERVER, token: "tok", userId: "u-1", name: "Nelka", email: "n@x" };
const viewer = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev" });
const workspace = {
  id: "w-1",
  name: "Atlas",
  capabilities: { features: ["inbox", "room-archive"], files: true },
};
const me: Me = {
  user: { id: "u-1", name: "Nelka Dev", email: "n@x" },
  workspace,
  workspaces: [],
  member: viewer,
};

const json = (value: unknown) => ({ json: value });

function baseRoutes(): FakeRoutes {
  return {
    "GET /api/workspace": json(workspace),
    "GET /api/members": json([
      viewer,
      member({ id: "m-other", displayName: "Tomás Berg", handle: "tomas" }),
      member({
        id: "m-scout",
        kind: "agent",
        displayName: "Scout",
        portraitId: "lynx",
        agent: { ownerMemberId: "m-me" },
      }),
    ]),
    "GET /api/conversations": json([
      conversation({ id: "r-1", name: "general" }),
      conversation({ id: "r-2", name: "design" }),
    ]),
    "GET /api/conversations?archived=1": json([
      conversation({ id: "r-old", archivedAt: "2025-01-01T00:00:00Z" }),
    ]),
    "GET /api/gateways": json([]),
    "GET /api/approvals": json([]),
    "GET /api/permissions": json([]),
    "GET /api/rooms/browse": json([{ id: "r-9", name: "random" }]),
    "GET /api/rooms/r-1/messages": json([message({ id: "a", roomId: "r-1" })]),
    "GET /api/rooms/r-1/runs": json([]),
    "POST /api/rooms/r-1/read": json({}),
    "POST /api/rooms/r-2/read": json({}),
    "GET /api/inbox/threads/root": json({ following: true, muted: false }),
  };
}

/** Lets fetches, their bodies and the promises after them finish. */
async function settle() {
  for (let i = 0; i < 20; i++) await new Promise<void>((done) => setImmediate(done));
}

interface Harness {
  live: LiveWorkspace;
  page: FakePage;
  sockets: ReturnType<typeof fakeSockets>;
  fetch: FakeFetch;
  delivered: NotificationItem[];
  quiet: (string | null)[];
  push(event: LiveEvent): void;
  asked(method: string, path: string): number;
}

async function mount(routes: FakeRoutes = baseRoutes(), connect = true): Promise<Harness> {
  const fetch = installFakeFetch(routes);
  const page = new FakePage();
  const sockets = fakeSockets();
  const delivered: NotificationItem[] = [];
  const quiet: (string | null)[] = [];
  const notifier: Notifier = {
    deliver: (item) => delivered.push(item),
    setQuietUntil: (until) => quiet.push(until),
  };
  const live = new LiveWorkspace({
    api: createApi(SERVER, "tok", "w-1"),
    account,
    me,
    notifier,
    page,
    socket: sockets.factory,
  });
  live.start();
  if (connect) sockets.last().connect();
  await settle();
  return {
    live,
    page,
    sockets,
    fetch,
    delivered,
    quiet,
    push: (event) => sockets.last().frame(event),
    asked: (method, path) =>
      fetch.requests.filter((r) => r.method === method && r.url === SERVER + path).length,
  };
}

let h: Harness | null = null;

beforeEach(() => {
  vi.useFakeTimers({
    now: Date.UTC(2025, 0, 1, 12),
    toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
  });
  clearReadMarkersForTests();
});
afterEach(() => {
  h?.live.stop();
  h?.fetch.restore();
  h = null;
  vi.useRealTimers();
});

describe("loading", () => {
  it("loads the workspace, archived rooms and the waiting lists, without notifying", async () => {
    const routes = baseRoutes();
    routes["GET /api/approvals"] = json([
      { run: { id: "run-1", agentMemberId: "m-scout", status: "approval" }, text: "Go?" },
    ]);
    h = await mount(routes);
    const state = h.live.store.getState();
    expect(state.ready).toBe(true);
    expect([...state.conversations.keys()]).toEqual(["r-1", "r-2"]);
    expect([...state.archived.keys()]).toEqual(["r-old"]);
    expect(state.approvals).toHaveLength(1);
    expect(h.delivered).toEqual([]);
    // Interrupted runs and held knowledge only with their flags.
    expect(h.asked("GET", "/api/runs/interrupted")).toBe(0);
    expect(h.asked("GET", "/api/knowledge/held")).toBe(0);
  });

  it("stays not ready when the first load fails, and loads on the next reconnect", async () => {
    const routes = baseRoutes();
    routes["GET /api/members"] = "network-error";
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    h = await mount(routes);
    expect(h.live.store.isReady).toBe(false);
    routes["GET /api/members"] = json([viewer]);
    h.sockets.last().drop();
    vi.advanceTimersByTime(1000);
    h.sockets.last().connect();
    await settle();
    expect(h.live.store.isReady).toBe(true);
    errors.mockRestore();
  });

  it("reloads at once after a reconnect, with the open conversation, and again 3 s later", async () => {
    h = await mount();
    await h.live.loadConversation("r-1");
    h.live.setActiveConversation("r-1");
    const before = h.asked("GET", "/api/conversations");
    h.sockets.last().drop();
    expect(h.live.connection).toEqual({ connection: "offline", retryIn: 1 });
    vi.advanceTimersByTime(1000);
    expect(h.live.connection.connection).toBe("connecting");
    h.sockets.last().connect();
    await settle();
    expect(h.asked("GET", "/api/conversations")).toBe(before + 1);
    expect(h.asked("GET", "/api/rooms/r-1/messages")).toBe(2);
    // A later disconnect does not cancel the second reload.
    h.sockets.last().drop();
    await vi.advanceTimersByTimeAsync(SECOND_RELOAD_MS);
    await settle();
    expect(h.asked("GET", "/api/conversations")).toBe(before + 2);
  });

  it("reopens a held room from memory, and a later load keeps its older pages", async () => {
    h = await mount();
    // A full newest page: the room has older ones.
    const newest = Array.from({ length: PAGE_SIZE }, (_, i) =>
      message({ id: `n-${i}`, roomId: "r-1" }),
    );
    h.fetch.routes["GET /api/rooms/r-1/messages"] = json(newest);
    h.live.setActiveConversation("r-1");
    await h.live.loadConversation("r-1");
    const oldest = h.live.store.roomList("r-1")!.first()!.createdAt;
    const older = message({ id: "older", roomId: "r-1", createdAt: "2024-12-31T00:00:00.000Z" });
    h.fetch.routes[`GET /api/rooms/r-1/messages?before=${encodeURIComponent(oldest)}`] = json([
      older,
    ]);
    await h.live.loadOlder("r-1");
    h.live.setActiveConversation("r-2");
    const held = h.live.store.roomMessages("r-1");

    // Reopened a moment later: what is held, and no request.
    h.live.setActiveConversation("r-1");
    expect(h.live.store.roomMessages("r-1")).toBe(held);
    expect(h.asked("GET", "/api/rooms/r-1/messages")).toBe(1);

    // Loaded again (after a reconnect): the newest page lands over what is held.
    h.fetch.routes["GET /api/rooms/r-1/messages"] = json(structuredClone(newest));
    await h.live.loadConversation("r-1");
    expect(h.asked("GET", "/api/rooms/r-1/messages")).toBe(2);
    expect(h.live.store.roomMessages("r-1")?.map((m) => m.id)).toEqual([
      "older",
      ...newest.map((m) => m.id),
    ]);
  });

  describe("what changes around the first connection", () => {
    const reporter = member({ id: "m-reporter", kind: "agent", displayName: "Status reporter" });

    /**
     * A server whose members can change; the channel tells of a change only once subscribed,
     * and the members read can be held after its answer is taken.
     */
    function server() {
      const routes = baseRoutes();
      const members = [...(routes["GET /api/members"] as { json: unknown[] }).json];
      let hold: Promise<void> | null = null;
      let release = () => {};
      routes["GET /api/members"] = async () => {
        const answer = json([...members]);
        await hold;
        return answer;
      };
      return {
        routes,
        holdMembers() {
          hold = new Promise<void>((done) => (release = done));
        },
        release: () => release(),
        add(socketOpen: boolean, harness: Harness | null) {
          members.push(reporter);
          if (socketOpen) harness!.push({ type: "member.updated", member: reporter });
        },
      };
    }

    it.each([
      ["before the first read answers", "before"],
      ["between the first read and the connection", "between"],
      ["right after the connection", "after"],
    ] as const)("keeps a member created %s", async (_, moment) => {
      const s = server();
      if (moment === "before") s.holdMembers();
      h = await mount(s.routes, false);
      if (moment === "before") {
        s.add(false, h);
        s.release();
        await settle();
      }
      if (moment === "between") s.add(false, h);
      h.sockets.last().connect();
      if (moment === "after") s.add(true, h);
      await settle();
      expect(h.live.store.members.get("m-reporter")).toMatchObject({
        displayName: "Status reporter",
      });
      expect(h.live.store.isReady).toBe(true);
    });

    it("lays only what changed over the first read: an open room keeps its records", async () => {
      h = await mount(baseRoutes(), false);
      h.live.setActiveConversation("r-1");
      await h.live.loadConversation("r-1");
      const state = h.live.store.getState();
      const room = state.conversations.get("r-1");
      const rows = state.messages.get("r-1");
      // Before the channel: a message in the open room, design renamed, a room gone.
      h.fetch.routes["GET /api/rooms/r-1/messages"] = json([
        structuredClone(rows![0]),
        message({ id: "b", roomId: "r-1", createdAt: "2025-01-01T13:00:00.000Z" }),
      ]);
      h.fetch.routes["GET /api/conversations"] = json([
        conversation({ id: "r-1", name: "general" }),
        conversation({ id: "r-2", name: "design-team" }),
      ]);
      h.fetch.routes["GET /api/conversations?archived=1"] = json([]);
      h.sockets.last().connect();
      await settle();
      const after = h.live.store.getState();
      expect(after.conversations.get("r-1")).toBe(room);
      expect(after.conversations.get("r-2")?.name).toBe("design-team");
      expect(after.archived.has("r-old")).toBe(false);
      expect(after.messages.get("r-1")?.map((m) => m.id)).toEqual(["a", "b"]);
      expect(after.messages.get("r-1")?.[0]).toBe(rows?.[0]);
    });

    it("reads again once, not after a reconnect, which reloads instead", async () => {
      h = await mount();
      expect(h.asked("GET", "/api/members")).toBe(2);
      h.sockets.last().drop();
      vi.advanceTimersByTime(1000);
      h.sockets.last().connect();
      await settle();
      expect(h.asked("GET", "/api/members")).toBe(3);
    });
  });

  it("asks for older messages before the oldest loaded one", async () => {
    h = await mount();
    await h.live.loadConversation("r-1");
    const oldest = h.live.store.roomList("r-1")!.first()!.createdAt;
    h.fetch.routes[`GET /api/rooms/r-1/messages?before=${encodeURIComponent(oldest)}`] = json([]);
    await h.live.loadOlder("r-1");
    expect(h.live.store.getState().complete.get("r-1")).toBe(true);
  });
});

describe("reading", () => {
  it("takes a message in the open conversation as read while focused at its end", async () => {
    h = await mount();
    await h.live.loadConversation("r-1");
    h.live.setActiveConversation("r-1");
    h.live.noteAtEnd("r-1", true);
    await settle();
    const reads = h.asked("POST", "/api/rooms/r-1/read");
    const m = message({ roomId: "r-1", createdAt: "2025-01-01T12:05:00.000Z" });
    h.push({ type: "message.created", message: m });
    await settle();
    expect(h.live.store.conversation("r-1")).toMatchObject({
      unread: 0,
      lastReadAt: "2025-01-01T12:05:00.000Z",
    });
    expect(h.asked("POST", "/api/rooms/r-1/read")).toBe(reads + 1);
    expect(h.delivered).toEqual([]);
  });

  it("counts and notifies the same message while the window is not focused", async () => {
    h = await mount();
    h.live.setActiveConversation("r-1");
    h.live.noteAtEnd("r-1", true);
    h.page.isFocused = false;
    h.push({ type: "message.created", message: message({ roomId: "r-1", body: "@nelka hi" }) });
    await settle();
    expect(h.live.store.conversation("r-1")).toMatchObject({ unread: 1, mentions: 1 });
    expect(h.delivered.map((n) => [n.kind, n.title, n.viewing])).toEqual([
      ["mention", "Tomás Berg in #general", true],
    ]);
  });

  it("never posts a read for the viewer's own message", async () => {
    h = await mount();
    h.live.setActiveConversation("r-1");
    h.live.noteAtEnd("r-1", true);
    await settle();
    const reads = h.asked("POST", "/api/rooms/r-1/read");
    h.push({
      type: "message.created",
      message: message({ roomId: "r-1", authorMemberId: "m-me" }),
    });
    await settle();
    expect(h.asked("POST", "/api/rooms/r-1/read")).toBe(reads);
  });

  it("marks read on opening at the end, on reaching the end, and on focus with unread", async () => {
    h = await mount();
    h.page.isFocused = false;
    h.push({ type: "message.created", message: message({ roomId: "r-2" }) });
    h.live.setActiveConversation("r-2");
    h.live.noteAtEnd("r-2", true);
    await settle();
    expect(h.asked("POST", "/api/rooms/r-2/read")).toBe(0);
    h.page.isFocused = true;
    h.page.fire("focus");
    await settle();
    expect(h.asked("POST", "/api/rooms/r-2/read")).toBe(1);
    expect(takeUnreadSnapshot("r-2")).toEqual({ since: null, unread: 1 });
    expect(h.live.store.conversation("r-2")?.unread).toBe(0);
    // Focus without unread messages posts nothing more.
    h.page.fire("focus");
    h.live.noteAtEnd("r-2", false);
    h.live.noteAtEnd("r-2", true);
    h.live.setActiveConversation("r-1");
    h.live.setActiveConversation("r-2");
    await settle();
    expect(h.asked("POST", "/api/rooms/r-2/read")).toBe(3);
  });

  it("ignores a failed read", async () => {
    const routes = baseRoutes();
    routes["POST /api/rooms/r-1/read"] = { status: 500, json: { error: "No." } };
    h = await mount(routes);
    h.push({ type: "message.created", message: message({ roomId: "r-1" }) });
    h.live.markRead("r-1");
    await settle();
    expect(h.live.store.conversation("r-1")?.unread).toBe(0);
  });
});

describe("event side effects", () => {
  it("fetches conversations for a message in one it doesn't know, then notifies", async () => {
    h = await mount();
    h.fetch.routes["GET /api/conversations"] = json([
      conversation({ id: "r-1", name: "general" }),
      conversation({ id: "d-new", kind: "dm" }),
    ]);
    h.push({ type: "message.created", message: message({ roomId: "d-new", body: "psst" }) });
    await settle();
    expect(h.live.store.conversation("d-new")).toBeDefined();
    expect(h.delivered.map((n) => [n.title, n.body])).toEqual([
      ["Tomás Berg in a direct message", "psst"],
    ]);
  });

  it("reloads a chat when it is reset", async () => {
    h = await mount();
    await h.live.loadConversation("r-1");
    h.push({
      type: "message.created",
      message: message({ roomId: "r-1", kind: "system", system: { event: "chat_reset" } }),
    });
    await settle();
    expect(h.asked("GET", "/api/rooms/r-1/messages")).toBe(2);
  });

  it("looks a reply's thread up once per 30 s for the follow rule", async () => {
    h = await mount();
    h.page.isFocused = false;
    const reply = () => message({ roomId: "r-1", parentId: "root" });
    h.push({ type: "message.created", message: reply() });
    h.push({ type: "message.created", message: reply() });
    await settle();
    expect(h.delivered).toHaveLength(2);
    expect(h.asked("GET", "/api/inbox/threads/root")).toBe(1);
    vi.advanceTimersByTime(30_000);
    h.push({ type: "message.created", message: reply() });
    await settle();
    expect(h.asked("GET", "/api/inbox/threads/root")).toBe(2);
  });

  it("notifies each new approval and permission request once", async () => {
    h = await mount();
    const approval = (id: string) => ({
      run: { id, agentMemberId: "m-scout", status: "approval", requestedBy: "m-other" },
      text: "Deploy?",
      where: "#ops",
    });
    h.fetch.routes["GET /api/approvals"] = json([approval("run-1")]);
    h.push({ type: "approvals.changed" });
    await settle();
    h.fetch.routes["GET /api/approvals"] = json([approval("run-1"), approval("run-2")]);
    h.push({ type: "approvals.changed" });
    h.fetch.routes["GET /api/permissions"] = json([{ id: "p-1", agentMemberId: "m-scout" }]);
    h.push({ type: "permissions.changed" });
    await settle();
    expect(h.delivered.map((n) => n.title)).toEqual([
      "Tomás Berg asks Scout in #ops",
      "Tomás Berg asks Scout in #ops",
      "Scout needs your OK",
    ]);
    expect(h.live.store.list("approvals")).toHaveLength(2);
  });

  it("keeps a list when its refresh fails", async () => {
    h = await mount();
    h.fetch.routes["GET /api/approvals"] = json([
      { run: { id: "r", agentMemberId: "a", status: "approval" } },
    ]);
    await h.live.refreshApprovals(false);
    h.fetch.routes["GET /api/approvals"] = "network-error";
    h.push({ type: "approvals.changed" });
    await settle();
    expect(h.live.store.list("approvals")).toHaveLength(1);
  });

  it("tells of a failed run using its status from before the event", async () => {
    h = await mount();
    const run = {
      id: "run-1",
      agentMemberId: "m-scout",
      requestedBy: "m-me",
      roomId: "r-1",
      status: "running",
    };
    h.push({ type: "run.updated", run });
    h.push({ type: "run.updated", run: { ...run, status: "failed", error: "Out of disk." } });
    h.push({ type: "run.updated", run: { ...run, status: "failed", error: "Again." } });
    await settle();
    expect(h.delivered.map((n) => [n.kind, n.title, n.body])).toEqual([
      ["error", "Scout couldn't finish", "Out of disk."],
    ]);
  });

  it("delivers budget notices", async () => {
    h = await mount();
    h.push({
      type: "usage.notice",
      notice: { agentId: "m-scout", period: "week", level: "reached", onExceed: "pause" },
    });
    expect(h.delivered[0]?.title).toBe("Scout's weekly budget is used up");
  });
});

describe("listener sets", () => {
  it("routes app, accepted and store events, and re-sends block answers as a signal", async () => {
    h = await mount();
    const heard: string[] = [];
    h.live.onAppEvent((e) => heard.push(`app:${e.type}`));
    h.live.onAcceptedEvent((e) => heard.push(`accepted:${e.type}`));
    h.live.onWorkspaceEvent(() => {
      throw new Error("a broken listener");
    });
    h.live.onWorkspaceEvent((e) => {
      // The store already has the event.
      const known = e.type === "member.updated" ? h!.live.store.members.has("m-new") : true;
      heard.push(`workspace:${e.type}:${known}`);
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    for (const type of ["app.changed", "conversation.typing", "block.answer", "todo.updated"]) {
      h.push({ type, x: 1 });
    }
    h.push({ type: "member.updated", member: member({ id: "m-new" }) });
    errors.mockRestore();
    expect(heard).toEqual([
      "app:app.changed",
      "accepted:conversation.typing",
      "workspace:todo.updated:true",
      "workspace:member.updated:true",
    ]);
    expect(h.page.signals).toEqual([
      { name: "pellmora:block-answer", detail: { type: "block.answer", x: 1 } },
    ]);
  });
});

describe("what stays in step", () => {
  it("makes notifications quiet while the viewer's status is 🔕", async () => {
    h = await mount();
    expect(h.quiet).toEqual([null]);
    h.push({
      type: "member.updated",
      member: { ...viewer, status: { emoji: "🔕", expiresAt: "2025-01-01T18:00:00Z" } },
    });
    h.push({
      type: "member.updated",
      member: { ...viewer, status: { emoji: "🔕", expiresAt: null } },
    });
    h.push({ type: "member.updated", member: { ...viewer, status: null } });
    expect(h.quiet).toEqual([null, "2025-01-01T18:00:00Z", "9999-12-31T00:00:00Z", null]);
  });

  it("publishes the renderer's look-ups and the room directory", async () => {
    h = await mount();
    expect(rendererLookups().viewerHandle).toBe("nelka");
    expect(rendererLookups().memberByHandle("@Tomas")?.displayName).toBe("Tomás Berg");
    expect(rendererLookups().room("#Random")?.joined).toBe(false);
    expect(h.live.sync.getMeta().rooms.map((r) => r.name)).toEqual(["design", "general", "random"]);
    h.live.stop();
    expect(rendererLookups().viewerHandle).toBeNull();
  });

  it("sends the viewer's pending agent portraits one at a time while online", async () => {
    const routes = baseRoutes();
    let calls = 0;
    routes["PUT /api/agents/m-scout/portrait"] = () => {
      calls += 1;
      return json({ ...member({ id: "m-scout", kind: "agent" }), photoUrl: "/p.png" });
    };
    writePortraitChoice(portraitScope(SERVER, "w-1"), "m-scout", {
      portraitId: "raven",
      pending: true,
      explicit: true,
    });
    h = await mount(routes, false);
    expect(calls).toBe(0);
    h.sockets.last().connect();
    await settle();
    expect(calls).toBe(1);
    h.page.fire("focus");
    await vi.advanceTimersByTimeAsync(60_000);
    await settle();
    expect(calls).toBe(1);
  });

  it("refuses an empty or too long message before sending", async () => {
    h = await mount();
    await expect(h.live.send("r-1", "   ")).rejects.toThrow("A message is 1 to 4,000 characters.");
    await expect(h.live.send("r-1", "x".repeat(4001))).rejects.toThrow();
    h.fetch.routes["POST /api/rooms/r-1/messages"] = json({});
    await h.live.send("r-1", "  hi  ", "root");
    expect(h.fetch.requests.at(-1)?.body).toEqual({ body: "hi", parentId: "root" });
  });
});
