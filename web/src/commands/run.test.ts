// @vitest-environment node
import type { Member } from "../lib/live";
import { mergeCatalogue, type MergeLookups } from "./merge";
import { runCommand } from "./run";
import { testCommand, testContext } from "./testing";
import {
  EMPTY_CATALOGUE,
  type Catalogue,
  type CommandContext,
  type CommandEnvironment,
  type CommandRecord,
  type Outcome,
  type RunnerDeps,
} from "./types";

const ME = "m-me";
const people: Member[] = [
  { id: ME, kind: "human", displayName: "Ada Lind", handle: "ada" },
  { id: "m-owner", kind: "human", displayName: "Joren Vale", handle: "joren" },
  {
    id: "a-scout",
    kind: "agent",
    displayName: "Scout",
    handle: "scout",
    agent: { ownerMemberId: ME },
  },
  {
    id: "a-lint",
    kind: "agent",
    displayName: "Linty",
    handle: "linty",
    agent: { ownerMemberId: "m-owner" },
  },
  {
    id: "a-secret",
    kind: "agent",
    displayName: "Hush",
    handle: "hush",
    agent: { ownerMemberId: "m-owner" },
  },
];
const byId = new Map(people.map((m) => [m.id, m]));
const lookups: MergeLookups = {
  member: (id) => (id ? byId.get(id) : undefined),
  canUseAgent: (id) => id !== "a-secret" && byId.get(id)?.kind === "agent",
  meId: ME,
};

const context = testContext;

function env(over: Partial<CommandEnvironment> = {}): CommandEnvironment {
  return {
    now: new Date(2026, 9, 14, 10),
    members: people.map((m) => ({
      id: m.id,
      handle: m.handle ?? "",
      name: m.displayName,
      kind: m.kind === "agent" ? "agent" : "human",
    })),
    meId: ME,
    dayFirst: false,
    chatAgentId: null,
    privateRoom: false,
    ...over,
  };
}

function deps() {
  const commands = {
    custom: vi.fn(async () => ({})),
    skill: vi.fn(async () => ({})),
    relayCommand: vi.fn(async (): Promise<unknown> => ({})),
  };
  const toast = vi.fn();
  const value = {
    api: {},
    commands,
    conversation: { id: "r-general", kind: "room", name: "general" },
    title: "#general",
    me: byId.get(ME),
    member: lookups.member,
    findMessage: () => undefined,
    messages: () => [],
    upsertConversation: vi.fn(),
    canUseAgent: lookups.canUseAgent,
    toast,
    openLink: vi.fn(),
    openSearch: vi.fn(),
    openSettings: vi.fn(),
    openTodo: vi.fn(),
    composer: { attach: vi.fn(), clip: vi.fn(), poll: vi.fn() },
  } as unknown as Omit<RunnerDeps, "context" | "env">;
  return { value, commands, toast };
}

const typed = (plain: string, markdown = plain) => ({ plain, markdown });

const builtin = testCommand;

const catalogue = (over: Partial<Catalogue>): Catalogue => ({ ...EMPTY_CATALOGUE, ...over });
const relay = (name: string, over: Partial<Catalogue["relays"][number]> = {}) => ({
  id: `rel-${name}`,
  name,
  description: "",
  usage: "",
  relayName: "Deploybot",
  roomIds: ["r-general"],
  ...over,
});
const names = (list: readonly CommandRecord[]) => list.map((c) => c.name);

