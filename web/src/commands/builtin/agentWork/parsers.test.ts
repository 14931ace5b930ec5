// @vitest-environment node
import { testEnv } from "../../testing";
import type { ReadResult } from "../../types";
import { AGENT_WORK_COMMANDS } from "../agentWork";

const env = testEnv({
  members: [
    { id: "m-me", handle: "ada", name: "Ada Quist", kind: "human" },
    { id: "m-nelka", handle: "nelka", name: "Nelka Dev", kind: "human" },
    { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" },
    { id: "a-ops", handle: "ops", name: "Ops", kind: "agent" },
    { id: "a-builder", handle: "builder", name: "Builder", kind: "agent" },
  ],
});

type Name = keyof typeof AGENT_WORK_COMMANDS;

function read(name: Name, args: string): ReadResult<unknown> {
  const command = AGENT_WORK_COMMANDS[name];
  if (!command) throw new Error(`no /${name}`);
  const line = `/${name} ${args}`;
  return command.read(args, env, { markdown: line, plain: line });
}

const value = (result: ReadResult<unknown>) => {
  if (!result.ok) throw new Error(`refused: ${result.error}`);
  return result.value as Record<string, unknown>;
};
const error = (result: ReadResult<unknown>) => (result.ok ? null : result.error);
const long = (n: number) => "x".repeat(n);

describe("the agent work commands", () => {
  it("carry their names, aliases, icons and places", () => {
    const records = Object.values(AGENT_WORK_COMMANDS);
    expect(records.map((c) => c.name)).toEqual([
      "handoff",
      "status-of",
      "stop",
      "approve",
      "decline",
      "plan",
      "review",
      "every",
    ]);
    expect(records.every((c) => c.group === "agents" && c.source === "builtin")).toBe(true);
    const by = (name: Name) => AGENT_WORK_COMMANDS[name]!;
    expect(by("handoff").aliases).toEqual(["hand-off"]);
    expect(by("handoff").places).toEqual(["room", "dm", "group"]);
    expect(Object.fromEntries(records.map((c) => [c.name, c.icon]))).toMatchObject({
      handoff: "arrow-right-left",
      "status-of": "activity",
      stop: "circle-stop",
      approve: "check",
      decline: "x",
    });
    expect(records.filter((c) => c.agentRun).map((c) => c.name)).toEqual([
      "handoff",
      "status-of",
      "plan",
      "review",
      "every",
    ]);
  });
});

describe("parsers refuse with their messages", () => {
  it.each<[Name, string, string]>([
    ["handoff", "", "To which agent? /handoff @scout and a note for it"],
    ["handoff", "fix it", "To which agent? /handoff @scout and a note for it"],
    [
      "handoff",
      "@nelka fix it",
      "@nelka isn't an agent. To give it to a person, use /todo text @nelka.",
    ],
    ["handoff", "@nobody fix it", "No one here is called @nobody."],
    ["handoff", `@scout ${long(4001)}`, "Keep the note under 4,000 characters."],
    ["status-of", "", "Whose? /status-of @nelka hollin-api"],
    ["status-of", "@scout", "@scout is an agent. /status-of asks about a person's work."],
    ["status-of", "@ada hollin-api", "That's you. Ask about someone else's work."],
    ["status-of", "@ghost", "No one here is called @ghost."],
    ["stop", "scout", "Stop which agent? /stop, or /stop @scout"],
    ["stop", "@scout @ops", "Stop which agent? /stop, or /stop @scout"],
    ["stop", "@scout now", "Stop which agent? /stop, or /stop @scout"],
    ["stop", "@nelka", "@nelka isn't an agent."],
    ["stop", "@ghost", "No one here is called @ghost."],
    ["approve", "it", "/approve doesn't take anything after it."],
    ["plan", "", "Which agent? /plan @builder add rate limits to the API"],
    ["plan", "@nelka do it", "@nelka isn't an agent. /plan @builder add rate limits to the API"],
    ["plan", "@builder", "What should it plan? /plan @builder add rate limits to the API"],
    ["plan", `@builder ${long(4001)}`, "Keep it under 4,000 characters."],
    ["review", "feature/login", "Which agent? /review @builder feature/login"],
    ["review", "@nelka", "@nelka isn't an agent. /review @builder feature/login"],
    ["review", `@builder ${long(301)}`, "Keep it under 300 characters."],
    ["every", "monday 9am", "Which agent? /every monday 9am @scout sum up last week's PRs"],
    ["every", "day @nelka check", "@nelka isn't an agent. /every runs an agent on a schedule."],
    ["every", "day @ghost check", "No one here is called @ghost."],
    [
      "every",
      "monday 9am @scout",
      "What should it do each time? /every monday 9am @scout sum up last week's PRs",
    ],
    ["every", `day @scout ${long(501)}`, "Keep the task under 500 characters."],
    [
      "every",
      "fortnightly @scout check",
      "I couldn't read “fortnightly” as a schedule. Try day, weekdays, monday 9am, mon, wed, fri at 8:30, or month.",
    ],
    [
      "every",
      "@scout check",
      "I couldn't read “…” as a schedule. Try day, weekdays, monday 9am, mon, wed, fri at 8:30, or month.",
    ],
  ])("/%s %s", (name, args, message) => {
    expect(error(read(name, args))).toBe(message);
  });
});

describe("parsers read", () => {
  it("/handoff: the agent wherever it is mentioned, and the note around it", () => {
    expect(value(read("handoff", "please @scout fix the health check"))).toMatchObject({
      agent: { id: "a-scout" },
      note: "please fix the health check",
    });
    expect(value(read("handoff", "@scout"))).toMatchObject({ note: "" });
    expect(value(read("handoff", `@scout ${long(4000)}`)).note).toHaveLength(4000);
  });

  it("/status-of: the person and the project", () => {
    expect(value(read("status-of", "@nelka hollin-api"))).toMatchObject({
      person: { id: "m-nelka" },
      project: "hollin-api",
    });
    expect(value(read("status-of", "@nelka"))).toMatchObject({ project: "" });
  });

  it("/stop: nobody named means every agent; one agent", () => {
    expect(read("stop", "")).toEqual({ ok: true, value: null });
    expect(value(read("stop", "@scout"))).toMatchObject({ id: "a-scout" });
  });

  it("/decline: the reason as written", () => {
    expect(read("decline", "  not on prod  ")).toEqual({ ok: true, value: "not on prod" });
    expect(read("approve", "")).toEqual({ ok: true, value: null });
  });

  it("/plan and /review: the agent and the rest", () => {
    expect(value(read("plan", "@builder add rate limits to the public API"))).toMatchObject({
      agent: { id: "a-builder" },
      task: "add rate limits to the public API",
    });
    expect(value(read("review", "@builder #42"))).toMatchObject({ target: "#42" });
    expect(value(read("review", "@builder"))).toMatchObject({ target: "" });
  });

  it.each([
    ["", { kind: "list" }],
    ["list", { kind: "list" }],
    ["LIST", { kind: "list" }],
    ["stop sum up", { kind: "stop", words: "sum up" }],
    ["cancel todo-7", { kind: "stop", words: "todo-7" }],
    ["end", { kind: "stop", words: "" }],
  ])("/every %j", (args, expected) => {
    expect(read("every", args)).toEqual({ ok: true, value: expected });
  });

  it("/every mon, wed, fri at 8:30 @ops check staging: weekly on three days at 08:30", () => {
    expect(value(read("every", "mon, wed, fri at 8:30 @ops check staging"))).toEqual({
      kind: "create",
      agent: env.members[3],
      task: "check staging",
      recurrence: { freq: "weekly", weekdays: [1, 3, 5] },
      // Wednesday's 08:30 has passed: Friday is next.
      at: new Date(2026, 9, 16, 8, 30),
    });
  });

  it("/every month: the first run is today when the time is still ahead", () => {
    expect(value(read("every", "month at 11 @scout sum up the month"))).toMatchObject({
      recurrence: { freq: "monthly" },
      at: new Date(2026, 9, 14, 11),
    });
  });
});
