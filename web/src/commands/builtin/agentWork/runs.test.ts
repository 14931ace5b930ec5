// @vitest-environment node
import type { Member, Message, Run } from "../../../lib/live";
import { callLog, testContext, testDeps, TEST_NOW as NOW, type Answer } from "../../testing";
import type { CommandContext, CommandPlace, EnvMember, Outcome, RunnerDeps } from "../../types";
import { AGENT_WORK_COMMANDS } from "../agentWork";
import { PLAN_FIRST } from "./handOff";

const agentMember = (id: string, name: string, agent: Record<string, unknown> = {}): Member => ({
  id,
  kind: "agent",
  displayName: name,
  handle: name.toLowerCase(),
  agent: { ownerMemberId: "m-me", ...agent },
});

const MEMBERS: Member[] = [
  { id: "m-me", kind: "human", displayName: "Ada Quist", handle: "ada" },
  { id: "m-nelka", kind: "human", displayName: "Nelka Dev", handle: "nelka" },
  { id: "m-tomas", kind: "human", displayName: "Tomás Ruiz", handle: "tomas" },
  agentMember("a-scout", "Scout"),
  agentMember("a-ops", "Ops"),
  agentMember("a-hollin", "Hollin reporter", { ownerMemberId: "m-nelka", job: "status_reporter" }),
  agentMember("a-atlas", "Atlas reporter", { ownerMemberId: "m-nelka", job: "status_reporter" }),
  agentMember("a-quiet", "Quiet reporter", { ownerMemberId: "m-nelka", job: "status_reporter" }),
  agentMember("a-helper", "Nelka's helper", { ownerMemberId: "m-nelka" }),
];

