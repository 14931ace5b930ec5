// @vitest-environment node
import { helpGroups, menuEntries } from "./rank";
import { testCommand, testContext } from "./testing";
import type { CommandRecord } from "./types";

const context = testContext({ roomId: "r-1" });

const cmd = (name: string, group: CommandRecord["group"], over: Partial<CommandRecord> = {}) =>
  testCommand({ name, group, ...over });

// In catalogue order, as the built-ins come.
const COMMANDS = [
  cmd("todo", "you", {
    aliases: ["task"],
    description: "Make a to-do, for you, a teammate or an agent",
  }),
  cmd("remind", "you", { aliases: ["reminder"], description: "Remind you or someone at a time" }),
  cmd("attach", "messages", {
    aliases: ["file"],
    description: "Attach a file",
    available: (c) => c.canAttach,
  }),
  cmd("search", "messages", { description: "Search messages, people and agents" }),
  cmd("topic", "messages", { description: "Set this room's topic", places: ["room"] }),
  cmd("dm-only", "messages", { description: "Only in direct messages", places: ["dm"] }),
  cmd("hidden", "messages", { description: "Never here", available: () => false }),
  cmd("retask", "skills", { description: "Move work along" }),
  cmd("help", "workspace", {
    aliases: ["commands"],
    description: "Every command you can use here",
  }),
];

const listed = (query: string, ctx = context) =>
  menuEntries(COMMANDS, query, ctx).map((e) => `${e.command.name}:${e.rank}`);

describe("menu ranking", () => {
  it("lists by group, then catalogue order, without a query", () => {
    expect(listed("")).toEqual([
      "todo:10",
      "remind:10",
      "attach:11",
      "search:11",
      "topic:11",
      "retask:13",
      "help:14",
    ]);
  });

  it.each([
    ["task", ["todo:0", "retask:3"]],
    ["tas", ["todo:2", "retask:3"]],
    ["re", ["remind:1", "retask:1"]],
    ["at", ["attach:1", "remind:4"]],
    ["mess", ["search:4"]],
    ["TOPIC", ["topic:0"]],
    ["zzz", []],
  ])("%j → %j", (query, expected) => {
    expect(listed(query)).toEqual(expected);
  });

  it("adds 20 for a command that can't run here, with its reason", () => {
    const noFiles = { ...context, canAttach: "File storage isn't set up. Ask a workspace owner." };
    expect(listed("", noFiles).slice(-2)).toEqual(["help:14", "attach:31"]);
    const [entry] = menuEntries(COMMANDS, "file", noFiles);
    expect(entry).toMatchObject({
      rank: 20,
      reason: "File storage isn't set up. Ask a workspace owner.",
    });
    expect(listed("att", noFiles)).toEqual(["attach:21"]);
  });

  it("keeps out commands of other places and those that are never available", () => {
    expect(listed("dm")).toEqual([]);
    expect(listed("dm", { ...context, place: "dm" })).toEqual(["dm-only:1"]);
    expect(listed("topic", { ...context, place: "dm" })).toEqual([]);
    expect(listed("hidden")).toEqual([]);
  });
});

describe("help's groups", () => {
  it("groups this place's commands by name, a leading slash ignored", () => {
    const groups = helpGroups(COMMANDS, "/re", context);
    expect(groups.map((g) => [g.label, g.commands.map((c) => c.name)])).toEqual([
      ["You", ["remind"]],
      ["Skills", ["retask"]],
    ]);
    expect(helpGroups(COMMANDS, "nothing", context)).toEqual([]);
    expect(helpGroups(COMMANDS, "", context).flatMap((g) => g.commands).length).toBe(7);
  });
});
