import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import type { LiveEvent, Run } from "../../lib/live";
import { BUILTINS } from "../builtin";
import { menuEntries } from "../index";
import type { CommandContext, Outcome, SlashSetup } from "../types";
import type { RunSource } from "./awaitRun";
import { menuKey } from "./menuKeys";
import { OutcomePanel } from "./OutcomePanel";
import { COMMANDS_UNREACHABLE, useSlashCommands } from "./useSlashCommands";

const context: CommandContext = {
  place: "room",
  inThread: false,
  roomId: "r1",
  threadRootId: null,
  decisions: [],
  running: [],
  canAttach: "File storage isn't set up. Ask a workspace owner.",
  chatAgentName: null,
  chatRuntime: null,
  managesChatAgent: false,
};

const key = (k: string, extra: Record<string, unknown> = {}) => ({
  key: k,
  preventDefault: vi.fn(),
  ...extra,
});

afterEach(cleanup);

describe("menu keys", () => {
  const entries = menuEntries(BUILTINS, "mu", context); // mute, unmute
  const names = entries.map((e) => e.command.name);

  it("wrap around with Up and Down", () => {
    expect(names).toEqual(["mute", "unmute"]);
    expect(menuKey(key("ArrowDown"), entries, 1, "mu")).toEqual({ kind: "move", index: 0 });
    expect(menuKey(key("ArrowUp"), entries, 0, "mu")).toEqual({ kind: "move", index: 1 });
  });

  it.each([
    [
      "Enter on an exact name that needs nothing",
      "Enter",
      "mute",
      "mute",
      { kind: "run", name: "mute" },
    ],
    ["Enter on an alias", "Enter", "commands", "help", { kind: "run", name: "help" }],
    ["Enter on a partial name", "Enter", "mu", "mute", { kind: "insert", text: "/mute " }],
    ["Tab on an exact name", "Tab", "mute", "mute", { kind: "insert", text: "/mute " }],
    [
      "Enter on a command that needs arguments",
      "Enter",
      "notify",
      "notify",
      { kind: "insert", text: "/notify " },
    ],
    [
      "Enter on an unavailable command",
      "Enter",
      "attach",
      "attach",
      { kind: "insert", text: "/attach " },
    ],
  ])("%s", (_, k, typed, name, action) => {
    const list = menuEntries(BUILTINS, typed, context);
    const index = list.findIndex((e) => e.command.name === name);
    expect(menuKey(key(k), list, index, typed)).toEqual(action);
  });

  it("leave keys alone while an input method composes, and with Shift", () => {
    expect(menuKey(key("Enter", { isComposing: true }), entries, 0, "mute")).toBeNull();
    expect(menuKey(key("Enter", { keyCode: 229 }), entries, 0, "mute")).toBeNull();
    expect(menuKey(key("Enter", { shiftKey: true }), entries, 0, "mute")).toBeNull();
    expect(menuKey(key("Escape"), entries, 0, "mu")).toEqual({ kind: "hide" });
  });
});

function setupWith(calls: unknown[]): SlashSetup {
  return {
    context,
    commands: BUILTINS,
    environment: () => ({
      now: new Date(2026, 9, 14, 10),
      members: [],
      meId: "m-me",
      dayFirst: false,
      chatAgentId: null,
      privateRoom: false,
    }),
    deps: {
      conversation: { id: "r1", kind: "room", name: "launch", notify: "all" },
      title: "#launch",
      api: {
        setNotify: async (...args: unknown[]) => {
          calls.push(["setNotify", ...args]);
          return {};
        },
      },
      upsertConversation: () => {},
      toast: (text: string) => calls.push(["toast", text]),
    } as unknown as SlashSetup["deps"],
  };
}