const scout: EnvMember = { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" };
const ops: EnvMember = { id: "a-ops", handle: "ops", name: "Ops", kind: "agent" };
const nelka: EnvMember = { id: "m-nelka", handle: "nelka", name: "Nelka Dev", kind: "human" };

/** Runner deps whose server calls are spies; `calls` lists them in order. */
function fakeDeps(
  over: {
    place?: CommandPlace;
    context?: Partial<CommandContext>;
    memberIds?: string[];
    messages?: Message[];
    api?: Record<string, Answer>;
    todos?: Record<string, Answer> | false;
    canUse?: boolean;
  } = {},
) {
  const log = callLog();
  const { calls, spies } = log;
  const messages = over.messages ?? [];
  const place = over.place ?? "room";
  const deps = testDeps(log, {
    api: spies({
      call: () => [],
      agentChat: (agentId) => ({ id: `chat-${String(agentId)}`, kind: "agent" }),
      postMessage: () => ({ id: "m-new" }),
      cancelRun: () => ({}),
      retryRun: () => ({}),
      approveRun: () => ({}),
      declineRun: () => ({}),
      decidePermission: () => ({}),
      ...over.api,
    }),
    commands: spies({ review: () => ({}) }),
    context: testContext({ place, roomId: "r1", ...over.context }),
    conversation: {
      id: "r1",
      kind: place === "room" ? "room" : place === "agent" ? "agent" : "dm",
      name: "launch",
      memberIds: over.memberIds ?? ["m-me", "m-nelka", "a-scout"],
    },
    me: MEMBERS[0],
    member: (id: string | null | undefined) => MEMBERS.find((m) => m.id === id),
    allMembers: () => MEMBERS,
    findMessage: (id: string) => messages.find((m) => m.id === id),
    messages: () => messages,
    upsertConversation: (c: unknown) => calls.push(["upsertConversation", c]),
    canUseAgent: () => over.canUse ?? true,
    openConversation: (id: string) => calls.push(["openConversation", id]),
    openTodo: (id: string) => calls.push(["openTodo", id]),
    todos:
      over.todos === false
        ? undefined
        : spies(
            {
              create: (fields) => ({ id: "t-1", status: "open", ...(fields as object) }),
              handOff: () => ({}),
              update: (id) => ({ id, title: "x", status: "open" }),
              list: () => [],
              ...over.todos,
            },
            "todos.",
          ),
  });
  return { deps, calls, toasts: log.toasts, names: log.names };
}

const run = (name: keyof typeof AGENT_WORK_COMMANDS, value: unknown, deps: RunnerDeps) =>
  AGENT_WORK_COMMANDS[name]!.run(value, deps);

function picked(outcome: Outcome) {
  if (outcome.kind !== "pick") throw new Error(`not a choice: ${JSON.stringify(outcome)}`);
  return outcome;
}

const message = (fields: Partial<Message> & { id: string }): Message => ({
  roomId: "r1",
  parentId: null,
  kind: "message",
  authorMemberId: "m-nelka",
  body: "",
  createdAt: "2026-10-14T08:00:00Z",
  observerIds: [],
  ...fields,
});

describe("/handoff", () => {
  it("hands the latest message off with the note as title, reporting in the thread", async () => {
    const f = fakeDeps({
      messages: [
        message({ id: "m1", body: "older" }),
        message({ id: "m2", body: "The **health** check fails" }),
        message({ id: "m3", kind: "system" }),
      ],
    });
    expect(await run("handoff", { agent: scout, note: "fix it" }, f.deps)).toEqual({
      kind: "done",
    });
    expect(f.calls.slice(0, 2)).toEqual([
      ["todos.create", { title: "fix it", sourceMessageId: "m2" }],
      [
        "todos.handOff",
        "t-1",
        { agentId: "a-scout", instructions: "fix it", report: "thread", finish: "review" },
      ],
    ]);
    expect(f.toasts[0]!.text).toBe("Handed to Scout as a to-do. It reports back in the thread.");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["openTodo", "t-1"]);
  });

  it.each([
    [
      "the thread root's excerpt, cut to 120",
      true,
      [message({ id: "root", body: `# ${"a".repeat(130)}` })],
      "a".repeat(120),
      "root",
      "thread",
    ],
    ["“Pick up {title}” with nothing to take", false, [], "Pick up #launch", null, "chat"],
  ])("without a note takes %s", async (_, inThread, messages, title, sourceMessageId, report) => {
    const f = fakeDeps({
      messages,
      context: { inThread, threadRootId: inThread ? "root" : null },
      todos: { create: () => ({ id: "t-1", status: "open", visibility: "project" }) },
    });
    await run("handoff", { agent: scout, note: "" }, f.deps);
    expect(f.calls[0]).toEqual(["todos.create", { title, sourceMessageId }]);
    expect(f.calls[1]![2]).toEqual({ agentId: "a-scout", report, finish: "review" });
    const where = report === "thread" ? "in the thread" : "in your private chat";
    expect(f.toasts[0]!.text).toBe(
      `Handed to Scout as a to-do. It reports back ${where}. Everyone in its project can see it.`,
    );
  });

  it.each([
    [
      "no to-dos",
      { todos: false as const },
      "Handing off needs to-dos, which aren't available here.",
    ],
    ["an agent not shared", { canUse: false }, "Scout isn't shared with you."],
    [
      "a direct message without the agent",
      { place: "dm" as const, memberIds: ["m-me", "m-nelka"] },
      "Scout isn't in this conversation. Bring it in first, so it can read it.",
    ],
  ])("refuses with %s", async (_, over, text) => {
    const f = fakeDeps(over);
    expect(await run("handoff", { agent: scout, note: "x" }, f.deps)).toEqual({
      kind: "error",
      message: text,
    });
    expect(f.calls).toEqual([]);
  });
});

