import { applyEvent } from "./events";
import { LiveStore } from "./store";
import { conversation, member, message } from "./testing";
import type { LiveEvent, Message, Run, Viewer, WorkspaceState } from "./types";

const viewer: Viewer = { memberId: "m-me", handle: "nelka" };
const T = (minute: number) => new Date(Date.UTC(2025, 0, 1, 12, minute)).toISOString();

function seeded() {
  const store = new LiveStore(
    { id: "w-1", name: "Atlas" },
    member({ id: "m-me", handle: "nelka" }),
  );
  store.loaded({
    workspace: { id: "w-1", name: "Atlas" },
    members: [
      member({ id: "m-me", handle: "nelka" }),
      member({ id: "m-other", handle: "tomas" }),
      member({
        id: "m-agent",
        kind: "agent",
        agent: { ownerMemberId: "m-me", gatewayId: "g-1" },
      }),
    ],
    conversations: [
      conversation({ id: "r-1", unread: 2, mentions: 1, lastReadAt: T(10), pinCount: 1 }),
      conversation({ id: "d-1", kind: "dm", notify: "all" }),
    ],
    archived: [conversation({ id: "r-old", archivedAt: T(0) })],
    gateways: [{ id: "g-1", name: "Laptop", online: true }],
  });
  const root = message({
    id: "root",
    roomId: "r-1",
    authorMemberId: "m-other",
    createdAt: T(1),
    replyCount: 3,
    replyAuthorIds: ["m-a", "m-b", "m-c"],
  });
  const older = message({ id: "old", roomId: "r-1", body: "hi @nelka", createdAt: T(5) });
  const unreadMention = message({
    id: "new",
    roomId: "r-1",
    body: "look @Nelka, here",
    createdAt: T(20),
  });
  store.setMessages("r-1", [root, older, unreadMention]);
  store.setThread("root", [
    message({ id: "reply-1", roomId: "r-1", parentId: "root", createdAt: T(2) }),
  ]);
  store.setPins("r-1", [
    { messageId: "old", message: older, pinnedBy: "m-other", pinnedAt: T(6) },
    { messageId: "root", message: root, pinnedBy: "m-me", pinnedAt: T(2) },
  ]);
  store.mergeRuns([
    { id: "run-1", agentMemberId: "m-agent", status: "running", roomId: "r-1" },
    { id: "run-2", agentMemberId: "m-agent", status: "queued", roomId: "d-1" },
  ]);
  return store;
}

const ids = (list: readonly Message[] | undefined) => list?.map((m) => m.id);
const conv = (s: WorkspaceState, id: string) => s.conversations.get(id) ?? s.archived.get(id);

interface Case {
  name: string;
  event: LiveEvent;
  reading?: boolean;
  before?: (store: LiveStore) => void;
  check: (s: WorkspaceState, before: WorkspaceState) => void;
}