describe("useSlashCommands", () => {
  function host(plain: string) {
    const calls: unknown[] = [];
    const options = {
      setup: setupWith(calls),
      actions: { attach: vi.fn(), clip: vi.fn(), poll: vi.fn() },
      markdown: plain,
      plain,
      replaceText: vi.fn(),
      putText: vi.fn(),
      clear: vi.fn(),
      sendText: vi.fn(),
    };
    const hook = renderHook((props: typeof options) => useSlashCommands(props), {
      initialProps: options,
    });
    return { hook, options, calls };
  }

  it("runs an exact command on Enter, clears the box and closes", async () => {
    const { hook, options, calls } = host("/mute");
    expect(hook.result.current.menu).not.toBeNull();
    let used = false;
    await act(async () => {
      used = hook.result.current.onKeyDown(key("Enter"));
    });
    expect(used).toBe(true);
    expect(calls).toEqual([
      ["setNotify", "r1", { notify: "off" }],
      ["toast", "Muted #launch."],
    ]);
    expect(options.clear).toHaveBeenCalled();
    expect(hook.result.current.panel).toBeNull();
  });

  it("hides the menu on Escape until the name changes", () => {
    const { hook, options } = host("/mu");
    act(() => {
      hook.result.current.onKeyDown(key("Escape"));
    });
    expect(hook.result.current.menu).toBeNull();
    expect(hook.result.current.onKeyDown(key("ArrowDown"))).toBe(false);
    hook.rerender({ ...options, plain: "/mut", markdown: "/mut" });
    expect(hook.result.current.menu).not.toBeNull();
  });

  it("sends //x as /x, and shows an error with Send as a message for an unknown command", async () => {
    const escaped = host("//shrug **hi**");
    await act(async () => {
      expect(await escaped.hook.result.current.submit()).toBe(true);
    });
    expect(escaped.options.sendText).toHaveBeenCalledWith("/shrug **hi**");

    const unknown = host("/shrug 2\\*3");
    unknown.hook.rerender({ ...unknown.options, plain: "/shrug 2*3" });
    await act(async () => {
      expect(await unknown.hook.result.current.submit()).toBe(true);
    });
    render(<>{unknown.hook.result.current.panel}</>);
    fireEvent.click(screen.getByRole("button", { name: "Send as a message" }));
    expect(unknown.options.sendText).toHaveBeenCalledWith("/shrug 2\\*3");
  });

  it("runs a command sent while the built-ins are still coming once they arrive", async () => {
    const { hook, options, calls } = host("/mute");
    const whole = options.setup;
    let arrive!: () => void;
    const complete = () => new Promise<SlashSetup>((resolve) => (arrive = () => resolve(whole)));
    // Until then the setup has neither the commands nor what they reach.
    const held = { ...whole, commands: [], deps: {} as SlashSetup["deps"], complete };
    hook.rerender({ ...options, setup: held });
    let sent: Promise<boolean> = Promise.resolve(false);
    act(() => {
      sent = hook.result.current.submit();
    });
    expect(calls).toEqual([]);
    await act(async () => {
      arrive();
      expect(await sent).toBe(true);
    });
    expect(calls).toEqual([
      ["setNotify", "r1", { notify: "off" }],
      ["toast", "Muted #launch."],
    ]);
    expect(options.sendText).not.toHaveBeenCalled();
  });

  it("keeps a command in the box, with a sentence, when the built-ins can't be fetched", async () => {
    const { hook, options, calls } = host("/mute");
    const complete = () => Promise.reject(new Error("Failed to fetch dynamically imported module"));
    hook.rerender({ ...options, setup: { ...options.setup, commands: [], complete } });
    await act(async () => {
      expect(await hook.result.current.submit()).toBe(true);
    });
    render(<>{hook.result.current.panel}</>);
    expect(screen.getByText(COMMANDS_UNREACHABLE)).toBeInTheDocument();
    expect(calls).toEqual([]);
    expect(options.sendText).not.toHaveBeenCalled();
    expect(options.clear).not.toHaveBeenCalled();
  });

  it("lets plain text through", async () => {
    const { hook } = host("hello");
    await act(async () => {
      expect(await hook.result.current.submit()).toBe(false);
    });
  });
});

/** A run store and event stream the test drives. */
function fakeRuns(initial: Run[] = []): RunSource & { emit(run: Run): void } {
  const runs = new Map(initial.map((r) => [r.id, r]));
  const listeners = new Set<(event: LiveEvent) => void>();
  return {
    run: (id) => runs.get(id),
    onWorkspaceEvent: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    emit(run) {
      runs.set(run.id, run);
      for (const l of [...listeners]) l({ type: "run.updated", run });
    },
  };
}