describe("/plan", () => {
  it("keeps a long task in the notes and asks for a plan first", async () => {
    const task = "t".repeat(250);
    const f = fakeDeps({ context: { inThread: true, threadRootId: "root" } });
    await run("plan", { agent: scout, task }, f.deps);
    expect(f.calls[0]).toEqual([
      "todos.create",
      { title: "t".repeat(200), notes: task, sourceMessageId: "root" },
    ]);
    expect(f.calls[1]).toEqual([
      "todos.handOff",
      "t-1",
      { agentId: "a-scout", instructions: PLAN_FIRST, report: "thread", finish: "review" },
    ]);
    expect(f.toasts[0]!.text).toBe(
      "Scout is drafting a plan. You approve it in To-dos before anything starts.",
    );
  });

  it("outside a thread has no source and reports in the private chat", async () => {
    const f = fakeDeps({ messages: [message({ id: "m1", body: "not the source" })] });
    await run("plan", { agent: scout, task: "add rate limits" }, f.deps);
    expect(f.calls[0]).toEqual([
      "todos.create",
      { title: "add rate limits", sourceMessageId: null },
    ]);
    expect(f.calls[1]![2]).toMatchObject({ report: "chat" });
  });

  it("needs to-dos", async () => {
    const f = fakeDeps({ todos: false });
    expect(await run("plan", { agent: scout, task: "x" }, f.deps)).toEqual({
      kind: "error",
      message: "Plans need to-dos, which aren't available here.",
    });
  });
});

describe("/status-of", () => {
  const reporters = [
    { agentId: "a-hollin", enabled: true, canAsk: true },
    { agentId: "a-atlas", enabled: true, canAsk: true },
    { agentId: "a-quiet", enabled: false, canAsk: true },
    { agentId: "a-helper", enabled: true, canAsk: true },
  ];

  it.each([
    ["the reporter whose name has the project", "ATLAS", "a-atlas", "How is ATLAS going?"],
    ["the first when none has it", "billing", "a-hollin", "How is billing going?"],
    [
      "the first, about their work, without a project",
      "",
      "a-hollin",
      "What's the latest on Nelka's work?",
    ],
  ])("asks %s, in the private chat", async (_, project, agentId, body) => {
    const f = fakeDeps({ api: { call: () => reporters } });
    await run("status-of", { person: nelka, project }, f.deps);
    expect(f.calls[0]).toEqual(["call", "GET", "/api/status-reporters"]);
    expect(f.calls).toContainEqual(["agentChat", agentId]);
    expect(f.calls).toContainEqual(["postMessage", `chat-${agentId}`, { body }]);
    const name = agentId === "a-atlas" ? "Atlas reporter" : "Hollin reporter";
    expect(f.toasts[0]!.text).toBe(`Asked ${name}. It answers in your private chat with it.`);
    expect(f.toasts[0]!.action!.label).toBe("Open chat");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["openConversation", `chat-${agentId}`]);
  });

  it("says so when no reporter of theirs may be asked (disabled, not askable, not a reporter)", async () => {
    const f = fakeDeps({
      api: {
        call: () => [
          { agentId: "a-hollin", enabled: true, canAsk: false },
          { agentId: "a-quiet", enabled: false, canAsk: true },
          { agentId: "a-helper", enabled: true, canAsk: true },
        ],
      },
    });
    expect(await run("status-of", { person: nelka, project: "" }, f.deps)).toEqual({
      kind: "error",
      message:
        "Nelka Dev has no status reporter you can ask. Ask them directly, or ask them to set one up.",
    });
    expect(f.names()).toEqual(["call"]);
  });
});

const running = (id: string, agentMemberId: string): Run =>
  ({ id, agentMemberId, status: "running", roomId: "r1" }) as Run;

