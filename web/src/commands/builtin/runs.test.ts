// @vitest-environment node
import { ApiError } from "../../lib/api/errors";
import type { Conversation, Message } from "../../lib/api/types";
import { callLog, testContext, testDeps, type Answer } from "../testing";
import type { Outcome, RunnerDeps } from "../types";
import { BUILTINS } from "./index";

/** Runner deps whose server calls are spies; `calls` lists them in order. */
function fakeDeps(
  overrides: {
    conversation?: Partial<Conversation>;
    inThread?: boolean;
    messages?: Message[];
    api?: Record<string, Answer>;
    todos?: boolean;
    standins?: Record<string, Answer>;
    status?: Record<string, unknown> | null;
    canUse?: boolean;
  } = {},
) {
  const log = callLog();
  const { calls, spy, spies } = log;
  const api = {
    updateMe: spy("updateMe"),
    setNotify: spy("setNotify", (_id, body) => body),
    scheduleMessage: spy("scheduleMessage", () => ({ id: "s-1" })),
    cancelScheduled: spy("cancelScheduled"),
    updateRoom: spy("updateRoom", (id, fields) => ({ id, ...(fields as object) })),
    addRoomMembers: spy("addRoomMembers", () => ({ id: "r1" })),
    bringAgentToRoom: spy("bringAgentToRoom", () => ({ id: "r1" })),
    leaveRoom: spy("leaveRoom"),
    pin: spy("pin"),
    unpin: spy("unpin"),
    ...spies(overrides.api),
  };
  const conversation: Conversation = {
    id: "r1",
    kind: "room",
    name: "launch",
    memberIds: ["m-me", "m-nelka"],
    ...overrides.conversation,
  };
  const messages = overrides.messages ?? [];
  const deps = testDeps(log, {
    api,
    commands: {
      server: "https://team.example.com",
      exportLink: spy("exportLink", () => ({
        url: "/exports/r1.md?sig=1",
        messages: 12,
        filename: "launch.md",
      })),
    },
    context: testContext({
      place: conversation.kind === "dm" ? "dm" : "room",
      inThread: !!overrides.inThread,
      roomId: conversation.id,
      threadRootId: overrides.inThread ? "root" : null,
    }),
    conversation,
    me: { id: "m-me", kind: "human", displayName: "Ada", status: overrides.status ?? null },
    member: () => undefined,
    findMessage: (id: string) => messages.find((m) => m.id === id),
    messages: () => messages,
    upsertConversation: (c: unknown) => calls.push(["upsertConversation", c]),
    canUseAgent: () => overrides.canUse ?? true,
    openLink: (url: string) => calls.push(["openLink", url]),
    openSearch: (q: string, roomId: string | null) => calls.push(["openSearch", q, roomId]),
    openSettings: (page: string, detail?: unknown) => calls.push(["openSettings", page, detail]),
    openTodo: (id: string) => calls.push(["openTodo", id]),
    composer: {
      attach: () => calls.push(["attach"]),
      clip: (mode: string) => calls.push(["clip", mode]),
      poll: (draft: unknown) => calls.push(["poll", draft]),
    },
    todos:
      overrides.todos === false
        ? undefined
        : {
            create: spy("todos.create", () => ({ id: "t-1", title: "x", status: "open" })),
            handOff: spy("todos.handOff"),
            onChange: () => () => {},
          },
    standins: overrides.standins
      ? {
          away: spy("away", overrides.standins.away),
          mine: spy("mine", overrides.standins.mine),
          endPeriod: spy("endPeriod", overrides.standins.endPeriod),
        }
      : undefined,
  });
  return { deps, calls, toasts: log.toasts, names: log.names };
}

async function run(name: string, value: unknown, deps: RunnerDeps): Promise<Outcome> {
  const command = BUILTINS.find((c) => c.name === name)!;
  return command.run(value, deps);
}

const message = (fields: Partial<Message> & { id: string }): Message => ({
  roomId: "r1",
  parentId: null,
  kind: "message",
  authorMemberId: "m-nelka",
  body: "",
  createdAt: "2026-10-14T08:00:00Z",
  ...fields,
});

