import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { samplePanelState } from "./fixtures";
import type { TrayHost } from "./host";
import { TrayPanel } from "./TrayPanel";

const NOW = new Date(2026, 9, 14, 15, 20).getTime();

interface FakeHost {
  host: TrayHost;
  invoked: { cmd: string; args: unknown }[];
  emitted: { label: string; event: string; payload: unknown }[];
  /** Answers a command; a rejection is its failure. */
  answer: Map<string, (args: unknown) => Promise<unknown>>;
  emitFailure: string | null;
  push(event: string, payload?: unknown): void;
  listening(): string[];
}

function fakeHost(inShell = true): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const fake: FakeHost = {
    invoked: [],
    emitted: [],
    answer: new Map(),
    emitFailure: null,
    host: {
      inShell,
      invoke: (cmd, args) => {
        fake.invoked.push({ cmd, args });
        return fake.answer.get(cmd)?.(args) ?? Promise.resolve(null);
      },
      listen: (event, handler) => {
        const set = listeners.get(event) ?? new Set();
        set.add(handler);
        listeners.set(event, set);
        return () => set.delete(handler);
      },
      emitTo: (label, event, payload) => {
        fake.emitted.push({ label, event, payload });
        return fake.emitFailure ? Promise.reject(fake.emitFailure) : Promise.resolve();
      },
    },
    push: (event, payload = null) =>
      act(() => listeners.get(event)?.forEach((handler) => handler(payload))),
    listening: () => [...listeners].filter(([, set]) => set.size > 0).map(([event]) => event),
  };
  return fake;
}

const commands = (fake: FakeHost, cmd: string) => fake.invoked.filter((c) => c.cmd === cmd);
const flush = () => act(async () => {});
const panelEl = () => screen.getByRole("dialog", { name: "Pellmora" });

async function mount(fake = fakeHost(), state: unknown = samplePanelState(NOW)) {
  fake.answer.set("tray_state", async () => state);
  const view = render(<TrayPanel host={fake.host} device="computer" locale="en-US" />);
  await flush();
  return { fake, ...view };
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("before anything is known", () => {
  it("reads Opening your workspace… until the first state, then Not signed in for the start value", async () => {
    const fake = fakeHost();
    let resolve: (value: unknown) => void = () => {};
    fake.answer.set("tray_state", () => new Promise((r) => (resolve = r)));
    render(<TrayPanel host={fake.host} device="computer" locale="en-US" />);
    expect(screen.getByText("Opening your workspace…")).toBeInTheDocument();
    await act(async () =>
      resolve({
        keepAwake: null,
        local: null,
        snapshot: { signedIn: false, connection: "connecting" },
      }),
    );
    expect(screen.getByText("Not signed in")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Pellmora");
  });

  it("in a plain browser shows at once and asks the desktop app for nothing", async () => {
    const fake = fakeHost(false);
    render(<TrayPanel host={fake.host} device="computer" locale="en-US" />);
    await flush();
    expect(panelEl()).toHaveClass("tp", "tp--shown");
    expect(screen.getByText("Opening your workspace…")).toBeInTheDocument();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(fake.invoked).toEqual([]);
    expect(fake.listening()).toEqual([]);
  });
});

describe("enter and leave", () => {
  it("starts in and shows two animation frames later", async () => {
    await mount();
    expect(panelEl()).toHaveClass("tp--in");
    act(() => void vi.advanceTimersToNextFrame());
    expect(panelEl()).toHaveClass("tp--in");
    act(() => void vi.advanceTimersToNextFrame());
    expect(panelEl()).toHaveClass("tp--shown");
  });

  it("re-reads everything and starts over on tray:refresh", async () => {
    const { fake } = await mount();
    act(() => void vi.advanceTimersByTime(100));
    fireEvent.click(screen.getByRole("button", { name: /Ask an agent/ }));
    fake.push("tray:leave");
    expect(panelEl()).toHaveClass("tp--out");

    fake.push("tray:refresh");
    await flush();
    expect(panelEl()).toHaveClass("tp--in");
    expect(commands(fake, "tray_state")).toHaveLength(2);
    expect(commands(fake, "gateway_status")).toHaveLength(1);
    expect(screen.queryByRole("heading", { name: "Ask an agent" })).not.toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(100));
    expect(panelEl()).toHaveClass("tp--shown");
  });

  it("replaces its whole state on tray:state", async () => {
    const { fake } = await mount();
    expect(screen.getByText("Needs you (11)")).toBeInTheDocument();
    fake.push("tray:state", { snapshot: { signedIn: false, connection: "connecting" } });
    expect(screen.getByText("Not signed in")).toBeInTheDocument();
  });

  it("asks to hide on Escape", async () => {
    const { fake } = await mount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(commands(fake, "tray_hide_panel")).toHaveLength(1);
  });

  it("stops listening when unmounted", async () => {
    const { fake, unmount } = await mount();
    expect(fake.listening().sort()).toEqual(["tray:leave", "tray:refresh", "tray:state"]);
    unmount();
    expect(fake.listening()).toEqual([]);
  });
});

describe("card limits", () => {
  it("shows two requests, three agents and at most eight agents to ask", async () => {
    await mount();
    const requests = document.querySelector(".tp-asks")!;
    expect(within(requests as HTMLElement).getAllByRole("listitem")).toHaveLength(2);
    expect(screen.queryByText("Never shown: only two requests fit")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "3 more · Review in Pellmora" })).toBeInTheDocument();

    expect(screen.getAllByTitle(/^Open your private chat with/)).toHaveLength(3);

    fireEvent.click(screen.getByRole("button", { name: /Ask an agent/ }));
    const ask = screen.getByRole("heading", { name: "Ask an agent" }).parentElement!;
    expect(within(ask).getAllByRole("listitem")).toHaveLength(8);
    expect(within(ask).queryByText("@iris")).not.toBeInTheDocument();
    fireEvent.click(within(ask).getByRole("button", { name: "Cancel" }));
    expect(screen.getByRole("button", { name: /Ask an agent/ })).toBeInTheDocument();
  });

  it("cannot ask an agent when there are none", async () => {
    await mount(fakeHost(), samplePanelState(NOW, { agents: [] }));
    expect(screen.getByRole("button", { name: /Ask an agent/ })).toBeDisabled();
    expect(screen.getByText("None yet")).toBeInTheDocument();
  });

  it("counts a working agent's time with the clock", async () => {
    await mount();
    const ada = screen.getByTitle("Open your private chat with Ada");
    expect(ada).toHaveTextContent("12:34");
    expect(within(ada).getByTitle("2 waiting for your approval")).toHaveTextContent("2");
    act(() => void vi.advanceTimersByTime(1000));
    expect(ada).toHaveTextContent("12:35");
    expect(screen.getByTitle("Open your private chat with Basil")).toHaveTextContent("ready");
  });
});