const cases: Case[] = [
  {
    name: "message.created appends a room message and counts it unread",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "r-1", body: "hey" }),
    },
    check: (s) => {
      expect(ids(s.messages.get("r-1"))).toEqual(["root", "old", "new", "m-9"]);
      expect(conv(s, "r-1")).toMatchObject({ unread: 3, mentions: 1 });
    },
  },
  {
    name: "message.created that mentions the viewer raises both counts",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", body: "ping @NELKA." }),
    },
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 1, mentions: 1 }),
  },
  {
    name: "message.created with someone else's handle or an address is no mention",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", body: "@nelka-dev and mail@nelka" }),
    },
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 1, mentions: 0 }),
  },
  {
    name: "message.created room mention counts unless the conversation is off",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", body: "all", roomMention: true }),
    },
    before: (store) => store.upsertConversation({ id: "r-1", notify: "off" }),
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 1, mentions: 1 }),
  },
  {
    name: "message.created room mention in a conversation that is off: unread only",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", body: "all", roomMention: true }),
    },
    before: (store) => store.upsertConversation({ id: "d-1", notify: "off" }),
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 1, mentions: 0 }),
  },
  {
    name: "message.created by the viewer, or of another kind, raises nothing",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", authorMemberId: "m-me", body: "@nelka" }),
    },
    before: (store) =>
      applyEvent(
        store,
        {
          type: "message.created",
          message: message({ id: "sys", roomId: "d-1", kind: "system", body: "joined" }),
        },
        viewer,
      ),
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 0, mentions: 0 }),
  },
  {
    name: "message.created while reading the active conversation follows lastReadAt",
    event: {
      type: "message.created",
      message: message({ id: "m-9", roomId: "d-1", createdAt: T(30) }),
    },
    reading: true,
    before: (store) => store.setActive("d-1"),
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 0, lastReadAt: T(30) }),
  },
  {
    name: "message.created while reading another conversation still counts",
    event: { type: "message.created", message: message({ id: "m-9", roomId: "d-1" }) },
    reading: true,
    before: (store) => store.setActive("r-1"),
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 1, lastReadAt: null }),
  },
  {
    name: "message.created reply by the viewer: root counts grow, viewer first, no unread",
    event: {
      type: "message.created",
      message: message({
        id: "reply-2",
        roomId: "r-1",
        parentId: "root",
        authorMemberId: "m-me",
        createdAt: T(40),
      }),
    },
    check: (s) => {
      expect(s.messages.get("r-1")?.[0]).toMatchObject({
        replyCount: 4,
        lastReplyAt: T(40),
        replyAuthorIds: ["m-me", "m-a", "m-b"],
      });
      expect(ids(s.replies.get("root"))).toEqual(["reply-1", "reply-2"]);
      expect(conv(s, "r-1")).toMatchObject({ unread: 2, mentions: 1 });
    },
  },
  {
    name: "message.created reply moves a repeat author to the front without duplicating",
    event: {
      type: "message.created",
      message: message({ id: "reply-2", roomId: "r-1", parentId: "root", authorMemberId: "m-c" }),
    },
    check: (s) => {
      expect(s.messages.get("r-1")?.[0]?.replyAuthorIds).toEqual(["m-c", "m-a", "m-b"]);
      expect(conv(s, "r-1")?.unread).toBe(3);
    },
  },
  {
    name: "message.created twice counts once",
    event: { type: "message.created", message: message({ id: "new", roomId: "r-1" }) },
    check: (s) => {
      expect(ids(s.messages.get("r-1"))).toEqual(["root", "old", "new"]);
      expect(conv(s, "r-1")?.unread).toBe(2);
    },
  },
  {
    name: "message.created in a room that is not loaded only counts",
    event: { type: "message.created", message: message({ id: "m-9", roomId: "d-1" }) },
    check: (s) => {
      expect(s.messages.has("d-1")).toBe(false);
      expect(conv(s, "d-1")?.unread).toBe(1);
    },
  },
  {
    name: "message.updated merges into the room's list",
    event: {
      type: "message.updated",
      message: { id: "old", roomId: "r-1", parentId: null, body: "edited", editedAt: T(50) },
    },
    check: (s) =>
      expect(s.messages.get("r-1")?.[1]).toMatchObject({
        body: "edited",
        editedAt: T(50),
        authorMemberId: "m-other",
      }),
  },
  {
    name: "message.updated of a deleted reply or childless root is ignored",
    event: {
      type: "message.updated",
      message: { id: "reply-1", roomId: "r-1", parentId: "root", deleted: true, body: "" },
    },
    before: (store) =>
      applyEvent(
        store,
        {
          type: "message.updated",
          message: { id: "old", roomId: "r-1", parentId: null, deleted: true, body: "" },
        },
        viewer,
      ),
    check: (s, before) => {
      expect(s.messages.get("r-1")).toBe(before.messages.get("r-1"));
      expect(s.replies.get("root")).toBe(before.replies.get("root"));
    },
  },
  {
    name: "message.updated of a deleted root with replies keeps it as a tombstone",
    event: {
      type: "message.updated",
      message: { id: "root", roomId: "r-1", parentId: null, deleted: true, body: "" },
    },
    check: (s) =>
      expect(s.messages.get("r-1")?.[0]).toMatchObject({ deleted: true, replyCount: 3 }),
  },
  {
    name: "message.deleted of an unread mention lowers both counts, the pin and the thread",
    event: {
      type: "message.deleted",
      messageId: "new",
      roomId: "r-1",
      parentId: null,
      authorMemberId: "m-other",
      createdAt: T(20),
    },
    check: (s) => {
      expect(ids(s.messages.get("r-1"))).toEqual(["root", "old"]);
      expect(conv(s, "r-1")).toMatchObject({ unread: 1, mentions: 0 });
    },
  },
  {
    name: "message.deleted older than lastReadAt changes no count and drops only its pin entry",
    event: {
      type: "message.deleted",
      messageId: "old",
      roomId: "r-1",
      parentId: null,
      authorMemberId: "m-other",
      createdAt: T(5),
    },
    check: (s) => {
      expect(ids(s.messages.get("r-1"))).toEqual(["root", "new"]);
      expect(s.pins.get("r-1")?.map((p) => p.messageId)).toEqual(["root"]);
      expect(conv(s, "r-1")).toMatchObject({ unread: 2, mentions: 1 });
    },
  },
  {
    name: "message.deleted of a root drops its thread; the viewer's own never lowers counts",
    event: {
      type: "message.deleted",
      messageId: "root",
      roomId: "r-1",
      parentId: null,
      authorMemberId: "m-me",
      createdAt: T(30),
    },
    check: (s) => {
      expect(s.replies.has("root")).toBe(false);
      expect(conv(s, "r-1")).toMatchObject({ unread: 2, mentions: 1 });
    },
  },
  {
    name: "message.deleted with nothing unread keeps the counts at 0",
    event: {
      type: "message.deleted",
      messageId: "x",
      roomId: "d-1",
      parentId: null,
      authorMemberId: "m-other",
      createdAt: T(59),
    },
    check: (s) => expect(conv(s, "d-1")).toMatchObject({ unread: 0, mentions: 0 }),
  },
  {
    name: "message.deleted of a loaded system message never lowers the counts",
    event: {
      type: "message.deleted",
      messageId: "sys",
      roomId: "r-1",
      parentId: null,
      authorMemberId: null,
      createdAt: T(45),
    },
    before: (store) =>
      applyEvent(
        store,
        {
          type: "message.created",
          message: message({ id: "sys", roomId: "r-1", kind: "system", createdAt: T(45) }),
        },
        viewer,
      ),
    check: (s) => expect(conv(s, "r-1")).toMatchObject({ unread: 2, mentions: 1 }),
  },
  {
    name: "message.deleted of a reply takes it out of its thread",
    event: {
      type: "message.deleted",
      messageId: "reply-1",
      roomId: "r-1",
      parentId: "root",
      authorMemberId: "m-other",
      createdAt: T(2),
    },
    check: (s) => expect(s.replies.get("root")).toEqual([]),
  },
  {
    name: "conversation.updated without the viewer removes it, archived or not",
    event: {
      type: "conversation.updated",
      conversation: { id: "r-old", kind: "room", memberIds: ["m-other"] },
    },
    check: (s) => {
      expect(s.archived.has("r-old")).toBe(false);
      expect(s.conversations.has("r-old")).toBe(false);
    },
  },
  {
    name: "conversation.updated merges over defaults and the old record; observers can't post",
    event: {
      type: "conversation.updated",
      conversation: {
        id: "r-new",
        kind: "room",
        name: "plans",
        memberIds: ["m-me"],
        observerIds: ["m-me"],
        canPost: true,
      },
    },
    check: (s) =>
      expect(s.conversations.get("r-new")).toMatchObject({
        name: "plans",
        unread: 0,
        mentions: 0,
        notify: "mentions",
        notifyChosen: false,
        lastReadAt: null,
        canPost: false,
      }),
  },
  {
    name: "conversation.updated with archivedAt moves it to archived and keeps counts",
    event: {
      type: "conversation.updated",
      conversation: { id: "r-1", kind: "room", memberIds: ["m-me"], archivedAt: T(60) },
    },
    check: (s) => {
      expect(s.conversations.has("r-1")).toBe(false);
      expect(s.archived.get("r-1")).toMatchObject({ unread: 2, canPost: true, archivedAt: T(60) });
    },
  },
  {
    name: "conversation.removed drops its messages, threads, pins, runs and the active mark",
    event: { type: "conversation.removed", conversationId: "r-1" },
    before: (store) => store.setActive("r-1"),
    check: (s) => {
      expect(s.conversations.has("r-1")).toBe(false);
      expect(s.messages.has("r-1")).toBe(false);
      expect(s.complete.has("r-1")).toBe(false);
      expect(s.pins.has("r-1")).toBe(false);
      expect(s.replies.has("root")).toBe(false);
      expect([...s.runs.keys()]).toEqual(["run-2"]);
      expect(s.activeConversationId).toBeNull();
    },
  },
  {
    name: "message.updated of a pinned message refreshes its pin entry's copy",
    event: {
      type: "message.updated",
      message: message({ id: "old", roomId: "r-1", body: "hi again", createdAt: T(5) }),
    },
    check: (s) => {
      expect(s.pins.get("r-1")?.map((p) => [p.messageId, p.message.body, p.pinnedBy])).toEqual([
        ["old", "hi again", "m-other"],
        ["root", "Hello", "m-me"],
      ]);
    },
  },
  {
    name: "pin.changed marks every loaded copy and drops the pin list",
    event: { type: "pin.changed", roomId: "r-1", messageId: "reply-1", pinned: true },
    check: (s) => {
      expect(s.replies.get("root")?.[0]?.pinned).toBe(true);
      expect(s.pins.has("r-1")).toBe(false);
      expect(conv(s, "r-1")?.pinCount).toBe(2);
    },
  },
  {
    name: "pin.changed unpinning never takes pinCount below 0",
    event: { type: "pin.changed", roomId: "d-1", messageId: "x", pinned: false },
    check: (s) => expect(conv(s, "d-1")?.pinCount).toBe(0),
  },
  {
    name: "run.updated replaces the whole record",
    event: {
      type: "run.updated",
      run: { id: "run-1", agentMemberId: "m-agent", status: "succeeded" },
    },
    check: (s) =>
      expect(s.runs.get("run-1")).toEqual({
        id: "run-1",
        agentMemberId: "m-agent",
        status: "succeeded",
      }),
  },
  {
    name: "member.updated upserts by id",
    event: { type: "member.updated", member: member({ id: "m-new", displayName: "Ada" }) },
    check: (s) => expect(s.members.get("m-new")?.displayName).toBe("Ada"),
  },
  {
    name: "member.removed drops by id",
    event: { type: "member.removed", memberId: "m-other" },
    check: (s) => expect(s.members.has("m-other")).toBe(false),
  },
  {
    name: "gateway.updated upserts by id",
    event: { type: "gateway.updated", gateway: { id: "g-2", name: "Server", online: false } },
    check: (s) => expect(s.gateways.get("g-2")?.name).toBe("Server"),
  },
  {
    name: "gateway.removed drops it and clears it from the agents that ran there",
    event: { type: "gateway.removed", gatewayId: "g-1" },
    check: (s) => {
      expect(s.gateways.has("g-1")).toBe(false);
      expect(s.members.get("m-agent")?.agent).toEqual({ ownerMemberId: "m-me", gatewayId: null });
    },
  },
  {
    name: "workspace.updated replaces the record",
    event: { type: "workspace.updated", workspace: { id: "w-1", name: "Atlas Two" } },
    check: (s) => expect(s.workspace).toEqual({ id: "w-1", name: "Atlas Two" }),
  },
];