describe("merging the catalogue", () => {
  const builtins = [builtin({ name: "todo", aliases: ["task"] }), builtin({ name: "help" })];

  it("keeps built-ins first, then custom, relays' and skills, and never lets a name clash", () => {
    const merged = mergeCatalogue(
      builtins,
      catalogue({
        custom: [
          {
            id: "c1",
            name: "standup",
            description: "",
            agentId: "a-scout",
            requiresApproval: false,
          },
          { id: "c2", name: "task", description: "", agentId: "a-scout", requiresApproval: false },
          {
            id: "c3",
            name: "Deploy",
            description: "",
            agentId: "a-scout",
            requiresApproval: false,
          },
          {
            id: "c4",
            name: `a${"b".repeat(32)}`,
            description: "",
            agentId: "a-scout",
            requiresApproval: false,
          },
          {
            id: "c5",
            name: `a${"b".repeat(31)}`,
            description: "",
            agentId: "a-scout",
            requiresApproval: false,
          },
          { id: "c6", name: "pin", description: "", agentId: "a-scout", requiresApproval: false },
        ],
        relays: [
          relay("todo"),
          relay("standup"),
          relay("deploy"),
          relay("deploy", { id: "rel-2" }),
        ],
        skills: [
          { name: "todo", description: "", agentIds: ["a-scout"] },
          { name: "review-pr", description: "", agentIds: ["a-scout"] },
          { name: "deploy", description: "", agentIds: ["a-scout"] },
          { name: "Loud", description: "", agentIds: ["a-scout"] },
        ],
      }),
      lookups,
    );
    expect(names(merged)).toEqual([
      "todo",
      "help",
      "standup",
      `a${"b".repeat(31)}`,
      "deploy",
      "todo-skill",
      "review-pr",
      "deploy-skill",
    ]);
    expect(merged.find((c) => c.name === "deploy")?.source).toBe("relay");
    expect(merged.find((c) => c.name === "deploy")?.read("", env(), typed(""))).toBeTruthy();
  });

  it("describes custom commands by their agent, with approval, cut to 140", () => {
    const [plain, approved, long] = mergeCatalogue(
      [],
      catalogue({
        custom: [
          {
            id: "c1",
            name: "standup",
            description: "",
            agentId: "a-scout",
            requiresApproval: false,
          },
          { id: "c2", name: "ship", description: "", agentId: "a-gone", requiresApproval: true },
          {
            id: "c3",
            name: "long",
            description: "x".repeat(200),
            agentId: "a-scout",
            requiresApproval: false,
          },
        ],
      }),
      lookups,
    );
    expect(plain?.description).toBe("Runs Scout");
    expect(approved?.description).toBe("Runs an agent · needs approval");
    expect(long?.description).toBe("x".repeat(140));
    expect(plain?.args).toEqual([{ name: "text", optional: true }]);
    expect(plain?.places).toBeUndefined();
  });

  it("gives relays' commands their usage as the argument and works only where the relay is", () => {
    const [withUsage, bare] = mergeCatalogue(
      [],
      catalogue({
        relays: [
          relay("deploy", { usage: "[service name]", description: "Ships it" }),
          relay("status", { roomIds: ["r-other"] }),
        ],
      }),
      lookups,
    );
    expect(withUsage?.description).toBe("Ships it · Deploybot");
    expect(withUsage?.args).toEqual([{ name: "service name", optional: true }]);
    expect(withUsage?.group).toBe("workspace");
    expect(withUsage?.places).toEqual(["room"]);
    expect(bare).toBeUndefined(); // "status" is a built-in name
    const [elsewhere] = mergeCatalogue(
      [],
      catalogue({ relays: [relay("ping", { roomIds: ["r-other"] })] }),
      lookups,
    );
    expect(elsewhere?.description).toBe("Asks Deploybot · Deploybot");
    expect(elsewhere?.available?.(context())).toBe(
      "Deploybot isn't in this room. A workspace owner adds it in Settings › Workspace › Relays.",
    );
    expect(elsewhere?.available?.(context({ roomId: "r-other" }))).toBe(true);
  });

  it("describes skills with white space collapsed and an example with a usable agent", () => {
    const [skill, hidden] = mergeCatalogue(
      [],
      catalogue({
        skills: [
          {
            name: "summarize",
            description: "  Sum\n up   the  thread ",
            agentIds: ["a-secret", "a-lint"],
          },
          { name: "secret", description: "", agentIds: ["a-secret"] },
        ],
      }),
      lookups,
    );
    expect(skill?.description).toBe("Sum up the thread");
    expect(skill?.examples).toEqual(["/summarize @linty …"]);
    expect(skill?.args.map((a) => a.name)).toEqual(["@agent", "text"]);
    expect(skill?.available?.(context())).toBe(true);
    expect(hidden?.description).toBe("Use the secret skill");
    expect(hidden?.available?.(context())).toBe("No agent you can use has this skill.");
  });
});

