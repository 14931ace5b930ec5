// @vitest-environment node
import { ApiError } from "../../../lib/api/errors";
import type { Conversation, Member, Message } from "../../../lib/api/types";
import { callLog, testContext, testDeps, type Answer } from "../../testing";
import type { CommandContext, CommandRecord, Outcome, RunnerDeps } from "../../types";
import { AGENT_CHAT_COMMANDS } from "../agentChat";

const agentMember = (id: string, name: string, fields: Partial<Member> = {}): Member => ({
  id,
  kind: "agent",
  displayName: name,
  handle: name.toLowerCase(),
  agent: { ownerMemberId: "m-me" },
  ...fields,
});

const scoutMember = agentMember("a-scout", "Scout");
const MEMBERS: Member[] = [
  { id: "m-me", kind: "human", displayName: "Ada", handle: "ada" },
  { id: "m-nelka", kind: "human", displayName: "Nelka", handle: "nelka" },
  scoutMember,
  agentMember("a-quill", "Quill"),
  agentMember("a-hidden", "Hidden", { hidden: true }),
  agentMember("a-standin", "Stand-in", { agent: { ownerMemberId: "m-me", job: "stand_in" } }),
  agentMember("a-private", "Private"),
];

/** Runner deps whose server calls are spies; `calls` lists them in order. */
function fakeDeps(
  over: {
    conversation?: Partial<Conversation>;
    context?: Partial<CommandContext>;
    inThread?: boolean;
    messages?: Message[];
    replies?: Message[];
    api?: Record<string, Answer>;
    commands?: Record<string, Answer>;
    manages?: boolean;
    lastReadAt?: string | null;
    openPast?: boolean;
  } = {},
) {
  const log = callLog();
  const { calls, spy, spies } = log;
  const conversation: Conversation = {
    id: "r1",
    kind: "room",
    name: "launch",
    memberIds: ["m-me", "m-nelka"],
    ...over.conversation,
  };
  const messages = over.messages ?? [];
  const replies = over.replies ?? [];
  const members = new Map(MEMBERS.map((m) => [m.id, m]));
  const deps = testDeps(log, {
    api: { call: spy("call", () => ({ id: "g-1" })), ...spies(over.api) },
    commands: {
      server: "https://team.example.com",
      workspaceId: "w1",
      catalog: spy("catalog", () => ({})),
      ...spies(over.commands),
    },
    context: testContext({
      place: conversation.kind === "dm" ? "dm" : conversation.kind === "agent" ? "agent" : "room",
      inThread: !!over.inThread,
      roomId: conversation.id,
      threadRootId: over.inThread ? "root" : null,
      ...over.context,
    }),
    conversation,
    me: members.get("m-me"),
    member: (id: string | null | undefined) => (id ? members.get(id) : undefined),
    findMessage: (id: string) => [...messages, ...replies].find((m) => m.id === id),
    messages: () => messages,
    replies: (rootId: string) => (rootId === "root" ? replies : []),
    canUseAgent: (id: string) => id !== "a-private",
    canManageAgent: () => over.manages ?? true,
    allMembers: () => MEMBERS,
    hasFeature: () => true,
    lastReadAt: over.lastReadAt ?? null,
    openConversation: (id: string) => calls.push(["openConversation", id]),
    openPastConversations: over.openPast ? () => calls.push(["openPast"]) : undefined,
  });
  return { deps, calls, toasts: log.toasts, names: log.names };
}

const commandOf = (name: string) => (AGENT_CHAT_COMMANDS as Record<string, CommandRecord>)[name]!;

const run = (name: string, value: unknown, deps: RunnerDeps) =>
  Promise.resolve(commandOf(name).run(value, deps));

const message = (fields: Partial<Message> & { id: string }): Message => ({
  roomId: "r1",
  parentId: null,
  kind: "message",
  authorMemberId: "m-nelka",
  body: "",
  createdAt: "2026-10-14T08:00:00Z",
  ...fields,
});