const nelka = { id: "m-nelka", handle: "nelka", name: "Nelka Dev", kind: "human" as const };
const scout = { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" as const };

describe("to-do commands", () => {
  it("make a to-do for a person, due at a time, and offer to open it", async () => {
    const f = fakeDeps();
    const due = { at: new Date(2026, 9, 15, 17), hasTime: true };
    expect(await run("todo", { title: "Review the PR", assignee: nelka, due }, f.deps)).toEqual({
      kind: "done",
    });
    expect(f.calls[0]).toEqual([
      "todos.create",
      {
        title: "Review the PR",
        sourceMessageId: null,
        roomId: "r1",
        dueAt: due.at.toISOString(),
        allDay: false,
        assigneeId: "m-nelka",
      },
    ]);
    expect(f.toasts[0]!.text).toBe("Added “Review the PR” for Nelka Dev, due tomorrow 17:00.");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["openTodo", "t-1"]);
  });

  it("hand an agent's to-do off, due all day at 23:00, reporting to the thread", async () => {
    const f = fakeDeps({
      inThread: true,
      conversation: { memberIds: ["m-me", "a-scout"] },
      messages: [message({ id: "root", body: "Fix   the **login**\n\npage" })],
      api: {},
    });
    const day = new Date(2026, 9, 16);
    await run("todo", { title: "", assignee: scout, due: { at: day, hasTime: false } }, f.deps);
    expect(f.calls[0]![1]).toMatchObject({
      title: "Fix the login page",
      sourceMessageId: "root",
      dueAt: new Date(2026, 9, 16, 23).toISOString(),
      allDay: true,
    });
    expect(f.calls[0]![1]).not.toHaveProperty("assigneeId");
    expect(f.calls[1]).toEqual([
      "todos.handOff",
      "t-1",
      { agentId: "a-scout", report: "thread", finish: "review" },
    ]);
    expect(f.toasts[0]!.text).toBe("Added “Fix the login page” and handed to Scout, due Fri.");
  });

  it.each([
    ["no to-dos", { todos: false }, "To-dos aren't available here."],
    ["an empty title outside a thread", {}, "Write the to-do: /todo Send the invoice Fri"],
  ])("refuse with %s", async (_, overrides, message) => {
    const f = fakeDeps(overrides as Parameters<typeof fakeDeps>[0]);
    expect(await run("todo", { title: "", assignee: null, due: null }, f.deps)).toEqual({
      kind: "error",
      message,
    });
    expect(f.calls).toEqual([]);
  });

  it("refuse an agent not shared, or not in a direct message", async () => {
    const value = { title: "x", assignee: scout, due: null };
    expect(await run("todo", value, fakeDeps({ canUse: false }).deps)).toMatchObject({
      message: "Scout isn't shared with you.",
    });
    const dm = fakeDeps({ conversation: { kind: "dm", memberIds: ["m-me", "m-nelka"] } });
    expect(await run("todo", value, dm.deps)).toMatchObject({
      message: "Scout isn't in this conversation. Bring it in first, so it can read it.",
    });
  });

  it("remind with a to-do, and never an agent", async () => {
    const f = fakeDeps();
    const when = new Date(2026, 9, 14, 12);
    await run("remind", { who: null, at: when, text: "stretch" }, f.deps);
    expect(f.calls[0]).toEqual([
      "todos.create",
      { title: "stretch", remindAt: when.toISOString() },
    ]);
    expect(f.toasts[0]!.text).toBe("I'll remind you today 12:00: “stretch”.");
    await run("remind", { who: nelka, at: when, text: "x".repeat(70) }, f.deps);
    expect(f.toasts[1]!.text).toBe(`Nelka Dev gets a reminder today 12:00: “${"x".repeat(60)}”.`);
    expect(await run("remind", { who: scout, at: when, text: "x" }, f.deps)).toMatchObject({
      message: "Agents don't get reminders. To give Scout work, use /todo … @scout.",
    });
    expect(
      await run("remind", { who: null, at: when, text: "x" }, fakeDeps({ todos: false }).deps),
    ).toMatchObject({ message: "Reminders need to-dos, which aren't available here." });
  });
});