describe("running", () => {
  async function run(
    commands: readonly CommandRecord[],
    text: string | { plain: string; markdown: string },
    over: { context?: Partial<CommandContext>; env?: Partial<CommandEnvironment> } = {},
    d = deps(),
  ) {
    const t = typeof text === "string" ? typed(text) : text;
    return runCommand(commands, t, context(over.context), env(over.env), d.value);
  }

  it("leaves what isn't a command alone", async () => {
    const list = [builtin({ name: "shrug" })];
    expect(await run(list, "hello")).toBeNull();
    expect(await run(list, "//shrug")).toBeNull();
    expect(await run(list, "/ shrug")).toBeNull();
  });

  it("offers an unknown command's Markdown as a message", async () => {
    expect(await run([], { plain: "/shrug 2*3", markdown: "/shrug 2\\*3" })).toEqual({
      kind: "error",
      message:
        "There's no /shrug command. Type / to see them all, or start with // to send it as text.",
      sendAsText: "/shrug 2\\*3",
    });
  });

  it.each<[string, Partial<CommandRecord>, string]>([
    ["a place it isn't for", { places: ["dm"] }, "/topic doesn't work here."],
    ["availability false", { available: () => false }, "/topic doesn't work here."],
    [
      "availability a sentence",
      { available: () => "Not in archived rooms." },
      "Not in archived rooms.",
    ],
    [
      "a parser's sentence",
      { read: () => ({ ok: false, error: "What's it about?" }) },
      "What's it about?",
    ],
    [
      "a failure with a message",
      { run: () => Promise.reject(new Error("Room is archived.")) },
      "Room is archived.",
    ],
    ["a failure without one", { run: () => Promise.reject(new Error("")) }, "That didn't work."],
    [
      "something odd thrown",
      {
        run: () => {
          throw { status: 500 };
        },
      },
      "That didn't work.",
    ],
    [
      "a parser that throws",
      {
        read: () => {
          throw new Error("Bad input.");
        },
      },
      "Bad input.",
    ],
  ])("turns %s into an error", async (_, over, message) => {
    const outcome = await run([builtin({ name: "topic", ...over })], "/topic Launch");
    expect(outcome).toEqual({ kind: "error", message });
  });

  it("reads the arguments and runs with the context and environment", async () => {
    const runFn = vi.fn((): Outcome => ({ kind: "done" }));
    const read = vi.fn((args: string) => ({ ok: true as const, value: args.toUpperCase() }));
    const list = [builtin({ name: "topic", aliases: ["t"], read, run: runFn })];
    expect(await run(list, { plain: "/T  a*b ", markdown: "/T  a\\*b " })).toEqual({
      kind: "done",
    });
    expect(read).toHaveBeenCalledWith("a*b", expect.objectContaining({ meId: ME }), {
      plain: "/T  a*b ",
      markdown: "/T  a\\*b ",
    });
    const runner = runFn.mock.calls[0] as unknown as [string, RunnerDeps];
    expect(runner[0]).toBe("A*B");
    expect(runner[1].context.roomId).toBe("r-general");
    expect(runner[1].env.meId).toBe(ME);
    expect(runner[1].title).toBe("#general");
  });

  it("turns a failing confirm or choice into an error too", async () => {
    const list = [
      builtin({
        name: "leave",
        run: () => ({
          kind: "confirm",
          text: "Leave #general?",
          action: "Leave",
          confirm: () => Promise.reject(new Error("You're the last owner.")),
        }),
      }),
      builtin({
        name: "invite",
        run: () => ({
          kind: "pick",
          title: "What can it read?",
          options: [{ id: "all", label: "Everything" }],
          choose: () => {
            throw new Error("");
          },
        }),
      }),
    ];
    const confirm = await run(list, "/leave");
    expect(confirm?.kind === "confirm" && (await confirm.confirm())).toEqual({
      kind: "error",
      message: "You're the last owner.",
    });
    const pick = await run(list, "/invite");
    expect(pick?.kind === "pick" && (await pick.choose("all"))).toEqual({
      kind: "error",
      message: "That didn't work.",
    });
  });

  describe("the workspace's commands", () => {
    const merged = mergeCatalogue(
      [],
      catalogue({
        custom: [
          { id: "c1", name: "standup", description: "", agentId: "a-lint", requiresApproval: true },
          { id: "c2", name: "mine", description: "", agentId: "a-scout", requiresApproval: true },
        ],
        relays: [relay("deploy")],
        skills: [
          { name: "summarize", description: "", agentIds: ["a-scout", "a-lint"] },
          { name: "triage", description: "", agentIds: ["a-lint", "a-secret"] },
        ],
      }),
      lookups,
    );

    it("previews a custom command, then runs it in the thread", async () => {
      const d = deps();
      const outcome = await run(
        merged,
        "/standup  yesterday's notes",
        { context: { inThread: true, threadRootId: "m-root" } },
        d,
      );
      expect(outcome).toMatchObject({
        kind: "preview",
        where: "this thread",
        body: "@linty /standup yesterday's notes",
        note: "Runs Linty with the workspace's /standup instructions. Joren approves it first.",
        action: "Run",
      });
      expect(outcome?.kind === "preview" && (await outcome.confirm())).toEqual({ kind: "done" });
      expect(d.commands.custom).toHaveBeenCalledWith("c1", {
        roomId: "r-general",
        parentId: "m-root",
        text: "yesterday's notes",
      });
    });

    it("leaves the handle out in an agent chat and the approver out for the owner", async () => {
      const outcome = await run(merged, "/mine", { context: { place: "agent" } });
      expect(outcome).toMatchObject({
        body: "/mine",
        note: "Runs Scout with the workspace's /mine instructions.",
      });
    });

    it("runs a relay's command at once and shows a private answer as a plain excerpt", async () => {
      const d = deps();
      const long = `**Deployed** <img src=x onerror=alert(1)> ${"v".repeat(400)}`;
      d.commands.relayCommand.mockResolvedValueOnce({ private: true, text: long });
      expect(
        await run(
          merged,
          "/deploy api",
          { context: { threadRootId: "m-root", inThread: true } },
          d,
        ),
      ).toEqual({
        kind: "done",
      });
      expect(d.commands.relayCommand).toHaveBeenCalledWith("rel-deploy", {
        roomId: "r-general",
        threadId: "m-root",
        text: "api",
      });
      const shown = d.toast.mock.calls[0]?.[0] as string;
      expect(typeof shown).toBe("string");
      expect(shown.startsWith("Deployed <img src=x onerror=alert(1)")).toBe(true);
      expect(Array.from(shown)).toHaveLength(300);
    });

    it.each([[{ text: "Posted for everyone." }], [{ private: true, text: "" }], [null]])(
      "shows nothing for an answer that isn't a private text: %j",
      async (answer) => {
        const d = deps();
        d.commands.relayCommand.mockResolvedValueOnce(answer);
        await run(merged, "/deploy", {}, d);
        expect(d.toast).not.toHaveBeenCalled();
      },
    );

    it.each([
      ["/summarize @linty the last week", {}, { agentId: "a-lint", text: "the last week" }],
      ["/summarize", { env: { chatAgentId: "a-scout" } }, { agentId: "a-scout", text: "" }],
      ["/triage now", {}, { agentId: "a-lint", text: "now" }],
    ])("picks the skill's agent for %j", async (text, over, posted) => {
      const d = deps();
      const outcome = await run(merged, text, over, d);
      expect(outcome?.kind).toBe("preview");
      if (outcome?.kind === "preview") await outcome.confirm();
      expect(d.commands.skill).toHaveBeenCalledWith({
        roomId: "r-general",
        parentId: null,
        skill: text.slice(1).split(" ")[0],
        ...posted,
      });
    });

    it.each([
      ["/summarize", "Which agent? Agents with summarize: @scout, @linty. /summarize @scout …"],
      [
        "/summarize @joren",
        "@joren doesn't have the summarize skill. Agents that do: @scout, @linty.",
      ],
      ["/triage @hush", "Hush isn't shared with you."],
      ["/summarize @nobody", "No one here is called @nobody."],
    ])("%j", async (text, message) => {
      expect(await run(merged, text)).toEqual({ kind: "error", message });
    });

    it("says what the skill's preview posts and on what", async () => {
      const withText = await run(merged, "/summarize @scout the launch");
      expect(withText).toMatchObject({
        body: "@scout /summarize the launch",
        note: "Scout uses the summarize skill on this.",
        action: "Post",
        where: "#general",
      });
      const inThread = await run(merged, "/summarize @scout", {
        context: { inThread: true, threadRootId: "m-1" },
      });
      expect(inThread).toMatchObject({
        body: "@scout /summarize",
        note: "Scout uses the summarize skill on this thread.",
      });
      const chat = await run(merged, "/summarize", {
        context: { place: "agent" },
        env: { chatAgentId: "a-scout" },
      });
      expect(chat).toMatchObject({
        body: "/summarize",
        note: "Scout uses the summarize skill on this conversation.",
      });
    });
  });
});