const scout = { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" as const };
const noDefault = () => {
  throw new ApiError("Pick an agent first.", 409);
};

async function choose(outcome: Outcome, id: string): Promise<Outcome> {
  if (outcome.kind !== "pick") throw new Error(`not a choice: ${outcome.kind}`);
  return outcome.choose(id);
}

describe("/catchup", () => {
  it("sends what the user missed since the last read, and offers the private chat", async () => {
    const f = fakeDeps({
      lastReadAt: "2026-10-14T06:00:00Z",
      commands: { catchup: () => ({ chatId: "c-scout", covers: "#launch since 8:00" }) },
    });
    expect(await run("catchup", { agent: scout, since: null }, f.deps)).toEqual({ kind: "done" });
    expect(f.calls[0]).toEqual([
      "catchup",
      {
        roomId: "r1",
        threadRootId: null,
        since: "2026-10-14T06:00:00Z",
        agentId: "a-scout",
        remember: false,
      },
    ]);
    expect(f.toasts[0]!.text).toBe(
      "Scout is catching you up on #launch since 8:00, in your private chat.",
    );
    expect(f.toasts[0]!.action!.label).toBe("Open chat");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["openConversation", "c-scout"]);
  });

  it("catches up a whole thread, unless a time was given, and says when there's nothing", async () => {
    const f = fakeDeps({
      inThread: true,
      lastReadAt: "2026-10-14T06:00:00Z",
      commands: { catchup: () => ({ chatId: "c", covers: "this thread", caughtUp: true }) },
    });
    await run("catchup", { agent: null, since: null }, f.deps);
    expect(f.calls[0]![1]).toMatchObject({ threadRootId: "root", since: null, agentId: null });
    expect(f.toasts[0]).toEqual({ text: "Nothing new in this thread. You're caught up." });
    const since = new Date(2026, 9, 14, 8);
    await run("catchup", { agent: null, since }, f.deps);
    expect(f.calls[1]![1]).toMatchObject({ since: since.toISOString() });
  });

  it("asks which agent on a 409, offers only usable agents without a job, and remembers the pick", async () => {
    const f = fakeDeps({
      commands: {
        catchup: (body) =>
          (body as { agentId: string | null }).agentId === null
            ? noDefault()
            : { chatId: "c-quill", covers: "#launch" },
      },
    });
    const asked = await run("catchup", { agent: null, since: null }, f.deps);
    expect(asked).toMatchObject({
      kind: "pick",
      title: "Which agent catches you up?",
      note: "It answers in your private chat with it. Pellmora remembers your pick.",
      options: [
        { id: "a-quill", label: "Quill", detail: "@quill", agent: true },
        { id: "a-scout", label: "Scout", detail: "@scout", agent: true },
      ],
    });
    expect(await choose(asked, "a-quill")).toEqual({ kind: "done" });
    expect(f.calls.find((c) => c[0] === "catchup" && c !== f.calls[0])).toEqual([
      "catchup",
      expect.objectContaining({ agentId: "a-quill", remember: true }),
    ]);
    expect(f.toasts[0]!.text).toBe("Quill is catching you up on #launch, in your private chat.");
    // The remembered default changes the catalogue: it is read again.
    expect(f.names()).toContain("catalog");
  });

  it("lets a 409 through when an agent was named", async () => {
    const f = fakeDeps({ commands: { catchup: noDefault } });
    await expect(run("catchup", { agent: scout, since: null }, f.deps)).rejects.toThrow(
      "Pick an agent first.",
    );
  });

  it.each([
    [
      "a direct message without agents",
      { conversation: { kind: "dm" as const, memberIds: ["m-me", "m-nelka"] } },
      "No agent is in this conversation to catch you up. Bring one in first.",
    ],
    [
      "a workspace without agents to use",
      { canUse: false },
      "You have no agent to catch you up. Set one up, or ask someone to share theirs.",
    ],
  ])("with no agent to pick in %s, says so", async (_, over, message) => {
    const f = fakeDeps({ ...over, commands: { catchup: noDefault } });
    if ("canUse" in over) f.deps.canUseAgent = () => false;
    expect(await run("catchup", { agent: null, since: null }, f.deps)).toEqual({
      kind: "error",
      message,
    });
  });

  it("in a direct message, offers only the agents in it and refuses others by name", async () => {
    const f = fakeDeps({
      conversation: { kind: "dm", memberIds: ["m-me", "a-scout"] },
      commands: { catchup: noDefault },
    });
    const asked = await run("catchup", { agent: null, since: null }, f.deps);
    expect(asked.kind === "pick" && asked.options.map((o) => o.id)).toEqual(["a-scout"]);
    const quill = { id: "a-quill", handle: "quill", name: "Quill", kind: "agent" as const };
    expect(await run("catchup", { agent: quill, since: null }, f.deps)).toEqual({
      kind: "error",
      message: "Quill isn't in this conversation. Bring it in first, so it can read it.",
    });
  });
});