describe("status commands", () => {
  const earlier = { emoji: "🍕", text: "Lunch", expiresAt: null };

  it("set a status and undo back to the earlier one", async () => {
    const f = fakeDeps({ status: earlier });
    const until = { at: new Date(2026, 9, 16), hasTime: false };
    await run("status", { clear: false, emoji: "🤒", text: "Out sick", until }, f.deps);
    expect(f.calls[0]).toEqual([
      "updateMe",
      { status: { emoji: "🤒", text: "Out sick", expiresAt: until.at.toISOString() } },
    ]);
    expect(f.toasts[0]!.text).toBe("Status set until Fri.");
    await f.toasts[0]!.action!.run();
    expect(f.calls[1]).toEqual(["updateMe", { status: earlier }]);
  });

  it("dnd off clears only its own status", async () => {
    const on = fakeDeps({ status: { emoji: "🔕", text: "Do not disturb" } });
    await run("dnd", { off: true }, on.deps);
    expect(on.calls[0]).toEqual(["updateMe", { status: null }]);
    expect(on.toasts[0]!.text).toBe("Do not disturb is off. Notifications are back.");
    expect(on.toasts[0]!.action?.label).toBe("Undo");

    const other = fakeDeps({ status: earlier });
    await run("dnd", { off: true }, other.deps);
    expect(other.calls).toEqual([]);
    expect(other.toasts).toEqual([{ text: "Do not disturb isn't on." }]);
  });

  it("dnd on sets the muted status until the end", async () => {
    const f = fakeDeps();
    const end = new Date(2026, 9, 14, 11);
    await run("dnd", { off: false, at: end }, f.deps);
    expect(f.calls[0]).toEqual([
      "updateMe",
      { status: { emoji: "🔕", text: "Do not disturb", expiresAt: end.toISOString() } },
    ]);
    expect(f.toasts[0]!.text).toBe(
      "Do not disturb until today 11:00: no notifications on any device, phone included.",
    );
  });
});

describe("/away", () => {
  const monday = new Date(2026, 9, 19);
  const value = { at: monday, note: "Back Tuesday" };

  it("with a stand-in period: Undo restores the status and ends the period", async () => {
    const f = fakeDeps({
      status: null,
      standins: { away: () => ({ period: { id: "p-1" } }), mine: () => ({ agentId: "a-si" }) },
    });
    await run("away", value, f.deps);
    expect(f.calls[0]).toEqual(["away", { until: monday.toISOString(), note: "Back Tuesday" }]);
    expect(f.toasts[0]!.text).toBe("Away until Mon. Your stand-in covers for you.");
    await f.toasts[0]!.action!.run();
    expect(f.calls.slice(2)).toEqual([
      ["updateMe", { status: null }],
      ["endPeriod", "a-si", "p-1"],
    ]);
  });

  it.each([
    [
      "a stand-in that is off",
      { agentId: "a-si" },
      "Away until Mon. Your stand-in is switched off, so nobody covers for you.",
      ["openSettings", "agents", { agentId: "a-si" }],
    ],
    [
      "no stand-in",
      { agentId: null },
      "Away until Mon. A stand-in can reply for you while you're away.",
      ["openSettings", "agents", { new: true }],
    ],
  ])("with %s, offers settings", async (_, mine, text, opened) => {
    const f = fakeDeps({ standins: { away: () => ({ period: null }), mine: () => mine } });
    await run("away", value, f.deps);
    expect(f.toasts[0]!.text).toBe(text);
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(opened);
  });

  it("on a server without away times, sets a status instead", async () => {
    const f = fakeDeps({
      standins: {
        away: () => {
          throw new ApiError("Not found", 404);
        },
        mine: () => ({ agentId: null }),
      },
    });
    await run("away", { at: new Date(2026, 9, 16, 17), note: "" }, f.deps);
    expect(f.calls[1]).toEqual([
      "updateMe",
      {
        status: {
          emoji: "🌴",
          text: "Away until Fri 17:00",
          expiresAt: new Date(2026, 9, 16, 17).toISOString(),
        },
      },
    ]);
  });

  it("lets other failures through", async () => {
    const f = fakeDeps({
      standins: {
        away: () => {
          throw new ApiError("Server error", 500);
        },
      },
    });
    await expect(run("away", value, f.deps)).rejects.toThrow("Server error");
    expect(f.names()).not.toContain("updateMe");
  });
});