describe("answering requests", () => {
  it("sends an approval to the main window and keeps the spinner for 4 s at most", async () => {
    const { fake } = await mount();
    const entry = screen.getByText("Basil", { selector: "b" }).closest("li")!;
    fireEvent.click(within(entry).getByRole("button", { name: "Approve" }));
    expect(fake.emitted).toEqual([
      {
        label: "main",
        event: "tray:action",
        payload: { type: "approval", runId: "run-7", approve: true },
      },
    ]);
    expect(within(entry).getByRole("img", { name: "Working" })).toBeInTheDocument();
    expect(within(entry).queryByRole("button", { name: "Approve" })).not.toBeInTheDocument();

    act(() => void vi.advanceTimersByTime(3999));
    expect(within(entry).queryByRole("button", { name: "Approve" })).not.toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(1));
    expect(within(entry).getByRole("button", { name: "Approve" })).toBeInTheDocument();
  });

  it.each([
    ["Allow", "allow"],
    ["Deny", "deny"],
  ])("sends a permission decision with %s", async (button, decision) => {
    const { fake } = await mount();
    const entry = screen.getByText("Ada", { selector: "b" }).closest("li")!;
    fireEvent.click(within(entry).getByRole("button", { name: button }));
    expect(fake.emitted[0]?.payload).toEqual({ type: "permission", requestId: "req-1", decision });
  });

  it("declines a run", async () => {
    const { fake } = await mount();
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    expect(fake.emitted[0]?.payload).toEqual({ type: "approval", runId: "run-7", approve: false });
  });

  it("drops an answered request when a new snapshot no longer has it", async () => {
    const { fake } = await mount();
    fireEvent.click(screen.getByRole("button", { name: "Approve" }));
    const state = samplePanelState(NOW);
    const snapshot = state.snapshot as { waitingItems: unknown[] };
    snapshot.waitingItems = snapshot.waitingItems.filter((_, i) => i !== 1);
    fake.push("tray:state", state);
    expect(screen.queryByText("Basil", { selector: "b" })).not.toBeInTheDocument();
    expect(screen.getByText("Cleo", { selector: "b" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Approve" })).toBeInTheDocument();
  });

  it("shows a failed send in the error line until the next action", async () => {
    const { fake } = await mount();
    fake.emitFailure = "The main window isn't open.";
    fireEvent.click(screen.getByRole("button", { name: "Allow" }));
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("The main window isn't open.");
    fake.emitFailure = null;
    fireEvent.click(screen.getByRole("button", { name: "Approve" }));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("says Nothing waiting without requests", async () => {
    await mount(fakeHost(), samplePanelState(NOW, { waiting: 0, waitingItems: [] }));
    expect(screen.getByText("Nothing waiting")).toBeInTheDocument();
  });
});

describe("this computer", () => {
  it("pauses with a spinner and shows a failure", async () => {
    const fake = fakeHost();
    let fail: (reason: string) => void = () => {};
    fake.answer.set("gateway_pause", () => new Promise((_, reject) => (fail = reject)));
    await mount(fake);
    fireEvent.click(screen.getByRole("button", { name: "Pause agents" }));
    expect(commands(fake, "gateway_pause")).toHaveLength(1);
    expect(screen.queryByRole("button", { name: "Pause agents" })).not.toBeInTheDocument();
    await act(async () => fail("This copy is a test build."));
    expect(screen.getByRole("alert")).toHaveTextContent("This copy is a test build.");
    expect(screen.getByRole("button", { name: "Pause agents" })).toBeInTheDocument();
  });

  it("resumes when paused", async () => {
    const state = samplePanelState(NOW);
    state.local = {
      available: true,
      managesService: true,
      service: { installed: false },
      status: { running: false, connections: [{ connected: false }] },
    };
    const { fake } = await mount(fakeHost(), state);
    expect(screen.getByText("Paused. Requests wait until you resume.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Resume agents" }));
    await flush();
    expect(commands(fake, "gateway_resume")).toHaveLength(1);
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });
});

describe("keep-awake card", () => {
  it("turns a one-off period off, disabled while the request runs", async () => {
    const fake = fakeHost();
    let done: (v: unknown) => void = () => {};
    fake.answer.set("keep_awake_once", () => new Promise((r) => (done = r)));
    await mount(fake);
    expect(
      screen.getByRole("heading", { name: "Awake until you turn it off" }),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Turn off" }));
    expect(commands(fake, "keep_awake_once")[0]?.args).toEqual({ until: null, off: true });
    expect(screen.getByRole("button", { name: "Turn off" })).toBeDisabled();
    await act(async () => done(null));
    expect(screen.getByRole("button", { name: "Turn off" })).toBeEnabled();
  });

  it("links to the settings when no one-off period is stored", async () => {
    const state = samplePanelState(NOW);
    state.keepAwake = {
      active: true,
      reason: { kind: "agents", working: 2 },
      settings: { once: null, schedules: [] },
    };
    const { fake } = await mount(fakeHost(), state);
    expect(screen.getByText("Because 2 agents are working on this computer.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Turn off" })).not.toBeInTheDocument();
    const card = document.querySelector(".tp-awake") as HTMLElement;
    fireEvent.click(within(card).getByRole("button", { name: "Settings" }));
    expect(commands(fake, "tray_open_main")[0]?.args).toEqual({
      target: { kind: "settings", tab: "account" },
    });
  });

  it("shows while it waits for power", async () => {
    const state = samplePanelState(NOW);
    state.keepAwake = {
      active: false,
      heldBackByBattery: true,
      reason: { kind: "once", until: null },
      settings: { once: { until: null } },
    };
    await mount(fakeHost(), state);
    const card = screen.getByRole("heading", { name: "Waiting for power" }).closest("section");
    expect(card).toHaveClass("tp-awake--held");
    expect(within(card!).getByRole("button", { name: "Turn off" })).toBeEnabled();
  });

  it("is hidden while keep-awake neither holds nor waits for power", async () => {
    const state = samplePanelState(NOW);
    state.keepAwake = { active: false, heldBackByBattery: false, settings: { once: null } };
    await mount(fakeHost(), state);
    expect(screen.queryByText("Sleeps as usual")).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Turn off" })).not.toBeInTheDocument();
    expect(document.querySelectorAll(".tp-awake")).toHaveLength(1); // the gateway update card
  });
});

describe("jumps into the main window", () => {
  const clickIn = (selector: string, name: string | RegExp) => {
    const scope = document.querySelector(selector) as HTMLElement;
    fireEvent.click(within(scope).getByRole("button", { name }));
  };

  it.each<[string, () => void, unknown]>([
    ["Open Pellmora", () => clickIn(".tp-foot", "Open Pellmora"), null],
    [
      "the footer's Settings",
      () => clickIn(".tp-foot", "Settings"),
      { kind: "settings", tab: "agents" },
    ],
    [
      "Computers",
      () => fireEvent.click(screen.getByRole("button", { name: "Computers" })),
      { kind: "settings", tab: "computers" },
    ],
    [
      "How",
      () => fireEvent.click(screen.getByRole("button", { name: "How" })),
      { kind: "settings", tab: "computers" },
    ],
    [
      "Review in Pellmora",
      () => fireEvent.click(screen.getByRole("button", { name: /Review in Pellmora/ })),
      { kind: "approvals" },
    ],
    [
      "an agent row",
      () => fireEvent.click(screen.getByTitle("Open your private chat with Basil")),
      { kind: "agent", agentId: "agent-2" },
    ],
    [
      "a conversation row",
      () => fireEvent.click(screen.getByRole("button", { name: /^#design/ })),
      { kind: "conversation", id: "room-design" },
    ],
    [
      "See why",
      () => fireEvent.click(screen.getByRole("button", { name: "See why" })),
      { kind: "conversation", id: "room-build" },
    ],
    [
      "Open to-dos",
      () => fireEvent.click(screen.getByRole("button", { name: "Open to-dos" })),
      { kind: "todos" },
    ],
    [
      "another workspace",
      () => {
        fireEvent.click(screen.getByRole("button", { name: "Northwind · team.example.com" }));
        fireEvent.click(screen.getByRole("button", { name: /^Harbour Lab/ }));
      },
      { kind: "workspace", workspaceId: "ws-2" },
    ],
  ])("%s", async (_, click, target) => {
    const { fake } = await mount();
    click();
    expect(commands(fake, "tray_open_main").map((c) => c.args)).toEqual([{ target }]);
  });

  it("without the gateway offers only the way to connect this computer from Computers", async () => {
    const state = samplePanelState(NOW);
    state.local = { available: false };
    const { fake } = await mount(fakeHost(), state);
    const card = screen.getByRole("heading", { name: "This computer" }).closest("section")!;
    expect(card).toHaveTextContent("This copy of Pellmora doesn't include the gateway.");
    expect(
      within(card)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Use this computer for agents"]);
    fireEvent.click(within(card).getByRole("button", { name: "Use this computer for agents" }));
    expect(commands(fake, "tray_open_main").map((c) => c.args)).toEqual([
      { target: { kind: "settings", tab: "computers" } },
    ]);
  });

  it("opens an agent from the ask list", async () => {
    const { fake } = await mount();
    fireEvent.click(screen.getByRole("button", { name: /Ask an agent/ }));
    fireEvent.click(screen.getByRole("button", { name: /Hugo/ }));
    expect(commands(fake, "tray_open_main")[0]?.args).toEqual({
      target: { kind: "agent", agentId: "agent-8" },
    });
  });

  it("exposes whether the workspace list is open", async () => {
    await mount();
    const line = screen.getByRole("button", { name: "Northwind · team.example.com" });
    expect(line).toHaveAttribute("aria-expanded", "false");
    fireEvent.click(line);
    expect(line).toHaveAttribute("aria-expanded", "true");
  });

  it("shows a plain line when there is no other workspace", async () => {
    await mount(fakeHost(), samplePanelState(NOW, { workspaces: [] }));
    expect(screen.getByText("Northwind · team.example.com").tagName).toBe("P");
  });
});

describe("size reporting", () => {
  class FakeResizeObserver {
    static all: FakeResizeObserver[] = [];
    observed: Element[] = [];
    disconnected = false;
    constructor(private readonly callback: ResizeObserverCallback) {
      FakeResizeObserver.all.push(this);
    }
    observe(el: Element) {
      this.observed.push(el);
    }
    unobserve() {}
    disconnect() {
      this.disconnected = true;
    }
    report(height: number) {
      const entry = { borderBoxSize: [{ blockSize: height, inlineSize: 356 }] };
      this.callback([entry as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
    }
  }

  beforeEach(() => {
    FakeResizeObserver.all = [];
    vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  it("reports the panel's height plus its margin, rounded up, and watches afresh on a new text size", async () => {
    const { fake } = await mount();
    const watch = FakeResizeObserver.all.at(-1)!;
    expect(watch.observed).toEqual([panelEl()]);
    watch.report(430.2);
    watch.report(512);
    expect(commands(fake, "tray_size_panel").map((c) => c.args)).toEqual([
      { height: 455 },
      { height: 536 },
    ]);

    localStorage.setItem("pellmora.appearance.v1", JSON.stringify({ textScale: 1.25 }));
    act(() => void window.dispatchEvent(new Event("pellmora:appearance")));
    expect(watch.disconnected).toBe(true);
    expect(FakeResizeObserver.all.at(-1)).not.toBe(watch);
  });

  it("reports nothing in a plain browser", async () => {
    render(<TrayPanel host={fakeHost(false).host} device="computer" locale="en-US" />);
    expect(FakeResizeObserver.all).toEqual([]);
  });
});