describe("private answers", () => {
  const mine = (id: string, extra: Partial<Message> = {}) =>
    message({ id, authorMemberId: "m-me", ...extra });
  const theirs = (id: string, extra: Partial<Message> = {}) => message({ id, ...extra });
  const system = (id: string) => message({ id, kind: "system" });

  it.each([
    [
      "draft",
      "the latest message by someone else",
      {},
      [theirs("a"), mine("b"), system("c")],
      [],
      "a",
    ],
    [
      "draft",
      "in a thread, the latest reply by someone else",
      { inThread: true },
      [theirs("root")],
      [theirs("x"), mine("y")],
      "x",
    ],
    [
      "draft",
      "in a thread with only own replies, the root",
      { inThread: true },
      [theirs("root")],
      [mine("y")],
      "root",
    ],
    ["tldr", "the latest message, own ones too", {}, [theirs("a"), mine("b")], [], "b"],
    ["tldr", "in a thread, its root", { inThread: true }, [mine("root")], [theirs("x")], "root"],
    ["translate", "the latest message by someone else", {}, [theirs("a"), mine("b")], [], "a"],
    [
      "translate",
      "in a thread, its root",
      { inThread: true },
      [theirs("root")],
      [theirs("x")],
      "root",
    ],
  ])(
    "/%s works on %s",
    async (name, _, over: { inThread?: boolean }, messages, replies, target) => {
      const f = fakeDeps({
        ...over,
        messages,
        replies,
        commands: { ephemeral: () => ({ runId: "run-1", agentId: "a-scout" }) },
      });
      const value = name === "translate" ? { language: "french", agent: null } : null;
      await run(name, value, f.deps);
      expect(f.calls[0]![1]).toMatchObject({ messageId: target, thread: !!over.inThread });
    },
  );

  it.each([
    ["draft", null, [mine("b")], "There's nothing here to reply to yet."],
    ["tldr", null, [system("s")], "There's nothing here to sum up yet."],
    [
      "translate",
      { language: "french", agent: null },
      [mine("b")],
      "There's nothing here to translate yet.",
    ],
  ])("/%s with nothing to work on says so", async (name, value, messages, text) => {
    const f = fakeDeps({ messages });
    expect(await run(name, value, f.deps)).toEqual({ kind: "error", message: text });
    expect(f.calls).toEqual([]);
  });

  it.each([
    [
      "draft",
      null,
      false,
      { title: "Scout is drafting your reply…", mode: "insert", doneTitle: "Scout's draft" },
    ],
    [
      "tldr",
      null,
      false,
      { title: "Scout is summing it up…", mode: "show", doneTitle: "Scout's summary" },
    ],
    [
      "translate",
      { language: "Japanese", agent: scout },
      false,
      {
        title: "Scout is translating it into Japanese…",
        mode: "show",
        insertable: true,
        doneTitle: "Scout's translation (Japanese)",
      },
    ],
    [
      "translate",
      { language: "french", agent: null },
      true,
      {
        title: "Scout is translating the thread into french…",
        doneTitle: "Scout's translation (french)",
      },
    ],
  ])("/%s waits for the run privately", async (name, value, inThread, expected) => {
    const f = fakeDeps({
      inThread,
      messages: [message({ id: "root" })],
      commands: { ephemeral: () => ({ runId: "run-7", agentId: "a-scout" }) },
    });
    expect(await run(name, value, f.deps)).toMatchObject({
      kind: "await",
      runId: "run-7",
      ...expected,
    });
    expect(f.calls[0]).toEqual([
      "ephemeral",
      {
        kind: name,
        roomId: "r1",
        messageId: "root",
        thread: inThread,
        language: value?.language ?? null,
        agentId: value?.agent?.id ?? null,
        remember: false,
      },
    ]);
  });

  it("ask which agent helps on a 409 and run again remembering the pick", async () => {
    const f = fakeDeps({
      messages: [message({ id: "m1" })],
      commands: {
        ephemeral: (body) =>
          (body as { agentId: string | null }).agentId
            ? { runId: "run-2", agentId: "a-quill" }
            : noDefault(),
      },
    });
    const asked = await run("tldr", null, f.deps);
    expect(asked).toMatchObject({
      kind: "pick",
      title: "Which agent helps you with this?",
      note: "Only you see what it says. Pellmora remembers your pick (it's also your /catchup agent).",
    });
    expect(await choose(asked, "a-quill")).toMatchObject({
      kind: "await",
      runId: "run-2",
      title: "Quill is summing it up…",
    });
    expect(f.calls[1]).toEqual([
      "ephemeral",
      expect.objectContaining({ agentId: "a-quill", remember: true, messageId: "m1" }),
    ]);
    expect(f.names()).toContain("catalog");
  });

  it("with nobody to ask, says so for a direct message and elsewhere", async () => {
    const dm = fakeDeps({
      conversation: { kind: "dm", memberIds: ["m-me", "m-nelka"] },
      messages: [message({ id: "m1" })],
      commands: { ephemeral: noDefault },
    });
    expect(await run("draft", null, dm.deps)).toEqual({
      kind: "error",
      message: "No agent is in this conversation. Bring one in first.",
    });
    const room = fakeDeps({
      messages: [message({ id: "m1" })],
      commands: { ephemeral: noDefault },
    });
    room.deps.canUseAgent = () => false;
    expect(await run("draft", null, room.deps)).toEqual({
      kind: "error",
      message: "You have no agent to ask. Set one up, or ask someone to share theirs.",
    });
  });
});