describe("conversation commands", () => {
  it.each([
    ["mute", null, "all", "off", "Muted #launch.", true],
    ["unmute", null, "off", "mentions", "You'll hear about mentions in #launch.", true],
    ["notify", "all", "all", "all", "You'll hear about every message in #launch.", false],
  ] as const)(
    "/%s sets the level and merges it (%s)",
    async (name, value, before, level, text, undo) => {
      const f = fakeDeps({ conversation: { notify: before } });
      await run(name, value, f.deps);
      expect(f.calls.slice(0, 2)).toEqual([
        ["setNotify", "r1", { notify: level }],
        ["upsertConversation", { notify: level, id: "r1" }],
      ]);
      expect(f.toasts[0]!.text).toBe(text);
      expect(f.toasts[0]!.action?.label).toBe(undo ? "Undo" : undefined);
      if (undo) {
        await f.toasts[0]!.action!.run();
        expect(f.calls[2]).toEqual(["setNotify", "r1", { notify: before }]);
      }
    },
  );

  it("schedules the typed message in the thread; a failed Undo is told", async () => {
    const f = fakeDeps({
      inThread: true,
      api: {
        cancelScheduled: () => {
          throw new Error("It was already sent.");
        },
      },
    });
    const when = new Date(2026, 9, 15, 9);
    await run("schedule", { at: when, body: "2\\*3 **is** six" }, f.deps);
    expect(f.calls[0]).toEqual([
      "scheduleMessage",
      { roomId: "r1", parentId: "root", body: "2\\*3 **is** six", sendAt: when.toISOString() },
    ]);
    expect(f.toasts[0]!.text).toBe("Scheduled for tomorrow 09:00.");
    await f.toasts[0]!.action!.run();
    expect(f.toasts[1]).toEqual({ text: "It was already sent.", tone: "danger" });
  });

  it("renames with Undo to the old name, telling a failed Undo", async () => {
    const f = fakeDeps({
      api: {
        updateRoom: (id, fields) => {
          if ((fields as { name: string }).name === "launch") throw new Error("Name taken.");
          return { id, ...(fields as object) };
        },
      },
    });
    await run("rename", "launch-planning", f.deps);
    expect(f.toasts[0]!.text).toBe("Renamed to #launch-planning.");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["updateRoom", "r1", { name: "launch" }]);
    expect(f.toasts[1]).toEqual({ text: "Name taken.", tone: "danger" });
  });

  it("pins the thread root, else the latest message, never a pinned one twice", async () => {
    const older = message({ id: "m1" });
    const deleted = message({ id: "m3", deleted: true });
    const f = fakeDeps({ messages: [older, message({ id: "m2", kind: "system" }), deleted] });
    await run("pin", null, f.deps);
    expect(f.calls[0]).toEqual(["pin", "m1"]);
    await f.toasts[0]!.action!.run();
    expect(f.calls[1]).toEqual(["unpin", "m1"]);

    const thread = fakeDeps({ inThread: true, messages: [message({ id: "root" }), older] });
    await run("pin", null, thread.deps);
    expect(thread.calls[0]).toEqual(["pin", "root"]);

    expect(await run("pin", null, fakeDeps().deps)).toEqual({
      kind: "error",
      message: "There's no message here to pin yet.",
    });
    const pinned = fakeDeps({ messages: [message({ id: "m1", pinned: true })] });
    expect(await run("pin", null, pinned.deps)).toEqual({
      kind: "error",
      message: "That one's already pinned.",
    });
  });

  it("invites people at once and asks what agents may read", async () => {
    const joren = { id: "m-joren", handle: "joren", name: "Joren Vale", kind: "human" as const };
    const f = fakeDeps({ conversation: { private: true } });
    const outcome = await run("invite", [nelka, joren, scout], f.deps);
    expect(f.calls[0]).toEqual(["addRoomMembers", "r1", { memberIds: ["m-joren"] }]);
    expect(f.toasts[0]!.text).toBe("Added Joren to #launch.");
    expect(outcome).toMatchObject({
      kind: "pick",
      title: "What can Scout read in #launch?",
      note: "Whatever you pick, it sees everything said after it joins.",
      options: [
        { id: "recent", label: "The last 20 messages" },
        { id: "all", label: "Everything said here" },
        { id: "none", label: "Only new messages" },
      ],
    });
    if (outcome.kind !== "pick") return;
    expect(await outcome.choose("none")).toEqual({ kind: "done" });
    expect(f.calls).toContainEqual([
      "bringAgentToRoom",
      "r1",
      { agentId: "a-scout", scope: "none" },
    ]);
    expect(f.toasts.at(-1)!.text).toBe("Brought Scout into #launch.");
  });

  it.each([
    [[nelka], "Nelka Dev is already here."],
    [[nelka, { ...nelka, id: "m-me" }], "They're all here already."],
  ])("invite says when everyone is already in", async (named, text) => {
    const f = fakeDeps();
    await run("invite", named, f.deps);
    expect(f.toasts[0]!.text).toBe(text);
    expect(f.calls).toEqual([]);
  });

  it.each([
    [false, "Leave #launch? You can join it again from Browse rooms."],
    [true, "Leave #launch? It's private: someone in it has to add you back."],
  ])("leave asks first (private %s)", async (isPrivate, text) => {
    const f = fakeDeps({ conversation: { private: isPrivate } });
    const outcome = await run("leave", null, f.deps);
    expect(outcome).toMatchObject({ kind: "confirm", text, action: "Leave" });
    expect(f.calls).toEqual([]);
    if (outcome.kind === "confirm") await outcome.confirm();
    expect(f.calls).toEqual([["leaveRoom", "r1"]]);
    expect(f.toasts[0]!.text).toBe("You left #launch.");
  });

  it("hands /attach, /clip, /poll and /search to the composer and the shell", async () => {
    const f = fakeDeps();
    await run("attach", null, f.deps);
    await run("clip", "video", f.deps);
    await run("poll", { question: "Lunch?", options: ["Pizza"] }, f.deps);
    await run("search", "", f.deps);
    await run("search", "backups", f.deps);
    expect(f.calls).toEqual([
      ["attach"],
      ["clip", "video"],
      ["poll", { question: "Lunch?", options: ["Pizza"] }],
      ["openSearch", "", "r1"],
      ["openSearch", "backups", null],
    ]);
  });
});