describe("/stop", () => {
  const runs = [
    running("run-1", "a-scout"),
    running("run-2", "a-ops"),
    running("run-3", "a-scout"),
  ];

  it("stops every agent here, and Retry starts them all again", async () => {
    const f = fakeDeps({ context: { running: runs } });
    await run("stop", null, f.deps);
    expect(f.calls).toEqual([
      ["cancelRun", "run-1"],
      ["cancelRun", "run-2"],
      ["cancelRun", "run-3"],
    ]);
    expect(f.toasts[0]!.text).toBe("Stopped Scout and Ops.");
    expect(f.toasts[0]!.action!.label).toBe("Retry");
    await f.toasts[0]!.action!.run();
    expect(f.names().slice(3)).toEqual(["retryRun", "retryRun", "retryRun"]);
  });

  it("stops only the named agent; a failed Retry is told", async () => {
    const f = fakeDeps({
      context: { running: runs },
      api: {
        retryRun: () => {
          throw new Error("Scout's computer is offline.");
        },
      },
    });
    await run("stop", ops, f.deps);
    expect(f.calls).toEqual([["cancelRun", "run-2"]]);
    expect(f.toasts[0]!.text).toBe("Stopped Ops.");
    await f.toasts[0]!.action!.run();
    expect(f.toasts[1]).toEqual({ text: "Scout's computer is offline.", tone: "danger" });
  });

  it.each([
    [ops, [running("run-1", "a-scout")], "Ops isn't working here."],
    [null, [], "No agent isn't working here."],
  ])("says who isn't working here", async (agent, here, text) => {
    const f = fakeDeps({ context: { running: here } });
    expect(await run("stop", agent, f.deps)).toEqual({ kind: "error", message: text });
    expect(f.calls).toEqual([]);
  });

  it("is offered only while a run is going here", () => {
    const available = AGENT_WORK_COMMANDS.stop!.available!;
    expect(available(testContext())).toBe(false);
    expect(available(testContext({ running: runs }))).toBe(true);
  });
});

describe("/approve and /decline", () => {
  const approval = {
    run: {
      id: "run-9",
      agentMemberId: "a-scout",
      status: "approval",
      roomId: "r1",
      requestedBy: "m-tomas",
      threadRootId: "m-ask",
    },
    text: `Deploy **staging** ${"now ".repeat(30)}`,
  };
  const permission = {
    id: "perm-1",
    agentMemberId: "a-ops",
    roomId: "r1",
    summary: "Run `npm publish`",
    status: "pending",
  };

  it("acts at once on the one thing waiting", async () => {
    const f = fakeDeps({ context: { decisions: [approval] } });
    expect(await run("approve", null, f.deps)).toEqual({ kind: "done" });
    expect(f.calls).toEqual([["approveRun", "run-9", {}]]);
    expect(f.toasts[0]!.text).toBe("Approved Scout's request.");
  });

  it("with two waiting, asks which; each reads who asks and what", async () => {
    const f = fakeDeps({ context: { decisions: [approval, permission] } });
    const pick = picked(await run("approve", null, f.deps));
    expect(pick.title).toBe("Approve which?");
    expect(f.calls).toEqual([]);
    expect(pick.options).toEqual([
      {
        id: "run:run-9",
        label: `Scout: ${`Deploy staging ${"now ".repeat(30)}`.trim().slice(0, 80)}`,
        detail: "Asked by Tomás Ruiz",
        agent: true,
      },
      {
        id: "permission:perm-1",
        label: "Ops: Run `npm publish`",
        detail: "A step it wants to take",
        agent: true,
      },
    ]);
    await pick.choose("permission:perm-1");
    expect(f.calls).toEqual([["decidePermission", "perm-1", { decision: "allow" }]]);
    expect(f.toasts[0]!.text).toBe("Approved Ops's request.");
  });

  it("declines a permission as deny, after choosing", async () => {
    const f = fakeDeps({ context: { decisions: [approval, permission] } });
    const pick = picked(await run("decline", "", f.deps));
    expect(pick.title).toBe("Decline which?");
    await pick.choose("permission:perm-1");
    expect(f.calls).toEqual([["decidePermission", "perm-1", { decision: "deny" }]]);
    expect(f.toasts[0]!.text).toBe("Declined Ops's request.");
  });

  it.each([
    ["in the run's thread", "room" as const, "m-ask"],
    ["in the conversation of an agent chat", "agent" as const, null],
  ])("declining with a reason posts it %s", async (_, place, parentId) => {
    const f = fakeDeps({ place, context: { decisions: [approval] } });
    await run("decline", "not before the release", f.deps);
    expect(f.calls).toEqual([
      ["declineRun", "run-9", {}],
      ["postMessage", "r1", { body: "Declined: not before the release", parentId }],
    ]);
    expect(f.toasts[0]!.text).toBe("Declined Scout's request.");
  });

  it("declining without a reason posts nothing", async () => {
    const f = fakeDeps({ context: { decisions: [approval] } });
    await run("decline", "", f.deps);
    expect(f.names()).toEqual(["declineRun"]);
  });
});