describe("agent chat commands", () => {
  const chat = { id: "c-scout", kind: "agent" as const, agentId: "a-scout" };
  const context = { chatAgentName: "Scout", managesChatAgent: true };

  it.each(["new", "clear"])("/%s starts a new conversation", async (name) => {
    const f = fakeDeps({ conversation: chat, context, api: { resetAgentChat: () => ({}) } });
    await run(name, null, f.deps);
    expect(f.calls[0]).toEqual(["resetAgentChat", "c-scout", {}]);
    expect(f.toasts[0]!.text).toBe(
      "Started a new conversation with Scout. Earlier ones are under Past conversations.",
    );
  });

  it.each([
    ["claude-code", true],
    [
      "codex",
      "Codex agents can't compact from Pellmora yet. Start a new conversation with /new instead.",
    ],
    [
      "acp",
      "ACP agents can't compact from Pellmora yet. Start a new conversation with /new instead.",
    ],
  ])("/compact for a %s agent: %j", (runtime, available) => {
    const f = fakeDeps({ context: { chatRuntime: runtime } });
    expect(commandOf("compact").available!(f.deps.context)).toBe(available);
  });

  it("/compact says the agent is at it", async () => {
    const f = fakeDeps({ conversation: chat, api: { compact: () => ({}) } });
    await run("compact", null, f.deps);
    expect(f.calls[0]).toEqual(["compact", "c-scout"]);
    expect(f.toasts[0]!.text).toBe(
      "The agent is compacting this conversation. It says when it's done.",
    );
  });

  it("/model is only for the agent's managers", () => {
    const model = commandOf("model");
    expect(model.places).toEqual(["agent"]);
    expect(model.available!(fakeDeps({ context }).deps.context)).toBe(true);
    expect(model.available!(fakeDeps({ context: { chatAgentName: "Scout" } }).deps.context)).toBe(
      "Only people who manage Scout can change its model.",
    );
    expect(model.available!(fakeDeps().deps.context)).toBe(
      "Only people who manage this agent can change its model.",
    );
  });

  it.each([
    [{ model: "opus", agentModel: "sonnet" }, "This chat uses opus (Scout's own: sonnet)."],
    [{ model: null, agentModel: "sonnet" }, "This chat uses Scout's own model: sonnet."],
  ])("/model shows %j", async (answer, text) => {
    const f = fakeDeps({ conversation: chat, context, api: { chatModel: () => answer } });
    await run("model", null, f.deps);
    expect(f.toasts).toEqual([{ text }]);
    expect(f.names()).toEqual(["chatModel"]);
  });

  it.each([
    [{ model: "opus" }, null, "This chat now uses opus."],
    [{ model: null }, "haiku", "This chat is back on Scout's own model."],
  ])("/model sets %j, and Undo restores %j", async (value, before, text) => {
    const f = fakeDeps({
      conversation: chat,
      context,
      api: { chatModel: () => ({ model: before, agentModel: "sonnet" }), setChatModel: () => ({}) },
    });
    await run("model", value, f.deps);
    expect(f.calls.slice(0, 2)).toEqual([
      ["chatModel", "c-scout"],
      ["setChatModel", "c-scout", value.model],
    ]);
    expect(f.toasts[0]!.text).toBe(text);
    expect(f.toasts[0]!.action!.label).toBe("Undo");
    await f.toasts[0]!.action!.run();
    expect(f.calls.at(-1)).toEqual(["setChatModel", "c-scout", before]);
  });
});