describe("/export", () => {
  it.each([
    ["/exports/r1.md?sig=1", "https://team.example.com/exports/r1.md?sig=1"],
    ["https://files.example.com/a.md", "https://files.example.com/a.md"],
    ["http://files.example.com/a.md", "http://files.example.com/a.md"],
    ["javascript:alert(1)", null],
    ["data:text/html,<b>x</b>", null],
    ["file:///etc/passwd", null],
    ["", null],
  ])("opens %j only as a web address", async (url, opened) => {
    const f = fakeDeps();
    (f.deps.commands as unknown as Record<string, unknown>).exportLink = async () => ({
      url,
      messages: 1,
      filename: "launch.md",
    });
    const outcome = await run("export", { scope: null, since: null }, f.deps);
    if (opened) {
      expect(f.calls).toEqual([["openLink", opened]]);
      expect(f.toasts[0]!.text).toBe("Exporting 1 message: your browser downloads launch.md.");
    } else {
      expect(outcome.kind).toBe("error");
      expect(f.calls).toEqual([]);
    }
  });

  it("exports the thread when in one, and refuses a thread outside one", async () => {
    const thread = fakeDeps({ inThread: true });
    const since = new Date(2026, 9, 12);
    await run("export", { scope: null, since }, thread.deps);
    expect(thread.calls[0]).toEqual([
      "exportLink",
      "r1",
      { threadRootId: "root", since: since.toISOString() },
    ]);
    expect(thread.toasts[0]!.text).toBe("Exporting 12 messages: your browser downloads launch.md.");
    expect(await run("export", { scope: "thread", since: null }, fakeDeps().deps)).toEqual({
      kind: "error",
      message: "Open a thread to export it, or use /export room.",
    });
  });
});
