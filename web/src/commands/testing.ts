// Test helpers: a command context and a bare record, with the fields a test cares about set.
import type { CommandContext, CommandRecord } from "./types";

export function testContext(over: Partial<CommandContext> = {}): CommandContext {
  return {
    place: "room",
    inThread: false,
    roomId: "r-general",
    threadRootId: null,
    decisions: [],
    running: [],
    canAttach: true,
    chatAgentName: null,
    chatRuntime: null,
    managesChatAgent: false,
    ...over,
  };
}

/** A built-in that reads its arguments as they are and is done. */
export function testCommand(over: Partial<CommandRecord> & { name: string }): CommandRecord {
  return {
    aliases: [],
    group: "messages",
    description: "",
    args: [],
    examples: [],
    icon: "info",
    source: "builtin",
    read: (args) => ({ ok: true, value: args }),
    run: () => ({ kind: "done" }),
    ...over,
  };
}