describe("/resume", () => {
  const chat = { id: "c-scout", kind: "agent" as const, agentId: "a-scout" };
  const conv = (id: string, title: string, extra: Record<string, unknown> = {}) => ({
    id,
    title,
    startedAt: "2026-10-10T09:00:00Z",
    messageCount: 3,
    ...extra,
  });
  const list = [
    conv("now", "Staging deploys", { current: true }),
    conv("c1", "Staging deploys, round one"),
    conv("c2", "Release notes"),
    conv("c3", "", { lastMessageAt: new Date(2026, 9, 14, 9, 5).toISOString() }),
  ];
  const deps = (over: Parameters<typeof fakeDeps>[0] = {}, conversations: unknown[] = list) =>
    fakeDeps({
      conversation: chat,
      api: { chatConversations: () => conversations, continueChatConversation: () => ({}) },
      ...over,
    });

  it("continues the one earlier conversation the words match", async () => {
    const f = deps();
    expect(await run("resume", "STAGING", f.deps)).toEqual({ kind: "done" });
    expect(f.calls[1]).toEqual(["continueChatConversation", "c-scout", "c1", {}]);
    expect(f.toasts[0]!.text).toBe("Back in “Staging deploys, round one”.");
  });

  it("opens the host's Past conversations without words or a match", async () => {
    for (const words of ["", "nothing like it"]) {
      const f = deps({ openPast: true });
      expect(await run("resume", words, f.deps)).toEqual({ kind: "done" });
      expect(f.names()).toEqual(["chatConversations", "openPast"]);
    }
  });

  it("otherwise offers the earlier ones, up to eight, and continues the pick", async () => {
    const many = [
      list[0],
      ...Array.from({ length: 10 }, (_, i) => conv(`x${i}`, `Chat ${i}`)),
      list[3],
    ];
    const f = deps({}, many);
    const asked = await run("resume", "", f.deps);
    expect(asked).toMatchObject({ kind: "pick", title: "Go back to which conversation?" });
    expect(asked.kind === "pick" && asked.options.map((o) => o.id)).toEqual(
      Array.from({ length: 8 }, (_, i) => `x${i}`),
    );
    const short = deps();
    const choice = await run("resume", "", short.deps);
    expect(choice.kind === "pick" && choice.options).toEqual([
      { id: "c1", label: "Staging deploys, round one", detail: "Oct 10" },
      { id: "c2", label: "Release notes", detail: "Oct 10" },
      { id: "c3", label: "Untitled", detail: "Today, 9:05 AM" },
    ]);
    await choose(choice, "c3");
    expect(short.calls.at(-1)).toEqual(["continueChatConversation", "c-scout", "c3", {}]);
    expect(short.toasts[0]!.text).toBe("Back in “Untitled”.");
  });

  it("says when there is nothing earlier", async () => {
    const f = deps({ openPast: true }, [list[0]]);
    expect(await run("resume", "", f.deps)).toEqual({
      kind: "error",
      message: "There's no earlier conversation to go back to.",
    });
  });
});