describe("live store events", () => {
  it.each(cases)("$name", ({ event, reading, before, check }) => {
    const store = seeded();
    before?.(store);
    const prior = store.getState();
    applyEvent(store, event, viewer, reading ?? false);
    check(store.getState(), prior);
  });

  it.each(["approvals.changed", "usage.changed", "todo.updated", "file.changed", "something.new"])(
    "%s leaves the store as it was",
    (type) => {
      const store = seeded();
      const prior = store.getState();
      applyEvent(store, { type, message: message({ roomId: "r-1" }) }, viewer);
      expect(store.getState()).toBe(prior);
    },
  );

  it("ignores events whose payload is missing", () => {
    const store = seeded();
    const prior = store.getState();
    for (const type of ["message.created", "conversation.updated", "run.updated", "pin.changed"]) {
      applyEvent(store, { type }, viewer);
    }
    expect(store.getState()).toBe(prior);
  });

  it("hands out snapshots that later events never change", () => {
    const store = seeded();
    const before = store.getState();
    const room = before.messages.get("r-1");
    applyEvent(store, { type: "message.created", message: message({ roomId: "r-1" }) }, viewer);
    expect(room).toHaveLength(3);
    expect(store.getState().messages.get("r-1")).toHaveLength(4);
    // Untouched collections keep their identity, so selectors on them don't re-render.
    expect(store.getState().members).toBe(before.members);
    expect(store.getState().runs).toBe(before.runs);
  });

  it("tells only the watchers of the room that changed", () => {
    const store = seeded();
    store.setMessages("d-1", []);
    const heard: string[] = [];
    store.subscribeRoom("r-1", () => heard.push("r-1"));
    store.subscribeRoom("d-1", () => heard.push("d-1"));
    store.subscribeThread("root", () => heard.push("thread"));
    applyEvent(store, { type: "message.created", message: message({ roomId: "d-1" }) }, viewer);
    expect(heard).toEqual(["d-1"]);
    applyEvent(
      store,
      { type: "message.created", message: message({ roomId: "r-1", parentId: "root" }) },
      viewer,
    );
    expect(heard).toEqual(["d-1", "r-1", "thread"]);
  });
});