describe("the await panel", () => {
  const waiting: Outcome = {
    kind: "await",
    runId: "run-1",
    title: "Scout is summing it up…",
    doneTitle: "Scout's summary",
    mode: "show",
  };
  const run = (fields: Partial<Run>): Run => ({
    id: "run-1",
    agentMemberId: "a-scout",
    status: "running",
    ...fields,
  });

  function panel(outcome: Outcome, runs: RunSource) {
    const onOutcome = vi.fn();
    const props = {
      commands: BUILTINS,
      context,
      onOutcome,
      onClose: vi.fn(),
      replaceText: vi.fn(),
      sendText: vi.fn(),
      cancelRun: vi.fn(async () => ({})),
      runs,
    };
    render(<OutcomePanel outcome={outcome} {...props} />);
    return props;
  }

  it("shows the result of a run that ended before the panel listened", () => {
    const props = panel(
      waiting,
      fakeRuns([run({ status: "succeeded", outcome: "All **good**." })]),
    );
    expect(props.onOutcome).toHaveBeenCalledWith({
      kind: "result",
      title: "Scout's summary",
      text: "All **good**.",
      insertable: undefined,
    });
  });

  it("follows the run's updates; Stop cancels it; a failure becomes an error", () => {
    const runs = fakeRuns([run({})]);
    const props = panel(waiting, runs);
    expect(screen.getByText("Scout is summing it up…")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(props.cancelRun).toHaveBeenCalledWith("run-1");
    act(() => runs.emit(run({ id: "run-2", status: "failed" })));
    expect(props.onOutcome).not.toHaveBeenCalled();
    act(() => runs.emit(run({ status: "cancelled" })));
    expect(props.onOutcome).toHaveBeenCalledWith({ kind: "error", message: "It didn't finish." });
  });

  it("in insert mode puts the answer in the box", () => {
    const runs = fakeRuns([run({})]);
    const props = panel({ ...waiting, mode: "insert" }, runs);
    act(() => runs.emit(run({ status: "succeeded", outcome: "Draft text" })));
    expect(props.replaceText).toHaveBeenCalledWith("Draft text");
    expect(props.onClose).toHaveBeenCalled();
  });
});

describe("panels", () => {
  const base = {
    commands: BUILTINS,
    context,
    onOutcome: vi.fn(),
    onClose: vi.fn(),
    replaceText: vi.fn(),
    sendText: vi.fn(),
    cancelRun: vi.fn(),
  };

  it("render a preview body only through the hardened renderer", () => {
    const { container } = render(
      <OutcomePanel
        {...base}
        outcome={{
          kind: "preview",
          where: "#launch",
          body: '**Hi** <img src=x onerror="alert(1)"> [x](javascript:alert(1))',
          action: "Run",
          confirm: () => ({ kind: "done" }),
        }}
      />,
    );
    expect(container.querySelector("strong")?.textContent).toBe("Hi");
    expect(container.innerHTML).not.toMatch(/onerror|javascript:/);
    expect(document.activeElement?.textContent).toBe("Run");
  });

  it("help lists the commands matching the query and starts one", () => {
    render(<OutcomePanel {...base} outcome={{ kind: "help", query: "/rem" }} />);
    const row = screen.getByTitle("Start writing /remind");
    expect(row.textContent).toContain("/remind <me|@who> <when> <what>");
    expect(row.textContent).toContain(
      "/remind me tomorrow 9am to call the bank · /remind @joren Fri to send the slides",
    );
    expect(screen.queryByTitle("Start writing /todo")).toBeNull();
    fireEvent.click(row);
    expect(base.replaceText).toHaveBeenCalledWith("/remind ");
    cleanup();
    render(<OutcomePanel {...base} outcome={{ kind: "help", query: "zzz" }} />);
    expect(screen.getByText("No command matches “zzz”.")).toBeTruthy();
  });

  it("a confirm's buttons are disabled while it runs", async () => {
    let finish: (o: Outcome) => void = () => {};
    render(
      <OutcomePanel
        {...base}
        outcome={{
          kind: "confirm",
          text: "Leave #launch?",
          action: "Leave",
          confirm: () => new Promise<Outcome>((resolve) => (finish = resolve)),
        }}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Leave" }));
    expect((screen.getByRole("button", { name: "…" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    await act(async () => finish({ kind: "done" }));
    expect(base.onOutcome).toHaveBeenCalledWith({ kind: "done" });
  });
});