describe("/review", () => {
  it.each([
    ["#42", "PR 42"],
    ["42", "PR 42"],
    ["feature/login", "feature/login"],
    ["", "the current changes"],
  ])("previews “%s” as %s, and asks on confirm", async (target, subject) => {
    const f = fakeDeps({ context: { inThread: true, threadRootId: "root" } });
    const outcome = await run("review", { agent: scout, target }, f.deps);
    if (outcome.kind !== "preview") throw new Error("not a preview");
    expect(outcome).toMatchObject({
      where: "this thread",
      body: `@scout /review ${target}`.trimEnd(),
      note: `Scout reviews ${subject} on its computer, read-only, and posts its findings in the thread.`,
      action: "Ask for review",
    });
    expect(f.calls).toEqual([]);
    expect(await outcome.confirm()).toEqual({ kind: "done" });
    expect(f.calls).toEqual([
      ["review", { roomId: "r1", parentId: "root", agentId: "a-scout", target }],
    ]);
  });

  it("in an agent chat the body names no agent and posts in the conversation", async () => {
    const f = fakeDeps({ place: "agent" });
    const outcome = await run("review", { agent: scout, target: "main" }, f.deps);
    expect(outcome).toMatchObject({ kind: "preview", where: "#launch", body: "/review main" });
  });
});

