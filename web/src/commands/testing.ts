// Test helpers: a command context, environment and record with the fields a test cares about
// set, and runner deps whose calls are logged.
import type {
  CommandContext,
  CommandEnvironment,
  CommandRecord,
  RunnerDeps,
  ToastAction,
} from "./types";

/** Wednesday 14 October 2026, 10:00: the tests' "now". */
export const TEST_NOW = new Date(2026, 9, 14, 10, 0);

/** Ada ("m-me") with nobody else known, at TEST_NOW. */
export function testEnv(over: Partial<CommandEnvironment> = {}): CommandEnvironment {
  return {
    now: TEST_NOW,
    members: [],
    meId: "m-me",
    dayFirst: false,
    chatAgentId: null,
    privateRoom: false,
    ...over,
  };
}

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

export interface TestToast {
  text: string;
  tone?: "danger";
  action?: ToastAction;
}

export type Answer = (...args: unknown[]) => unknown;

/** Spies that log each call in order as [name, ...args], and the toasts shown. */
export function callLog() {
  const calls: [string, ...unknown[]][] = [];
  const toasts: TestToast[] = [];
  const spy =
    (name: string, answer: Answer = () => ({})) =>
    async (...args: unknown[]) => {
      calls.push([name, ...args]);
      return answer(...args);
    };
  /** A spy for each answer, logged under `prefix` + its name. */
  const spies = (answers: Record<string, Answer> = {}, prefix = "") =>
    Object.fromEntries(Object.entries(answers).map(([name, fn]) => [name, spy(prefix + name, fn)]));
  return {
    calls,
    toasts,
    spy,
    spies,
    names: () => calls.map((c) => c[0]),
    toast: (text: string, options?: Omit<TestToast, "text">) => {
      toasts.push({ text, ...options });
    },
  };
}

/**
 * Runner deps for a run in "#launch" at TEST_NOW, its toasts going to `log`; `fields` adds to
 * them or replaces them, and what a test leaves out is missing.
 */
export function testDeps(log: ReturnType<typeof callLog>, fields: object): RunnerDeps {
  return {
    env: testEnv(),
    title: "#launch",
    toast: log.toast,
    ...fields,
  } as unknown as RunnerDeps;
}