describe("/remember and /grant", () => {
  const ops = { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" as const };

  it("/remember adds the fact with the room, and Undo forgets it", async () => {
    const f = fakeDeps({ api: { remember: () => ({ id: "mem-1" }), forget: () => ({}) } });
    await run("remember", { agent: ops, fact: "Deploys are on Tuesdays" }, f.deps);
    expect(f.calls[0]).toEqual([
      "remember",
      "a-scout",
      { content: "Deploys are on Tuesdays", roomId: "r1" },
    ]);
    expect(f.toasts[0]!.text).toBe("Scout will remember that.");
    await f.toasts[0]!.action!.run();
    expect(f.calls[1]).toEqual(["forget", "a-scout", "mem-1"]);
  });

  it.each([
    [
      "until a day",
      { at: new Date(2026, 9, 16, 23, 59, 59), hasTime: false },
      "Granted until Fri.",
    ],
    ["until a time", { at: new Date(2026, 9, 15, 17), hasTime: true }, "Granted until tomorrow."],
    ["with no end", null, "Granted."],
  ])("/grant %s through the tools client, with Undo", async (_, until, head) => {
    const f = fakeDeps();
    await run("grant", { agent: ops, text: "You may restart staging", until }, f.deps);
    expect(f.calls[0]).toEqual([
      "call",
      "POST",
      "/api/agents/a-scout/grants",
      { text: "You may restart staging", expiresAt: until ? until.at.toISOString() : null },
    ]);
    expect(f.toasts[0]!.text).toBe(`${head} It's in Scout's Memory › Permissions.`);
    await f.toasts[0]!.action!.run();
    expect(f.calls[1]).toEqual(["call", "DELETE", "/api/agents/a-scout/grants/g-1"]);
  });

  it.each(["remember", "grant"])("/%s is only for the agent's managers", async (name) => {
    const value = { agent: ops, fact: "x", text: "x", until: null };
    expect(await run(name, value, fakeDeps({ manages: false }).deps)).toEqual({
      kind: "error",
      message: "Only people who manage Scout can do that.",
    });
    const gone = { id: "a-gone", handle: "gone", name: "Gone", kind: "agent" as const };
    const f = fakeDeps();
    expect(await run(name, { ...value, agent: gone }, f.deps)).toEqual({
      kind: "error",
      message: "Gone isn't in this workspace.",
    });
    const dm = fakeDeps({ conversation: { id: "d1", kind: "dm", memberIds: ["m-me", "m-nelka"] } });
    expect(await run(name, value, dm.deps)).toEqual({
      kind: "error",
      message: "Scout isn't in this conversation. Bring it in first, so it can read it.",
    });
    expect([...f.calls, ...dm.calls]).toEqual([]);
  });
});