describe("/every", () => {
  const job = (id: string, title: string, fields: Record<string, unknown> = {}) => ({
    id,
    title,
    status: "open",
    recurrence: { freq: "weekly", weekdays: [1, 3, 5] },
    autoStart: true,
    agent: { memberId: "a-ops" },
    ...fields,
  });
  const jobs = [
    job("todo-1", "check staging"),
    job("todo-2", "sum up last week's PRs", {
      recurrence: { freq: "daily" },
      agentId: "a-scout",
      agent: null,
    }),
    job("todo-3", "check staging logs", { status: "done" }),
    job("todo-4", "check the backups", { autoStart: false }),
    job("todo-5", "check the certs", { recurrence: null }),
    job("todo-6", "a to-do of mine", { agent: null }),
    job("todo-7", "check the queue", { agent: { memberId: "a-scout" } }),
  ];

  it("makes a repeating to-do that starts its agent when due", async () => {
    const at = new Date(2026, 9, 16, 8, 30);
    const recurrence = { freq: "weekly", weekdays: [1, 3, 5] };
    const f = fakeDeps();
    await run(
      "every",
      { kind: "create", agent: ops, task: "check staging", recurrence, at },
      f.deps,
    );
    expect(f.calls.slice(0, 2)).toEqual([
      [
        "todos.create",
        {
          title: "check staging",
          dueAt: at.toISOString(),
          allDay: false,
          recurrence,
          autoStart: true,
        },
      ],
      ["todos.handOff", "t-1", { agentId: "a-ops", report: "chat", finish: "close", start: "due" }],
    ]);
    expect(f.toasts[0]!.text).toBe(
      "Ops will do it every Monday, Wednesday, Friday at 08:30, starting Fri. It reports in your private chat.",
    );
    expect(f.toasts[0]!.action!.label).toBe("Open");
  });

  it("keeps a long task in the notes", async () => {
    const task = "y".repeat(300);
    const f = fakeDeps();
    const value = { kind: "create", agent: ops, task, recurrence: { freq: "daily" }, at: NOW };
    await run("every", value, f.deps);
    expect(f.calls[0]![1]).toMatchObject({ title: "y".repeat(200), notes: task });
  });

  it("lists the open recurring jobs that start an agent, and opens the chosen one", async () => {
    const f = fakeDeps({ todos: { list: () => jobs } });
    const pick = picked(await run("every", { kind: "list" }, f.deps));
    expect(pick).toMatchObject({
      title: "Your recurring jobs",
      note: "Open one in To-dos, or stop it with /every stop and its name.",
      options: [
        { id: "todo-1", label: "Ops: check staging", detail: "every Monday, Wednesday, Friday" },
        { id: "todo-2", label: "Scout: sum up last week's PRs", detail: "every day" },
        { id: "todo-7", label: "Scout: check the queue" },
      ],
    });
    await pick.choose("todo-2");
    expect(f.calls.at(-1)).toEqual(["openTodo", "todo-2"]);
  });

  it("says there are none yet", async () => {
    const f = fakeDeps({ todos: { list: () => jobs.slice(2, 6) } });
    expect(await run("every", { kind: "list" }, f.deps)).toEqual({
      kind: "error",
      message: "No recurring jobs yet. /every monday 9am @scout sum up last week's PRs",
    });
  });

  it("stops the one job that matches, and Undo brings its schedule back", async () => {
    const f = fakeDeps({ todos: { list: () => jobs } });
    await run("every", { kind: "stop", words: "SUM UP" }, f.deps);
    expect(f.calls.at(-1)).toEqual([
      "todos.update",
      "todo-2",
      { recurrence: null, autoStart: false },
    ]);
    expect(f.toasts[0]!.text).toBe("Stopped “sum up last week's PRs”.");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual([
      "todos.update",
      "todo-2",
      { recurrence: { freq: "daily" }, autoStart: true },
    ]);
  });

  it("matches an id by its start, and asks which when several match", async () => {
    const f = fakeDeps({ todos: { list: () => jobs } });
    await run("every", { kind: "stop", words: "todo-1" }, f.deps);
    expect(f.calls.at(-1)).toEqual([
      "todos.update",
      "todo-1",
      { recurrence: null, autoStart: false },
    ]);

    const g = fakeDeps({ todos: { list: () => jobs } });
    const pick = picked(await run("every", { kind: "stop", words: "check" }, g.deps));
    expect(pick.title).toBe("Stop which?");
    // The done, manual and one-off to-dos aren't jobs.
    expect(pick.options.map((o) => o.id)).toEqual(["todo-1", "todo-7"]);
    await pick.choose("todo-7");
    expect(g.calls.at(-1)).toEqual([
      "todos.update",
      "todo-7",
      { recurrence: null, autoStart: false },
    ]);
  });

  it("with no words offers every job, even a single one", async () => {
    const f = fakeDeps({ todos: { list: () => jobs.slice(0, 1) } });
    const pick = picked(await run("every", { kind: "stop", words: "" }, f.deps));
    expect(pick.options.map((o) => o.id)).toEqual(["todo-1"]);
    expect(f.names()).toEqual(["todos.list"]);
  });

  it("says when nothing matches, and needs to-dos", async () => {
    const f = fakeDeps({ todos: { list: () => jobs } });
    expect(await run("every", { kind: "stop", words: "deploy" }, f.deps)).toEqual({
      kind: "error",
      message: "No recurring job matches “deploy”. /every list shows them.",
    });
    const g = fakeDeps({ todos: false });
    expect(await run("every", { kind: "list" }, g.deps)).toEqual({
      kind: "error",
      message: "Recurring jobs need to-dos, which aren't available here.",
    });
  });
});