describe("live store actions", () => {
  it("marks a room complete when fewer than 60 messages came back", () => {
    const store = new LiveStore();
    const page = (n: number) => Array.from({ length: n }, () => message({ roomId: "r" }));
    store.setMessages("r", page(60));
    expect(store.getState().complete.get("r")).toBe(false);
    store.prependMessages("r", page(59));
    expect(store.getState().complete.get("r")).toBe(true);
    expect(store.getState().messages.get("r")).toHaveLength(119);
  });

  it("puts older messages in front, skipping ones already loaded", () => {
    const store = new LiveStore();
    const [a, b, c] = [1, 2, 3].map((n) => message({ id: `x${n}`, roomId: "r" })) as Message[];
    store.setMessages("r", [b!, c!]);
    store.prependMessages("r", [a!, b!]);
    expect(ids(store.getState().messages.get("r"))).toEqual(["x1", "x2", "x3"]);
  });

  it("does nothing for older messages of a room that isn't loaded", () => {
    const store = new LiveStore();
    const prior = store.getState();
    store.prependMessages("r", [message({ roomId: "r" })]);
    expect(store.getState()).toBe(prior);
  });

  it("merges a thread's root into its loaded room", () => {
    const store = seeded();
    const root = { ...store.roomList("r-1")!.get("root")!, replyCount: 7 };
    store.setThread("root", [], root);
    expect(store.getState().messages.get("r-1")?.[0]?.replyCount).toBe(7);
    expect(store.getState().replies.get("root")).toEqual([]);
  });

  it("reading clears the counts, and does nothing when there is nothing to clear", () => {
    const store = seeded();
    store.markReadLocally("r-1", T(55));
    expect(store.getState().conversations.get("r-1")).toMatchObject({
      unread: 0,
      mentions: 0,
      lastReadAt: T(55),
    });
    const prior = store.getState();
    store.markReadLocally("r-1", T(56));
    expect(store.getState()).toBe(prior);
  });

  it("normalises conversations and keeps each in one map", () => {
    const store = new LiveStore();
    store.upsertConversation({ id: "c", kind: "room" } as never);
    expect(store.getState().conversations.get("c")).toMatchObject({
      canPost: true,
      observerIds: [],
    });
    store.upsertConversation({ id: "c", archivedAt: T(1) });
    expect(store.getState().conversations.has("c")).toBe(false);
    expect(store.getState().archived.get("c")?.kind).toBe("room");
  });

  it("merges runs by id", () => {
    const store = seeded();
    const run: Run = { id: "run-3", agentMemberId: "m-agent", status: "queued" };
    store.mergeRuns([run, { ...run, id: "run-1", status: "failed" }]);
    expect([...store.getState().runs.values()].map((r) => [r.id, r.status])).toEqual([
      ["run-1", "failed"],
      ["run-2", "queued"],
      ["run-3", "queued"],
    ]);
  });
});
